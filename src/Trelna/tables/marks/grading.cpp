/*
 * Stores grading schemes in two tables of the same layout and turns percentages into grades,
 * points and a printed legend. The scheme kind picks the table, and each band is packed into one
 * text column of its own, so an update can save single bands. The lookups by name read the scheme
 * on each call and hand it to free functions that work on a scheme in memory. Those functions can
 * also be called directly on a scheme already read, which saves further requests.
 */
#include "Trelna/tables/marks/grading.h"

#include "Trelna/tables/common/table.h"
#include "platform/system/numbers.h"

namespace {

using Band = CGrading::gradeBand;
using Scheme = CGrading::gradingScheme;

constexpr wchar_t gradeBandSeparator = L'$';

// A band with limit 50, grade F and points 0 is stored as "50$F$0". Grade and points are joined
// for the check, so one search covers both.
bool encodeGradeBand(const Band& band, std::wstring& text, std::wstring& error)
{
    // The stored form has no escape, so the text would come back split.
    if ((band.grade + band.points).find(gradeBandSeparator) != std::wstring::npos)
        return fail(error, L"A grade or its points cannot contain \"$\"");
    text = std::to_wstring(band.upperLimit) + gradeBandSeparator + band.grade + gradeBandSeparator + band.points;
    return true;
}

// The limit is the number with which the text begins. Parts that the text lacks become empty, so
// "50$F" gives the grade F without points.
Band decodeGradeBand(const std::wstring& text)
{
    const auto parts = split(text, gradeBandSeparator);
    return {toInt(text), parts.size() >= 2 ? parts[1] : L"", parts.size() >= 3 ? parts.back() : L""};
}

// The index is captured by value because the two functions outlive this call inside the table's
// columns.
Field<Scheme> bandField(std::size_t index)
{
    return {[index](const Scheme& scheme, std::wstring& text, std::wstring& error) {
                return encodeGradeBand(scheme.bands[index], text, error);
            },
            [index](Scheme& scheme, const std::wstring& text, std::wstring&) {
                scheme.bands[index] = decodeGradeBand(text);
                return true;
            }};
}

Table<Scheme> gradingTable(const std::string& baseName, const std::string& version)
{
    Columns<Scheme> columns{key(baseName + "ID", &Scheme::id), optional("PassMark", &Scheme::passMark)};
    // Column numbers start at 1 and band indexes at 0, so "GradingInfo01" holds bands[0] and
    // "GradingInfo16" holds bands[15]. The names and their pairing with the indexes are the stored
    // layout; shifting either would assign stored bands to the wrong place.
    for (int number = 1; number <= int{CGrading::bandCount}; ++number)
        columns += optional(baseName + "Info" + toNarrow(padWithZeros(number, 2)), bandField(number - 1));
    return {baseName, version, columns};
}

const Table<Scheme> schoolGradingTable = gradingTable("Grading", "05");
const Table<Scheme> coursesGradingTable = gradingTable("CoursesGrading", "01");

const Table<Scheme>& tableOf(SchemeKind kind)
{
    return kind == SchemeKind::school ? schoolGradingTable : coursesGradingTable;
}

/// Reads a scheme and takes one answer from it. The answer is empty after a failure.
template <class Answer>
bool askScheme(SchemeKind kind, const std::wstring& id, auto ask, Answer& answer, std::wstring& error)
{
    Scheme scheme;
    const bool read = CGrading::readGrading(kind, id, scheme, error);
    answer = read ? ask(scheme) : Answer{};
    return read;
}

int passMarkOf(const Scheme& scheme)
{
    return toInt(scheme.passMark);
}

// The limits 0 and 49 with grade F and points 0 give "0-49 (F, 0 pts), ", and without points "0-49
// (F), ". The trailing comma leads on to the next entry or to the pass mark.
std::wstring legendEntry(int from, int to, const Band& band)
{
    return std::to_wstring(from) + L"-" + std::to_wstring(to) + L" (" + band.grade +
           (band.points.empty() ? L"" : L", " + band.points + L" pts") + L"), ";
}

} // namespace

bool CGrading::insertGrading(SchemeKind kind, const gradingScheme& scheme, std::wstring& error, Sending sending)
{
    // The second call runs only after the insert has failed, and lets a scheme sent again count as
    // stored if its row already matches.
    return tableOf(kind).insert(scheme, error) || tableOf(kind).storedBefore(scheme, sending, error);
}

bool CGrading::updateGrading(SchemeKind kind, const gradingScheme& opened, const gradingScheme& edited,
                             const Progress& progress, std::wstring& error, EditClash<gradingScheme>* clash,
                             const RecordRule<gradingScheme>& rule)
{
    const auto columns = partsOf(kind);
    reportSteps(progress, 1, columns.size(), columns.size());
    // Each part is a field of its own. The bands rise one above the other, so the rule, where given, is held on the
    // scheme as it will be stored with another user's parts.
    const Parent itself = asParent(kind, edited.id);
    return tableOf(kind).saveFieldChanges(opened, edited, fieldsOf(columns), {}, goneText(itself),
                                          changedMeanwhileText(itself.name), error, {}, clash, rule);
}

std::vector<std::string> CGrading::partsOf(SchemeKind kind)
{
    return tableOf(kind).dataColumnsExcept();
}

bool CGrading::deleteGrading(SchemeKind kind, const std::wstring& id, std::wstring& error)
{
    return tableOf(kind).remove(id, error);
}

// The parent points at one of the two tables above, which live as long as the program, so the
// pointer stays valid.
Parent CGrading::asParent(SchemeKind kind, const std::wstring& id)
{
    return {&tableOf(kind), id, L"The Grading Scheme " + id};
}

