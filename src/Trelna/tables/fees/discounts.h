#pragma once

#include "Trelna/tables/common/edit_clash.h"
#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/common/results.h"
#include "Trelna/tables/fees/keys.h"

#include <map>

/// At most one discount for each term, class and student. It is never deleted, only set to `none`.
class CStudentDiscount {
public:
    enum class discountType { none, fixed, percentage };

    struct studentDiscount {
        std::wstring studentDiscountID; ///< See studentFeeKey.
        std::wstring year;
        std::wstring termID;
        std::wstring classID;
        std::wstring studentID;
        discountType type = discountType::none;
        std::wstring currency;
        std::wstring fixedAmount; ///< As typed; taken off the combined fees.
        std::wstring percentage;  ///< As typed; taken off the fees that the three flags name.
        bool discountStreamFees = true;
        bool discountClassFees = true;
        bool discountStudentFees = false;
        std::wstring description;

        bool operator==(const studentDiscount&) const = default;
    };

    /// Stored only while its term, class and student exist and the class lists the student. Where another user stored
    /// the student's discount meanwhile, it stores nothing and fails, saying so; one that this user's own earlier try
    /// stored is no failure.
    static bool insertStudentDiscount(const studentDiscount& record, std::wstring& error);

    /// Stores the student's first discount, `edited`, where the page found none and showed `opened`, a fresh record.
    /// Where another user stored one meanwhile, writes into theirs what this user changed, as updateStudentDiscount
    /// does: so the save is the same whether theirs came before the page looked or just before it stored. Where
    /// they set a field that this user set too, each to something else, `clash` tells it.
    static bool saveFirstStudentDiscount(const studentDiscount& opened, const studentDiscount& edited,
                                         const Progress& progress, std::wstring& error,
                                         EditClash<studentDiscount>* clash = nullptr, const Parents& also = {});

    /// Writes what the user changed from `opened`, the discount as the page read it (a fresh record where there was
    /// none), to `edited` into the row as it is stored; see saveStoredUnder. Year, term, class, student and currency
    /// never change. Written only while the discount, its term, its class and its student exist, and the class lists
    /// the student.
    static bool updateStudentDiscount(const studentDiscount& opened, const studentDiscount& edited,
                                      const Progress& progress, std::wstring& error,
                                      EditClash<studentDiscount>* clash = nullptr, const Parents& also = {});

    /// A key without a row fails. An empty key or a missing table leaves the record as it was.
    static bool readStudentDiscount(const std::wstring& key, studentDiscount& record, std::wstring& error);

    /// By student ID, in one request.
    static bool readStudentDiscountsOfClass(const std::wstring& termID, const std::wstring& classID,
                                            std::map<std::wstring, studentDiscount>& discounts, std::wstring& error);

    static bool probeStudentDiscount(const std::wstring& key, Presence& presence, std::wstring& error);
};
