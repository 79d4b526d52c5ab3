/*
 * Checks how the school's single record in School04 is saved, read back and changed. Details,
 * payment options and logo go through saveSchoolInformation, while streams and programmes go
 * through calls that add, change or delete one line of a text column. Results are compared both as
 * parsed records and as raw column text. The later tests slip another client's write in just
 * before the one under test, with beforeTheRequestWith, and then check that both changes stand or
 * that the second is refused with nothing stored.
 */
#include "Trelna/tables/school.h"
#include "support/scratch.h"
#include "support/server/server_test.h"

using namespace std::string_literals;
using testing::ElementsAre;

namespace {

using Stream = CSchool::stream;
using Programme = CSchool::programme;

// Gives two views of the stored row: the record as the reader parses it and the column text as it
// lies there. Tests of writing need the second view, because the reader accepts odd lines and
// could hide a badly written one.
class SchoolTest : public ServerTest {
protected:
    // A failed read is reported but does not stop the test, since a fatal assertion cannot stand
    // in a function that returns a value. The caller's comparison then runs on whatever the record
    // holds.
    CSchool::school stored()
    {
        CSchool::school record;
        EXPECT_TRUE(CSchool::readSchoolInformation(record, error)) << error;
        return record;
    }

    // One line for a stream, as name$scheme, with a line feed between lines and none after the
    // last.
    std::string streamLines() { return scalar("SELECT Streams FROM School04"); }
    std::string programmeLines() { return scalar("SELECT Programmes FROM School04"); }

    // Holds nothing but the ID, as does the server's record before a test saves anything. The
    // refusals expected further down quote this name, so changing it means changing those texts
    // too.
    CSchool::school school{L"Hillcrest Academy"};
};

} // namespace

TEST_F(SchoolTest, SavesItsDetailsInOneRequestAndLeavesItsStreams)
{
    EXPECT_EQ(stored(), school);
    ASSERT_OK(CSchool::addStream(L"Form 1", L"Main", error));

    // The apostrophe has to survive being put into SQL, and ř does not fit in one byte. The
    // streams are left empty here although Form 1 is already stored, so a save that wrote them
    // would wipe it.
    school = {school.schoolID, L"e", L"w", L"Dvořák's Road", L"p", L"1", L"2", {}, {}, {{L"ř", L"ab"}}};
    std::vector<int> progress;
    const Progress recordProgress = [&](int percent) { progress.push_back(percent); };
    const auto requestsBefore = requestCount();
    ASSERT_OK(CSchool::saveSchoolInformation(school, false, {}, recordProgress, error));
    EXPECT_EQ(requestCount() - requestsBefore, 1u);
    // Eight steps, each percentage rounded down: step 1 is 100 / 8 = 12.5, given as 12, and step 3
    // is 37.5, given as 37. They are reported although the save takes one request.
    EXPECT_THAT(progress, ElementsAre(12, 25, 37, 50, 62, 75, 87, 100));
    // The option's two texts end the archive in two-byte units, low byte first: ř is U+0159, hence
    // 59 01, and "ab" is a, 0, b, 0. The s suffix is needed because a plain literal would end at
    // the first zero byte.
    EXPECT_EQ(archiveOf("SELECT SchoolInfo1 FROM School04"), "0 0 1 0 0 0 1 \x59\x01 2 a\0b\0"s);
    school.streams = {{L"Form 1", L"Main"}};
    EXPECT_EQ(stored(), school);

    refuse("UPDATE ON School04");
    progress.clear();
    EXPECT_FAILS_WITH(CSchool::saveSchoolInformation(school, false, {}, recordProgress, error), L"Refused");
    // The first step is reported before the update is refused, and nothing after it, so a failed
    // save does not reach 100.
    EXPECT_THAT(progress, ElementsAre(12));
}

