#include "Trelna/app/main_window.h"

#include "Trelna/app/about.h"
#include "Trelna/app/caption.h"
#include "Trelna/app/connect_window.h"
#include "Trelna/app/connection_info.h"
#include "Trelna/app/main_layout.h"
#include "Trelna/app/session_watch.h"
#include "Trelna/app/user_settings.h"
#include "Trelna/app/whats_new.h"
#include "Trelna/pages/common/messages.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/pages/hubs/hubs.h"
#include "Trelna/pages/outbox/outbox_mail.h"
#include "Trelna/pages/outbox/outbox_page.h"
#include "Trelna/pages/search/search_page.h"
#include "Trelna/tables/school.h"
#include "platform/system/installation.h"
#include "platform/wux/busy_guard.h"

namespace {

class MainWindow {
public:
    explicit MainWindow(CAppState& state) : state{state} {}

    void run();

private:
    void handle(int command);
    void start();
    void shutDown();
    void askToSignOut();
    void search();
    void showSearching(bool searching);
    void open(int item, const EntryPoint& page);

    CAppState& state;
    wux_raw window{{.title = CAppState::appName,
                    .procedure = [this](wux_raw&, int command, void*) { handle(command); },
                    .size = mainWindowSize,
                    .state = &state}};
    SessionWatch watch{window};
};

void MainWindow::run()
{
    CSchool::school school;
    if (std::wstring ignored; CSchool::readSchoolInformation(school, ignored))
        state.schoolId = school.schoolID;
    window.registerInstance(mainInstanceId);
    layOutMainWindow(window, school.schoolID);
    window.create(mainId::start, mainId::shutdown);
}

void MainWindow::handle(int command)
{
    switch (command) {
    case mainId::start: return start();
    case mainId::shutdown: return shutDown();

    case mainId::title: return showAboutPage(window, VersionHistory::shown);
    case mainId::school: return open(command, entry::school);
    case mainId::profile: return open(command, entry::users);
    case mainId::lock: return watch.lock();
    case mainId::signOut: return askToSignOut();
    case mainId::search: return search();
    case mainId::stopSearch: return showSearching(false);
    case mainId::close: return askToClose(window);

    case mainId::help: return showHelpPage(window, VersionHistory::shown);
    case mainId::tools: return open(command, hub::tools);
    case mainId::outbox: return open(command, entry::outbox);
    case mainId::connection: return connectionInfoText(state, window);

    case mainId::whatsNew: return showWhatsNewPage(window);
    case mainId::courses: return open(command, entry::courses);
    case mainId::students: return open(command, entry::students);
    case mainId::instructors: return open(command, hub::instructors);
    case mainId::classes: return open(command, hub::classes);
    case mainId::marks: return open(command, hub::marks);
    case mainId::reports: return open(command, hub::reports);
    case mainId::newsletters: return open(command, hub::newsletters);
    case mainId::admin: return open(command, hub::admin);

    case mainId::connectionTimer: return watch.checkConnection();
    case mainId::credentialTimer: return watch.checkCredentials();
    case mainId::autoLockTimer: return watch.lockWhenIdle();
    case mainId::signalTimer: return quitWhenSignalled();
    case mainId::outboxTimer: return driveOutbox(window);
    }
}

void MainWindow::start()
{
    loadUserSettings(state);
    homePage(window).setVisible(mainId::whatsNew, state.lastVersion != runningVersion());
    restoreWindowPosition(window);
    watch.start();
    window.setTimer(mainId::signalTimer, signalInterval);
    if (!state.outbox.empty())
        startOutboxTimer(window);
}

void MainWindow::shutDown()
{
    window.hideWindow();
    if (std::wstring error; !closeOutbox(state, error)) {
        wux_raw owner{{.title = CAppState::appName}}; // A closed window shows no more messages.
        showError(owner, {L"Saving Outbox Failed", L"The unsent emails could not be kept. " + error});
    }
    saveWindowPosition(window);
}

void MainWindow::askToSignOut()
{
    if (confirm(window, {L"Sign Out", L"Are you sure you would like to sign out?"}))
        restartClient(window);
}

void MainWindow::search()
{
    const std::wstring text = commonArea(window).editText(mainId::searchBox);
    if (text.empty())
        return;
    showSearching(true);
    const SearchResults results = searchDatabase(text);
    showSearching(false);
    showSearchResults(window, results);
}

void MainWindow::showSearching(bool searching)
{
    const wux::Page common = commonArea(window);
    common.setVisible(mainId::search, !searching);
    common.setVisible({mainId::stopSearch, mainId::searchProgress}, searching);
    common.enable(mainId::searchBox, !searching);
    common.setProgress(mainId::searchProgress, searching ? wux::busyProgress : 0);
}

void MainWindow::open(int item, const EntryPoint& page)
{
    const CBusyGuard busy{homePage(window), {item}};
    page(window);
}

} // namespace

bool runMainWindow(CAppState& state)
{
    MainWindow{state}.run();
    return true;
}
