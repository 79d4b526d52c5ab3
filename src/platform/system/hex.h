#pragma once

#include <optional>
#include <string>
#include <string_view>

/// Two lower-case hexadecimal digits for each byte.
std::string toHex(std::string_view bytes);

/// Nothing unless the whole text is pairs of hexadecimal digits, in either case.
std::optional<std::string> fromHex(std::string_view digits);
