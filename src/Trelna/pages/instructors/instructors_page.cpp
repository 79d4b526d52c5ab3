#include "Trelna/pages/common/messages.h"
#include "Trelna/pages/entry_points.h"

void instructorsPage(wux_raw& window, int, void*)
{
    showNotAvailable(window, L"Instructor Profile(s)");
}

void instructorAnalyticInfoPage(wux_raw& window, int, void*)
{
    showNotAvailable(window, L"Instructor Analytic Info");
}
