#include "Trelna/pages/common/messages.h"
#include "Trelna/pages/entry_points.h"

void coursesPage(wux_raw& window, int, void*)
{
    showNotAvailable(window, L"Courses");
}

void courseAnalyticInfoPage(wux_raw& window, int, void*)
{
    showNotAvailable(window, L"Course Analytic Info");
}
