#pragma once

#include "TrelnaSvr/core/server_state.h"
#include "platform/wux/page.h"

#include <deque>

/// The list of connected clients, and the Activity Log under it.
class ActivityPanel {
public:
    /// The log shows this many events, the newest first.
    static constexpr std::size_t mostEvents = 1000;

    /// With `printEvents` each event also goes to standard output.
    ActivityPanel(wux::Page page, CServerState& state, bool printEvents);

    void add(wux::Rect area) const;
    void refresh();
    void log(const std::wstring& event);
    std::size_t clientCount() const { return connectedClients().size(); }

private:
    using Table = std::vector<std::vector<std::wstring>>;

    Table connectedClients() const;
    void showClients();
    void showNewEvents();

    wux::Page page;
    CServerState& state;
    bool printEvents;
    Table shownClients;
    std::deque<std::vector<std::wstring>> events;
};
