#pragma once

#include <chrono>
#include <functional>

class QString;
class QUrl;

namespace libtov::wux {

/// What the windows of a program share with the desktop.
struct Application {
    std::chrono::steady_clock::time_point lastInput;
    std::function<bool(const QUrl&)> openUrl;
};

/// Whether a desktop entry names a program for the file's type, or for a type that it is a kind of.
bool desktopHasProgramFor(const QString& file);

/// The first call starts the toolkit, and makes the calling thread the GUI thread.
Application& application();

} // namespace libtov::wux
