// An edit stores only while the record itself and the term, the class, the course and the student that it belongs to
// exist: another client may delete any of them between the moment that a form opened and its Save.

#include "Trelna/tables/class_registers.h"
#include "Trelna/tables/fees/discounts.h"
#include "Trelna/tables/instructors.h"
#include "Trelna/tables/marks/grading.h"
#include "Trelna/tables/marks/journal_marks.h"
#include "Trelna/tables/marks/journal_tests.h"
#include "Trelna/tables/marks/term_comments.h"
#include "Trelna/tables/schemes_of_work.h"
#include "Trelna/tables/teaching_logs.h"
#include "parents_fixture.h"
#include "platform/system/text.h"

#include <set>

namespace {

using namespace sampleParents;

// Only the author varies, so the stored and the edited log differ in the one column that the test
// reads back. The other builders below follow the same pattern, some with a name, comment or
// description instead.
CLog::log logOf(const std::wstring& author)
{
    CLog::log log{.LogID = L"LOG-1",
                  .Year = L"2026",
                  .TermID = termID,
                  .ClassID = classID,
                  .CourseID = courseID,
                  .LessonDate = L"05-Feb-2026"};
    log.modifiedBy = author;
    return log;
}

CMarkJournalTests::journalTest testOf(const std::wstring& name)
{
    return {.TestID = L"MJT-1", .TermID = termID, .ClassID = classID, .CourseID = courseID, .Name = name};
}

// The test id must be the one under which the JournalMark case stores its test, since the refusal
// names that test as well.
CMarkJournalMarks::journalMark markOf(const std::wstring& author)
{
    return {.MarkID = L"j",
            .Term = termID,
            .StudentID = studentID,
            .ClassID = classID,
            .Course = courseID,
            .ModifiedBy = author,
            .test = {L"MJT-1"}};
}

// The id is made from the term, the student and the class, so the stored and the edited comments
// address the same row.
CStudentTermMarkComments::termComments commentsOf(const std::wstring& comment)
{
    return {makeTermCommentsId(termID, studentID, classID), termID, studentID, classID, comment};
}

CClassRegister::classRegister registerOf(const std::wstring& author)
{
    CClassRegister::classRegister day{.termID = termID, .classID = classID, .date = L"05-Feb-2026"};
    // The id is made from the date as well, so it can be set only once the day has one.
    day.registerID = CClassRegister::makeRegisterId(termID, classID, day.date);
    day.modifiedBy = author;
    return day;
}

// Entries and covers share the names of all the fields set here except the id. The caller
// therefore passes a pointer to the id member, such as entryID or coverID.
template <class Item>
Item schemeItemOf(std::wstring Item::*key, const std::wstring& id, const std::wstring& author)
{
    Item item;
    item.*key = id;
    item.termID = termID;
    item.classID = classID;
    item.courseID = courseID;
    item.modifiedBy = author;
    return item;
}

CSchemeOfWorkEntry::weekEntry entryOf(const std::wstring& author)
{
    return schemeItemOf(&CSchemeOfWorkEntry::weekEntry::entryID, L"SCHENT-1", author);
}

CSchemeOfWorkCover::schemeOfWorkCover coverOf(const std::wstring& author)
{
    return schemeItemOf(&CSchemeOfWorkCover::schemeOfWorkCover::coverID, L"SCHCVR-1", author);
}

CStudentDiscount::studentDiscount discountOf(const std::wstring& description)
{
    return {.studentDiscountID = L"d",
            .year = L"2026",
            .termID = termID,
            .classID = classID,
            .studentID = studentID,
            .description = description};
}

/// One kind of record: stored with "Stored" in one column, then edited to "Edited" there. The parents are stored as
/// the fixture has them.
struct Edit {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ from the other kinds.
    const char* kind;
    std::string table; ///< That holds it
    // Must be the column in which the stored and the edited record differ, because the test reads
    // only this one.
    std::string column;
    // The parents, by the kind that they have in the list of deletions. A name that is not in that
    // list adds no test.
    std::set<std::string> under;
    std::wstring itselfGone;                        ///< The refusal once the record itself is gone
    std::function<bool(std::wstring& error)> store; ///< None for a parent itself, which the fixture stores
    // Runs twice when a parent is deleted, first to be refused and then to be stored, so it builds
    // its records anew on each call.
    std::function<bool(std::wstring& error)> edit;
};

const Edit edits[]{
    {"Log",
     "InstructorLog02",
     "ModifiedBy",
     {"Term", "Class", "Course"},
     L"The Log LOG-1 no longer exists",
     [](auto& error) {
         auto log = logOf(L"Stored");
         return CLog::insertInstructorLog(log, log.LogID, error);
     },
     [](auto& error) { return CLog::updateInstructorLog(logOf(L"Stored"), logOf(L"Edited"), {}, error); }},
    {"JournalTest",
     "MarkJournalTests01",
     "Name",
     {"Term", "Class", "Course"},
     L"The Test MJT-1 no longer exists",
     [](auto& error) { return CMarkJournalTests::insertMarkJournalTest(testOf(L"Stored"), {}, L"MJT-1", error); },
     [](auto& error) {
         return CMarkJournalTests::updateMarkJournalTest(testOf(L"Stored"), testOf(L"Edited"), {}, error);
     }},
    {"TermComments",
     "StudentTermMarkComments02",
     "ClassInstructorComments",
     {"Term", "Class", "Student"},
     L"The Comments of S1 no longer exists",
     [](auto& error) { return CStudentTermMarkComments::insertTermComments(commentsOf(L"Stored"), error); },
     [](auto& error) {
         CStudentTermMarkComments::termComments saved;
         // The writer chosen here decides which comment is saved, and must fit the column
         // ClassInstructorComments named above.
         return CStudentTermMarkComments::saveComment(commentsOf(L"Stored"), true,
                                                      CStudentTermMarkComments::Writer::classInstructor, L"Edited",
                                                      L"admin", saved, {}, error);
     }},
    {"JournalMark",
     "MarkJournalMarks01",
     "ModifiedBy",
     {"Term", "Class", "Course", "Student"},
     L"The Mark of S1 in the Test MJT-1 no longer exists",
     [](auto& error) {
         // A mark belongs to a test, so the test is stored first, under the same term, class and
         // course. If that fails, the mark is not tried and the error stays that of the test.
         return CMarkJournalTests::insertMarkJournalTest({.TermID = termID, .ClassID = classID, .CourseID = courseID},
                                                         {}, L"MJT-1", error) &&
                CMarkJournalMarks::insertMarkJournalMark(markOf(L"Stored"), {}, error);
     },
     [](auto& error) {
         return CMarkJournalMarks::updateMarkJournalMark(markOf(L"Stored"), markOf(L"Edited"), {}, error);
     }},
    {"Register",
     "ClassRegister01",
     "ModifiedBy",
     {"Term", "Class"},
     L"The Register of 05-Feb-2026 for 2026 Form 1 Green no longer exists",
     [](auto& error) {
         auto day = registerOf(L"Stored");
         return CClassRegister::insertClassRegister(day, error);
     },
     [](auto& error) {
         return CClassRegister::updateClassRegister(registerOf(L"Stored"), registerOf(L"Edited"), {}, error);
     }},
    {"SchemeEntry",
     "SchemeOfWorkEntry01",
     "ModifiedBy",
     {"Term", "Class", "Course"},
     L"The Scheme Entry SCHENT-1 no longer exists",
     [](auto& error) {
         auto entry = entryOf(L"Stored");
         return CSchemeOfWorkEntry::insertSchemeOfWorkEntry(entry, entry.entryID, error);
     },
     [](auto& error) {
         return CSchemeOfWorkEntry::updateSchemeOfWorkEntry(entryOf(L"Stored"), entryOf(L"Edited"), {}, error);
     }},
    {"SchemeCover",
     "SchemeOfWorkCover01",
     "ModifiedBy",
     {"Term", "Class", "Course"},
     L"The Scheme Cover SCHCVR-1 no longer exists",
     [](auto& error) {
         auto cover = coverOf(L"Stored");
         return CSchemeOfWorkCover::insertSchemeOfWorkCover(cover, cover.coverID, error);
     },
     [](auto& error) {
         return CSchemeOfWorkCover::updateSchemeOfWorkCover(coverOf(L"Stored"), coverOf(L"Edited"), {}, error);
     }},
    {"Discount",
     "StudentDiscount01",
     "StudentDiscountDescription",
     {"Term", "Class", "Student"},
     L"The Discount of S1 no longer exists",
     [](auto& error) { return CStudentDiscount::insertStudentDiscount(discountOf(L"Stored"), error); },
     [](auto& error) {
         return CStudentDiscount::updateStudentDiscount(discountOf(L"Stored"), discountOf(L"Edited"), {}, error);
     }},
    // What the others are stored under is edited too, and is no more saved once it has gone.
    {"Term",
     "Term03",
     "TermEnd",
     {},
     L"The Term/Semester 2026 Term 1 no longer exists",
     {},
     [](auto& error) {
         // With no parents listed, this kind gets a single test, in which its own row is deleted.
         // That one checks the refusal and that no row was written, so the new date is not read
         // back.
         return CTerm::updateTerm({termID, L"2026", termID, L"12-Jan-2026", L"10-Apr-2026"}, {}, error);
     }},
    {"Course",
     "Course02",
     "CourseName",
     {},
     L"The Course MUS no longer exists",
     {},
     [](auto& error) {
         return CCourse::updateCourse({L"Music", courseID}, {L"Musik", courseID}, {}, error);
     }},
    {"Student",
     "Students03",
     "Surname",
     {},
     L"The Student S1 no longer exists",
     {},
     [](auto& error) {
         return CStudent::updateStudent({.studentID = studentID, .name = L"Pupil", .surname = L"Stored"},
                                        {.studentID = studentID, .name = L"Pupil", .surname = L"Edited"}, false, {}, {},
                                        error);
     }},
    {"Instructor",
     "Instructors01",
     "Surname",
     {},
     L"The Instructor T1 no longer exists",
     [](auto& error) {
         // The insert returns an Inserted value instead of a bool, and only Inserted::all counts
         // as stored.
         return CInstructor::insertInstructor({L"T1", L"Ms.", L"Ada", L"Stored"}, {}, error) == Inserted::all;
     },
     [](auto& error) {
         return CInstructor::updateInstructor({L"T1", L"Ms.", L"Ada", L"Stored"}, {L"T1", L"Ms.", L"Ada", L"Edited"},
                                              false, {}, {}, error);
     }},
    {"InstructorArchived",
     "Instructors01",
     "InstrInfo2",
     {},
     L"The Instructor T1 no longer exists",
     [](auto& error) {
         // Archiving is an edit of its own on the same table. It gets just the id and the new
         // state, with no earlier record, and must still notice that the row has gone.
         return CInstructor::insertInstructor({L"T1", L"Ms.", L"Ada", L"Obi"}, {}, error) == Inserted::all;
     },
     [](auto& error) { return CInstructor::setInstructorArchived(L"T1", true, error); }},
    {"CourseArchived",
     "Course02",
     "Other1",
     {},
     L"The Course MUS no longer exists",
     {},
     [](auto& error) { return CCourse::setCourseArchived(courseID, true, error); }},
    {"GradingScheme",
     "CoursesGrading01",
     "PassMark",
     {},
     L"The Grading Scheme Junior no longer exists",
     [](auto& error) {
         // SchemeKind::course has to go with the table CoursesGrading01 above. The same kind is
         // used for storing and editing, so both reach the rows that the test deletes.
         return CGrading::insertGrading(SchemeKind::course, {L"Junior", L"Stored"}, error);
     },
     [](auto& error) {
         return CGrading::updateGrading(SchemeKind::course, {L"Junior", L"Stored"}, {L"Junior", L"Edited"}, {}, error);
     }},
};

/// What another client deletes meanwhile: a parent, or, with no rows named, the record itself.
const Gone itself{"Itself", {}, {}};

class EditedUnderTest : public ServerTest, public testing::WithParamInterface<std::tuple<Edit, Gone>> {
protected:
    // Stores the parents before each test body runs, so that a record can be inserted under them
    // and only the chosen one is missing later.
    EditedUnderTest() { storeAll(); }

