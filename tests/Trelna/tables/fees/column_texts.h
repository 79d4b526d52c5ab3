#pragma once

#include <sstream>
#include <string>

/// ", Name type" for each of the blank-separated names: a stretch of a CREATE text.
inline std::string columnTexts(const std::string& names, const std::string& prefix = "",
                               const std::string& type = "text not null")
{
    std::string text;
    std::istringstream list{names};
    for (std::string name; list >> name;)
        text += ", " + prefix + name + " " + type;
    return text;
}

inline const std::string tenSpares = "Other1 Other2 Other3 Other4 Other5 Other6 Other7 Other8 Other9 Other10";
