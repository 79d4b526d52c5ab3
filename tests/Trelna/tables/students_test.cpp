/*
 * Runs CStudent against the server that ServerTest supplies, after two tests that check the
 * enrolment rules on values alone. The server tests store students through CStudent, call one
 * operation, and compare the result with what is read back through CStudent or by plain SQL. The
 * fixture's read, found and error take the results, so a later call in the same test replaces what
 * an earlier one left there. Several tests also count requests, which makes the number of round
 * trips part of the expected behaviour.
 */
#include "Dbwire/schema.h"
#include "Trelna/tables/students.h"
#include "platform/system/text.h"
#include "support/scratch.h"
#include "support/server/server_test.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using Student = CStudent::student;

const std::wstring science = L"Science (SCI)";
const std::wstring arts = L"Arts (ART)";
// Both the first and the last day belong to the term, as the date checks further down expect.
const CTerm::term spring{L"2020 Spring", L"2020", L"Spring", L"01-Feb-2020", L"30-Apr-2020"};

// Fields not named here stay empty, so these students have no name at all and can only be told
// apart by ID.
Student enrolled(const std::wstring& id, const EnrolmentSlots& slots, const std::wstring& gender = L"")
{
    return {.studentID = id, .gender = gender, .enrolmentSlots = slots};
}

Enrolment inScience(const std::wstring& start, const std::wstring& end)
{
    return {science, start, end};
}

// Holds one student with awkward text and the places that the reading calls fill.
class StudentsTest : public ServerTest {
protected:
    // The assertion leaves only this helper when it fails; the calling test carries on and shows
    // the consequences too.
    void addWithPhoto(const std::wstring& id, std::string_view photo)
    {
        ASSERT_EQ(CStudent::insertStudent({id}, scratchFile(L"photo", photo), error), Inserted::all) << error;
    }

    // Any failed fetch gives "none", whatever its cause. Every fetch uses the same scratch path,
    // so its contents are returned before the next one can replace them.
    std::string photoOf(const std::wstring& id)
    {
        const auto file = scratchPath(L"fetched");
        return CStudent::fetchPhoto(id, file, error) ? contentsOf(file) : "none";
    }

    // Keeps the order and the repeats of the result, so a test can check both. An empty result
    // gives an empty text.
    std::wstring foundIds() const
    {
        std::vector<std::wstring> ids;
        for (const Student& student : found)
            ids.push_back(student.studentID);
        return join(ids, L" ");
    }

    // The apostrophe and the accented letters must survive quoting and conversion on the way to
    // the server and back.
    Student zoe{L"S1", L"Zoë", L"Ann", L"O'Brien-Dvořák"};
    Student read;
    std::vector<Student> found;
};

} // namespace

// A single day is enough to cover a year: 31-Dec-2016 to 01-Jan-2017 gives both 2016 and 2017. An
// empty start leaves the enrolment open backwards, while an empty end covers nothing. An
// unreadable start gives different years in the first slot than behind an empty one, so the
// position matters. An unreadable end covers nothing, yet does not keep a later slot from giving
// 2018.
TEST(Enrolments, CoverYearsAsFarAsTheirDatesCanBeRead)
{
    const struct {
        EnrolmentSlots slots;
        std::vector<int> years;
    } cases[] = {
        {{inScience(L"31-Dec-2016", L"01-Jan-2017")}, {2016, 2017}},
        {{inScience(L"", L"31-Dec-2015")}, {2014, 2015}},
        {{inScience(L"01-Jan-2016", L"")}, {}},
        {{inScience(L"05-Foo-2020", L"31-Dec-2016")}, {2015, 2016}},
        {{Enrolment{}, inScience(L"05-Foo-2020", L"31-Dec-2016")}, {}},
        {{Enrolment{}, inScience(L"01-Jan-2014", L"05-Foo-2020"), inScience(L"01-Jan-2018", L"02-Jan-2018")}, {2018}},
    };
    for (int index = 0; const auto& [slots, expected] : cases) {
        // Only 2014 to 2018 are tried, so an enrolment without a start shows 2014 as its first
        // year merely because the loop begins there.
        std::vector<int> years;
        for (int year = 2014; year <= 2018; ++year)
            if (isEnrolledInYear(slots, year))
                years.push_back(year);
        EXPECT_EQ(years, expected) << "case " << index++;
    }
}

