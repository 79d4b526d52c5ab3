#pragma once

#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/fees/amounts.h"

#include <map>
#include <vector>

/// The fee payments of students, each with its receipt. A payment never changes.
/// For every reader an empty key text or a missing table means that there are no payments.
class CStudentPayments {
public:
    /// What a payment is for. A student's payments are numbered from 1 within it.
    struct classTerm {
        std::wstring year;
        std::wstring termID;
        std::wstring programmeID;
        std::wstring streamID;
        std::wstring classID;
    };

    struct studentPayment {
        std::wstring studentPaymentID;
        std::wstring paymentNumber;
        std::wstring studentID;
        std::wstring year;
        std::wstring termID;
        std::wstring programmeID;
        std::wstring streamID;
        std::wstring classID;
        std::wstring description;
        std::wstring category;
        std::wstring amount; ///< See storedAmountText.
        std::wstring currency;
        std::wstring createdBy;
        std::wstring dateCreated;
        std::wstring modifiedBy;
        std::wstring dateModified;
        std::wstring receiptNumber;
        /// Made when the entry is first sent and kept for its retries, so that a resend is known by it alone; empty
        /// in rows stored before payments had one.
        std::wstring entryMark;

        classTerm paidFor() const { return {year, termID, programmeID, streamID, classID}; }
        bool operator==(const studentPayment&) const = default;
    };

    /// The sum paid in each currency, to the cent, in the order in which the currencies were first paid in.
    using currencyTotals = std::vector<std::pair<std::wstring, double>>;

    /// "ST-001 <2026 | 2026 Term 1 | SCI | Form 1 | 2026 Form 1 Green> 3"
    static std::wstring buildStudentPaymentId(const std::wstring& studentID, const classTerm& paidFor, int number);

    static bool countStudentPayments(const std::wstring& studentID, const classTerm& paidFor, int& count,
                                     std::wstring& error);

    /// Numbers the payment, issues its receipt and stores both, in one transaction: the numbers are decided from what
    /// is stored at that moment, so two clients at once never take the same one, and a payment is never stored without
    /// its receipt or its receipt without it. The record's own key and numbers are not used. An entry sent again with
    /// its mark, after its reply was lost, is stored once and gives back its numbers; without a mark it gets one. The
    /// numbers are written only on success. A new entry only while the class lists the student and the parents
    /// `besides` exist too, such as the class while an Instructor still teaches in it (see
    /// CClass::readTeachingClearanceAsParent); else it fails with the text of the first that is gone.
    static bool insertStudentPayment(studentPayment payment, std::wstring& paymentNumber, std::wstring& receiptNumber,
                                     std::wstring& error, const Parents& besides = {});

    static bool readStudentPaymentAmounts(const std::wstring& studentID, const classTerm& paidFor,
                                          currencyTotals& totals, std::wstring& error);

    /// By student ID, in one request. Students who have paid nothing are left out.
    static bool readPaymentAmountsOfClass(const classTerm& paidFor, std::map<std::wstring, currencyTotals>& totals,
                                          std::wstring& error);

    static bool readStudentPayments(const std::wstring& studentID, const std::wstring& termID,
                                    const std::wstring& classID, std::vector<studentPayment>& payments,
                                    std::wstring& error);
};
