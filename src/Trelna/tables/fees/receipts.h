#pragma once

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

    /// Stores the receipt as made and under the next number, whatever status and number the record has.
    static bool insertReceipt(receipt record, std::wstring& receiptID, std::wstring& error);

    /// A number without a row fails. An empty number or a missing table leaves the record as it was.
    static bool readReceipt(const std::wstring& receiptID, receipt& record, std::wstring& error);

    /// The number of the receipt issued for a payment, empty when there is none.
    static bool findReceiptOfPayment(const std::wstring& paymentID, std::wstring& receiptID, std::wstring& error);

    /// Only for a receipt that nobody has seen yet: its number will be issued again.
    static bool withdrawReceipt(const std::wstring& receiptID, std::wstring& error);
};