TEST(Enrolments, OneOfThemMustCoverTheWholeTermInTheProgramme)
{
    const Enrolment whole = inScience(spring.termStart, spring.termEnd);
    // One day late here and one day short below: together the two span the term, but neither does
    // so alone, and slots are not added up.
    const Enrolment late = inScience(L"02-Feb-2020", spring.termEnd);
    const Enrolment early = inScience(spring.termStart, L"29-Apr-2020");
    const std::pair<EnrolmentSlots, bool> cases[] = {
        {{whole}, true},
        {{late, early}, false},
        {{late, Enrolment{}, whole}, true},
        {{late, Enrolment{L"science (SCI)", spring.termStart, spring.termEnd}}, false},
    };
    for (int index = 0; const auto& [slots, expected] : cases)
        EXPECT_EQ(enrolled(L"S1", slots).isEnrolledInTerm(science, spring), expected) << "case " << index++;

    // An empty programme matches nothing, even a slot whose programme is empty too and whose dates
    // fit.
    EXPECT_FALSE(enrolled(L"S1", {Enrolment{L"", spring.termStart, spring.termEnd}}).isEnrolledInTerm(L"", spring));
}

TEST_F(StudentsTest, HaveEachFieldInItsColumn)
{
    // Each text is the number of the column it belongs in, so two swapped fields show up as wrong
    // numbers. Fields 0 to 21 come first, then the three slots of three texts each, 22 to 30.
    const Student numbered{L"0",
                           L"1",
                           L"2",
                           L"3",
                           L"4",
                           L"5",
                           L"6",
                           L"7",
                           L"8",
                           L"9",
                           L"10",
                           L"11",
                           L"12",
                           L"13",
                           L"14",
                           L"15",
                           L"16",
                           L"17",
                           L"18",
                           L"19",
                           L"20",
                           L"21",
                           {{{L"22", L"23", L"24"}, {L"25", L"26", L"27"}, {L"28", L"29", L"30"}}}};
    ASSERT_OK(CStudent::insertStudents({numbered}, error));
    EXPECT_EQ(createTextOf("Students03"),
              "CREATE TABLE Students03(StudentID text primary key not null, Name text not null, SecondName text, "
              "Surname text not null, NationalID text, Email text, DOB text, CellNumber text, PhoneNumber text, Gender "
              "text, MaritalStatus text, Nationality text, ResidentialAd text, PostalAd text, MedicalCondition text, "
              "Other text, GuardianName text, GuardianSurname text, Relationship text, GuardianPhone text, "
              "GuardianEmail text, GuardianAd text, StudentProgramme text, ProgrammeStartDate text, ProgrammeEndDate "
              "text, StudInfo1 text, StudInfo2 text, StudInfo3 text, StudInfo4 text, StudInfo5 text, StudInfo6 text, "
              "StudInfo7 text, StudInfo8 text)");
    // The table has 33 columns but a student fills 31. The last two values stay empty, for
    // StudInfo7 and StudInfo8.
    std::vector<std::string> values(33);
    for (std::size_t column = 0; column <= 30; ++column)
        values[column] = std::to_string(column);
    // INTERSECT keeps a row only if all its columns agree, so a size of 1 proves the whole row at
    // once.
    EXPECT_EQ(server.sql("SELECT * FROM Students03 INTERSECT VALUES " + sqlList(values)).size(), 1u);

    ASSERT_OK(CStudent::readStudent(L"0", read, error));
    EXPECT_EQ(read, numbered);
}

