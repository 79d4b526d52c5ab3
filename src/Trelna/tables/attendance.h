#pragma once

#include <string>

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
