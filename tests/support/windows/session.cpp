#include "support/windows/session.h"

#include "platform/system/text.h"
#include "platform/wux/desktop.h"
#include "platform/wux/qt/application.h"
#include "platform/wux/qt/notification.h"
#include "support/windows/screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QUrl>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <regex>

using namespace std::chrono_literals;

namespace {

/// The offscreen platform remarks on every menu and dialog that it has no window manager.
void logWithoutPlatformRemarks(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (!text.startsWith("This plugin does not support"))
        std::cerr << text.toStdString() << '\n';
}

} // namespace

namespace {

/// A desktop has a program for the files that the tests open.
void installViewer()
{
    const std::filesystem::path folder = std::filesystem::path{std::getenv("XDG_DATA_HOME")} / "applications";
    std::filesystem::create_directories(folder);
    std::ofstream{folder / viewerEntry} << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %f\n"
                                           "MimeType=application/pdf;text/html;text/plain;text/csv;image/png;image/bmp;"
                                           "image/jpeg;inode/directory;"
                                           "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;\n";
}

/// Words of the database engine about a statement, of the network, or of a table's internal check, which no user may
/// read. (The server's own window tells its operator what the engine says of the file, such as a wrong password.) The
/// page's own texts may say that a name "is not unique"; the engine says it of a column. The tests' own refusal of a
/// statement stands for a cut connection, and may show.
bool holdsEngineText(const QString& shown)
{
    static const std::regex engineWords{
        R"(constraint failed|no such (table|column|function)|sql logic error|syntax error|near "|database is locked|)"
        R"(integer overflow|not authorized|columns? \S+ (is|are) not unique|string or blob too big|datatype mismatch|)"
        R"(too complex to compile|unexpected results from database query|timed out waiting for the server|)"
        R"(connection refused|cannot connect to|tls handshake|end of file)",
        std::regex::icase};
    const std::string text = QString{shown}.remove("Refused by the test").toStdString();
    return std::regex_search(text, engineWords);
}

} // namespace

WindowDriver::Session::Session()
{
    installViewer();
    qInstallMessageHandler(logWithoutPlatformRemarks);
    desktopOpener = std::exchange(wux::application().openUrl, [this](const QUrl& url) {
        opened.push_back((url.isLocalFile() ? url.toLocalFile() : url.toString()).toStdString());
        return true;
    });
    qApp->installEventFilter(this);

    // The timer runs only during the program's turn, so it fires on the program's stack, in whatever loop that is in.
    turnEnd.setTimerType(Qt::PreciseTimer);
    turnEnd.setSingleShot(true);
    turnEnd.callOnTimeout([this] { program->yield(); });
}

WindowDriver::Session::~Session()
{
    wux::application().openUrl = desktopOpener;
}

/// Without the viewer, the desktop has only the programs that the test registered itself: its shared data folders hold
/// file types alone (tests/support/main.cpp).
void WindowDriver::Session::uninstallPrograms()
{
    std::filesystem::remove(std::filesystem::path{std::getenv("XDG_DATA_HOME")} / "applications" / viewerEntry);
}

void WindowDriver::Session::start(std::function<void()> body)
{
    stop();
    message.reset();
    notifications.clear();
    opened.clear();
    wux::application().lastInput = std::chrono::steady_clock::now();
    program.emplace(std::move(body));
    settle();
}

void WindowDriver::Session::stop()
{
    wux::dispatcher().quitting = true;
    while (running()) {
        // Qt's own dialogs, such as the printer's, do not know that the program is quitting.
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
        takeTurn(1ms);
    }
    wux::dispatcher().quitting = false; // Also when the program has quit by itself.
}

void WindowDriver::Session::takeTurn(std::chrono::milliseconds atLeast)
{
    const auto stopTimer = qScopeGuard([this] { turnEnd.stop(); });
    turnEnd.start(atLeast);
    program->resume();
}

void WindowDriver::Session::settle(std::chrono::milliseconds atLeast)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    const wux::Dispatcher& commands = wux::dispatcher();
    for (auto turn = std::max(atLeast, 1ms); running(); turn = 1ms) {
        takeTurn(turn);
        if (!commands.busy() || (hurrying && commands.handlerWaiting()))
            return;
        if (std::chrono::steady_clock::now() > deadline)
            screen::giveUp("The program stays busy.");
    }
}

bool WindowDriver::Session::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show)
        return false;
    if (const auto* notice = dynamic_cast<wux::Notification*>(watched))
        notifications.push_back({toNarrow(notice->content.title), toNarrow(notice->content.text)});
    // Every message box of every test, whether the test reads it or not.
    if (const auto* box = qobject_cast<QMessageBox*>(watched); box && holdsEngineText(box->text()))
        ADD_FAILURE() << "A message box shows the database engine's words: \"" << box->windowTitle().toStdString()
                      << "\": \"" << box->text().toStdString() << '"';
    return false;
}