TEST_F(StudentsTest, AreChangedInOneReadAndOneWriteAndDeleted)
{
    ASSERT_OK(CStudent::insertStudents({{L"S2", L"Tom", L"", L"Hill"}, {L"S1"}}, error));
    // Only the last slot is filled, so the comparison with zoe below also proves that a slot keeps
    // its position behind empty ones.
    zoe.enrolmentSlots[2] = inScience(L"01-Jan-2020", L"");
    std::vector<int> progress;
    const Progress recordProgress = [&](int percent) { progress.push_back(percent); };
    const auto requestsBefore = requestCount();
    ASSERT_OK(CStudent::updateStudent({L"S1"}, zoe, false, {}, recordProgress, error));
    // One request reads the stored row and one writes the changes, however many fields differ.
    EXPECT_EQ(requestCount() - requestsBefore, 2u);
    // There are 31 steps, one for each text of a student, and the percentage is rounded down: step
    // 5 gives 500 / 31 = 16.
    EXPECT_THAT(progress, ElementsAre(3, 6, 9, 12, 16, 19, 22, 25, 29, 32, 35, 38, 41, 45, 48, 51, 54, 58, 61, 64, 67,
                                      70, 74, 77, 80, 83, 87, 90, 93, 96, 100));

    ASSERT_OK(CStudent::readStudents({L"S1", L"gone", L"S2"}, found, error));
    // The result follows neither the order asked for nor that of the IDs, but the order of
    // insertion. An ID without a row is passed over without an error.
    ASSERT_EQ(foundIds(), L"S2 S1");
    // The empty second name leaves no double space.
    EXPECT_EQ(found[0].displayName(), L"Tom Hill (S2)");
    EXPECT_EQ(found[1], zoe);

    std::wstring firstNames, surname;
    ASSERT_OK(CStudent::readStudentFullName(L"S1", firstNames, surname, error));
    EXPECT_EQ(firstNames + L"/" + surname, L"Zoë Ann/O'Brien-Dvořák");

    // No photo has been stored yet, so there is no blob table either.
    ASSERT_OK(CStudent::deleteStudent(L"S1", error));
    EXPECT_FAILS_WITH(CStudent::readStudentFullName(L"S1", firstNames, surname, error),
                      L"The Student S1 no longer exists");
    // Both still held Zoë's names from the call before, so a failed read has to clear them.
    EXPECT_EQ(firstNames + surname, L"");
}

TEST_F(StudentsTest, DetailsHoldTheSlotsInUseAndTheClasses)
{
    // The middle slot has dates but no programme. It stays in the student as stored, but does not
    // count as a slot in use.
    zoe.enrolmentSlots = {Enrolment{arts}, Enrolment{L"", L"01-Jan-2019", L"31-Dec-2019"}, Enrolment{science}};
    ASSERT_OK(CStudent::insertStudents({zoe}, error));
    ASSERT_OK(CClass::insertClass({.classID = L"2020 Form 1 A", .students = {{zoe.studentID}}}, error));

    // Starts with a class already in it, to show that reading replaces the list and does not add
    // to it.
    CStudent::studentDetails details{.classes = {{L"left over"}}};
    ASSERT_OK(CStudent::readStudentDetails(zoe.studentID, details, error));
    EXPECT_EQ(details.student, zoe);
    EXPECT_THAT(details.enrolments, ElementsAre(Enrolment{arts}, Enrolment{science}));
    EXPECT_THAT(details.classes, ElementsAre(CClass::course{L"2020 Form 1 A"}));
}

TEST_F(StudentsTest, AWholeSchoolIsStoredAndReadAtOnce)
{
    std::vector<Student> school(5000, zoe);
    std::vector<std::wstring> ids;
    for (Student& student : school) {
        // The size is taken before the element is added, so the IDs run from 0 to 4999.
        student.studentID = ids.emplace_back(std::to_wstring(ids.size()));
        // This field alone brings the result to 5000 * 200 = 1,000,000 characters, which still has
        // to arrive in one request.
        student.residentialAd.assign(200, L'x');
    }
    ASSERT_OK(CStudent::insertStudents(school, error));
    const auto requestsBefore = requestCount();
    ASSERT_OK(CStudent::readStudents(ids, found, error));
    EXPECT_EQ(requestCount() - requestsBefore, 1u);
    // Order counts as well: as text, 10 would sort before 2, but the students must come back as
    // they were inserted.
    EXPECT_TRUE(found == school);
}

