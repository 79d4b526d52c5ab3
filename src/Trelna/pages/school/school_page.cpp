#include "Trelna/pages/common/messages.h"
#include "Trelna/pages/entry_points.h"

void schoolPage(wux_raw& window, int, void*)
{
    showNotAvailable(window, L"School");
}

void programmesPage(wux_raw& window, int, void*)
{
    showNotAvailable(window, L"Programmes");
}

void streamsPage(wux_raw& window, int, void*)
{
    showNotAvailable(window, L"Streams");
}
