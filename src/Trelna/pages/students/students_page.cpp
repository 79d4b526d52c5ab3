#include "Trelna/pages/common/messages.h"
#include "Trelna/pages/entry_points.h"

void studentsPage(wux_raw& window, int, void*)
{
    showNotAvailable(window, L"Students");
}

void studentAnalyticInfoPage(wux_raw& window, int, void*)
{
    showNotAvailable(window, L"Student Analytic Info");
}
