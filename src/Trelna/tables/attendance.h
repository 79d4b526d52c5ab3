#pragma once

#include "platform/system/numbers.h"

#include <algorithm>
#include <string>
#include <vector>

// Class registers and teaching logs take attendance in the same way.

struct AttendanceStatus {
    bool present = false;
    std::wstring reason; ///< Why the student was absent.

    bool operator==(const AttendanceStatus&) const = default;
};

struct AttendanceEntry {
    std::wstring studentID;
    AttendanceStatus status;

    bool operator==(const AttendanceEntry&) const = default;
};

template <class Archive>
void serialize(Archive& archive, AttendanceStatus& status)
{
    archive(status.present, status.reason);
}

template <class Archive>
void serialize(Archive& archive, AttendanceEntry& entry)
{
    archive(entry.studentID, entry.status);
}

/// The share of the entries that are present, with six decimals: "0.750000" for three of four. Empty without entries.
inline std::wstring attendanceRatio(const std::vector<AttendanceEntry>& attendance)
{
    if (attendance.empty())
        return {};
    const auto present = std::ranges::count_if(attendance, [](const auto& entry) { return entry.status.present; });
    return formatFixed(static_cast<double>(present) / static_cast<double>(attendance.size()), 6);
}