bool CGrading::deleteUnusedGrading(SchemeKind kind, const std::wstring& id, const CountUses& count, bool& used,
                                   std::wstring& error)
{
    return tableOf(kind).removeAsCounted(id, count, used, error);
}

bool CGrading::readGrading(SchemeKind kind, const std::wstring& id, gradingScheme& scheme, std::wstring& error)
{
    const auto& table = tableOf(kind);
    // An empty name drops the condition on the key, so the read covers the whole table and
    // succeeds only where that gives a single scheme. There is then no name to report as gone,
    // hence the empty text.
    return table.readOne(Where::skippingEmpty({{table.keyColumn(), id}}), scheme, error,
                         {.missingTable = MissingTable::isError}, id.empty() ? L"" : goneText(asParent(kind, id)));
}

bool CGrading::readGradingIds(SchemeKind kind, std::vector<std::wstring>& ids, std::wstring& error)
{
    // Reading into a list of its own leaves the caller's list untouched after a failure.
    std::vector<std::wstring> stored;
    if (!tableOf(kind).selectColumn(tableOf(kind).keyColumn(), {}, stored, error))
        return false;
    ids.insert(ids.end(), stored.begin(), stored.end());
    return true;
}

bool CGrading::readAllGradings(SchemeKind kind, std::vector<gradingScheme>& schemes, std::wstring& error)
{
    return tableOf(kind).select({}, schemes, error);
}

bool CGrading::lookupGradingGrade(SchemeKind kind, const std::wstring& id, double percentage, std::wstring& grade,
                                  std::wstring& error)
{
    // The percentage is compared as given, so callers round it first: with a limit of 60, 59.96
    // falls below it, whereas the shown 60.0 belongs to the next band.
    const auto gradeOf = [=](const Scheme& scheme) { return gradeBandOf(scheme, percentage).grade; };
    return askScheme(kind, id, gradeOf, grade, error);
}

bool CGrading::lookupGradingPoints(SchemeKind kind, const std::wstring& id, double percentage, std::wstring& points,
                                   std::wstring& error)
{
    const auto pointsOf = [=](const Scheme& scheme) { return gradeBandOf(scheme, percentage).points; };
    return askScheme(kind, id, pointsOf, points, error);
}

bool CGrading::buildGradingLegend(SchemeKind kind, const std::wstring& id, std::wstring& legend, std::wstring& error)
{
    return askScheme(kind, id, gradingLegendOf, legend, error);
}

bool CGrading::readGradingPassMark(SchemeKind kind, const std::wstring& id, int& passMark, std::wstring& error)
{
    passMark = 0;
    // Unlike in readGrading, an empty name does not mean the only scheme here: it succeeds with 0
    // and reads nothing.
    return id.empty() || askScheme(kind, id, passMarkOf, passMark, error);
}

// For example, 62.2499999 first becomes 62.25 and then rounds exactly as 62.25 does.
double roundedAsShown(double percentage)
{
    // Five decimals first, so that a sum that is a hair off a half is rounded like the half.
    return toDouble(formatFixed(toDouble(formatFixed(percentage, 5)), 1));
}

// With limits 50 and 100 and the rest 0, 72 gets the second band. 100 lies below no limit, so it
// falls through to the last band in use, again the second. Unused bands cannot match a percentage
// of 0 or more, as their limit is 0.
Band gradeBandOf(const Scheme& scheme, double percentage)
{
    const Band* lastInUse = nullptr;
    for (const Band& band : scheme.bands) {
        if (percentage < band.upperLimit)
            return band;
        if (band.upperLimit > 0)
            lastInUse = &band;
    }
    return lastInUse ? *lastInUse : Band{};
}

// Counting stops at the first band without a grade, even if a later one has a grade. When all have
// one, the search ends at the end of the array and gives bandCount.
int gradeCountOf(const Scheme& scheme)
{
    return static_cast<int>(std::ranges::find(scheme.bands, L"", &Band::grade) - scheme.bands.begin());
}

std::wstring gradingLegendOf(const Scheme& scheme)
{
    const auto& bands = scheme.bands;
    const std::size_t graded = gradeCountOf(scheme);

    std::wstring legend;
    if (bands.front().upperLimit >= 2)
        legend += legendEntry(0, bands.front().upperLimit - 1, bands.front());
    // Each band starts at the limit of the one before, since limits are exclusive: 40, 60 and 100
    // give 0-39, 40-59 and 60-100. Unused bands drop out because their limit of 0 is not above the
    // previous one.
    for (std::size_t i = 1; i < bands.size(); ++i) {
        const int from = bands[i - 1].upperLimit, limit = bands[i].upperLimit;
        const bool isTopBand = i + 1 == graded; // which also takes the percentage at its limit
        if (from >= 2 && limit > from)
            legend += legendEntry(from, isTopBand ? limit : limit - 1, bands[i]);
    }
    return legend + L"Pass Mark = " + scheme.passMark;
}

// The result points into the given list, so it holds only while that list lives unchanged. A name
// found twice fails just like one not found.
const Scheme* findGrading(const std::vector<Scheme>& schemes, const std::wstring& id, std::wstring& error)
{
    const auto matches = [&](const Scheme& scheme) { return id.empty() || scheme.id == id; };
    if (std::ranges::count_if(schemes, matches) == 1)
        return &*std::ranges::find_if(schemes, matches);
    error = unexpectedResults;
    return nullptr;
}

bool findGradingPassMark(const std::vector<Scheme>& schemes, const std::wstring& id, int& passMark, std::wstring& error)
{
    // An empty name skips the search, which would otherwise take it for the only scheme, and gives
    // 0 as a success.
    const Scheme* scheme = id.empty() ? nullptr : findGrading(schemes, id, error);
    passMark = scheme ? passMarkOf(*scheme) : 0;
    return scheme || id.empty();
}
