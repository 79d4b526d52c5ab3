/*
 * Stores instructors on a test server and checks how they are read, changed, archived, searched
 * and counted, and how they are tied to photos, courses, classes and user accounts. Records go in
 * through add(), and results come back in the shared fields read, found and name, which later
 * calls in a test overwrite. The archived state changes through a call of its own, apart from
 * inserts and updates. Several tests also fix what happens when a row or a whole table is missing,
 * as readers and writers differ there.
 */
#include "Trelna/tables/instructors.h"
#include "Trelna/tables/users.h"
#include "parents_fixture.h"
#include "support/scratch.h"
#include "support/server/server_test.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class InstructorsTest : public ServerTest {
protected:
    void add(const CInstructor::instructor& record, const std::filesystem::path& photo = {})
    {
        // A failed ASSERT leaves only this helper, so the test that called it goes on.
        // Inserted::all asks for the complete insert, including the photo if one is given.
        ASSERT_EQ(CInstructor::insertInstructor(record, photo, error), Inserted::all) << error;
    }

    // Filled by position, with the cell number 071 before the phone number 021 and the e-mail
    // after both. Quotes and accented letters are there on purpose for the SQL and for changes of
    // case.
    CInstructor::instructor novak{L"T.2", L"Dr.", L"šárka", L"O'Novák", L"N1", L"071", L"021", L"s@x.org", L"notes"};
    CInstructor::instructor smith{L"T.1", L"Mr.", L"John", L"Smith"};
    CInstructor::instructor read;
    std::vector<CInstructor::instructor> found;
    std::wstring name;
};

} // namespace

TEST_F(InstructorsTest, AreStoredReadAndDeleted)
{
    add(novak);
    add(smith);
    EXPECT_EQ(createTextOf("Instructors01"),
              "CREATE TABLE Instructors01(InstructorID text primary key not null, Title text not null, Name text not "
              "null, Surname text not null, NationalID text, Email text, CellNumber text, PhoneNumber text, InstrInfo1 "
              "text, InstrInfo2 text, InstrInfo3 text, InstrInfo4 text, InstrInfo5 text)");
    // The table has the e-mail before the two numbers, unlike the struct, so this shows that no
    // column got its neighbour's value.
    EXPECT_EQ(scalar("SELECT NationalID || Email || CellNumber || PhoneNumber FROM Instructors01"), "N1s@x.org071021");

    // An unknown ID is skipped and a repeated one is returned once. The result does not follow the
    // order of the IDs asked for.
    ASSERT_OK(CInstructor::readInstructors({L"T.1", L"gone", L"T.2", L"T.1"}, found, error));
    EXPECT_THAT(found, ElementsAre(novak, smith));
    ASSERT_OK(CInstructor::makeInstructorDisplayName(L"T.2", name, error));
    EXPECT_EQ(name, L"Dr. šárka O'Novák (T.2)");
    // The first name is cut to an initial, and its capital is found beyond ASCII as well: š
    // becomes Š.
    EXPECT_EQ(novak.shortName(), L"Dr. Š. O'Novák");

    ASSERT_OK(CInstructor::deleteInstructor(L"T.2", error));
    EXPECT_FAILS_WITH(CInstructor::readInstructor(L"T.2", read, error), L"The Instructor T.2 no longer exists");
    // Reading a deleted instructor is an error, but a display name is still made, with the ID in
    // it, so that old references can be shown.
    ASSERT_OK(CInstructor::makeInstructorDisplayName(L"T.2", name, error));
    EXPECT_EQ(name, L"Unknown Instructor (T.2)");
}

