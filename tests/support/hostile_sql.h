#pragma once

#include <string>

/// Comparisons of a value of 100 MB, one after another within one row, between which the database engine asks
/// nobody: about two seconds a column of 900. A column holds at most 900, within the depth that the engine parses.
std::string unstoppableStatement(int columns = 20, int comparisons = 900);
