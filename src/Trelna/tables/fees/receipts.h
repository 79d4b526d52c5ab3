#pragma once

#include "Trelna/tables/common/raw_table.h"

#include <string>

/// The receipts that the school has issued, numbered from 1. A receipt never changes.
class CReceipts {
public:
    enum class receiptStatus { made, issued, deleted, unknown };

    struct receipt {
        std::wstring receiptID;
        std::wstring paymentID;
        std::wstring paymentType;
        receiptStatus status = receiptStatus::made;
        std::wstring year;
        std::wstring date;
        std::wstring accessedBy;
        std::wstring dateAccessed;

        bool operator==(const receipt&) const = default;
    };

    /// Stores the receipt as made and under the next number, whatever status and number the record has. The number is
    /// decided as the row is stored, in one request, so that two clients at once never take the same one; it is
    /// written only on success.
    static bool insertReceipt(const receipt& record, std::wstring& receiptID, std::wstring& error);

    /// For a payment's transaction: the statement that stores its receipt as insertReceipt does, for the payment
    /// whose key the server works out, and only where the condition holds.
    static bool issuingReceipt(const receipt& record, const Computed& paymentID, const Where& condition,
                               std::string& sql, std::wstring& error);

    /// The number of the receipt stored last, within the transaction that stored it.
    static Computed lastReceiptNumber();

    static const RawTable& table();

    /// A number without a row fails. An empty number or a missing table leaves the record as it was.
    static bool readReceipt(const std::wstring& receiptID, receipt& record, std::wstring& error);
};