    // Selects without a condition, so the table must hold just the one row that the case stored.
    std::string stored(const Edit& edit) { return scalar("SELECT " + edit.column + " FROM " + edit.table); }
};

// Stores the record, deletes it or one parent, and expects the edit to fail with the refusal for
// what went. In the Log case without its term, ModifiedBy must still be "Stored" after the
// refusal, and become "Edited" once the term is back.
TEST_P(EditedUnderTest, AnEditOfWhatWasDeletedMeanwhileStoresNothingAndSaysWhatWent)
{
    const auto& [edit, gone] = GetParam();
    // Kinds without a store function are there already, stored by the constructor. For the others
    // a failed insert ends the test here, since a later refusal would then prove nothing.
    ASSERT_TRUE(!edit.store || edit.store(error)) << error;
    // Empty rows mark the record itself. Otherwise they complete the DELETE statement below and
    // the parent's own refusal is expected.
    const bool isItself = gone.rows.empty();
    server.sql("DELETE FROM " + (isItself ? edit.table : gone.rows));

    EXPECT_FAILS_WITH(edit.edit(error), isItself ? edit.itselfGone : gone.refusal);
    if (isItself) {
        // An update must not bring the deleted row back by inserting it. Nothing is restored
        // afterwards, so the test ends here.
        EXPECT_EQ(rowCount(edit.table), 0);
        return;
    }
    EXPECT_EQ(stored(edit), "Stored");

    // Once it is back, the same edit is stored.
    storeAgain(gone);
    // Only the parent has changed since the refusal, so success now shows that its absence was the
    // reason.
    ASSERT_OK(edit.edit(error));
    EXPECT_EQ(stored(edit), "Edited");
}

// Joins both kinds, so a log whose term was deleted gives "LogWithTermGone" and a deleted log
// gives "LogWithItselfGone". GoogleTest needs these names to be unique.
std::string nameOf(const testing::TestParamInfo<std::tuple<Edit, Gone>>& info)
{
    return std::string{std::get<0>(info.param).kind} + "With" + std::get<1>(info.param).kind + "Gone";
}

/// Each kind of record with itself and with each of the parents that it is stored under.
std::vector<std::tuple<Edit, Gone>> editsOfGoneRecords()
{
    std::vector<std::tuple<Edit, Gone>> pairs;
    // The pairs hold copies of both structs. Log gives one pair with itself and one for each
    // deletion of kind Term, Class or Course, while Term gives only the first. A new kind needs
    // just an entry in edits to be tested.
    for (const Edit& edit : edits) {
        pairs.emplace_back(edit, itself);
        for (const Gone& parent : deletions)
            if (edit.under.contains(parent.kind))
                pairs.emplace_back(edit, parent);
    }
    return pairs;
}

INSTANTIATE_TEST_SUITE_P(Kinds, EditedUnderTest, testing::ValuesIn(editsOfGoneRecords()), nameOf);

} // namespace
