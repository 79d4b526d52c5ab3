// A record is stored only while the term, the class, the course and the student that it belongs to exist: another
// client may delete any of them between the moment that a form opened and its Save.

#include "Trelna/core/connection.h"
#include "Trelna/tables/class_registers.h"
#include "Trelna/tables/fees/discounts.h"
#include "Trelna/tables/fees/fee_structures.h"
#include "Trelna/tables/fees/payments.h"
#include "Trelna/tables/fees/student_invoices.h"
#include "Trelna/tables/instructors.h"
#include "Trelna/tables/marks/journal_marks.h"
#include "Trelna/tables/marks/journal_tests.h"
#include "Trelna/tables/marks/marks.h"
#include "Trelna/tables/marks/term_comments.h"
#include "Trelna/tables/schemes_of_work.h"
#include "Trelna/tables/teaching_logs.h"
#include "parents_fixture.h"
#include "platform/system/text.h"

#include <set>

namespace {

using namespace sampleParents;

// Fills in what the three fee structures have in common, leaving the caller to set the ID and the
// parents that differ. The record is taken by value so that a temporary can be passed, filled and
// returned.
template <class Record>
Record feesOf(Record record)
{
    record.year = L"2026";
    record.termID = termID;
    record.currency = L"US$";
    return record;
}

// The type occurs in the result alone, so it cannot be deduced and the caller has to name it. Both
// scheme tables need the same three parents, which is why one template serves them.
template <class Item>
Item schemeItemOf()
{
    Item item;
    item.termID = termID;
    item.classID = classID;
    item.courseID = courseID;
    return item;
}

/// One kind of record, stored under the term and, as it holds them, the class, the course and the student.
struct Store {
    // Becomes the first part of the test's name, so it may hold just letters and digits and must
    // differ from the other kinds.
    const char* kind;
    std::string table; ///< That holds it
    // Matched as text against Gone::kind when the pairs are built. A name that matches no deletion
    // raises no error: the case is simply not run, so check the spelling when adding a kind.
    std::set<std::string> under;
    // Gets the error text as an argument because the table below is built outside any fixture and
    // its lambdas have no `this` to take it from.
    std::function<bool(std::wstring& error)> store;
};

// To cover a new kind of record, add an entry here: the pairs and their test names follow from it.
// Each entry fills in the parents listed in its set, and the test expects the insert to fail when
// the row of one of them is gone.
const Store stores[]{
    {"Marks",
     "Marks06",
     {"Term", "Class", "Course", "Student"},
     [](auto& error) {
         // The course has its title and ID but no papers: the check of the parents does not depend
         // on there being any marks in it.
         return CMarks::insertMarks({.MarkID = L"m",
                                     .TermID = termID,
                                     .StudentID = studentID,
                                     .ClassID = classID,
                                     .course = {L"Music", courseID, {}}},
                                    {}, error);
     }},
    {"TermComments",
     "StudentTermMarkComments02",
     {"Term", "Class", "Student"},
     [](auto& error) {
         return CStudentTermMarkComments::insertTermComments({L"c", termID, studentID, classID}, error);
     }},
    {"JournalTest",
     "MarkJournalTests01",
     {"Term", "Class", "Course"},
     [](auto& error) {
         return CMarkJournalTests::insertMarkJournalTest({.TermID = termID, .ClassID = classID, .CourseID = courseID},
                                                         {}, {}, error);
     }},
    {"JournalMark",
     "MarkJournalMarks01",
     {"Term", "Class", "Course", "Student"},
     [](auto& error) {
         return CMarkJournalMarks::insertMarkJournalMark(
             {.MarkID = L"j", .Term = termID, .StudentID = studentID, .ClassID = classID, .Course = courseID}, {},
             error);
     }},
    {"Register",
     "ClassRegister01",
     {"Term", "Class"},
     [](auto& error) {
         CClassRegister::classRegister day{.termID = termID, .classID = classID, .date = L"05-Feb-2026"};
         return CClassRegister::insertClassRegister(day, error);
     }},
    {"Log",
     "InstructorLog02",
     {"Term", "Class", "Course"},
     [](auto& error) {
         CLog::log log{
             .Year = L"2026", .TermID = termID, .ClassID = classID, .CourseID = courseID, .LessonDate = L"05-Feb-2026"};
         return CLog::insertInstructorLog(log, {}, error);
     }},
    {"SchemeEntry",
     "SchemeOfWorkEntry01",
     {"Term", "Class", "Course"},
     [](auto& error) {
         auto entry = schemeItemOf<CSchemeOfWorkEntry::weekEntry>();
         return CSchemeOfWorkEntry::insertSchemeOfWorkEntry(entry, {}, error);
     }},
    {"SchemeCover",
     "SchemeOfWorkCover01",
     {"Term", "Class", "Course"},
     [](auto& error) {
         auto cover = schemeItemOf<CSchemeOfWorkCover::schemeOfWorkCover>();
         return CSchemeOfWorkCover::insertSchemeOfWorkCover(cover, {}, error);
     }},
    {"StreamFees",
     "StreamFeeStructure01",
     {"Term"},
     [](auto& error) {
         return CStreamFeeStructure::insertStreamFeeStructure(
             feesOf(CStreamFeeStructure::streamFeeStructure{.streamFeeStructID = L"s", .stream = L"Form 1"}), error);
     }},
    {"ClassFees",
     "ClassFeeStructure01",
     {"Term", "Class"},
     [](auto& error) {
         return CClassFeeStructure::insertClassFeeStructure(
             feesOf(CClassFeeStructure::classFeeStructure{.classFeeStructID = L"c", .classID = classID}), error);
     }},
    {"StudentFees",
     "StudentFeeStructure01",
     {"Term", "Class", "Student"},
     [](auto& error) {
         return CStudentFeeStructure::insertStudentFeeStructure(
             feesOf(CStudentFeeStructure::studentFeeStructure{
                 .studentFeeStructID = L"f", .classID = classID, .studentID = studentID}),
             error);
     }},
    {"Discount",
     "StudentDiscount01",
     {"Term", "Class", "Student"},
     [](auto& error) {
         return CStudentDiscount::insertStudentDiscount(
             {.studentDiscountID = L"d", .year = L"2026", .termID = termID, .classID = classID, .studentID = studentID},
             error);
     }},
    {"Payment",
     "StudentPayments01",
     {"Term", "Class", "Student"},
     [](auto& error) {
         // Filled in by the call and not looked at. What matters is that a refused payment leaves
         // no row in Receipts01, which the test checks as well.
         std::wstring paymentNumber, receiptNumber;
         return CStudentPayments::insertStudentPayment(
             {.studentID = studentID, .year = L"2026", .termID = termID, .classID = classID, .amount = L"5.000000"},
             paymentNumber, receiptNumber, error);
     }},
    {"Invoice",
     "StudentInvoices01",
     {"Term", "Class", "Student"},
     [](auto& error) {
         // Total and pending are equal, as nothing has been paid. No invoice is stored for this
         // student yet, so the call has to create one and cannot get by with finding it.
         CStudentInvoices::studentInvoice request{.studentID = studentID,
                                                  .year = L"2026",
                                                  .termID = termID,
                                                  .classID = classID,
                                                  .total = L"5.000000",
                                                  .pending = L"5.000000"};
         CInvoice::invoice invoice;
         return CStudentInvoices::getOrCreateStudentInvoice(request, {}, invoice, error);
     }},
};

class ParentsTest : public ServerTest {
protected:
    // Every test starts with the parents in place and takes away what it needs gone.
    ParentsTest() { storeAll(); }