TEST_F(InstructorsTest, AreArchivedByNeitherAnInsertNorAnUpdate)
{
    // The insert ignores this flag: smith is listed as active further down.
    smith.archived = true;
    add(smith);
    add(novak);
    ASSERT_OK(CInstructor::setInstructorArchived(novak.instructorID, true, error));

    const auto stored = novak;
    novak.surname = L"Dvořák";
    std::vector<int> progress;
    const Progress recordProgress = [&](int percent) { progress.push_back(percent); };
    const auto requestsBefore = requestCount();
    // The record passed in says archived = false while the row is archived, and the update leaves
    // the row's state alone.
    ASSERT_OK(CInstructor::updateInstructor(stored, novak, false, {}, recordProgress, error));
    EXPECT_EQ(requestCount() - requestsBefore, 2u);
    // Nine steps are reported, though only two requests are sent. Step k gives k * 100 / 9 rounded
    // down, so 1 gives 11, 8 gives 88 and 9 gives 100.
    EXPECT_THAT(progress, ElementsAre(11, 22, 33, 44, 55, 66, 77, 88, 100));

    novak.archived = true;
    ASSERT_OK(CInstructor::readArchivedInstructors(found, error));
    EXPECT_THAT(found, ElementsAre(novak));
    std::vector<std::wstring> names;
    ASSERT_OK(CInstructor::readActiveInstructorDisplayNames(names, error));
    EXPECT_THAT(names, ElementsAre(L"Mr. John Smith (T.1)"));

    ASSERT_OK(CInstructor::setInstructorArchived(novak.instructorID, false, error));
    ASSERT_OK(CInstructor::readActiveInstructors(found, error));
    EXPECT_EQ(found.size(), 2u);
}

TEST_F(InstructorsTest, HavePhotosOfTheirOwnThatOutliveThem)
{
    add(smith, scratchFile(L"photo", "smith"));
    add(novak, scratchFile(L"photo", "old"));
    // The record is the same before and after; the true flag is what has the photo replaced.
    ASSERT_OK(CInstructor::updateInstructor(novak, novak, true, scratchFile(L"photo", "novak"), {}, error));
    ASSERT_OK(CInstructor::deleteInstructor(smith.instructorID, error));
    // T.1 is deleted but its photo stays under its key, and "old" was overwritten, not kept beside
    // "novak".
    EXPECT_EQ(scalar("SELECT group_concat(key || '=' || value) FROM blobs"), "instr$T.1=smith,instr$T.2=novak");

    ASSERT_OK(CInstructor::fetchPhoto(novak.instructorID, scratchPath(L"fetched"), error));
    EXPECT_EQ(contentsOf(scratchPath(L"fetched")), "novak");
}

TEST_F(InstructorsTest, AreFoundByWholeValuesAlsoWhenArchived)
{
    add(smith);
    add(novak);
    ASSERT_OK(CInstructor::setInstructorArchived(novak.instructorID, true, error));
    // Names match whatever their case, so "ŠÁRKA" finds šárka, but IDs keep theirs and "t.1" finds
    // nothing. Part of a name is not enough, and an empty text finds nobody although smith has
    // empty fields.
    const std::pair<const wchar_t*, std::size_t> cases[] = {{L"sMITH", 1}, {L"ŠÁRKA", 1}, {L"o'Novák", 0}, {L"Smit", 0},
                                                            {L"T.1", 1},   {L"t.1", 0},   {L"021", 1},     {L"", 0}};
    for (const auto& [text, matches] : cases) {
        ASSERT_OK(CInstructor::searchInstructors(text, found, error));
        EXPECT_EQ(found.size(), matches) << std::wstring{text};
    }
}

TEST_F(InstructorsTest, AreCountedWithAndWithoutUsers)
{
    add(smith);
    add(novak);
    // Two accounts of one instructor must count him once, which gives 1 with users and 1 without.
    for (const wchar_t* userID : {L"john", L"john2"})
        ASSERT_OK(CUser::insertUser(userID, L"secret", L"Instructor", smith.instructorID, error));
    CInstructor::userCounts counts;
    ASSERT_OK(CInstructor::countInstructorsWithUsers(counts, error));
    EXPECT_EQ(counts, (CInstructor::userCounts{.total = 2, .withUsers = 1, .withoutUsers = 1}));
}

