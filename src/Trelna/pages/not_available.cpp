// The entry points whose pages Trelna does not have. The README lists them.

#include "Trelna/pages/common/messages.h"
#include "Trelna/pages/entry_points.h"

void analyticsPage(wux_raw& window, int, void*)
{
    showNotAvailable(window, L"Analytics");
}

void exportPage(wux_raw& window, int, void*)
{
    showNotAvailable(window, L"Export");
}

void newslettersPage(wux_raw& window, int, void*)
{
    showNotAvailable(window, L"Making a newsletter");
}
