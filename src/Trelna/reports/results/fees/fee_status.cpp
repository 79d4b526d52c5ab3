/*
 * Works out what each student of a class is charged, has paid and still owes. readFeeRecords loads
 * everything needed, and computeFeeStatus then computes the stream and class levels, combines
 * them, and adds the student level. Percentage discounts are taken off within a level, while
 * settleFees takes a fixed discount off the combined total once and then sets the payments against
 * it. Currencies are compared and never converted, so a mismatch between structures or with a
 * discount is an error. Sums are rounded to the cent as they are built.
 */
#include "Trelna/reports/results/fees/fee_status.h"

#include "Trelna/core/texts.h"
#include "Trelna/tables/fees/amounts.h"
#include "platform/system/failure.h"
#include "platform/system/numbers.h"

#include <algorithm>

namespace {

using Discount = CStudentDiscount::studentDiscount;

/// Where the levels differ.
struct LevelRules {
    // Heads the lines that this level adds to a student's items, its percentage discount included.
    const wchar_t* category;
    const wchar_t* courseLine;
    const wchar_t* currencyMismatch;
    // Points to the flag in the discount that says whether a percentage discount covers this
    // level.
    bool Discount::*discounted;
    bool onePerStudent;  ///< Each student has a structure of his own, or an empty one.
    bool ignoreNegative; ///< Negative amounts charge nothing, though their lines show them.
};

const LevelRules& rulesOf(FeeLevel level)
{
    // Static, so that the reference returned stays valid after the call.
    static const LevelRules stream{
        L"Stream Fees",
        L"Stream Course Fee",
        L"The currency in the Student Discount Structure does not match that of the Stream Fee Structure",
        &Discount::discountStreamFees,
        false,
        true};
    static const LevelRules classLevel{
        L"Class Fees",
        L"Class Course Fee",
        L"The currency in the Student Discount Structure does not match that of the Class Fee Structure",
        &Discount::discountClassFees,
        false,
        true};
    static const LevelRules student{
        L"Student Fees",
        L"Student Course Fee",
        L"The currency in the Student Discount Structure does not match that of the Student Fee Structure",
        &Discount::discountStudentFees,
        true,
        false};
    switch (level) {
    case FeeLevel::stream: return stream;
    case FeeLevel::classLevel: return classLevel;
    case FeeLevel::student: break;
    }
    return student;
}

/// The structure of a stream or class level, if there is one.
const FeeStructure* sharedStructure(FeeLevel level, const FeeStructuresOfClass& structures)
{
    // Null means either that the structure is not defined or that the level is the student one,
    // which has no shared structure.
    if (level == FeeLevel::stream && structures.streamFees)
        return &*structures.streamFees;
    if (level == FeeLevel::classLevel && structures.classFees)
        return &*structures.classFees;
    return nullptr;
}

const Discount* discountOf(const FeeRecords& records, const std::wstring& studentID)
{
    const auto found = records.discounts.find(studentID);
    return found == records.discounts.end() ? nullptr : &found->second;
}

// Every student takes all the class courses, plus the student courses that list him: 6 class
// courses and 2 of his own make 8. The per-course charge is multiplied by this.
int coursesOf(const CClass::classInfo& classInfo, const std::wstring& studentID)
{
    const auto takes = [&](const CClass::studentCourse& course) {
        return std::ranges::any_of(course.students,
                                   [&](const auto& student) { return student.studentID == studentID; });
    };
    return static_cast<int>(classInfo.courses.size() + std::ranges::count_if(classInfo.studentCourses, takes));
}

double charged(double amount, const LevelRules& rules)
{
    // An amount of -20 counts as 0 for a stream or a class, but at the student level it stays -20
    // and lowers that student's fees.
    return rules.ignoreNegative ? std::max(0.0, amount) : amount;
}

CInvoice::paymentItem line(const std::wstring& category, const std::wstring& currency, const std::wstring& description,
                           int quantity, double unitCost)
{
    // Three at 12.50 make a line of 37.50.
    return {category, currency, description, quantity, unitCost, roundedToCent(quantity * unitCost)};
}

/// One student's fees at one level, less a percentage discount of that level.
bool studentFees(const LevelRules& rules, const FeeStructure& fees, const CClass::student& student, int courses,
                 const Discount* discount, studentFeeSummary& summary, std::wstring& error)
{
    summary = {.studentId = student.studentID, .name = student.name, .surname = student.surname, .courses = courses};
    for (const auto& item : fees.fixedFeeItems) {
        // The line gets the amount as entered and the total gets the charged one, so the lines of
        // a stream or class need not add up to its total when an amount is negative.
        const double amount = amountOf(item.amount);
        summary.fixedFees = addedCents(summary.fixedFees, charged(amount, rules));
        summary.items.push_back(line(rules.category, fees.currency, item.description, 1, amount));
    }
    const double charge = charged(amountOf(fees.chargePerCourseAmount), rules);
    summary.courseFees = roundedToCent(courses * charge);
    summary.grossTotal = addedCents(summary.fixedFees, summary.courseFees);
    summary.totalFees = summary.grossTotal;
    if (fees.chargePerCourse)
        summary.items.push_back(line(rules.category, fees.currency, rules.courseLine, courses, charge));

    if (!discount)
        return true;
    // A student's own structure without a currency has nothing that a discount could disagree with.
    const bool checked = !rules.onePerStudent || !fees.currency.empty();
    // Comes before the look at the discount's type, so a fixed discount in another currency fails
    // here too, although it is not applied until settleFees.
    if (checked && discount->currency != fees.currency)
        return fail(error, rules.currencyMismatch);
    // Fixed discounts are left to settleFees. Taking them off here would repeat them for each
    // level.
    if (discount->type != CStudentDiscount::discountType::percentage || !(discount->*rules.discounted))
        return true;
    // The percentage is of this level's gross total: 10 percent of 200 takes off 20 and leaves
    // 180, while grossTotal stays 200.
    const double amount = percentageOf(summary.grossTotal, toDouble(discount->percentage));
    summary.totalFees = roundedToCent(summary.grossTotal - amount);
    if (amount != 0)
        summary.items.push_back(line(rules.category, fees.currency, discount->description, 1, -amount));
    return true;
}

// The student comes by value and is moved into the list last, after his totals have been read.
void addToTotals(classFeeSummary& summary, studentFeeSummary student)
{
    summary.grossTotal = addedCents(summary.grossTotal, student.grossTotal);
    summary.expectedTotal = addedCents(summary.expectedTotal, student.totalFees);
    summary.students.push_back(std::move(student));
}

studentFeeSummary merged(const studentFeeSummary& first, const studentFeeSummary& second)
{
    // The name, ID and course count are taken from the first, as both describe the same student;
    // only the amounts are added.
    studentFeeSummary sum = first;
    sum.fixedFees = addedCents(sum.fixedFees, second.fixedFees);
    sum.courseFees = addedCents(sum.courseFees, second.courseFees);
    sum.grossTotal = addedCents(sum.grossTotal, second.grossTotal);
    sum.totalFees = addedCents(sum.totalFees, second.totalFees);
    // Payments belong to no single level, so these start at zero and are set by settleFees.
    sum.paid = sum.owed = sum.overpayment = 0;
    sum.items.insert(sum.items.end(), second.items.begin(), second.items.end());
    return sum;
}

double paidIn(const CStudentPayments::currencyTotals& totals, const std::wstring& currency)
{
    // Payments in any other currency are left out, and none in this one counts as 0.
    const auto found = std::ranges::find(totals, currency, &std::pair<std::wstring, double>::first);
    return found == totals.end() ? 0 : roundedToCent(found->second);
}

} // namespace

