/*
 * Holds the course wording for archiving (true) and restoring (false).
 */
#pragma once

#include "Trelna/pages/common/archiving.h"

inline const Archiving toArchive{true, L"Course", L"archive"};
inline const Archiving fromArchive{false, L"Course", L"restore"};
