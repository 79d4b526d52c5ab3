#pragma once

#include "platform/wux/controls.h"

namespace libtov::wux {

enum class msgBoxType { ok = 0, yesNo = 2 };
enum msgBoxResult { msgBoxOk = 1, msgBoxYes = 4, msgBoxNo = 5 };

struct msgBoxParams {
    std::wstring title;
    std::wstring text;
    msgBoxType type = msgBoxType::ok;
    int icon = icon::none;
    std::optional<Colour> colour; ///< The icon's tint. Without one, errors are red, successes green, warnings orange.
    Font font;
};

struct notParams {
    std::wstring title;
    std::wstring text;
    int icon = icon::none;
    std::optional<Colour> colour; ///< As in a message box.
    Font font;
};

struct fileType {
    std::wstring extension; ///< "pdf"; "*" for any file.
    std::wstring description;
};

struct opensavefileParams {
    std::wstring title;
    std::vector<fileType> types;
};

} // namespace libtov::wux