TEST_F(SchoolTest, KeepsItsLogoUnderItsNameUpToTheLastDot)
{
    // The dot matters: the blob key is built from the name cut at its last dot, so "St. Anne"
    // gives sch$St. Saving and fetching have to cut it alike, or the logo would not be found.
    school.schoolID = L"St. Anne";
    const auto fetched = scratchPath(L"fetched");
    ASSERT_OK(CSchool::saveSchoolInformation(school, true, scratchFile(L"any.png", "logo"), {}, error));
    EXPECT_EQ(scalar("SELECT key FROM blobs"), "sch$St");

    // With the flag false the logo is left alone, even though the path is empty. With the flag
    // true and an empty path, as in the last save of this test, it is removed.
    ASSERT_OK(CSchool::saveSchoolInformation(school, false, {}, {}, error));
    ASSERT_OK(CSchool::fetchLogo(school.schoolID, fetched, error));
    EXPECT_EQ(contentsOf(fetched), "logo");

    ASSERT_OK(CSchool::saveSchoolInformation(school, true, {}, {}, error));
    EXPECT_FAILS_WITH(CSchool::fetchLogo(school.schoolID, fetched, error), L"No such database entry");
}

TEST_F(SchoolTest, ADamagedRecordGivesAnErrorText)
{
    // The order counts, because the damage adds up on one server: the row must still be there to
    // be damaged, and the table to be emptied, before it is dropped.
    const std::pair<const char*, const wchar_t*> cases[] = {
        {"UPDATE School04 SET SchoolInfo1 = 'damaged'", L"payment options: they are damaged in the database"},
        {"DELETE FROM School04", L"the database holds no single record of a school"},
        {"DROP TABLE School04", L"No such table"}};
    for (const auto& [damage, text] : cases) {
        server.sql(damage);
        EXPECT_FAILS_WITH(CSchool::readSchoolInformation(school, error), text);
    }
}

TEST_F(SchoolTest, ReadsOddLinesAsFarAsTheyGo)
{
    // Empty lines are skipped. B has no $ and gets an empty scheme; C$X$Y takes the name before
    // the first $ and the scheme after the last, so X is lost. For programmes, $Main has nothing
    // before the $ and is dropped, while Arts$X has no ID in parentheses and keeps just its
    // scheme.
    server.sql("UPDATE School04 SET Streams = 'A$X\n\nB\nC$X$Y', Programmes = 'Science (SCI)$Main\n$Main\n\nArts$X'");
    EXPECT_THAT(stored().streams, ElementsAre(Stream{L"A", L"X"}, Stream{L"B", L""}, Stream{L"C", L"Y"}));
    EXPECT_THAT(stored().programmes, ElementsAre(Programme{L"Science", L"SCI", L"Main"}, Programme{L"", L"", L"X"}));
}

TEST_F(SchoolTest, StreamsAreAddedChangedCountedAndDeleted)
{
    ASSERT_OK(CSchool::addStream(L"Form 1", L"Main", error));
    // Names are compared with their case, so this is a second stream. The call after it is refused
    // although its scheme differs, because the name alone has to be unique.
    ASSERT_OK(CSchool::addStream(L"form 1", L"Main", error));
    EXPECT_FAILS_WITH(CSchool::addStream(L"Form 1", L"Other", error), L"Stream name is not unique");
    ASSERT_OK(CSchool::updateStream(L"form 1", L"Main", L"main", error));
    EXPECT_FAILS_WITH(CSchool::updateStream(L"Form 9", L"Main", L"Other", error),
                      L"The Stream Form 9 no longer exists");
    EXPECT_EQ(streamLines(), "Form 1$Main\nform 1$main");

    int count = 0;
    ASSERT_OK(CSchool::countStreamsOfGradingScheme(L"Main", count, error));
    // Schemes are matched with their case as well: Form 1$Main counts and form 1$main does not.
    EXPECT_EQ(count, 1);

    ASSERT_OK(CSchool::deleteStream(L"Form 1", error));
    EXPECT_EQ(streamLines(), "form 1$main");
}

