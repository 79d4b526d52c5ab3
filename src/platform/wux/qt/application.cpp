#include "platform/wux/qt/application.h"

#include "platform/resources/icon_painter.h"
#include "platform/system/keep_alive.h"
#include "platform/tovpub/qt_support.h"
#include "platform/wux/desktop.h"
#include "platform/wux/qt/dispatcher.h"
#include "platform/wux/qt/frame.h"
#include "platform/wux/qt/look.h"

#include <QApplication>
#include <QBitmap>
#include <QClipboard>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QSplashScreen>
#include <QToolTip>
#include <QUrl>

namespace libtov::wux {

namespace {

thread_local bool onGuiThread = false;

/// Only what Qt has queued to draw: no input, timer or command runs in the middle of the code that waits. A widget that
/// has just appeared queues its area first, and that area is then queued for drawing. Only a handler's own requests
/// draw, so that none is drawn from within the drawing or the events of a wait.
void drawPendingUpdates()
{
    if (!onGuiThread || !dispatcher().inHandler() || dispatcher().handlerWaiting())
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

class InputWatch : public QObject {
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::TouchBegin:
        case QEvent::Wheel: application().lastInput = std::chrono::steady_clock::now(); break;
        default: break;
        }
        return event->type() == QEvent::MouseButtonPress &&
               static_cast<QMouseEvent*>(event)->button() == Qt::BackButton && goBack(qobject_cast<QWidget*>(watched));
    }

    /// The mouse's back button works over the whole window, lists included.
    static bool goBack(QWidget* widget)
    {
        auto* frame = widget ? dynamic_cast<Frame*>(widget->window()) : nullptr;
        return frame && frame->clickImage(imageKey::back);
    }
};

Application startToolkit()
{
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    ensureApplication();
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale::c());
    QApplication::setStyle(makeStyle());
    QApplication::setPalette(paletteOf({}));
    QApplication::setFont(fontOf({}, {}));
    QToolTip::setPalette(paletteOf({}));
    qApp->installEventFilter(new InputWatch{qApp});

    onGuiThread = true;
    setKeepAlive(keep_alive);
    setDrawPending(drawPendingUpdates);
    return {std::chrono::steady_clock::now(), QDesktopServices::openUrl};
}

} // namespace

Application& application()
{
    static Application instance = startToolkit();
    return instance;
}

bool keep_alive()
{
    if (!onGuiThread)
        return true;
    dispatcher().pump();
    return !dispatcher().quitting;
}

void quit()
{
    dispatcher().quitting = true;
    dispatcher().wake();
}

std::chrono::milliseconds idleTime()
{
    const auto lastInput = application().lastInput;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lastInput);
}

bool shellOpenFile(const std::filesystem::path& file)
{
    std::error_code ignored;
    const QString path = toQt(absolute(file, ignored));
    return exists(file, ignored) && desktopHasProgramFor(path) && application().openUrl(QUrl::fromLocalFile(path));
}

bool shellOpenAddress(const std::wstring& address)
{
    // Addresses come from the database too, and must not start a local program.
    const QUrl url = QUrl::fromUserInput(toQt(address));
    return QStringList{"http", "https", "mailto"}.contains(url.scheme()) && application().openUrl(url);
}

void copyToClipboard(const std::wstring& text)
{
    application();
    QApplication::clipboard()->setText(toQt(text));
}

struct CSplashScreen::Screen : QSplashScreen {
    using QSplashScreen::QSplashScreen;
};

CSplashScreen::CSplashScreen() = default;
CSplashScreen::~CSplashScreen() = default;

bool CSplashScreen::Load(int icon, int size)
{
    application();
    const QPixmap picture = iconOf(icon).pixmap({size, size}, qApp->devicePixelRatio());
    if (picture.isNull())
        return false;
    screen = std::make_unique<Screen>(picture);
    screen->setAttribute(Qt::WA_TranslucentBackground);
    if (QApplication::platformName() == "xcb") // Without a compositor, what is transparent would be black.
        screen->setMask(picture.scaled(size, size).mask());
    screen->show();
    keep_alive();
    return true;
}

} // namespace libtov::wux
