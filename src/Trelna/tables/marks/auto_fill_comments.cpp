/*
 * Keeps one row of comment bands per stream and picks from such an entry the comment that fits a
 * figure. The serialize templates cover the whole entry, bands and flag, which the table holds in
 * one column, so it is stored and compared as a unit. The guarded delete reads the row, compares
 * it with what its caller saw, and then deletes under a condition on that same column. Choosing a
 * comment touches no table and works on an entry read beforehand.
 */
#include "Trelna/tables/marks/auto_fill_comments.h"

#include "Trelna/tables/common/table.h"

#include <cmath>

template <class Archive>
void serialize(Archive& archive, CStreamAutoFillComments::auto_fill_comment& band)
{
    archive(band.threshold, band.comment);
}

template <class Archive>
void serialize(Archive& archive, CStreamAutoFillComments::entry& entry)
{
    archive(entry.autoFillComments, entry.useRawAverage);
}

namespace {

struct StreamEntry {
    std::wstring stream;
    CStreamAutoFillComments::entry entry;
};

const Table<StreamEntry> autoFillTable{"StreamAutoFillComments",
                                       "02",
                                       {
                                           key("StreamAutoFillCommentsID", &StreamEntry::stream),
                                           required("Comments", storedList(&StreamEntry::entry)),
                                           spares("StreamAutoFillCommentsInfo", 1, 3),
                                       }};

} // namespace

bool CStreamAutoFillComments::insertStreamAutoFillComments(const std::wstring& stream, const entry& record,
                                                           std::wstring& error)
{
    return autoFillTable.insert({stream, record}, error);
}

bool CStreamAutoFillComments::insertStreamAutoFillComments(const std::wstring& stream, const entry& record,
                                                           const Parent& listed, std::wstring& error)
{
    return autoFillTable.insertAllUnder({{stream, record}}, {listed}, error);
}

bool CStreamAutoFillComments::deleteStreamAutoFillComments(const std::wstring& stream, std::wstring& error)
{
    return autoFillTable.remove(stream, error);
}

bool CStreamAutoFillComments::deleteStreamAutoFillCommentsAsShown(const std::wstring& stream, const entry& shown,
                                                                  std::optional<entry>& kept, std::wstring& error)
{
    kept.reset();
    if (stream.empty())
        return true;
    Rows rows;
    if (!autoFillTable.selectRows(autoFillTable.withKey(stream), rows, error))
        return false;
    if (rows.empty())
        return true;
    StreamEntry stored;
    if (!autoFillTable.decode(rows.front(), stored, error))
        return false;
    // The bands and useRawAverage both count here, so a change of either one keeps the entry.
    if (stored.entry != shown) {
        kept = std::move(stored.entry);
        return true;
    }
    // Deleted only while the row still holds what was just read, in the same statement.
    const RowsOf changed{&autoFillTable,
                         autoFillTable.withKey(stream) && autoFillTable.rowsOtherThan(rows, {"Comments"}).where};
    std::vector<int> counts;
    if (!autoFillTable.removeUnused(stream, {changed}, counts, error))
        return false;
    // A count above zero means that the row changed between the read and the delete, and so was
    // left in place. It is read once more; if it has vanished by then, the list comes back empty
    // and kept stays unset.
    if (counts.at(0) > 0) {
        entry now;
        if (!readStreamAutoFillComments(stream, now, error))
            return false;
        if (!now.autoFillComments.empty())
            kept = std::move(now);
    }
    return true;
}

bool CStreamAutoFillComments::readStreamAutoFillComments(const std::wstring& stream, entry& record, std::wstring& error)
{
    record.autoFillComments.clear();
    std::optional<StreamEntry> found;
    if (!stream.empty() && !autoFillTable.find(autoFillTable.withKey(stream), found, error))
        return false;
    if (found)
        record = std::move(found->entry);
    return true;
}

std::wstring chooseAutoFillComment(double figure, const CStreamAutoFillComments::entry& entry)
{
    const double whole = std::trunc(figure);
    // The first match wins, so the order of the bands matters. With thresholds 50 and 100, a
    // figure of 49.9 is cut to 49 and takes the first comment, 50 takes the second, and 100 takes
    // the second too through the extra test.
    for (const auto& [threshold, comment] : entry.autoFillComments)
        if (whole < threshold || (whole == 100 && threshold == 100))
            return comment;
    return {};
}