TEST_F(SchoolTest, ProgrammesAreAddedChangedCountedAndDeleted)
{
    ASSERT_OK(CSchool::addProgramme(L"Science", L"SCI", L"Main", error));
    // Programmes are unique by ID, not by name: Science may appear under both SCI and SCI2, while
    // Arts under SCI is refused.
    ASSERT_OK(CSchool::addProgramme(L"Science", L"SCI2", L"Main", error));
    EXPECT_FAILS_WITH(CSchool::addProgramme(L"Arts", L"SCI", L"Main", error), L"Programme ID is not unique");
    ASSERT_OK(CSchool::updateProgramme(L"Science", L"SCI2", L"Main", L"Other", error));
    // SCI is stored, but under Science. A change looks for name and ID together, so this pair is
    // not found.
    EXPECT_FAILS_WITH(CSchool::updateProgramme(L"Arts", L"SCI", L"Main", L"Other", error),
                      L"The Programme Arts (SCI) no longer exists");
    EXPECT_EQ(programmeLines(), "Science (SCI)$Main\nScience (SCI2)$Other");

    int count = 0;
    ASSERT_OK(CSchool::countProgrammesOfGradingScheme(L"Other", count, error));
    EXPECT_EQ(count, 1);

    // Deleting takes the whole text "name (ID)". No programme matches this one, which counts as
    // success, and Science (SCI2) must stay although its ID is the same.
    ASSERT_OK(CSchool::deleteProgramme(L"Arts (SCI2)", error));
    ASSERT_OK(CSchool::deleteProgramme(L"Science (SCI)", error));
    EXPECT_EQ(programmeLines(), "Science (SCI2)$Other");
}

TEST_F(SchoolTest, RefusesTextsThatWouldReadBackSplit)
{
    // Parentheses are allowed here because they mark off the ID of a programme and have no meaning
    // in a stream or a scheme. What may not occur is $, which parts name from scheme, and the line
    // feed, which parts the lines.
    ASSERT_OK(CSchool::addStream(L"Form 1 (Day)", L"Main (old)", error));
    ASSERT_OK(CSchool::addProgramme(L"Science", L"SCI", L"Main (old)", error));

    for (const wchar_t* text : {L"A$B", L"A\nB"}) {
        EXPECT_FAILS_WITH(CSchool::addStream(text, L"Main", error), L"Stream name cannot");
        EXPECT_FAILS_WITH(CSchool::addStream(L"Form 2", text, error), L"Grading scheme name cannot");
        // The stream and its present scheme are real ones, so that the new scheme's text is the
        // one thing left to refuse. The programme's change below does the same.
        EXPECT_FAILS_WITH(CSchool::updateStream(L"Form 1 (Day)", L"Main (old)", text, error),
                          L"Grading scheme name cannot");
        EXPECT_FAILS_WITH(CSchool::addProgramme(L"Arts", L"ART", text, error), L"Grading scheme name cannot");
        EXPECT_FAILS_WITH(CSchool::updateProgramme(L"Science", L"SCI", L"Main (old)", text, error),
                          L"Grading scheme name cannot");
    }
    // A programme's name and ID are stored as "name (ID)", so parentheses would make it unclear
    // where the ID begins or ends, and they are refused along with $ and the line feed.
    for (const wchar_t* text : {L"A$B", L"A\nB", L"A(B", L"A)B"}) {
        EXPECT_FAILS_WITH(CSchool::addProgramme(text, L"ART", L"Main", error), L"Programme name cannot");
        EXPECT_FAILS_WITH(CSchool::addProgramme(L"Arts", text, L"Main", error), L"Programme ID cannot");
    }
    EXPECT_THAT(stored().streams, ElementsAre(Stream{L"Form 1 (Day)", L"Main (old)"}));
    EXPECT_THAT(stored().programmes, ElementsAre(Programme{L"Science", L"SCI", L"Main (old)"}));
}

