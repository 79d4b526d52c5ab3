#include "Trelna/app/connection_info.h"

#include "Trelna/core/connection.h"
#include "platform/system/numbers.h"

namespace {

struct StatusLook {
    const wchar_t* text;
    int icon;
    Colour colour;
};

StatusLook lookOf(bool connected)
{
    return connected ? StatusLook{L"Connected", icon::connected, CAppState::clrGreen}
                     : StatusLook{L"Not connected", icon::disconnected, CAppState::clrOrange};
}

/// The values line up in a fixed-pitch font.
std::wstring line(std::wstring label, const std::wstring& value)
{
    label.resize(12, L' ');
    return label + value + L"\n";
}

} // namespace

void connectionInfoText(const CAppState& state, wux_raw& window)
{
    const bool connected = isConnected();
    std::wstring text;
    if (connected)
        text = line(L"Encryption:", isConnectionVerified() ? L"Yes (SSL)" : L"No") +
               line(L"Address:", state.serverAddress) + line(L"Port:", state.serverPort) +
               line(L"Timeout:", state.sendReceiveTimeOut + L"s") + L"\n";
    const auto traffic = connectionTraffic();
    text += line(L"Sent:", formatByteSize(traffic.out)) + line(L"Received:", formatByteSize(traffic.in));
    text.pop_back();

    const StatusLook look = lookOf(connected);
    window.notX({look.text, text, look.icon, look.colour, {.name = CAppState::monoFontName}});
}

void addConnectionStatus(wux_raw& window, int id)
{
    window.addImage({}, {.id = id,
                         .rect = wux::Rect::at(window.getWidth() - 126, window.pageArea().bottom + 3, 120, 26),
                         .resize = wux::resize::corner,
                         .tooltip = L"Status of connection to the Trelna Server",
                         .iconSize = CAppState::smallIconSize});
    showConnectionStatus(window, id, isConnected());
}

void showConnectionStatus(wux_raw& window, int id, bool connected)
{
    const wux::Page common{window, {}};
    const StatusLook look = lookOf(connected);
    common.setIcon(id, look.icon);
    common.setImageText(id, look.text);
    common.setImageColours(id, look.colour);
}
