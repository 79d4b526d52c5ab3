#pragma once

#include "Trelna/tables/classes.h"
#include "Trelna/tables/fees/discounts.h"
#include "Trelna/tables/fees/fee_structures.h"
#include "Trelna/tables/fees/fee_summary.h"
#include "Trelna/tables/fees/payments.h"

// What every student of a class has to pay for a term, has paid and owes. The records are read once, in a fixed number
// of requests; everything after that is computed from them alone.

/// The fees of a class at one level, or at all three together, in whole cents: each total is the sum of the students'.
struct classFeeSummary {
    std::vector<studentFeeSummary> students; ///< In the order in which the class lists them.
    double grossTotal = 0;
    double expectedTotal = 0; ///< What the students have to pay, after discounts.
    double paidTotal = 0;
    double owedTotal = 0;
    double overpaymentTotal = 0;
    std::wstring currency;

    /// Null when the student is not listed.
    const studentFeeSummary* find(const std::wstring& studentID) const;

    bool operator==(const classFeeSummary&) const = default;
};

/// Each level on its own, and what the students owe in all: `combinedFees` is what payments and invoices go by.
struct FeeStatus {
    classFeeSummary streamFees;
    classFeeSummary classFees;
    classFeeSummary studentFees;
    classFeeSummary combinedFees;
};

enum class FeeLevel { stream, classLevel, student };

/// What a class's fees are computed from.
struct FeeRecords {
    std::wstring termID;
    CClass::classInfo classInfo;
    FeeStructuresOfClass structures;
    std::map<std::wstring, CStudentDiscount::studentDiscount> discounts; ///< By student ID, under the student's key.
    std::map<std::wstring, CStudentPayments::currencyTotals> payments;   ///< By student ID.
};

/// In a fixed number of requests, whatever the size of the class.
bool readFeeRecords(const std::wstring& termID, const std::wstring& classID, FeeRecords& records, std::wstring& error);

/// One level's fees for every student: nobody's at a stream or class level without a structure, everybody's at the
/// student level. A percentage discount of the level is taken off; a fixed one is left to the settling.
bool computeLevelFees(FeeLevel level, const FeeRecords& records, classFeeSummary& summary, std::wstring& error);

/// Adds the second level to the first, student by student. A level without students adds nothing; students whom the
/// first lacks are left out.
bool combineFeeSummaries(const classFeeSummary& first, const classFeeSummary& second, classFeeSummary& result,
                         std::wstring& error);

/// Takes the fixed discounts off and sets what each student has paid and owes, with the class's totals.
bool settleFees(const FeeRecords& records, classFeeSummary& fees, std::wstring& error);

/// All of it. Each level is kept in the status as soon as it is known; `combinedFees` only once everything is.
bool computeFeeStatus(const FeeRecords& records, FeeStatus& status, std::wstring& error);

/// "paid", "partial" or "not paid".
std::wstring paymentStatus(const studentFeeSummary& student);
