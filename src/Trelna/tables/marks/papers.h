#pragma once

#include <string>
#include <vector>

/// What a student got in one paper of a course or of a mark-journal test.
struct MarkedPaper {
    std::wstring name;
    std::wstring mark;
    std::wstring total;      ///< What the paper is out of.
    std::wstring percentage; ///< The paper's weight; empty when it has none.

    bool operator==(const MarkedPaper&) const = default;
};

/// The percentage that the papers come to, rounded to five decimals. One named paper without a weight makes the course
/// unweighted, and then only the papers without a weight count. A weighted paper whose total is 0 adds nothing.
double coursePercentage(const std::vector<MarkedPaper>& papers);

/// The paper has a name and a total.
bool isCompletePaper(const MarkedPaper& paper);

/// Whether a sum of weights counts as 100, as that of 33.4, 33.3 and 33.3 must, and that of three rounded thirds.
bool isFullWeight(double sum);

/// Whether the weights of a mark-journal test add up to 100: within a millionth of it.
bool isHundred(double sum);

/// Empties every weight unless those of the complete papers, or their whole-number parts, add up to 100; the first by
/// the given test.
void clearUnsoundWeights(std::vector<MarkedPaper>& papers, bool (*isFull)(double) = isFullWeight);
