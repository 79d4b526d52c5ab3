/*
 * Turns the texts of a course's papers into a percentage, and empties weights that don't add up.
 */
#include "Trelna/tables/marks/papers.h"

#include "platform/system/numbers.h"

#include <cmath>

double coursePercentage(const std::vector<MarkedPaper>& papers)
{
    // With 30 of 50 at weight 40 and 45 of 60 at weight 60, weighted is 24 + 45 = 69. Without
    // weights the same marks give 75 * 100 / 110 = 68.18182.
    double weighted = 0, markSum = 0, totalSum = 0;
    for (const auto& paper : papers) {
        if (paper.name.empty())
            continue;
        const double mark = toDouble(paper.mark), total = toDouble(paper.total);
        if (paper.percentage.empty()) {
            markSum += mark;
            totalSum += total;
        } else if (total != 0) {
            weighted += mark * toDouble(paper.percentage) / total;
        }
    }
    // The rounding keeps a sum that falls a hair short of 50 from missing the grade that begins there.
    return toDouble(formatFixed(totalSum > 0 ? markSum * 100 / totalSum : weighted, 5));
}

bool isCompletePaper(const MarkedPaper& paper)
{
    return !paper.name.empty() && !paper.total.empty();
}

bool isFullWeight(double sum)
{
    constexpr double tolerance = 0.001;
    return std::abs(sum - 100) <= tolerance;
}

bool isHundred(double sum)
{
    return std::abs(sum - 100) <= 1e-6;
}

void clearUnsoundWeights(std::vector<MarkedPaper>& papers, bool (*isFull)(double))
{
    long long wholeSum = 0;
    double sum = 0;
    for (const auto& paper : papers) {
        if (isCompletePaper(paper)) {
            wholeSum += toInt(paper.percentage);
            sum += toDouble(paper.percentage);
        }
    }
    // Weights of 33.5, 33.5 and 34.5 stay: they sum to 101.5, but their whole parts to 100.
    // Otherwise incomplete papers lose their weights too.
    if (wholeSum != 100 && !isFull(sum))
        for (auto& paper : papers)
            paper.percentage.clear();
}