const studentFeeSummary* classFeeSummary::find(const std::wstring& studentID) const
{
    // The pointer returned points into students and must not be kept once that list changes.
    const auto found = std::ranges::find(students, studentID, &studentFeeSummary::studentId);
    return found == students.end() ? nullptr : &*found;
}

bool readFeeRecords(const std::wstring& termID, const std::wstring& classID, FeeRecords& records, std::wstring& error)
{
    records = {.termID = termID};
    // Refers to the record that readClass fills. The stream is read from it in the next condition,
    // so the class must be read first.
    const auto& classInfo = records.classInfo;
    if (!CClass::readClass(classID, records.classInfo, error) ||
        !readFeeStructuresOfClass(termID, classInfo.stream, classID, records.structures, error) ||
        !CStudentDiscount::readStudentDiscountsOfClass(termID, classID, records.discounts, error))
        return false;
    // Keeps a discount only when its ID is the key made of this term, this class and the student
    // it is filed under.
    std::erase_if(records.discounts, [&](const auto& entry) {
        return entry.second.studentDiscountID != studentFeeKey(termID, classID, entry.first);
    });
    const CStudentPayments::classTerm forClass{classInfo.classYear, termID, textInParentheses(classInfo.programme),
                                               classInfo.stream, classID};
    return CStudentPayments::readPaymentAmountsOfClass(forClass, records.payments, error);
}