TEST_F(StudentsTest, NeverShareAPhotoForHavingSimilarIds)
{
    const std::wstring ids[] = {L"2024.01", L"2024.02", L"2024/03", L"2025/03", L"ř'1"};
    // Each photo holds its own student's ID, so a photo fetched for the wrong student is
    // recognised by its content.
    for (const auto& id : ids)
        addWithPhoto(id, toNarrow(id));
    // With the flag false the update leaves the stored photo alone.
    ASSERT_OK(CStudent::updateStudent({L"2024.01"}, {L"2024.01"}, false, {}, {}, error));
    for (const auto& id : ids)
        EXPECT_EQ(photoOf(id), toNarrow(id));

    ASSERT_OK(CStudent::deleteStudent(L"2024.02", error));
    ASSERT_OK(CStudent::deleteStudent(L"ř'1", error));
    // With the flag true and no file at the path, the update removes the photo, so this key is
    // missing below.
    ASSERT_OK(CStudent::updateStudent({L"2025/03"}, {L"2025/03"}, true, scratchPath(L"absent"), {}, error));
    EXPECT_EQ(scalar("SELECT group_concat(key) FROM blobs"), "stud$2024.01,stud$2024/03");
}

TEST_F(StudentsTest, FindAnOlderFilesPhotoUnderTheShortenedKey)
{
    addWithPhoto(L"2024.01", "own");
    // The blob table exists by now because the photo above was stored first. The older key is the
    // ID cut off at its dot, so 2024.01 and 2024.02 both lead to it, and a photo under the full ID
    // goes first.
    server.sql("INSERT INTO blobs VALUES ('stud$2024', 'older')");
    EXPECT_EQ(photoOf(L"2024.01"), "own");
    EXPECT_EQ(photoOf(L"2024.02"), "older");
    EXPECT_EQ(photoOf(L"2025.02"), "none");
}

TEST_F(StudentsTest, AnInsertTellsAFailedPhotoFromAFailedRow)
{
    addWithPhoto(L"S2", "first");
    // The ID is taken, so no row is stored, and the photo must not replace that of the student who
    // has it.
    EXPECT_EQ(CStudent::insertStudent({L"S2"}, scratchFile(L"photo", "second"), error), Inserted::nothing);
    EXPECT_EQ(photoOf(L"S2"), "first");

    // From here on the row can be stored but its photo cannot, which is the case that rowOnly
    // reports.
    refuse("INSERT ON blobs");
    EXPECT_EQ(CStudent::insertStudent(zoe, scratchFile(L"photo", "zoe"), error), Inserted::rowOnly);
    EXPECT_THAT(error, testing::HasSubstr(L"Refused"));
    EXPECT_EQ(rowCount("Students03"), 2);
}

TEST_F(StudentsTest, AreFoundByWholeValuesInTheUsualLetterCases)
{
    ASSERT_OK(CStudent::insertStudents({{.studentID = L"a", .name = L"john", .gender = L"Male"},
                                        {.studentID = L"b", .secondName = L"JOHN", .gender = L"MALE"},
                                        {.studentID = L"c", .name = L"John", .guardianSurname = L"John"},
                                        {.studentID = L"d", .name = L"jOHN", .surname = L"Johnny"},
                                        {.studentID = L"e", .surname = L"Šťastná", .guardianPhone = L"071"}},
                                       error));
    // Besides the text as typed, john also finds John and JOHN; jOHN is found only when typed that
    // way. Johnny is not a whole match, and c is listed once although two of its fields match. An
    // ID must match exactly, so A does not find a, and an empty text finds nobody despite the many
    // empty fields.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"john", L"a b c"}, {L"jOHN", L"a b c d"}, {L"male", L"a"}, {L"šťastná", L"e"},
        {L"071", L"e"},      {L"A", L""},           {L"a", L"a"},    {L"", L""}};
    for (const auto& [text, ids] : cases) {
        ASSERT_OK(CStudent::searchStudents(text, found, error));
        EXPECT_EQ(foundIds(), ids) << std::wstring{text};
    }
}

