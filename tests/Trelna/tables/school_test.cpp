#include "Trelna/tables/school.h"
#include "support/scratch.h"
#include "support/server/server_test.h"

using namespace std::string_literals;
using testing::ElementsAre;

namespace {

using Stream = CSchool::stream;
using Programme = CSchool::programme;

class SchoolTest : public ServerTest {
protected:
    CSchool::school stored()
    {
        CSchool::school record;
        EXPECT_TRUE(CSchool::readSchoolInformation(record, error)) << error;
        return record;
    }

    std::string streamLines() { return scalar("SELECT Streams FROM School04"); }
    std::string programmeLines() { return scalar("SELECT Programmes FROM School04"); }

    CSchool::school school{L"Hillcrest Academy"};
};

} // namespace

TEST_F(SchoolTest, SavesItsDetailsInOneRequestAndLeavesItsStreams)
{
    EXPECT_EQ(stored(), school);
    ASSERT_OK(CSchool::addStream(L"Form 1", L"Main", error));

    school = {school.schoolID, L"e", L"w", L"Dvořák's Road", L"p", L"1", L"2", {}, {}, {{L"ř", L"ab"}}};
    std::vector<int> progress;
    const Progress recordProgress = [&](int percent) { progress.push_back(percent); };
    const auto requestsBefore = requestCount();
    ASSERT_OK(CSchool::saveSchoolInformation(school, false, {}, recordProgress, error));
    EXPECT_EQ(requestCount() - requestsBefore, 1u);
    EXPECT_THAT(progress, ElementsAre(12, 25, 37, 50, 62, 75, 87, 100));
    EXPECT_EQ(archiveOf("SELECT SchoolInfo1 FROM School04"), "0 0 1 0 0 0 1 \x59\x01 2 a\0b\0"s);
    school.streams = {{L"Form 1", L"Main"}};
    EXPECT_EQ(stored(), school);

    refuse("UPDATE ON School04");
    progress.clear();
    EXPECT_FAILS_WITH(CSchool::saveSchoolInformation(school, false, {}, recordProgress, error), L"Refused");
    EXPECT_THAT(progress, ElementsAre(12));
}

TEST_F(SchoolTest, KeepsItsLogoUnderItsNameUpToTheLastDot)
{
    school.schoolID = L"St. Anne";
    const auto fetched = scratchPath(L"fetched");
    ASSERT_OK(CSchool::saveSchoolInformation(school, true, scratchFile(L"any.png", "logo"), {}, error));
    EXPECT_EQ(scalar("SELECT key FROM blobs"), "sch$St");

    ASSERT_OK(CSchool::saveSchoolInformation(school, false, {}, {}, error));
    ASSERT_OK(CSchool::fetchLogo(school.schoolID, fetched, error));
    EXPECT_EQ(contentsOf(fetched), "logo");

    ASSERT_OK(CSchool::saveSchoolInformation(school, true, {}, {}, error));
    EXPECT_FAILS_WITH(CSchool::fetchLogo(school.schoolID, fetched, error), L"No such database entry");
}

TEST_F(SchoolTest, ADamagedRecordGivesAnErrorText)
{
    const std::pair<const char*, const wchar_t*> cases[] = {
        {"UPDATE School04 SET SchoolInfo1 = 'damaged'", L"zlib error"},
        {"DELETE FROM School04", L"Unexpected results from database query"},
        {"DROP TABLE School04", L"No such table"}};
    for (const auto& [damage, text] : cases) {
        server.sql(damage);
        EXPECT_FAILS_WITH(CSchool::readSchoolInformation(school, error), text);
    }
}

TEST_F(SchoolTest, ReadsOddLinesAsFarAsTheyGo)
{
    server.sql("UPDATE School04 SET Streams = 'A$X\n\nB\nC$X$Y', Programmes = 'Science (SCI)$Main\n$Main\n\nArts$X'");
    EXPECT_THAT(stored().streams, ElementsAre(Stream{L"A", L"X"}, Stream{L"B", L""}, Stream{L"C", L"Y"}));
    EXPECT_THAT(stored().programmes, ElementsAre(Programme{L"Science", L"SCI", L"Main"}, Programme{L"", L"", L"X"}));
}

