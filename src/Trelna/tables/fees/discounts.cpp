/*
 * Maps a student's discount to a row of one table, and stores, edits and reads it there. The
 * column list serves reading and writing alike, with the type turned into a word and back on the
 * way. A first save tries to insert; where a different row is stored already, it goes on as an
 * update. An update hands over groups of columns, and each group is merged or refused as a whole.
 */
#include "Trelna/tables/fees/discounts.h"

#include "Trelna/tables/classes.h"
#include "Trelna/tables/fees/storage.h"
#include "Trelna/tables/stored_under.h"

#include <algorithm>

namespace {

using Discount = CStudentDiscount::studentDiscount;
using enum CStudentDiscount::discountType;

std::wstring typeWordOf(const Discount& discount)
{
    return discount.type == fixed ? L"fixed" : discount.type == percentage ? L"percentage" : L"none";
}

// A word that is neither "fixed" nor "percentage", an empty one included, reads as `none` and does
// not fail the read.
void setType(Discount& discount, const std::wstring& word)
{
    discount.type = word == L"fixed" ? fixed : word == L"percentage" ? percentage : none;
}

// The update's field lists and the query by class spell these column names out again, so a renamed
// column has to be renamed there too.
const Table<Discount> discountTable{
    "StudentDiscount",
    "01",
    {
        key("StudentDiscountID", &Discount::studentDiscountID),
        required("StudentDiscountYear", &Discount::year),
        required("StudentDiscountTermID", &Discount::termID),
        required("StudentDiscountClassID", &Discount::classID),
        required("StudentDiscountStudentID", &Discount::studentID),
        required("StudentDiscountCurrency", &Discount::currency),
        required("StudentDiscountType", computed<Discount>(typeWordOf, setType)),
        required("StudentDiscountFixed", &Discount::fixedAmount),
        required("StudentDiscountPercentage", &Discount::percentage),
        required("StudentDiscountPercentageStreamFeeStructure", trueOrFalse(&Discount::discountStreamFees)),
        required("StudentDiscountPercentageClassFeeStructure", trueOrFalse(&Discount::discountClassFees)),
        required("StudentDiscountPercentageStudentFeeStructure", trueOrFalse(&Discount::discountStudentFees)),
        required("StudentDiscountDescription", &Discount::description),
        spares("StudentDiscountOther", 1, 10, ColumnType::required),
    }};

} // namespace

bool CStudentDiscount::insertStudentDiscount(const studentDiscount& record, std::wstring& error)
{
    return storeFirst(discountTable, record, parentsOfNew({{record.termID, record.classID, {}, record.studentID}}),
                      L"The Discount of " + record.studentID, error);
}

bool CStudentDiscount::saveFirstStudentDiscount(const studentDiscount& opened, const studentDiscount& edited,
                                                const Progress& progress, std::wstring& error,
                                                EditClash<studentDiscount>* clash, const Parents& also)
{
    studentDiscount stored;
    Parents parents = parentsOfNew({{edited.termID, edited.classID, {}, edited.studentID}});
    parents.insert(parents.end(), also.begin(), also.end());
    if (!storeFirst(discountTable, edited, parents, stored, error))
        return false;
    // Equal in every field, the stored row is what this user wanted and nothing is left to do.
    // Otherwise it is another user's: with `opened` at `none`, `edited` at a fixed "500" and
    // theirs at a percentage of "10", both changed the option, and the update reports a clash. It
    // gets `also`, not `parents`, because it adds its own parents.
    return stored == edited || updateStudentDiscount(opened, edited, progress, error, clash, also);
}

bool CStudentDiscount::updateStudentDiscount(const studentDiscount& opened, const studentDiscount& edited,
                                             const Progress& progress, std::wstring& error,
                                             EditClash<studentDiscount>* clash, const Parents& also)
{
    reportProgress(progress, {14, 28, 42, 57, 71, 85, 100});
    // The columns left out here are in no field below, so a difference in them between `opened`
    // and `edited` is not written.
    const auto changeable =
        discountTable.dataColumnsExcept({"StudentDiscountYear", "StudentDiscountTermID", "StudentDiscountClassID",
                                         "StudentDiscountStudentID", "StudentDiscountCurrency"});
    // The option and what it takes (an amount, or a percentage and the levels that it applies to) are one field: one
    // user's amount and another user's option are never merged into a discount that neither chose.
    const FormField option{"StudentDiscountType",
                           "StudentDiscountFixed",
                           "StudentDiscountPercentage",
                           "StudentDiscountPercentageStreamFeeStructure",
                           "StudentDiscountPercentageClassFeeStructure",
                           "StudentDiscountPercentageStudentFeeStructure"};
    std::vector<FormField> fields{option};
    // Each column outside the option is a field of its own: one user's new description and
    // another's new amount are both kept.
    for (const auto& column : changeable)
        if (std::ranges::count(option, column) == 0)
            fields.push_back({column});
    Parents parents = also;
    parents.push_back(CClass::placeOf(edited.studentID, edited.classID));
    return saveStoredUnder(discountTable, opened, edited, fields, {}, L"The Discount of " + edited.studentID,
                           {edited.termID, edited.classID, {}, edited.studentID}, error, clash, parents);
}

bool CStudentDiscount::readStudentDiscount(const std::wstring& key, studentDiscount& record, std::wstring& error)
{
    // An empty key succeeds without a query, so the result alone does not tell that a discount was
    // found.
    return key.empty() || discountTable.readOne(discountTable.withKey(key), record, error);
}

bool CStudentDiscount::readStudentDiscountsOfClass(const std::wstring& termID, const std::wstring& classID,
                                                   std::map<std::wstring, studentDiscount>& discounts,
                                                   std::wstring& error)
{
    discounts.clear();
    std::vector<studentDiscount> records;
    if (!discountTable.select({{"StudentDiscountTermID", termID}, {"StudentDiscountClassID", classID}}, records, error))
        return false;
    // Were there two rows of one student, emplace would keep the first and ignore the later one.
    // The map was emptied before the query, so it is also empty after a failure.
    for (const auto& record : records)
        discounts.emplace(record.studentID, record);
    return true;
}

bool CStudentDiscount::probeStudentDiscount(const std::wstring& key, Presence& presence, std::wstring& error)
{
    return discountTable.probeKey(key, presence, error);
}
