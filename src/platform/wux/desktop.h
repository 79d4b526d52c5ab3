#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace libtov::wux {

/// Lets the windows paint and take input while a handler waits; their commands are held until it has returned.
/// False once the program is quitting. Cheap enough for an inner loop, and on other threads it only gives true.
bool keep_alive();

/// Closes every window and dialog without a question, and each one that is opened afterwards.
void quit();

/// The time since the last key or mouse input to any window of this program.
std::chrono::milliseconds idleTime();

/// Opens a file or folder with the desktop's program for it. False when it does not exist or has no such program.
bool shellOpenFile(const std::filesystem::path& file);

/// Opens a web or mailto address; "www.example.org" counts as a web address. Any other kind is refused.
bool shellOpenAddress(const std::wstring& address);

void copyToClipboard(const std::wstring& text);

/// Shows an icon in the middle of the screen, from Load until it is destroyed.
class CSplashScreen {
public:
    CSplashScreen();
    ~CSplashScreen();

    bool Load(int icon, int size);

private:
    struct Screen;
    std::unique_ptr<Screen> screen;
};

} // namespace libtov::wux
