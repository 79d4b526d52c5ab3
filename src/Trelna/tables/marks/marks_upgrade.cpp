/*
 * Finds a marks table in one of two older layouts and converts its rows to the current one.
 * Detection and upgrade share one search, so both settle on the same table. The upgrade first
 * loads the class details, and where needed the separately stored comments, into maps; the
 * conversion then fills in row after row from these, and the separate comments table is dropped
 * last.
 */
#include "Trelna/tables/common/upgrade.h"
#include "Trelna/tables/marks/marks_table.h"

namespace {

using OldTable = Table<TermMarkRow>;

const OldTable marks04Table{"Marks", "04", {markIdentityColumns(), paperSlotColumns()}};

/// The comments and stamps of Marks04's rows.
const OldTable markInfoTable{"MarkInfo", "01", {markKeyColumn<TermMarkRow>(), commentAndStampColumns<TermMarkRow>()}};

const OldTable marks05Table{
    "Marks", "05", {markIdentityColumns(), commentAndStampColumns<TermMarkRow>(), paperSlotColumns()}};

using MarkInfoById = std::multimap<std::wstring, TermMarkRow>;

/// `oldest` is null when there is nothing to upgrade.
bool findOldestTable(const OldTable*& oldest, Presence& presence, std::wstring& error)
{
    oldest = nullptr;
    // The search ends at the first table found, so 04 is taken where both exist.
    for (const OldTable* table : {&marks04Table, &marks05Table}) {
        if (!table->probeTable(presence, error))
            return false;
        if (presence == Presence::present) {
            oldest = table;
            break;
        }
    }
    return true;
}

bool readMarkInfo(MarkInfoById& infos, std::wstring& error)
{
    std::vector<TermMarkRow> rows;
    if (!markInfoTable.select({}, rows, error))
        return false;
    for (const auto& row : rows)
        infos.emplace(row.MarkID, row);
    return true;
}

TermMarkRow upgraded(TermMarkRow row, const MarkInfoById& infos, const CClass::DetailsById& classes)
{
    std::erase_if(row.course.papers, std::not_fn(isCompletePaper));

    // Two info rows under one MarkID leave it open which is right, so neither is taken; the
    // multimap keeps duplicates to show this.
    if (infos.count(row.MarkID) == 1) {
        const TermMarkRow& info = infos.find(row.MarkID)->second;
        row.Comments = info.Comments;
        row.CreatedBy = info.CreatedBy;
        row.DateCreated = info.DateCreated;
        row.ModifiedBy = info.ModifiedBy;
        row.DateModified = info.DateModified;
    }

    // A mark whose class is gone keeps what its old row says about that class.
    if (const auto found = classes.find(row.ClassID); found != classes.end())
        static_cast<CClass::classDetails&>(row) = found->second;
    return row;
}

} // namespace

bool CMarks::detectOldMarksTable(Presence& presence, std::wstring& error)
{
    const OldTable* oldTable = nullptr;
    return findOldestTable(oldTable, presence, error);
}

bool CMarks::upgradeOldMarksTable(const Progress& progress, std::wstring& error)
{
    const OldTable* oldTable = nullptr;
    if (Presence presence{}; !findOldestTable(oldTable, presence, error))
        return false;
    if (!oldTable)
        return true;

    MarkInfoById infos;
    CClass::DetailsById classes;
    // Rows of 05 carry their own comments; with the map left empty, the conversion doesn't touch
    // them.
    if ((oldTable == &marks04Table && !readMarkInfo(infos, error)) || !CClass::readAllClassDetails(classes, error))
        return false;
    const auto convert = [&](const TermMarkRow& row) { return upgraded(row, infos, classes); };
    if (!upgradeTable(*oldTable, marksTable, convert, progress, error))
        return false;

    // Only now, so that an upgrade that was cut off still finds the comments of the marks that are left.
    std::wstring ignored;
    // A failed drop doesn't fail the upgrade, as the rows are converted by then.
    markInfoTable.drop(ignored);
    return true;
}
