#pragma once

#include <string>

/// Comparisons of a value of 100 MB, one after another within one row, between which the database engine asks
/// nobody: about ten seconds a column.
std::string unstoppableStatement(int columns = 20);