/// Another client changes the streams or programmes just before this one's change is written: the change is made to
/// them as they are then, so that both stay, or is refused where it would undo the other's.
TEST_F(SchoolTest, EachChangeOfAStreamOrProgrammeIsMadeToTheListAsStored)
{
    // Each case starts from Form 1 and Form 2 under Junior and Arts (ART) under Junior. In the
    // first, the other client deletes Form 1 while this one adds Form 3: writing back the list as
    // first read would bring Form 1 back, so Form 2 and Form 3 must remain. Where both make the
    // same move, the second succeeds because the wanted state is already stored.
    const struct {
        const char* name;
        std::string theirs; ///< What the other client sets, where this one read the streams Form 1 and Form 2
        std::function<bool()> mine;
        std::string stored; ///< Streams, then programmes
        // Null where the change must succeed, otherwise a part of the error text.
        const wchar_t* refusal = nullptr;
    } cases[] = {
        {"an add beside a delete", "Streams = 'Form 2$Junior'",
         [&] { return CSchool::addStream(L"Form 3", L"Junior", error); },
         "Form 2$Junior\nForm 3$Junior|Arts (ART)$Junior"},
        {"a delete beside an add", "Streams = 'Form 1$Junior\nForm 2$Junior\nForm 3$Junior'",
         [&] { return CSchool::deleteStream(L"Form 1", error); }, "Form 2$Junior\nForm 3$Junior|Arts (ART)$Junior"},
        {"two programmes added at once", "Programmes = 'Arts (ART)$Junior\nScience (SCI)$Junior'",
         [&] { return CSchool::addProgramme(L"Commerce", L"COM", L"Junior", error); },
         "Form 1$Junior\nForm 2$Junior|Arts (ART)$Junior\nScience (SCI)$Junior\nCommerce (COM)$Junior"},
        {"a programme deleted beside an add", "Programmes = 'Arts (ART)$Junior\nScience (SCI)$Junior'",
         [&] { return CSchool::deleteProgramme(L"Arts (ART)", error); },
         "Form 1$Junior\nForm 2$Junior|Science (SCI)$Junior"},
        {"a move beside the move of another", "Streams = 'Form 1$Junior\nForm 2$Senior'",
         [&] { return CSchool::updateStream(L"Form 1", L"Junior", L"Senior", error); },
         "Form 1$Senior\nForm 2$Senior|Arts (ART)$Junior"},
        {"the same move by both", "Streams = 'Form 1$Senior\nForm 2$Junior'",
         [&] { return CSchool::updateStream(L"Form 1", L"Junior", L"Senior", error); },
         "Form 1$Senior\nForm 2$Junior|Arts (ART)$Junior"},
        {"a move of a stream that was deleted", "Streams = 'Form 2$Junior'",
         [&] { return CSchool::updateStream(L"Form 1", L"Junior", L"Senior", error); },
         "Form 2$Junior|Arts (ART)$Junior", L"The Stream Form 1 no longer exists"},
        {"a move of a stream that another moved elsewhere", "Streams = 'Form 1$Middle\nForm 2$Junior'",
         [&] { return CSchool::updateStream(L"Form 1", L"Junior", L"Senior", error); },
         "Form 1$Middle\nForm 2$Junior|Arts (ART)$Junior",
         L"The Grading Scheme of the Stream Form 1 was changed by another user meanwhile to \"Middle\". Nothing is "
         L"saved: Save again to store what you typed."},
        {"a move of a programme that was deleted", "Programmes = ''",
         [&] { return CSchool::updateProgramme(L"Arts", L"ART", L"Junior", L"Senior", error); },
         "Form 1$Junior\nForm 2$Junior|", L"The Programme Arts (ART) no longer exists"},
        {"a move of a programme that another moved elsewhere", "Programmes = 'Arts (ART)$Middle'",
         [&] { return CSchool::updateProgramme(L"Arts", L"ART", L"Junior", L"Senior", error); },
         "Form 1$Junior\nForm 2$Junior|Arts (ART)$Middle",
         L"The Grading Scheme of the Programme Arts (ART) was changed by another user meanwhile to \"Middle\""},
    };
    for (const auto& change : cases) {
        SCOPED_TRACE(change.name);
        // Puts the lists back, since the case before has changed them.
        server.sql("UPDATE School04 SET Streams = 'Form 1$Junior\nForm 2$Junior', Programmes = 'Arts (ART)$Junior'");
        beforeTheRequestWith("UPDATE School04", [&] { server.sql("UPDATE School04 SET " + change.theirs); });
        if (change.refusal)
            EXPECT_FAILS_WITH(change.mine(), change.refusal);
        else
            EXPECT_TRUE(change.mine()) << error;
        // Checked after a refusal too: the other client's change must then stand alone.
        EXPECT_EQ(streamLines() + "|" + programmeLines(), change.stored);
    }
}

