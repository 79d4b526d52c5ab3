#pragma once

#include <string>

/// Who created a record and who changed it last, each with a time stamp text.
struct ChangeStamps {
    std::wstring createdBy;
    std::wstring dateCreated;
    std::wstring modifiedBy;
    std::wstring dateModified;

    bool operator==(const ChangeStamps&) const = default;
};
