#pragma once

#include "platform/wux/window.h"

/// Says "The <noun> was exported successfully", and opens the file if the user likes.
void offerToOpen(wux_raw& window, const std::wstring& noun, const std::filesystem::path& file);
