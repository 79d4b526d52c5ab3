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
    static bool insertReceipt(const receipt& record, std::wstring& receiptID, std::wstring& error);

    /// The same for a payment's receipt, unless one for that payment is stored already, left by an entry that was cut
    /// off before its payment was stored: then that one's number comes back, and nothing is stored. Two requests.
    static bool issueReceipt(const receipt& record, std::wstring& receiptID, std::wstring& error);

    /// A number without a row fails. An empty number or a missing table leaves the record as it was.
    static bool readReceipt(const std::wstring& receiptID, receipt& record, std::wstring& error);

    /// Only for a receipt that nobody has seen yet: its number will be issued again.
    static bool withdrawReceipt(const std::wstring& receiptID, std::wstring& error);
};
