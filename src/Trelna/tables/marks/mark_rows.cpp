/*
 * Reads the class details that are copied into mark rows, as a map from class ID to programme,
 * year, stream and name.
 */
#include "Trelna/tables/marks/mark_rows.h"

namespace {

/// As much of the class table as a mark copies. It is only read.
const RawTable classTable{{"Class06", {{"ClassID", ColumnType::key}}}, MissingTable::isError};

bool selectClassDetails(const Where& where, ClassDetailsById& details, std::wstring& error)
{
    details.clear();
    Rows rows;
    if (!classTable.selectRows(where, rows, error, {{"ClassID", "Programme", "ClassYear", "Stream", "ClassName"}}))
        return false;
    for (const Row& row : rows)
        details[valueOf(row, "ClassID")] = {valueOf(row, "Programme"), valueOf(row, "ClassYear"),
                                            valueOf(row, "Stream"), valueOf(row, "ClassName")};
    return true;
}

} // namespace

bool readAllClassDetails(ClassDetailsById& details, std::wstring& error)
{
    // A missing table counts as no classes: the result is true with an empty map, though `error`
    // keeps its text.
    return selectClassDetails({}, details, error) || isMissingTableError(error);
}

bool readClassDetails(const std::vector<std::wstring>& classIDs, ClassDetailsById& details, std::wstring& error)
{
    if (!selectClassDetails(Where::in("ClassID", classIDs), details, error))
        return isMissingTableError(error);
    // Empty IDs are passed over, but any other must have been found: with only "A" stored, {"A",
    // ""} succeeds and {"A", "B"} fails.
    const auto isKnown = [&](const std::wstring& classID) { return classID.empty() || details.contains(classID); };
    return std::ranges::all_of(classIDs, isKnown) || fail(error, unexpectedResults);
}
