/*
 * Shows the pages around connecting: server, options, help, a failed connection, the log-in and
 * the first administrator. It restarts the client to get back to the start page and changes the
 * server between steps.
 */
#include "Trelna/app/entry/main.h"
#include "tour.h"

namespace {

void startClient(WindowDriver& user)
{
    user.stop();
    disconnectFromServer();
    setConnectionUser({});
    user.start([] {
        bool restart = false;
        CTrelna::main(restart);
    });
    user.waitFor("Server Address");
}

const Tour::Family connect{[](Tour& tour) {
    WindowDriver& user = tour.user;
    startClient(user);
    tour.stopAsItIs("server");
    user.click("Options");
    tour.stopAsItIs("options");
    user.click("Go to previous page").click("Help");
    tour.stopAsItIs("help");
    user.click("About");
    tour.stopAsItIs("about");
    user.click("Credits");
    tour.stopAsItIs("credits");

    startClient(user);
    // With the server down, Connect has to fail. It must run again before the next attempt.
    tour.server.stop();
    user.click("Connect").lastMessage();
    tour.stopAsItIs("failed");
    tour.server.start();
    user.click("Connect").type("Username:", "admin").type("Password:", "guess").press("Enter").lastMessage();
    tour.stopAsItIs("log-in");

    // Comes last, because the rows deleted here are gone for whatever follows.
    tour.server.sql("DELETE FROM User02");
    startClient(user);
    user.click("Connect").type("Username:", "admin").type("Password:", "admin2026");
    tour.stopAsItIs("new-admin");
}};

} // namespace
