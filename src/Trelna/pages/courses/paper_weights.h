#pragma once

#include "Trelna/tables/courses.h"

/// Checks a course's papers before it is saved, and gives each a weight. Weights that add up to 100 stay, and an empty
/// one among them becomes 0. Where none of the papers on the form has a weight, each gets its share of the marks.
bool settlePaperWeights(std::vector<CCourse::paper>& papers, std::size_t papersOnForm, std::wstring& error);

/// Whether a course, as a save will store it, keeps what settlePaperWeights makes of a form: at least one paper, each
/// out of more than 0, and weights that add up to 100.
bool keepsPaperWeights(const CCourse::course& course, std::wstring& error);