    /// A refusal may come before the table has been made.
    int rowsIn(const std::string& table) { return createTextOf(table).empty() ? 0 : rowCount(table); }
};

// The parameter is a ready pair of record and deletion. Crossing the two lists in full would
// include pairs such as a register and a deleted course, where nothing is to be refused.
class StoredUnderTest : public ParentsTest, public testing::WithParamInterface<std::tuple<Store, Gone>> {};

TEST_P(StoredUnderTest, NothingIsStoredUnderWhatWasDeletedMeanwhileAndTheRefusalSaysWhatWent)
{
    const auto& [store, gone] = GetParam();
    // Deletes straight on the server, past the checks that the program's own delete calls may
    // make, as the point is what a later insert does.
    server.sql("DELETE FROM " + gone.rows);
    EXPECT_FAILS_WITH(store.store(error), gone.refusal);
    EXPECT_EQ(rowsIn(store.table), 0);
    // Payments and invoices write to these tables as well. Counts are not negative, so a sum of 0
    // means that both are empty or not there.
    EXPECT_EQ(rowsIn("Receipts01") + rowsIn("Invoices01"), 0);

    // Once it is back, the same record is stored.
    storeAgain(gone);
    // Shows that the missing parent was the one reason for the refusal: with it back, the same
    // call succeeds and leaves exactly one row.
    ASSERT_OK(store.store(error));
    EXPECT_EQ(rowCount(store.table), 1);
}

std::string nameOf(const testing::TestParamInfo<std::tuple<Store, Gone>>& info)
{
    // Gives names such as MarksUnderTerm, which have to be unique within the suite. The first part
    // is wrapped in a string because two plain character pointers cannot be joined with +.
    return std::string{std::get<0>(info.param).kind} + "Under" + std::get<1>(info.param).kind;
}

/// Each kind of record with each of the parents that it is stored under.
std::vector<std::tuple<Store, Gone>> storesUnderParents()
{
    std::vector<std::tuple<Store, Gone>> pairs;
    // Keeps a deletion where its kind is in the record's set: the register, stored under Term and
    // Class, is paired with those two and not with Course or Student.
    for (const Store& store : stores)
        for (const Gone& gone : deletions)
            if (store.under.contains(gone.kind))
                pairs.emplace_back(store, gone);
    return pairs;
}

INSTANTIATE_TEST_SUITE_P(Kinds, StoredUnderTest, testing::ValuesIn(storesUnderParents()), nameOf);

/// A class names a student, a course or an instructor only while that one exists, whom another client may delete
/// while the class is edited; one whom the class names already keeps it savable, as an earlier release may have left
/// such a one there.
TEST_F(ParentsTest, AClassNamesAnewOnlyWhoExists)
{
    const CClass::instructor teacher{.instructorID = L"T1"};
    // Empties the three tables before filling them, so that each round starts with the same one
    // student, course and instructor whatever the last one deleted. No terms or classes are
    // passed, so the class under test is left alone.
    const auto restore = [&] {
        for (const char* table : {"Students03", "Course02", "Instructors01"})
            if (!createTextOf(table).empty())
                server.sql(std::string{"DELETE FROM "} + table);
        storeParents({}, {}, {courseID}, {studentID});
        // Compared with Inserted::all because the result has more to say than yes or no: anything
        // less than a full insert stops the test here.
        require(CInstructor::insertInstructor({L"T1", L"Ms.", L"Ada", L"Obi"}, {}, error) == Inserted::all, error);
    };
    const struct {
        const char* named;
        std::string table;
        std::function<void(CClass::classInfo&)> name;
        std::wstring refusal;
    } names[]{
        {"a student", "Students03", [](auto& record) { record.students = {{studentID}}; },
         L"The Student S1 no longer exists"},
        {"a course for all", "Course02", [](auto& record) { record.courses = {{L"Music (MUS)"}}; },
         L"The Course MUS no longer exists"},
        {"a course for some", "Course02",
         [](auto& record) {
             // The list of students for this course is empty, and the course must exist all the
             // same.
             record.studentCourses = {{{L"Music (MUS)"}, {}}};
         },
         L"The Course MUS no longer exists"},
        {"its instructor", "Instructors01", [&](auto& record) { record.classInstructor = teacher; },
         L"The Instructor T1 no longer exists"},
        {"a course's instructor", "Instructors01",
         [&](auto& record) {
             // The course itself stays stored in this case and its instructor is deleted, so the
             // refusal has to name the instructor.
             record.courses = {{L"Music (MUS)", teacher}};
         },
         L"The Instructor T1 no longer exists"},
    };
    CClass::classInfo stored, read;
    ASSERT_OK(CClass::readClass(classID, stored, error));
    stored.students.clear(); // so that the student is named anew
    for (const auto& [named, table, name, refusal] : names) {
        SCOPED_TRACE(named);
        restore();
        // Takes the names of the last round off the class again. Otherwise it would already name
        // them, and the update below would be allowed when it should be refused.
        ASSERT_OK(CClass::updateClass(stored, {}, error));
        server.sql("DELETE FROM Class06 WHERE ClassID <> '2026 Form 1 Green'");
        auto edited = stored;
        name(edited);
        // The same names in a class that is not stored yet, so that inserting and updating are
        // held to one rule.
        auto added = edited;
        added.classID = L"2026 Form 1 Blue";
        // Comes after the copies are made and before either write, as if the other client deleted
        // while the class was being edited.
        server.sql("DELETE FROM " + table);

        EXPECT_FAILS_WITH(CClass::updateClass(edited, {}, error), refusal);
        EXPECT_FAILS_WITH(CClass::insertClass(added, error), refusal);
        ASSERT_OK(CClass::readClass(classID, read, error));
        EXPECT_EQ(read, stored);
        // The refused insert must leave no row for the Blue class.
        EXPECT_EQ(rowCount("Class06"), 1);

        // Back again, it is named; gone since, the class is still saved as it names it.
        restore();
        ASSERT_OK(CClass::updateClass(edited, {}, error));
        ASSERT_OK(CClass::insertClass(added, error));
        server.sql("DELETE FROM " + table);
        // The same update that was refused above now passes, because the stored class already has
        // these names and none of them is new.
        ASSERT_OK(CClass::updateClass(edited, {}, error));
        ASSERT_OK(CClass::readClass(classID, read, error));
        EXPECT_EQ(read.students.size(), edited.students.size());
        EXPECT_EQ(allCoursesOf(read).size(), allCoursesOf(edited).size());
        EXPECT_EQ(read.classInstructor.instructorID, edited.classInstructor.instructorID);
    }
}

/// What an earlier release left under a term that has gone since is read and changed as before, and kept.
TEST_F(ParentsTest, RowsLeftUnderAGoneTermStayAsTheyWere)
{
    // The ID is built from the term, course, student and class, as the program does it, and the
    // later calls find the mark by it.
    const CMarks::mark stored{.MarkID = makeMarkId(termID, L"Music (MUS)", studentID, classID),
                              .TermID = termID,
                              .StudentID = studentID,
                              .ClassID = classID,
                              .Comments = L"Kept",
                              .course = {L"Music", courseID, {{L"Paper", L"40.0", L"50.0", L""}}}};
    ASSERT_OK(CMarks::insertMarks(stored, {}, error));
    CMarks::mark before, after;
    // Read back before the term goes, so that two reads are compared. The record as typed might
    // differ from a read in how its numbers are written.
    ASSERT_OK(CMarks::readMark(stored.MarkID, before, error));
    server.sql("DELETE FROM Term03");

    ASSERT_OK(CMarks::readMark(stored.MarkID, after, error));
    EXPECT_EQ(after, before);
    std::vector<CMarks::mark> ofTerm;
    ASSERT_OK(CMarks::readMarksOfTerm(termID, {classID}, ofTerm, error));
    EXPECT_EQ(ofTerm.size(), 1u);
    after.Comments = L"Changed";
    // An insert under a missing term is refused, but an update of a row already there has to go
    // through, or old marks could no longer be corrected.
    ASSERT_OK(CMarks::updateMarks(after, {}, error));
    ASSERT_OK(CMarks::readMark(stored.MarkID, before, error));
    EXPECT_EQ(before, after);
}

/// A key that is the name of its column is refused before anything is sent, as by every write of a row by its key.
TEST_F(ParentsTest, ADeleteThatChecksItsUsesRefusesAKeyThatNamesItsColumn)
{
    std::vector<int> counts;
    const auto requestsBefore = requestCount();
    // The key differs from the column's name in case alone and is still refused, so the comparison
    // must ignore case.
    EXPECT_FAILS_WITH(CTerm::deleteUnusedTerm(L"termid", {CMarks::marksOfTerm(L"termid")}, counts, error),
                      L"Value conflict with column TermID");
    EXPECT_EQ(requestCount(), requestsBefore);
}

} // namespace
