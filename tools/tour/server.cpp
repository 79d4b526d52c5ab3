/*
 * Walks the server program's own window, from its first run through making and opening a database
 * to serving two clients. It gives up the client and server that the tour has started, but opens
 * that server's database file with its password.
 */
#include "TrelnaSvr/app/program.h"
#include "TrelnaSvr/app/server_settings.h"
#include "local_server/peer.h"
#include "platform/system/text.h"
#include "tour.h"

namespace {

const Tour::Family server{[](Tour& tour) {
    WindowDriver& user = tour.user;
    user.stop();
    tour.server.stop();
    user.start(runServerProgram);
    tour.stop("first-run");

    // This form is only filled in for its picture. The walk then goes back and opens the sample
    // school's file instead.
    user.click("New Database").type("School Name", "Hillcrest Academy").type("Password", "hillcrest1");
    tour.stop("new-database");

    user.click("Go back").click("Open Database").chooseFile(tour.server.state().dbFile);
    user.type("Password", toNarrow(tour.server.state().dbPassword));
    tour.stop("open-database");

    user.click("Open").click("Create Certificates");
    tour.stopAsItIs("certificates");
    user.lastMessage();

    user.click("Start Server");
    const ConnectionSettings settings = localClientSettings(defaultServerPort, certificateFolder() / "ca.crt");
    // Both peers live until the walk ends, so they are still there at the stops below. The second
    // sends its query last, so the wait for its name comes after both.
    Peer office{settings}, staffRoom{settings};
    office.query({"SELECT * FROM sqlite_master;", toNarrow(SampleSchool::registrar), "OFFICE-PC"});
    staffRoom.query({"SELECT 1;", toNarrow(SampleSchool::instructor), "STAFF-ROOM-2"});
    user.waitFor("STAFF-ROOM-2");
    tour.stop("running");

    user.click("About");
    tour.stop("about");
}};

} // namespace
