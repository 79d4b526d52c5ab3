#pragma once

#include "support/windows/fiber.h"
#include "support/windows/window_driver.h"

#include <QTimer>
#include <QUrl>
#include <optional>

/// The turns between the driver and the program, and what the program showed in passing.
class WindowDriver::Session : public QObject {
public:
    Session();
    ~Session() override;

    void start(std::function<void()> body);
    void stop();
    bool running() const { return program && !program->finished(); }

    /// Lets the program run for at least that long, and until it is idle.
    void settle(std::chrono::milliseconds atLeast = {});

    void uninstallPrograms();

    bool hurrying = false;
    std::optional<Message> message;
    std::vector<Message> notifications;
    Texts opened;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void takeTurn(std::chrono::milliseconds atLeast);

    std::optional<Fiber> program;
    std::function<bool(const QUrl&)> desktopOpener;
    QTimer turnEnd;
};

/// The desktop entry of a program that opens every kind of file that the tests open.
inline constexpr const char* viewerEntry = "test-viewer.desktop";

/// Far beyond anything that a working program needs, even on a loaded machine.
constexpr std::chrono::seconds patience{90};
