#pragma once

#include "platform/wux/window.h"

/// Says "The <noun> was exported successfully", and opens the file if the user likes.
void offerToOpen(wux_raw& window, const std::wstring& noun, const std::filesystem::path& file);

/// Opens the file with the desktop's program for it, or says that none could, and where the file is.
void openWithDesktop(wux_raw& window, const std::filesystem::path& file);