bool computeLevelFees(FeeLevel level, const FeeRecords& records, classFeeSummary& summary, std::wstring& error)
{
    summary = {};
    const LevelRules& rules = rulesOf(level);
    const FeeStructure* shared = sharedStructure(level, records.structures);
    // A level without a structure succeeds with no students, which is how the callers recognise
    // that it is absent.
    if (!rules.onePerStudent && !shared)
        return true;
    if (shared)
        summary.currency = shared->currency;

    for (const auto& student : records.classInfo.students) {
        // Stands in for a student without a structure, so it must last as long as the pointer to
        // it is used.
        FeeStructure own;
        const FeeStructure* fees = shared;
        if (rules.onePerStudent) {
            const auto found = records.structures.studentFees.find(student.studentID);
            // Such a student still gets an entry. Without one, combineFeeSummaries would find no
            // partner for him and drop him from the result.
            fees = found == records.structures.studentFees.end() ? &own : &found->second;
            // The first currency found is the one for the level, and empty ones are passed over:
            // none, USD, none is accepted, while USD then EUR fails.
            if (summary.currency.empty())
                summary.currency = fees->currency;
            else if (!fees->currency.empty() && fees->currency != summary.currency)
                return fail(error, L"Incompatible fee structures");
        }
        studentFeeSummary fee;
        if (!studentFees(rules, *fees, student, coursesOf(records.classInfo, student.studentID),
                         discountOf(records, student.studentID), fee, error))
            return false;
        addToTotals(summary, std::move(fee));
    }
    return true;
}

bool combineFeeSummaries(const classFeeSummary& first, const classFeeSummary& second, classFeeSummary& result,
                         std::wstring& error)
{
    result = {};
    if (first.students.empty() && second.students.empty())
        return true;
    // The side that has students leads, so that the currency and the order of the list come from
    // it. The other side may be empty.
    const classFeeSummary& main = first.students.empty() ? second : first;
    const classFeeSummary& added = first.students.empty() ? first : second;
    // A side without a currency is accepted, as happens when no student has a structure of his
    // own.
    if (!added.currency.empty() && added.currency != main.currency)
        return fail(error, L"Incompatible fee structures");
    // With one level alone there is nothing to add up, and looking for partners would leave the
    // list empty.
    if (added.students.empty()) {
        result = main;
        return true;
    }
    result.currency = main.currency;
    result.grossTotal = addedCents(main.grossTotal, added.grossTotal);
    result.expectedTotal = addedCents(main.expectedTotal, added.expectedTotal);
    // Only students present on both sides are kept, while the totals above take in both sides
    // whole. They agree because levels computed from the same records cover the same students.
    for (const auto& student : main.students)
        if (const studentFeeSummary* partner = added.find(student.studentId))
            result.students.push_back(merged(student, *partner));
    return true;
}