TEST_F(SchoolTest, AFormsSaveWritesOnlyWhatItsUserChangedIntoTheRecordAsStored)
{
    ASSERT_OK(CSchool::addStream(L"Form 1", L"Main", error));
    // The record as the form read it, against which the later save finds out what its user
    // changed. Two options share the name Bank, so a name alone does not tell which one was
    // edited.
    const CSchool::school opened{school.schoolID,
                                 L"office@hill",
                                 L"hill.example",
                                 L"1 Way",
                                 L"Box 7",
                                 L"1",
                                 L"2",
                                 {},
                                 {},
                                 {{L"Bank", L"A/C 1"}, {L"Bank", L"A/C 2"}, {L"Cash", L"Bursar"}}};
    ASSERT_OK(CSchool::saveSchoolInformation(opened, false, {}, {}, error));

    // Another user changed the phone, dropped the cash and changed the second account before this save, and adds a
    // card as it goes out.
    CSchool::school theirs = opened;
    theirs.phone1 = L"9";
    theirs.paymentOptions = {{L"Bank", L"A/C 1"}, {L"Bank", L"A/C 22"}};
    ASSERT_OK(CSchool::saveSchoolInformation(theirs, false, {}, {}, error));
    beforeTheRequestWith("UPDATE School04", [&] {
        theirs.paymentOptions.push_back({L"Card", L"Office"});
        require(CSchool::saveSchoolInformation(theirs, false, {}, {}, error), error);
    });

    // Made from what was opened, not from what the other user stored, so it still carries phone 1.
    // Writing it whole would undo the other's 9.
    CSchool::school mine = opened;
    mine.email = L"head@hill";
    mine.paymentOptions = {{L"Bank", L"A/C 11"}, {L"Bank", L"A/C 2"}};
    CSchool::school saved;
    std::vector<int> progress;
    const Progress recordProgress = [&](int percent) { progress.push_back(percent); };
    ASSERT_OK(CSchool::saveSchoolInformation(opened, mine, false, {}, recordProgress, saved, error));
    // The percentages run through once, although another save came in just before the update.
    EXPECT_THAT(progress, ElementsAre(12, 25, 37, 50, 62, 75, 87, 100));

    // Copied after the save because the hook above adds the card to theirs by reference while the
    // save runs. Copied earlier, it would lack the card.
    CSchool::school expected = theirs;
    expected.email = L"head@hill";
    // The first account comes from this user and the second from the other, Cash is dropped by
    // both, and the card arrived last.
    expected.paymentOptions = {{L"Bank", L"A/C 11"}, {L"Bank", L"A/C 22"}, {L"Card", L"Office"}};
    EXPECT_EQ(saved, expected);
    expected.streams = {{L"Form 1", L"Main"}};
    EXPECT_EQ(stored(), expected);

    // With nothing changed nothing is written, and what is stored is given.
    refuse("UPDATE ON School04");
    // Opened and edited are the same record, so there is no change to write, and the refused
    // update does not matter. The result still shows phone 9, which is stored, and not the 1 in
    // mine.
    ASSERT_OK(CSchool::saveSchoolInformation(mine, mine, false, {}, {}, saved, error));
    EXPECT_EQ(saved, expected);
}

