#pragma once

#include <optional>
#include <string_view>

struct RtfToken {
    enum Kind { end, groupStart, groupEnd, control, escapedByte, text };

    Kind kind = end;
    std::string_view characters; ///< The text, or the control word or symbol without its backslash.
    std::optional<int> number;   ///< The control word's parameter, or the byte.
};

/// Takes one token off the front of `rtf`. Line breaks in the source and binary data are passed over.
RtfToken takeRtfToken(std::string_view& rtf);