// Works on the summary in place, and a failure part of the way leaves some students settled.
// computeFeeStatus therefore passes it a local summary.
bool settleFees(const FeeRecords& records, classFeeSummary& fees, std::wstring& error)
{
    for (auto& student : fees.students) {
        if (const Discount* discount = discountOf(records, student.studentId)) {
            // Applies to a discount of either type, as the combined fees may have another currency
            // than a level that was checked on its own.
            if (discount->currency != fees.currency)
                return fail(error,
                            L"The currency in the Student Discount Structure does not match that of the other fee "
                            L"structures");
            if (discount->type == CStudentDiscount::discountType::fixed) {
                const double amount = amountOf(discount->fixedAmount);
                student.totalFees = roundedToCent(student.totalFees - amount);
                // The class total must fall by the same amount, since it was added up before this
                // discount was known.
                fees.expectedTotal = roundedToCent(fees.expectedTotal - amount);
                student.items.push_back(line(L"Fixed Discount", fees.currency, discount->description, 1, -amount));
            }
        }
        const auto payments = records.payments.find(student.studentId);
        student.paid = payments == records.payments.end() ? 0 : paidIn(payments->second, fees.currency);

        // Fees of 130 with 100 paid leave 30 owed; with 150 paid they leave an overpayment of 20.
        // At least one of the two is always 0. A discount larger than the fees makes the total
        // negative and shows up as an overpayment as well.
        const double difference = roundedToCent(student.totalFees - student.paid);
        student.owed = std::max(0.0, difference);
        student.overpayment = std::max(0.0, -difference);
        // These three are added to and not reset, so settling the same summary twice would double
        // them.
        fees.paidTotal = addedCents(fees.paidTotal, student.paid);
        fees.owedTotal = addedCents(fees.owedTotal, student.owed);
        fees.overpaymentTotal = addedCents(fees.overpaymentTotal, student.overpayment);
    }
    return true;
}

namespace {

/// A level replaces the one kept only once it is known in full.
bool keepLevelFees(FeeLevel level, const FeeRecords& records, classFeeSummary& kept, std::wstring& error)
{
    classFeeSummary summary;
    if (!computeLevelFees(level, records, summary, error))
        return false;
    kept = std::move(summary);
    return true;
}

} // namespace

bool computeFeeStatus(const FeeRecords& records, FeeStatus& status, std::wstring& error)
{
    // The levels are stored in the status as they are completed and stay there if a later step
    // fails.
    if (!keepLevelFees(FeeLevel::stream, records, status.streamFees, error) ||
        !keepLevelFees(FeeLevel::classLevel, records, status.classFees, error))
        return false;
    // Student fees alone are not enough. The lists are also empty when the class has no students,
    // which ends in the same message.
    if (status.streamFees.students.empty() && status.classFees.students.empty())
        return fail(error, L"Neither the Stream nor the Class Fee Structure is defined for the selected Class.");
    classFeeSummary base, combined;
    if (!combineFeeSummaries(status.streamFees, status.classFees, base, error) ||
        !keepLevelFees(FeeLevel::student, records, status.studentFees, error) ||
        !combineFeeSummaries(base, status.studentFees, combined, error) || !settleFees(records, combined, error))
        return false;
    // Replaced only after every step has succeeded, so a failure leaves the earlier combined fees
    // in place.
    status.combinedFees = std::move(combined);
    return true;
}

std::wstring paymentStatus(const studentFeeSummary& student)
{
    // Relies on the amounts set by settleFees. A student who was charged nothing or who overpaid
    // owes 0 and counts as paid.
    if (student.owed <= 0)
        return L"paid";
    // Owing the full total means that nothing has been paid: 130 owed of 130 is "not paid", and 30
    // of 130 is "partial".
    return student.owed >= student.totalFees ? L"not paid" : L"partial";
}
