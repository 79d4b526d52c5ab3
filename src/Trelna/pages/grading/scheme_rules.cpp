/*
 * Holds typed and stored grading schemes to one set of rules and makes the texts that show them.
 * makeScheme checks the name, pass mark, rows and limits in that order, and writes to its result
 * only once they all pass. keepsSchemeRules turns a stored scheme back into typed form and sends
 * it down the same path. A refusal is false, with the text for the user in error.
 */
#include "Trelna/pages/grading/scheme_rules.h"

#include "Trelna/core/texts.h"
#include "platform/system/failure.h"
#include "platform/system/numbers.h"

#include <algorithm>
#include <span>

namespace {

using Row = TypedScheme::Row;

// The last test tells a real zero from a failed reading: "00" passes, while "99999999999" reads as
// 0 but has other digits and is refused.
bool isWholePercentage(const std::wstring& text)
{
    // A number that is too large for an int reads as 0.
    const int value = toInt(text);
    return isAllDigits(text) && value <= 100 && (value > 0 || text.find_first_not_of(L'0') == text.npos);
}

bool checkRows(std::span<const Row> rows, bool withPoints, std::wstring& error)
{
    if (!std::ranges::all_of(rows, isWholePercentage, &Row::upperLimit))
        return fail(error, L"One of the upper limits is not valid. Please correct it.");
    if (std::ranges::any_of(rows, &std::wstring::empty, &Row::grade))
        return fail(error, L"One of the grades is not valid. Please correct it.");
    if (withPoints && !std::ranges::all_of(rows, isAllDigits, &Row::points))
        return fail(error, L"One of the points is not valid. Please correct it.");
    return true;
}

bool checkLimits(std::span<const int> limits, std::wstring& error)
{
    // Taking the larger end lets a reversed list such as 100, 50 through to the next check, which
    // names the order as the problem. A top of 0 passes too, but only a lone grade can keep it, as
    // two or more limits cannot rise from 0 to 0.
    if (const int top = std::max(limits.front(), limits.back()); top != 0 && top != 100)
        return fail(error, L"Grades should cover 0 - 100%");
    if (std::ranges::adjacent_find(limits, std::greater_equal{}) != limits.end())
        return fail(error,
                    L"A higher grade cannot have an upper limit that is lower or equal to that of a lower grade");
    return true;
}

} // namespace

bool usesPoints(const CGrading::gradingScheme& scheme)
{
    return !scheme.bands.front().points.empty();
}

// Limits of 30, 60 and 100 with a gradeCount of 3 give 0-29, 30-59 and 60-100. A later band with
// limit 0 is not above the one before it, so its text stays empty.
PerBand<std::wstring> rangeTexts(const PerBand<int>& upperLimits, int gradeCount)
{
    PerBand<std::wstring> texts;
    if (upperLimits.front() > 1)
        texts.front() = L"0-" + std::to_wstring(upperLimits.front() - 1);
    for (int band = 1; band < std::ssize(texts); ++band) {
        const int from = upperLimits[band - 1], limit = upperLimits[band];
        if (from > 1 && limit > from)
            texts[band] = std::to_wstring(from) + L"-" + std::to_wstring(band + 1 == gradeCount ? limit : limit - 1);
    }
    return texts;
}

PerBand<int> TypedScheme::upperLimits() const
{
    PerBand<int> limits;
    std::ranges::transform(rows, limits.begin(), [](const Row& row) {
        return isWholePercentage(row.upperLimit) ? toInt(row.upperLimit) : 0;
    });
    return limits;
}

bool makeScheme(const TypedScheme& typed, CGrading::gradingScheme& scheme, std::wstring& error)
{
    if (typed.name.empty())
        return fail(error, L"Please enter a name for the Grading Scheme");
    if (!isWholePercentage(typed.passMark))
        return fail(error, L"Please enter a valid pass mark");

    // A stored scheme can open with no grade at all. It must get one before it is saved again.
    const std::size_t inUse = std::max(typed.gradeCount, 1);
    const PerBand<int> limits = typed.upperLimits();
    // The rows go first because upperLimits has turned invalid text into 0, which checkLimits
    // cannot tell from a typed 0. gradeCount must not exceed CGrading::bandCount, or first() would
    // reach past the arrays.
    if (!checkRows(std::span{typed.rows}.first(inUse), typed.usesPoints, error) ||
        !checkLimits(std::span{limits}.first(inUse), error))
        return false;

    scheme = {.id = typed.name, .passMark = typed.passMark};
    for (std::size_t band = 0; band < inUse; ++band)
        scheme.bands[band] = {limits[band], typed.rows[band].grade, typed.usesPoints ? typed.rows[band].points : L""};
    return true;
}

bool keepsSchemeRules(const CGrading::gradingScheme& scheme, std::wstring& error)
{
    TypedScheme typed{.name = scheme.id,
                      .passMark = scheme.passMark,
                      .usesPoints = usesPoints(scheme),
                      .gradeCount = gradeCountOf(scheme)};
    for (std::size_t band = 0; band < CGrading::bandCount; ++band) {
        const CGrading::gradeBand& stored = scheme.bands[band];
        typed.rows[band] = {std::to_wstring(stored.upperLimit), stored.grade, stored.points};
    }
    CGrading::gradingScheme made;
    return makeScheme(typed, made, error);
}

ChangedField shownPart(const CGrading::gradingScheme& scheme, std::size_t part)
{
    if (part == 0)
        return {L"Pass Mark", scheme.passMark};
    // Part 0 was the pass mark, so part 1 is bands[0] and the highest valid part is
    // CGrading::bandCount.
    const CGrading::gradeBand& band = scheme.bands[part - 1];
    const std::wstring label = L"Grade " + std::to_wstring(part);
    // All three values must be blank: a limit of 0 with grade F still shows as "Max 0, Grade F".
    if (band.upperLimit == 0 && band.grade.empty() && band.points.empty())
        return {label, L""};
    return {label, L"Max " + std::to_wstring(band.upperLimit) + L", Grade " + band.grade +
                       (band.points.empty() ? L"" : L", Points " + band.points)};
}
