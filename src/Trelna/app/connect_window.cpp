#include "Trelna/app/connect_window.h"

#include "Confix/machine_key.h"
#include "Dbwire/broadcast.h"
#include "Trelna/app/about.h"
#include "Trelna/app/caption.h"
#include "Trelna/app/connect/commands.h"
#include "Trelna/app/connect/connection_settings.h"
#include "Trelna/app/connect/discovery.h"
#include "Trelna/app/connection_info.h"
#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/settings.h"
#include "Trelna/pages/common/status_line.h"
#include "Trelna/tables/school.h"
#include "platform/system/digests.h"
#include "platform/system/files.h"
#include "platform/system/numbers.h"
#include "platform/system/stop_signals.h"
#include "platform/system/text.h"
#include "platform/tovnet/host.h"
#include "platform/wux/desktop.h"

using namespace connecting;
using wux::Rect;

namespace {

constexpr const wchar_t* positionSetting = L"WindowPosConnectToServer";

struct Splash {
    std::optional<wux::CSplashScreen> screen;
};

bool isSignedIn(const CAppState& state)
{
    return !state.userName.empty() && !state.userPassword.empty() && !state.userPositionName.empty();
}

void addBars(wux_raw& window)
{
    addProductTitle(window, id::title);
    window.addCaptionButton(wux::captionButton::close, id::close);
    window.addCaptionButton(wux::captionButton::minimise);

    window.setStatusBarHeight(CAppState::statusBarHeight);
    const Rect help = Rect::at(6, window.pageArea().bottom + 3, 66, 26);
    window.addImage({}, {.id = id::help,
                         .rect = help,
                         .icon = icon::statusHelp,
                         .caption = L"Help",
                         .tooltip = L"Click to view help",
                         .iconSize = CAppState::smallIconSize});
    window.addImage({}, {.id = id::options,
                         .rect = help.rightOf(84, 10),
                         .icon = icon::statusOptions,
                         .caption = L"Options",
                         .tooltip = L"Click to access advanced connection options",
                         .iconSize = CAppState::smallIconSize});
    addConnectionStatus(window, id::connectionStatus);
}

void addFirstPage(const wux::Page& page)
{
    const Rect heading = page.area().inset(margin, 11).withHeight(26);
    page.addText({.rect = heading, .text = page.name(), .font = {.size = 14}, .colour = CAppState::clrTheme});
    page.addText({.rect = heading.below(Form::labelHeight),
                  .text = L"Access database hosted by the Trelna Server",
                  .colour = CAppState::clrTextGrey});

    const Rect column = centredColumn(page);
    const Rect picture = column.moved(0, 30).withHeight(180).place({180, 180}, 50, 0);
    page.addImage({.rect = picture, .icon = icon::server, .iconSize = 140});
    const Rect status{column.left, picture.bottom + 14, column.right, picture.bottom + 14 + 2 * Form::labelHeight};
    StatusLine{page}.add(picture.below(5, 1), status, wux::textAlignment::topCentre);

    Form form{page, {column.left, status.bottom + margin, column.right, column.bottom}};
    form.addEdit(L"Server Address", {.id = id::address, .cue = L"E.g. Admin-PC, or 127.0.0.1"});
    page.addButton({.id = id::connect,
                    .rect = form.remainder().moved(0, 5).place({120, 30}, 50, 0),
                    .caption = L"Connect",
                    .tooltip = L"Connect to remote server to access the Trelna database",
                    .isDefault = true});
}

void restorePosition(wux_raw& window)
{
    const auto place = split(ClientSettings::plain().text(positionSetting), L',');
    if (place.size() >= 2 && toInt(place[0]) >= 0 && toInt(place[1]) >= 0)
        window.setXY(toInt(place[0]), toInt(place[1]));
}

/// The same on every run, and no clue to the key that it is made from.
std::wstring thisMachineId()
{
    return toUpper(toWide(sha256Hex("Machine " + machineKeyText(clientModule)).substr(0, 16)));
}

void prepareDataFolder(CAppState& state)
{
    state.appDataFolder = userDataFolder() / toPath(clientModule.companyName) / toPath(clientModule.productName);
    std::wstring ignored;
    createPrivateFolder(state.appDataFolder, ignored);
}

void start(wux_raw& window)
{
    CAppState& state = stateOf(window);
    readConnectionSettings(state);
    wux::Page{window, firstPageName}.setEditText(id::address, state.serverAddress);
    restorePosition(window);
    state.machineId = thisMachineId();
    prepareDataFolder(state);

    checkForStoredUpdate(window);
    window.setTimer(id::stateTimer, 1000);
    window.setTimer(id::discoveryTimer, 100);
    window.setTimer(id::signalTimer, signalInterval);
    state.working<Splash>().screen.reset();

    window.addToPreventQuitList(id::help);
    window.addToPreventQuitList(id::options);
    if (workOf(window).shownConnected)
        openLogInPage(window);
}

void shutDown(wux_raw& window)
{
    workOf(window).discoveryReceiver.reset();
    const Rect place = window.windowRect();
    ClientSettings::plain().write(positionSetting, std::to_wstring(place.left) + L", " + std::to_wstring(place.top));
    if (!isSignedIn(stateOf(window)))
        disconnectFromServer();
}

void takeTypedAddress(const wux::Page& page)
{
    stateOf(page.window()).serverAddress = page.editText(id::address);
    disconnectFromServer(); // Connect would otherwise go on with the server whose upgrade has failed.
}

/// Listens until the first announcement comes.
void discoverServer(wux_raw& window)
{
    auto& receiver = workOf(window).discoveryReceiver;
    if (!receiver)
        receiver.emplace(discoveryPort, discoveryGroup, "0.0.0.0");
    std::string text, ignored;
    if (receiver->running() || !receiver->get(text, ignored)) {
        receiver->run(2000, ignored);
        return;
    }
    window.stopTimer(id::discoveryTimer);
    CBroadcast announcement;
    if (isConnected() || !decodeBroadcast(announcement, text, ignored))
        return;

    std::vector<std::string> ownAddresses;
    libtov::tovnet::tcp::get_host_ips(ownAddresses);
    CAppState& state = stateOf(window);
    state.serverAddress = toWide(pickServerAddress(announcement.hostAddresses, ownAddresses));
    const wux::Page page{window, firstPageName};
    page.setEditText(id::address, state.serverAddress);
    if (state.autoConnect && page.enabled(id::connect))
        connectAndPrepare(window);
}

void followConnection(wux_raw& window)
{
    const bool alive = isConnected();
    if (alive == workOf(window).shownConnected)
        return;
    const CAppState& state = stateOf(window);
    CSchool::school school;
    if (std::wstring ignored; alive && !state.schoolId.empty() && CSchool::readSchoolInformation(school, ignored) &&
                              school.schoolID != state.schoolId)
        return restartClient(window);

    showConnection(window);
    const StatusLine status{{window, firstPageName}};
    if (alive)
        status.showSuccess(L"Connected to " + state.serverAddress);
    else
        status.clear();
}

void connectWindowProcedure(wux_raw& window, int command, void*)
{
    switch (command) {
    case id::start: return start(window);
    case id::shutDown: return shutDown(window);
    case id::close: return askToClose(window);
    case id::title: return showAboutPage(window, VersionHistory::hidden);
    case id::help: return showHelpPage(window, VersionHistory::hidden);
    case id::options: return openOptionsPage(window);
    case id::connectionStatus: return connectionInfoText(stateOf(window), window);
    case id::address: return takeTypedAddress({window, firstPageName});
    case id::connect: return connectAndPrepare(window);
    case id::stateTimer: return followConnection(window);
    case id::discoveryTimer: return discoverServer(window);
    case id::installTimer: return installStoredUpdate(window);
    case id::signalTimer: return quitWhenSignalled();
    case id::lockOutTimer: return countDownLockOut(window);
    }
}

} // namespace

void connecting::showConnection(wux_raw& window)
{
    const bool connected = workOf(window).shownConnected = isConnected();
    showConnectionStatus(window, id::connectionStatus, connected);
    for (const auto& name : {logInPageName, newAdminPageName})
        wux::Page{window, name}.enable(backId, !connected);
}

void restartClient(wux_raw& window)
{
    stateOf(window).restart = true;
    window.closeHard();
}

void quitWhenSignalled()
{
    if (StopSignals::received())
        wux::quit();
}

void showSplashScreen(CAppState& state)
{
    state.working<Splash>().screen.emplace().Load(icon::smallLogo, 320);
}

bool runConnectWindow(CAppState& state)
{
    // Also without a connection: otherwise closing the lock screen would count as signing in.
    state.userPassword.clear();
    state.working<Work>() = {.shownConnected = isConnected()};

    wux_raw window{{.title = firstPageName, .procedure = connectWindowProcedure, .size = {500, 588}, .state = &state}};
    window.registerInstance(connectInstanceId);
    addBars(window);
    addFirstPage({window, firstPageName});
    window.create(id::start, id::shutDown);
    return isSignedIn(state);
}
