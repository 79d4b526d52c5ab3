/*
 * Checks the papers of a course and works out their weights. Totals and percentages are held as
 * text and turned into numbers for each sum. Both public functions start with checkTotals;
 * settlePaperWeights may then rewrite the percentages, while keepsPaperWeights only judges them.
 */
#include "Trelna/pages/courses/paper_weights.h"

#include "Trelna/tables/marks/papers.h"
#include "platform/system/failure.h"
#include "platform/system/numbers.h"

#include <span>

namespace {

using Paper = CCourse::paper;

double sumOf(std::span<const Paper> papers, std::wstring Paper::*number)
{
    double sum = 0;
    for (const Paper& paper : papers)
        sum += toDouble(paper.*number);
    return sum;
}

} // namespace

namespace {

bool checkTotals(std::span<const Paper> papers, std::wstring& error)
{
    // An empty list sums to 0 and stops here. Totals of 50 and 0 pass with 50, and the loop then
    // names the second paper.
    if (sumOf(papers, &Paper::total) <= 0)
        return fail(error, L"A Course must have at least one paper");
    for (const Paper& paper : papers)
        if (toDouble(paper.total) <= 0)
            return fail(error, L"The paper '" + paper.name + L"' must be out of more than 0");
    return true;
}

} // namespace

bool keepsPaperWeights(const CCourse::course& course, std::wstring& error)
{
    return checkTotals(course.papers, error) &&
           (isFullWeight(sumOf(course.papers, &Paper::percentage)) ||
            fail(error, L"The percentages of the papers of the Course would not add up to 100"));
}

// papersOnForm must not exceed the number of papers, as first() requires. Papers after those may
// carry weights: they do not prevent the sharing below, which overwrites them.
bool settlePaperWeights(std::vector<Paper>& papers, std::size_t papersOnForm, std::wstring& error)
{
    if (!checkTotals(papers, error))
        return false;
    const double marks = sumOf(papers, &Paper::total);

    if (isFullWeight(sumOf(papers, &Paper::percentage))) {
        // One paper without a weight would make the course unweighted, and count alone.
        for (Paper& paper : papers)
            if (toDouble(paper.percentage) == 0)
                paper.percentage = L"0";
        return true;
    }
    if (sumOf(std::span{papers}.first(papersOnForm), &Paper::percentage) != 0)
        return fail(error, L"Invalid percentages entered. If you manually set paper percentages please check to ensure "
                           L"they add to a total of 100, e.g. 35, 40 and 25 for three papers");
    // Three papers out of 20 each get 20 * 100 / 60 = 33.333333, which adds up to 99.999999, so a
    // check for 100 has to allow for rounding.
    for (Paper& paper : papers)
        paper.percentage = formatFixed(toDouble(paper.total) * 100 / marks, 6);
    return true;
}
