/*
 * Turns the operator's commands, two timers and the command line into actions on the server.
 * Everything arrives at one dispatcher, which works on the state shared with the server and then
 * brings the page into line with it. Starting goes through a single checked path, whether by
 * button or by command line. Questions and messages stay outside that path, so that a quiet start
 * can fail without a box. However the window closes, the server is stopped afterwards.
 */
#include "TrelnaSvr/app/server_window.h"

#include "TrelnaSvr/app/about_page.h"
#include "TrelnaSvr/app/database_files.h"
#include "TrelnaSvr/app/home_page.h"
#include "TrelnaSvr/core/network_server.h"
#include "TrelnaSvr/core/update_distribution.h"
#include "TrelnaUpd/package/package.h"
#include "platform/system/failure.h"
#include "platform/system/files.h"
#include "platform/system/installation.h"
#include "platform/system/numbers.h"
#include "platform/system/text.h"
#include "platform/tovnet/certificates.h"
#include "platform/wux/desktop.h"

#include <algorithm>

namespace tovnet = libtov::tovnet;

namespace {

// Both the first size and the smallest one allowed.
constexpr wux::Size windowSize{1000, 600};
constexpr int refreshMilliseconds = 250;
constexpr int announceMilliseconds = 890;

// Converts before multiplying, so the product is not computed as an int: 2048 MiB is 2147483648
// bytes, one more than a 32-bit int holds.
std::size_t mebibytes(int count)
{
    return static_cast<std::size_t>(count) * 1024 * 1024;
}

// Unlike hasCertificates, one file is enough here, the authority's key included, so that even an
// incomplete set is not replaced without a question.
bool hasAnyCertificateFile()
{
    // The unary plus makes each name a plain pointer, which gives the list one element type even
    // for arrays of different lengths.
    const auto files = {+tovnet::ca_cert_file, +tovnet::ca_key_file, +tovnet::server_cert_file,
                        +tovnet::server_key_file};
    return std::ranges::any_of(files, [](const char* name) { return isRegularFile(certificateFolder() / name); });
}

} // namespace

ServerWindow::ServerWindow(CServerState& state, StartOptions options)
    : state{state}, options{std::move(options)}, window{{.title = serverTitle,
                                                         .procedure = [this](wux_raw&, int command,
                                                                             void*) { handle(command); },
                                                         .size = windowSize}}
{
    // The page, the activity panel and the database pages exist by now: members are initialized in
    // the order of their declaration, after the window they use.
    window.allowResizing();
    window.setMinWidthAndHeight(windowSize.width, windowSize.height);
    window.addCaption(home::close);
    // The panel gets the room that the home page's layout leaves.
    activity.add(buildServerHomePage(page));
    refresh();
}

bool ServerWindow::run()
{
    // The name under which handOverToRunningServer looks for this window from a second run.
    window.registerInstance(std::wstring{serverMutexName});
    window.setTimer(home::refreshTimer, refreshMilliseconds);
    window.setTimer(home::announceTimer, announceMilliseconds);
    // Returns once the window has closed, so the timers have to be set before it, and the stop
    // after it covers every way of closing.
    window.create(home::opened);
    stop();
    return succeeded;
}

void ServerWindow::handle(int command)
{
    switch (command) {
    case home::opened: return followCommandLine();
    case home::refreshTimer: return tick();
    case home::announceTimer: return announceServer(state);
    case home::newDatabase: return databasePages.showNew();
    case home::openDatabase: return databasePages.showOpen();
    // The choice is not saved here; tryToStart reads it from the page and saves it.
    case home::encryption: return refresh();
    case home::createCertificates: return createCertificates();
    case home::showCertificates: return showCertificates();
    case home::startServer: return start();
    case home::stopServer: return askToStop();
    case home::distributeUpdate: return distributeUpdate();
    case home::about: return showServerAboutPage(window);
    case home::close: return close();
    }
}

// A quiet automatic start either succeeds or logs its error and closes the window, which makes
// run() return false. Otherwise a database that needs a password opens its page first, and
// useDatabase carries on with the automatic start.
void ServerWindow::followCommandLine()
{
    page.focus(state.dbFile.empty() ? home::newDatabase : home::startServer);
    std::error_code ignored;
    std::wstring error;
    // The stored password belongs to the stored file, so any other file needs its own. Comparing
    // files rather than spellings lets two paths to one file match. When the comparison fails, as
    // with no stored file, the result is false and the password is asked for.
    const bool needsPassword = !options.database.empty() && !equivalent(options.database, state.dbFile, ignored);
    if (options.autoStart && options.quiet) {
        succeeded = needsPassword ? fail(error, L"Open " + pathText(options.database) + L" in the window first.")
                                  : tryToStart(error);
        if (!succeeded) {
            activity.log(L"The server did not start: " + error);
            // Closes the window directly, not through close(), as nobody may be there to answer a
            // question.
            window.close();
        }
    } else if (needsPassword) {
        databasePages.showOpen(options.database);
    } else if (options.autoStart) {
        start();
    }
}

// Signals are polled here, so one is noticed at the next tick, about a quarter of a second later
// at most while the window handles its events.
void ServerWindow::tick()
{
    activity.refresh();
    if (StopSignals::received())
        window.closeHard();
}

void ServerWindow::refresh()
{
    showServerState(page, state);
    activity.refresh();
}

// Called by the database pages with the operator's choice. The state takes file and password
// together, as a start uses them as a pair.
void ServerWindow::useDatabase(const DatabaseSettings& database)
{
    state.dbFile = database.file;
    state.dbPassword = database.password;
    activity.log(L"Database chosen: " + pathText(database.file));
    refresh();
    // Completes an automatic start that had to wait for the password. Choosing some other file
    // does not trigger it.
    if (options.autoStart && database.file == options.database)
        start();
}

