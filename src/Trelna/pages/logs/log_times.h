#pragma once

#include "platform/wux/controls.h"

#include <string>

// A lesson's times are kept as "09:30 AM". Hour 0 is written "00" rather than "12", and "12:30 AM" reads back as 12:30:
// stored logs hold both.

std::wstring timeToText(const wux::Time& time);

/// What cannot be read stays 0.
wux::Time timeFromText(const std::wstring& text);
