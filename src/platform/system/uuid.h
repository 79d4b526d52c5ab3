#pragma once

#include <string>

/// A new random UUID: 36 characters, the hexadecimal digits in lower case.
std::wstring generateUuidText();
