#include "Trelna/pages/common/messages.h"
#include "Trelna/pages/entry_points.h"

void gradingSchemesPage(wux_raw& window, int, void*)
{
    showNotAvailable(window, L"Grading Schemes");
}
