#include "Trelna/app/caption.h"

#include "Trelna/pages/common/app_state.h"
#include "Trelna/pages/common/messages.h"

wux::Rect addProductTitle(wux_raw& window, int id)
{
    const wux::Rect title{34, 1, 140, window.getTitleBarHeight()};
    window.addImage({}, {.rect = wux::Rect::at(10, 7, 16, 16), .icon = icon::logo});
    window.addText({}, {.id = id,
                        .rect = title,
                        .text = CAppState::appName,
                        .tooltip = L"Click to view information about this app",
                        .link = true,
                        .alignment = wux::textAlignment::middleLeft,
                        .colour = CAppState::clrText});
    return title;
}

void askToClose(wux_raw& window)
{
    if (confirm(window, {L"Close Trelna", L"Are you sure you would like to close the app?"}))
        window.close();
}
