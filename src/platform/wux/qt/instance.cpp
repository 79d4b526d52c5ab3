/*
 * Lets a second run of the program, or a click on the tray icon, bring the window forward. The
 * first run listens on a local socket named after its instance id; a later run merely connects,
 * and the connection itself is the message, as no data is sent. Both ways end in bringForward().
 */
#include "platform/wux/qt/application.h"
#include "platform/wux/qt/frame.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSystemTrayIcon>

// The two ways to a window from outside it: a second run of the program, and the tray.

namespace libtov::wux {

namespace {

QString socketOf(const std::wstring& instanceId)
{
    // The hash turns an id of whatever length or characters into 16 hex digits that suit a file
    // name.
    const QByteArray digest = QCryptographicHash::hash(toQt(instanceId).toUtf8(), QCryptographicHash::Sha256);
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/wux-" + digest.toHex().left(16);
}

void bringForward(Frame& frame)
{
    // Any other hidden window is locked.
    if (frame.findChild<QSystemTrayIcon*>())
        frame.owner.showWindow();
    if (!frame.isVisible())
        return;
    frame.setWindowState(frame.windowState() & ~Qt::WindowMinimized);
    frame.raise();
    frame.activateWindow();
}

} // namespace

bool wux_raw::registerInstance(Name instanceId)
{
    if (openExistingInstance(instanceId))
        return false;
    // This must come after the check above, since removing the socket of a live run would cut it
    // off from later ones.
    QLocalServer::removeServer(socketOf(instanceId)); // A crashed run leaves its socket behind.
    auto* server = new QLocalServer{frame.get()};
    QObject::connect(server, &QLocalServer::newConnection, frame.get(), [this, server] {
        while (QLocalSocket* caller = server->nextPendingConnection())
            caller->deleteLater();
        bringForward(*frame);
    });
    return server->listen(socketOf(instanceId));
}

bool wux_raw::openExistingInstance(Name instanceId)
{
    application();
    QLocalSocket socket;
    socket.connectToServer(socketOf(instanceId));
    return socket.waitForConnected(1000);
}

bool wux_raw::addTrayIcon(Name tooltip, const std::vector<contextMenuItem>& menu)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    auto* tray = new QSystemTrayIcon{frame->windowIcon(), frame.get()};
    tray->setToolTip(toQt(tooltip));
    if (!menu.empty())
        tray->setContextMenu(frame->makeMenu(*frame, {}, menu));
    QObject::connect(tray, &QSystemTrayIcon::activated, frame.get(), [this](QSystemTrayIcon::ActivationReason reason) {
        // A context click opens the menu, so the window stays as it is.
        if (reason != QSystemTrayIcon::Context)
            bringForward(*frame);
    });
    tray->show();
    return true;
}

} // namespace libtov::wux
