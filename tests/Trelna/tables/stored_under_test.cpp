// A record is stored only while the term and the class that it belongs to exist: another client may delete either
// between the moment that a form opened and its Save.

#include "Trelna/tables/class_registers.h"
#include "Trelna/tables/fees/discounts.h"
#include "Trelna/tables/fees/fee_structures.h"
#include "Trelna/tables/fees/payments.h"
#include "Trelna/tables/marks/journal_marks.h"
#include "Trelna/tables/marks/journal_tests.h"
#include "Trelna/tables/marks/marks.h"
#include "Trelna/tables/marks/term_comments.h"
#include "Trelna/tables/schemes_of_work.h"
#include "Trelna/tables/teaching_logs.h"
#include "parents_fixture.h"
#include "platform/system/text.h"

namespace {

const std::wstring termID = L"2026 Term 1";
const std::wstring classID = L"2026 Form 1 Green";

template <class Record>
Record feesOf(Record record)
{
    record.year = L"2026";
    record.termID = termID;
    record.currency = L"US$";
    return record;
}

/// One kind of record, stored under the term and, unless it is a stream's, the class.
struct Store {
    const char* kind;
    std::string table; ///< That holds it
    bool underClass;
    std::function<bool(std::wstring& error)> store;
};

const Store stores[]{
    {"Marks", "Marks06", true,
     [](auto& error) {
         return CMarks::insertMarks({.MarkID = L"m", .TermID = termID, .StudentID = L"S1", .ClassID = classID}, {},
                                    error);
     }},
    {"TermComments", "StudentTermMarkComments02", true,
     [](auto& error) {
         return CStudentTermMarkComments::insertTermComments({L"c", termID, L"S1", classID}, error);
     }},
    {"JournalTest", "MarkJournalTests01", true,
     [](auto& error) {
         return CMarkJournalTests::insertMarkJournalTest({.TermID = termID, .ClassID = classID}, {}, error);
     }},
    {"JournalMark", "MarkJournalMarks01", true,
     [](auto& error) {
         return CMarkJournalMarks::insertMarkJournalMark({.MarkID = L"j", .Term = termID, .ClassID = classID}, {},
                                                         error);
     }},
    {"Register", "ClassRegister01", true,
     [](auto& error) {
         CClassRegister::classRegister day{.termID = termID, .classID = classID, .date = L"05-Feb-2026"};
         return CClassRegister::insertClassRegister(day, error);
     }},
    {"Log", "InstructorLog02", true,
     [](auto& error) {
         CLog::log log{.Year = L"2026", .TermID = termID, .ClassID = classID, .LessonDate = L"05-Feb-2026"};
         return CLog::insertInstructorLog(log, {}, error);
     }},
    {"SchemeEntry", "SchemeOfWorkEntry01", true,
     [](auto& error) {
         CSchemeOfWorkEntry::weekEntry entry;
         entry.termID = termID;
         entry.classID = classID;
         return CSchemeOfWorkEntry::insertSchemeOfWorkEntry(entry, {}, error);
     }},
    {"SchemeCover", "SchemeOfWorkCover01", true,
     [](auto& error) {
         CSchemeOfWorkCover::schemeOfWorkCover cover;
         cover.termID = termID;
         cover.classID = classID;
         return CSchemeOfWorkCover::insertSchemeOfWorkCover(cover, {}, error);
     }},
    {"StreamFees", "StreamFeeStructure01", false,
     [](auto& error) {
         return CStreamFeeStructure::insertStreamFeeStructure(
             feesOf(CStreamFeeStructure::streamFeeStructure{.streamFeeStructID = L"s", .stream = L"Form 1"}), error);
     }},
    {"ClassFees", "ClassFeeStructure01", true,
     [](auto& error) {
         return CClassFeeStructure::insertClassFeeStructure(
             feesOf(CClassFeeStructure::classFeeStructure{.classFeeStructID = L"c", .classID = classID}), error);
     }},
    {"StudentFees", "StudentFeeStructure01", true,
     [](auto& error) {
         return CStudentFeeStructure::insertStudentFeeStructure(
             feesOf(CStudentFeeStructure::studentFeeStructure{
                 .studentFeeStructID = L"f", .classID = classID, .studentID = L"S1"}),
             error);
     }},
    {"Discount", "StudentDiscount01", true,
     [](auto& error) {
         return CStudentDiscount::insertStudentDiscount(
             {.studentDiscountID = L"d", .year = L"2026", .termID = termID, .classID = classID, .studentID = L"S1"},
             error);
     }},
    {"Payment", "StudentPayments01", true,
     [](auto& error) {
         std::wstring paymentNumber, receiptNumber;
         return CStudentPayments::insertStudentPayment(
             {.studentID = L"S1", .year = L"2026", .termID = termID, .classID = classID, .amount = L"5.000000"},
             paymentNumber, receiptNumber, error);
     }},
};

/// What another client deletes meanwhile.
struct Gone {
    const char* kind;
    std::string rows;
    std::wstring refusal;
};

const Gone parents[]{
    {"Term", "Term03 WHERE TermID = '2026 Term 1'", L"The Term/Semester 2026 Term 1 no longer exists"},
    {"Class", "Class06 WHERE ClassID = '2026 Form 1 Green'", L"The Class 2026 Form 1 Green no longer exists"},
};

class StoredUnderTest : public ServerTest, public testing::WithParamInterface<std::tuple<Store, Gone>> {
protected:
    StoredUnderTest() { storeParents({termID}, {classID}); }
};

TEST_P(StoredUnderTest, NothingIsStoredUnderWhatWasDeletedMeanwhileAndTheRefusalSaysWhatWent)
{
    const auto& [store, gone] = GetParam();
    if (!store.underClass && std::string{gone.kind} == "Class")
        GTEST_SKIP() << "not stored under a class";
    server.sql("DELETE FROM " + gone.rows);
    EXPECT_FAILS_WITH(store.store(error), gone.refusal);
    EXPECT_EQ(rowCount(store.table), 0);
    if (std::string{store.kind} == "Payment") {
        EXPECT_EQ(rowCount("Receipts01"), 0);
    }

    // Once it is back, the same record is stored.
    storeParents(gone.kind == std::string{"Term"} ? std::vector{termID} : std::vector<std::wstring>{},
                 gone.kind == std::string{"Class"} ? std::vector{classID} : std::vector<std::wstring>{});
    ASSERT_OK(store.store(error));
    EXPECT_EQ(rowCount(store.table), 1);
}

std::string nameOf(const testing::TestParamInfo<std::tuple<Store, Gone>>& info)
{
    return std::string{std::get<0>(info.param).kind} + "Under" + std::get<1>(info.param).kind;
}

INSTANTIATE_TEST_SUITE_P(Kinds, StoredUnderTest,
                         testing::Combine(testing::ValuesIn(stores), testing::ValuesIn(parents)), nameOf);

} // namespace