TEST_F(SchoolTest, StreamsAreAddedChangedCountedAndDeleted)
{
    ASSERT_OK(CSchool::addStream(L"Form 1", L"Main", error));
    ASSERT_OK(CSchool::addStream(L"form 1", L"Main", error));
    EXPECT_FAILS_WITH(CSchool::addStream(L"Form 1", L"Other", error), L"Stream name is not unique");
    ASSERT_OK(CSchool::updateStream(L"form 1", L"main", error));
    ASSERT_OK(CSchool::updateStream(L"Form 9", L"Other", error));
    EXPECT_EQ(streamLines(), "Form 1$Main\nform 1$main");

    int count = 0;
    ASSERT_OK(CSchool::countStreamsOfGradingScheme(L"Main", count, error));
    EXPECT_EQ(count, 1);

    ASSERT_OK(CSchool::deleteStream(L"Form 1", error));
    EXPECT_EQ(streamLines(), "form 1$main");
}

TEST_F(SchoolTest, ProgrammesAreAddedChangedCountedAndDeleted)
{
    ASSERT_OK(CSchool::addProgramme(L"Science", L"SCI", L"Main", error));
    ASSERT_OK(CSchool::addProgramme(L"Science", L"SCI2", L"Main", error));
    EXPECT_FAILS_WITH(CSchool::addProgramme(L"Arts", L"SCI", L"Main", error), L"Programme ID is not unique");
    ASSERT_OK(CSchool::updateProgramme(L"Science", L"SCI2", L"Other", error));
    ASSERT_OK(CSchool::updateProgramme(L"Arts", L"SCI", L"Other", error));
    EXPECT_EQ(programmeLines(), "Science (SCI)$Main\nScience (SCI2)$Other");

    int count = 0;
    ASSERT_OK(CSchool::countProgrammesOfGradingScheme(L"Other", count, error));
    EXPECT_EQ(count, 1);

    ASSERT_OK(CSchool::deleteProgramme(L"Arts (SCI2)", error));
    ASSERT_OK(CSchool::deleteProgramme(L"Science (SCI)", error));
    EXPECT_EQ(programmeLines(), "Science (SCI2)$Other");
}

TEST_F(SchoolTest, RefusesTextsThatWouldReadBackSplit)
{
    ASSERT_OK(CSchool::addStream(L"Form 1 (Day)", L"Main (old)", error));
    ASSERT_OK(CSchool::addProgramme(L"Science", L"SCI", L"Main (old)", error));

    for (const wchar_t* text : {L"A$B", L"A\nB"}) {
        EXPECT_FAILS_WITH(CSchool::addStream(text, L"Main", error), L"Stream name cannot");
        EXPECT_FAILS_WITH(CSchool::addStream(L"Form 2", text, error), L"Grading scheme name cannot");
        EXPECT_FAILS_WITH(CSchool::updateStream(L"Form 1 (Day)", text, error), L"Grading scheme name cannot");
        EXPECT_FAILS_WITH(CSchool::addProgramme(L"Arts", L"ART", text, error), L"Grading scheme name cannot");
        EXPECT_FAILS_WITH(CSchool::updateProgramme(L"Science", L"SCI", text, error), L"Grading scheme name cannot");
    }
    for (const wchar_t* text : {L"A$B", L"A\nB", L"A(B", L"A)B"}) {
        EXPECT_FAILS_WITH(CSchool::addProgramme(text, L"ART", L"Main", error), L"Programme name cannot");
        EXPECT_FAILS_WITH(CSchool::addProgramme(L"Arts", text, L"Main", error), L"Programme ID cannot");
    }
    EXPECT_THAT(stored().streams, ElementsAre(Stream{L"Form 1 (Day)", L"Main (old)"}));
    EXPECT_THAT(stored().programmes, ElementsAre(Programme{L"Science", L"SCI", L"Main (old)"}));
}
