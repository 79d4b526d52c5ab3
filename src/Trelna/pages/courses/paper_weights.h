#pragma once

#include "Trelna/tables/courses.h"

/// Checks a course's papers before it is saved, and gives each a weight. Weights that add up to 100 stay, and an empty
/// one among them becomes 0. Where none of the papers on the form has a weight, each gets its share of the marks.
bool settlePaperWeights(std::vector<CCourse::paper>& papers, std::size_t papersOnForm, std::wstring& error);
