/*
 * Takes a display to be present when at least one of three environment variables is set and not
 * empty.
 */
#include "platform/system/display.h"

#include <algorithm>
#include <array>
#include <cstdlib>

bool hasDisplay()
{
    return std::ranges::any_of(std::array{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, [](const char* variable) {
        const char* value = std::getenv(variable);
        return value && *value;
    });
}