TEST_F(StudentsTest, AreListedAndCountedByYearAndProgramme)
{
    const Enrolment formerly = inScience(L"01-Jan-2018", L"31-Dec-2019");
    const Enrolment nowInArts{arts, L"01-Jan-2021", L"31-Dec-2021"};
    ASSERT_OK(CStudent::insertStudents({enrolled(L"a", {nowInArts, formerly}), enrolled(L"b", {nowInArts}),
                                        enrolled(L"c", {formerly, Enrolment{}, formerly})},
                                       error));
    ASSERT_OK(CStudent::readStudentsInProgramme(L"2021", L"", found, error));
    EXPECT_THAT(found, IsEmpty());
    // Year and programme may be met by different slots: a is in arts in 2021 and was in science
    // before, and is still listed. The student c has no slot that reaches 2021.
    ASSERT_OK(CStudent::readStudentsInProgramme(L"2021", science, found, error));
    EXPECT_EQ(foundIds(), L"a");
    ASSERT_OK(CStudent::readStudentsEnrolledInYear(L"2019", found, error));
    // The same student can appear more than once, so callers cannot take the IDs as distinct.
    EXPECT_EQ(foundIds(), L"a a c");

    int count = 0;
    ASSERT_OK(CStudent::countStudentsInProgramme(science, count, error));
    // Counts students and not slots: c has science twice but adds one.
    EXPECT_EQ(count, 2);
}

TEST_F(StudentsTest, AreCheckedAgainstAStoredTermOrADate)
{
    // Starts as true, so the first check proves that the call sets it even without a student
    // table.
    bool isEnrolled = true;
    ASSERT_OK(CTerm::insertTerm(spring, error));
    ASSERT_OK(CStudent::checkStudentEnrolledInTerm(L"S1", science, spring.termID, isEnrolled, error));
    EXPECT_FALSE(isEnrolled) << "there is no table yet";

    ASSERT_OK(CStudent::insertStudents({enrolled(L"S1", {inScience(spring.termStart, spring.termEnd)})}, error));
    ASSERT_OK(CStudent::checkStudentEnrolledInTerm(L"S1", science, spring.termID, isEnrolled, error));
    EXPECT_TRUE(isEnrolled);
    // Once the table exists, an unknown student is an error and not a plain no, and the flag is
    // cleared as well.
    EXPECT_FAILS_WITH(CStudent::checkStudentEnrolledInTerm(L"S2", science, spring.termID, isEnrolled, error),
                      L"Unexpected results");
    EXPECT_FALSE(isEnrolled);

    const std::pair<Date, bool> cases[] = {
        {{31, 1, 2020}, false}, {{1, 2, 2020}, true}, {{30, 4, 2020}, true}, {{1, 5, 2020}, false}};
    for (const auto& [date, expected] : cases) {
        ASSERT_OK(CStudent::checkStudentEnrolledOnDate(L"S1", science, date, isEnrolled, error));
        EXPECT_EQ(isEnrolled, expected) << dateToText(date);
    }
}

TEST_F(StudentsTest, AreCountedByGender)
{
    // Dates are taken relative to today, since the count of current students depends on the day
    // the test runs.
    const auto inDays = [](int days) { return dateToText(addDays(localTimeNow().date, days)); };
    const EnrolmentSlots current{Enrolment{}, inScience(inDays(-1), inDays(1))};
    ASSERT_OK(CStudent::insertStudents({enrolled(L"a", current, L"Male"), enrolled(L"b", current, L"male"),
                                        enrolled(L"c", {inScience(inDays(-9), inDays(-1))}, L"Male")},
                                       error));
    CStudent::genderCounts counts;
    ASSERT_OK(CStudent::countStudentsByGender(false, counts, error));
    // Only the exact text Male counts as male; b has it in lower case and falls under others.
    EXPECT_EQ(counts, (CStudent::genderCounts{.total = 3, .male = 2, .others = 1}));
    ASSERT_OK(CStudent::countStudentsByGender(true, counts, error));
    // The enrolment of c ended yesterday, so c drops out of both the total and the males.
    EXPECT_EQ(counts, (CStudent::genderCounts{.total = 2, .male = 1, .others = 1}));
}