TEST_F(SchoolTest, AFormsSaveStoresNothingWhereAnotherUserChangedTheSameDetailOrOption)
{
    const CSchool::school opened{
        school.schoolID, L"office@hill", {}, {}, {}, {}, {}, {}, {}, {{L"Bank", L"A/C 1"}, {L"Cash", L"Bursar"}}};
    // Edits a copy, so that both sides of a case start from the same opened record.
    const auto edited = [&](const std::function<void(CSchool::school&)>& edit) {
        CSchool::school record = opened;
        edit(record);
        return record;
    };
    const struct {
        const char* name;
        CSchool::school theirs;
        CSchool::school mine;
        const wchar_t* refusal;
    } cases[] = {
        {"the e-mail", edited([](auto& record) { record.email = L"theirs@hill"; }),
         edited([](auto& record) { record.email = L"mine@hill"; }),
         L"The Email of the School Hillcrest Academy was changed by another user meanwhile to \"theirs@hill\""},
        {"an option that was deleted",
         edited([](auto& record) { record.paymentOptions.erase(record.paymentOptions.begin()); }),
         edited([](auto& record) { record.paymentOptions[0].details = L"A/C 2"; }),
         L"The Payment Option Bank of the School Hillcrest Academy was deleted by another user meanwhile"},
        {"an option deleted that was changed",
         edited([](auto& record) { record.paymentOptions[1].details = L"Office"; }),
         edited([](auto& record) { record.paymentOptions.pop_back(); }),
         L"The Payment Option Cash of the School Hillcrest Academy was changed by another user meanwhile to "
         L"\"Cash: Office\""},
        {"both options, each named", edited([](auto& record) {
             // Both options clash with the edits below, and the refusal has one line for each, so
             // the user learns of both at once.
             record.paymentOptions = {{L"Bank", L"A/C 9"}, {L"Cash", L"Office"}};
         }),
         edited([](auto& record) {
             record.paymentOptions = {{L"Bank", L"A/C 2"}, {L"Cash", L"Till"}};
         }),
         L"The Payment Option Bank of the School Hillcrest Academy was changed by another user meanwhile to "
         L"\"Bank: A/C 9\". Nothing is saved: Save again to store what you typed.\nThe Payment Option Cash of the "
         L"School Hillcrest Academy was changed by another user meanwhile to \"Cash: Office\""},
        {"an option too many", edited([](auto& record) {
             // Both sides append a different option to the two that were opened. No existing
             // option is in dispute, so the refusal speaks of the list as a whole.
             record.paymentOptions.push_back({L"Card", L"Office"});
         }),
         edited([](auto& record) {
             record.paymentOptions.push_back({L"Cheque", L"Bursar"});
         }),
         L"The list of Payment Options was changed by another user"},
    };
    for (const auto& [name, theirs, mine, refusal] : cases) {
        SCOPED_TRACE(name);
        // This overload takes no opened record and stores theirs over what the last case left.
        ASSERT_OK(CSchool::saveSchoolInformation(theirs, false, {}, {}, error));
        CSchool::school saved;
        EXPECT_FAILS_WITH(
            CSchool::saveSchoolInformation(opened, mine, true, scratchFile(L"logo.png", "logo"), {}, saved, error),
            refusal);
        EXPECT_EQ(stored(), theirs);
        // The refused save was also given a logo, so a blob found here would mean that it was
        // written although the record was not.
        EXPECT_FALSE(CSchool::fetchLogo(school.schoolID, scratchPath(L"fetched"), error)) << "nor the logo";
    }
}