TEST_F(InstructorsTest, AnalyticsGatherCoursesClassesAndUsers)
{
    add(smith);
    ASSERT_OK(CInstructor::setInstructorArchived(smith.instructorID, true, error));
    ASSERT_OK(CUser::insertUser(L"john", L"secret", L"Head", smith.instructorID, error));
    storeParents({}, {}, {L"MAT"});
    // The class holds the course by its display text "Maths (MAT)", from which the analytics must
    // get back the course ID MAT.
    ASSERT_OK(CClass::insertClass(
        {.classID = L"2020 Form 1 A", .courses = {{L"Maths (MAT)", {.instructorID = smith.instructorID}}}}, error));

    // Starts with a user left over from before, which the read must replace and not add to.
    CInstructor::analyticInfo info{.users = {{L"left over"}}};
    ASSERT_OK(CInstructor::readInstructorAnalytics(smith.instructorID, info, error));
    EXPECT_EQ(info, (CInstructor::analyticInfo{.shortName = L"Mr. J. Smith",
                                               .instructorID = smith.instructorID,
                                               .courses = {{L"MAT", L"Maths (MAT)"}},
                                               .classes = {{.classID = L"2020 Form 1 A", .takesCourse = true}},
                                               .users = {{L"john", L"Head"}},
                                               .archived = true}));
}

TEST_F(InstructorsTest, OnlyReadersTakeAMissingTableForAnEmptyOne)
{
    // Without the table the read succeeds, whereas with the table an unknown ID is an error.
    ASSERT_OK(CInstructor::readInstructor(L"T.1", read, error));
    ASSERT_OK(CInstructor::makeInstructorDisplayName(L"T.1", name, error));
    // Empty, and not "Unknown Instructor (T.1)", because without the table nothing is known to be
    // missing.
    EXPECT_THAT(name, IsEmpty());
    EXPECT_FAILS_WITH(CInstructor::setInstructorArchived(L"T.1", true, error), L"The Instructor T.1 no longer exists");
}

TEST_F(InstructorsTest, AnAccountsInstructorIsNamedInOneRequest)
{
    // Without the tables, each has its own rule: no account table is an error, no instructor table an empty name.
    EXPECT_FAILS_WITH(CInstructor::makeDisplayNameOfUser(L"ann", name, error), L"No such table");
    // The accounts exist from here on, but there is still no instructor table.
    ASSERT_OK(CUser::insertUser(L"ann", L"secret", L"Instructor", L"T.2", error));
    ASSERT_OK(CUser::insertUser(L"bob", L"secret", L"Instructor", L"", error));
    ASSERT_OK(CInstructor::makeDisplayNameOfUser(L"ann", name, error));
    EXPECT_THAT(name, IsEmpty());

    add(novak);
    add(smith);
    // An account without an instructor and an unknown account both give an empty name, not an
    // error.
    const std::pair<const wchar_t*, const wchar_t*> accounts[] = {
        {L"ann", L"Dr. šárka O'Novák (T.2)"}, {L"bob", L""}, {L"nobody", L""}};
    for (const auto& [user, display] : accounts) {
        const auto before = requestCount();
        ASSERT_OK(CInstructor::makeDisplayNameOfUser(user, name, error));
        EXPECT_EQ(name, display) << user;
        // The account and its instructor are looked up in one request, and so are the two cases
        // that find no name.
        EXPECT_EQ(requestCount() - before, 1u) << user;
    }
    ASSERT_OK(CInstructor::deleteInstructor(L"T.2", error));
    ASSERT_OK(CInstructor::makeDisplayNameOfUser(L"ann", name, error));
    // The account still holds the ID T.2, so the name says which instructor is missing.
    EXPECT_EQ(name, L"Unknown Instructor (T.2)");
}
