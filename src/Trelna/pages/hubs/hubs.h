#pragma once

#include "Trelna/pages/entry_points.h"

/// The pages that hold only tiles, each of which leads on to a page family.
void hubPage(wux_raw& window, int command, void* data);

namespace hub {
constexpr EntryPoint admin{hubPage, 3000};
constexpr EntryPoint instructors{hubPage, 6000};
constexpr EntryPoint classes{hubPage, 7000};
constexpr EntryPoint marks{hubPage, 9000};
constexpr EntryPoint reports{hubPage, 10000};
constexpr EntryPoint tools{hubPage, 19000};
constexpr EntryPoint newsletters{hubPage, 20000};
} // namespace hub
