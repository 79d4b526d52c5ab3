// A family of pages may use pages/common and the entry points, and nothing else of the pages. This file stands for a
// family that reaches into the Students pages, and must not build: tests/CMakeLists.txt checks that it fails on that
// include, and on nothing before it.

#include "Trelna/pages/common/action.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/pages/students/student_list.h"