void ServerWindow::createCertificates()
{
    if (hasAnyCertificateFile() &&
        !confirm(window, L"Replace Certificates",
                 L"This server has certificates already. With new ones, no client can connect until it has been "
                 L"given the new ca.crt. Replace them?"))
        return;
    std::string error;
    const bool made = tovnet::make_certificate_pair(certificateFolder(), error);
    if (made)
        activity.log(L"Certificates created");
    // Comes before the outcome is looked at, so the page shows the files as they are now, after a
    // failure too.
    refresh();
    if (!made)
        return showError(window, L"Creating Certificates Failed", toWide(error));
    showSuccess(window, L"Certificates Created",
                L"Copy this file into the Trelna folder of every client computer:\n\n" +
                    pathText(certificateFolder() / tovnet::ca_cert_file) +
                    L"\n\nThe other files in its folder must stay on this computer.");
}

void ServerWindow::showCertificates()
{
    if (!wux::shellOpenFile(certificateFolder()))
        showError(window, L"Showing Folder Failed", L"No file manager could open " + pathText(certificateFolder()));
}

void ServerWindow::start()
{
    // A signal to end stops a start under way; the next tick closes the window.
    if (std::wstring error; !tryToStart(error) && !StopSignals::received())
        showError(window, L"Starting Server Failed", error);
}

// Shows no message: a false result leaves its reason in the error, for a box or the log. The
// checks run before anything is saved, and the port and encryption are saved before the database
// is checked, so they are kept even if the start then fails.
bool ServerWindow::tryToStart(std::wstring& error)
{
    const NetworkSettings network{toInt(page.editText(home::port)), isSslChosen(page)};
    if (state.dbFile.empty())
        return fail(error, L"There is no database yet. Use New Database or Open Database first.");
    // Also protects the narrowing to 16 bits below, where 70000 would become 4464.
    if (!isValidPort(network.port))
        return fail(error, L"The port must be a number from 1 to " + std::to_wstring(highestPort) + L".");
    if (network.useSsl && !hasCertificates())
        return fail(error, L"SSL needs the server's certificates, which are missing. Use Create Certificates first.");
    if (!saveNetworkSettings(network, error))
        return fail(error, L"The settings cannot be saved: " + error);
    // As Open Database does: any password opens an empty file, which would be served as an empty school.
    if (!checkDatabaseFile({state.dbFile, state.dbPassword}, error))
        return false;

    // Read at each start, so limits edited by hand take effect at the next one.
    const ServerLimits limits = readServerLimits();
    state.statementTimeLimit = std::chrono::seconds{limits.statementSeconds};
    std::string reason;
    const bool started = startServer(state, network.useSsl,
                                     {.port = static_cast<std::uint16_t>(network.port),
                                      .server_cert = certificateFolder() / tovnet::server_cert_file,
                                      .server_cert_key = certificateFolder() / tovnet::server_key_file,
                                      .connection_limit = limits.connections,
                                      .address_connection_limit = limits.addressConnections,
                                      .receive_budget = mebibytes(limits.receiveMegabytes),
                                      .address_receive_budget = mebibytes(limits.addressReceiveMegabytes),
                                      .reply_budget = mebibytes(limits.replyMegabytes),
                                      .address_reply_budget = mebibytes(limits.addressReplyMegabytes)},
                                     reason);
    // Needed on both outcomes, as the page shows whether the server runs.
    refresh();
    return started || fail(error, explainDatabaseError(reason));
}

// Counts once, so the question and the decision to ask rest on the same number. With no clients
// the server stops without a question.
void ServerWindow::askToStop()
{
    const std::size_t clients = activity.clientCount();
    const std::wstring connected =
        clients == 1 ? L"1 client is connected, and loses its connection"
                     : std::to_wstring(clients) + L" clients are connected, and lose their connections";
    if (clients == 0 || confirm(window, L"Stop Server", connected + L" when the server stops. Stop it?"))
        stop();
}

void ServerWindow::stop()
{
    stopServer(state);
    refresh();
}

void ServerWindow::distributeUpdate()
{
    const std::wstring title = L"Distribute Update", failed = L"Distributing Update Failed";
    // The file filter takes the extension without its leading dot.
    const auto package =
        window.openFile({title, {{std::wstring{packageExtension.substr(1)}, L"Trelna update package"}}});
    // No file was chosen, which is not an error.
    if (package.empty())
        return;
    std::wstring version, error;
    // Read before the question, which names the version, so an unreadable package is turned down
    // without asking.
    if (!readPackageVersion(package, version, error))
        return showError(window, failed, error);

    const std::wstring present = distributedPackageVersion();
    if (!confirm(window, title,
                 L"Every client with another version will be offered version " + version + L" when it connects." +
                     (present.empty() ? L"" : L" It replaces the package of version " + present + L".") +
                     L" Distribute it?"))
        return;
    if (!distributeUpdatePackage(package, version, state.updateDistributionFolder, error))
        return showError(window, failed, error);
    activity.log(L"Version " + version + L" taken into distribution");
    refresh();
}

// Asks only while the server runs. It does not stop the server itself: closing the window lets
// run() go on to its stop.
void ServerWindow::close()
{
    if (!isServerRunning(state) ||
        confirm(window, L"Stop Server",
                L"Closing this window stops the server, and every client loses its connection. "
                L"Close it?"))
        window.close();
}
