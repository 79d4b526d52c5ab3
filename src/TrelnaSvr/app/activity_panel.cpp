/*
 * Shows who is connected and what the server has done lately. Events are queued in the shared
 * state by `log` and reach the list at the next `refresh`, which also asks the network server anew
 * for its clients. The sessions and the queue are touched under `stateLock`, while the panel's own
 * copies, `shownClients` and `events`, are used without it. `add` has to make the two lists before
 * `refresh` can fill them.
 */
#include "TrelnaSvr/app/activity_panel.h"

#include "TrelnaSvr/app/home_page.h"
#include "TrelnaSvr/app/look.h"
#include "platform/system/numbers.h"
#include "platform/system/text.h"

#include <iostream>
#include <utility>

using wux::Rect;

namespace {

// The order has to match the cells that connectedClients puts in a row, because showClients pairs
// the two by index.
const std::vector<wux::listviewColumn> clientColumns{{L"Address", 150},
                                                     {L"User", 110},
                                                     {L"Machine", 130},
                                                     {L"Received", 80, wux::columnType::number},
                                                     {L"Sent", 80, wux::columnType::number}};

} // namespace

ActivityPanel::ActivityPanel(wux::Page page, CServerState& state, bool printEvents)
    : page{std::move(page)}, state{state}, printEvents{printEvents}
{
}

void ActivityPanel::add(Rect area) const
{
    namespace resize = wux::resize;
    const Rect clientsHeading = area.withHeight(24);
    // The clients get two fifths of the height, less their heading: of 500, that is 500 * 2 / 5 -
    // 24 = 176.
    const Rect clients = clientsHeading.below(area.height() * 2 / 5 - 24, 2);
    const Rect logHeading = clients.below(24, 14);

    addHeading(page, clientsHeading, L"Clients");
    // When the window grows, this list takes half of the added height. The log moves down by that
    // half and takes the other.
    page.addListview(
        {.id = home::clients, .rect = clients, .resize = resize::wider + resize::halfTaller, .columns = clientColumns});
    addHeading(page, logHeading, L"Activity Log", resize::halfDown);
    page.addListview({.id = home::activityLog,
                      .rect = {area.left, logHeading.bottom + 2, area.right, area.bottom},
                      .resize = resize::wider + resize::halfDown + resize::halfTaller,
                      .columns = {{L"Time", 130}, {L"Event", 400}}});
}

void ActivityPanel::refresh()
{
    showClients();
    showNewEvents();
}

void ActivityPanel::log(const std::wstring& event)
{
    const std::lock_guard lock{state.stateLock};
    state.activityLog.push_back({logTimeStampText(), event});
}

ActivityPanel::Table ActivityPanel::connectedClients() const
{
    std::vector<libtov::tovnet::tcp::server::client_info> clients;
    // Without a server the list stays empty, and so the table does too. The server is asked before
    // `stateLock` is taken.
    if (state.server)
        state.server->get_client_info(clients);

    Table table;
    const std::lock_guard lock{state.stateLock};
    for (const auto& client : clients) {
        // A client that is connected but has no session yet still gets its row, with an empty user
        // and machine.
        const auto found = state.sessions.find(client.address);
        const auto session = found == state.sessions.end() ? CServerState::clientSession{} : found->second;
        table.push_back({toWide(client.address), toWide(session.userName), toWide(session.machineId),
                         formatByteSize(client.traffic.in), formatByteSize(client.traffic.out)});
    }
    return table;
}

void ActivityPanel::showClients()
{
    Table clients = connectedClients();
    // With the same number of rows, only cells whose text differs are written. Where one client
    // left and another came since the last refresh, the row is thus rewritten in place.
    if (clients.size() != shownClients.size()) {
        page.fillList(home::clients, clients);
    } else { // Refilling would take the operator's selection away at every request.
        for (std::size_t row = 0; row < clients.size(); ++row)
            for (std::size_t column = 0; column < clientColumns.size(); ++column)
                if (const std::wstring& text = clients[row][column]; text != shownClients[row][column])
                    page.setCell(home::clients, static_cast<int>(row), {clientColumns[column].caption, text});
    }
    shownClients = std::move(clients);
}

void ActivityPanel::showNewEvents()
{
    // The queue is taken out whole and the lock given back before anything is printed or drawn, so
    // that slow output does not hold up whoever needs the state.
    std::unique_lock lock{state.stateLock};
    const auto entries = std::exchange(state.activityLog, {});
    lock.unlock();
    if (entries.empty())
        return;

    for (const auto& [time, event] : entries) {
        if (printEvents)
            std::cout << toNarrow(time + L" " + event) << std::endl;
        // The queue runs from the oldest to the newest, so pushing each to the front turns it
        // round: A then B, before an older C, gives B, A, C.
        events.push_front({time, event});
    }
    // Cuts the oldest from the back. The minimum keeps resize from filling a short log up with
    // empty rows.
    events.resize(std::min(events.size(), mostEvents));
    page.fillList(home::activityLog, {events.begin(), events.end()});
}
