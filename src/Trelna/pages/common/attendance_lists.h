#pragma once

#include "Trelna/pages/common/action.h"
#include "Trelna/tables/attendance.h"
#include "Trelna/tables/classes.h"

// Who was present and who was absent: two lists with their counts, side by side. The class registers and the teaching
// logs keep attendance alike, each page with ids of its own. Where attendance can be changed, two buttons between the
// lists and their menus move the selected students, and the absent list's menu leads to the reasons.

/// One line of either list.
struct AttendanceRow {
    std::wstring studentID;
    std::wstring names; ///< The first names.
    std::wstring surname;
    bool present = true;
    std::wstring reason;  ///< Why the student was absent.
    bool recorded = true; ///< Whether the student still has a record. A row without one has no names.

    bool operator==(const AttendanceRow&) const = default;
};

/// The rows of a stored attendance, in its order, with the students' names read in one request. A student who has no
/// record any more is listed by ID, without names, and not `recorded`.
bool readAttendanceRows(const std::vector<AttendanceEntry>& attendance, std::vector<AttendanceRow>& rows,
                        std::wstring& error);

/// Everybody in the class, present.
std::vector<AttendanceRow> presentRows(const std::vector<CClass::student>& students);

/// A handle on the lists of one page, like the page itself.
class AttendanceLists {
public:
    /// Where the lists can only be looked at, the ids of moving and of the reasons stay 0.
    struct Ids {
        int presentCount = 0; ///< "3 Students present"
        int presentList = 0;
        int absentCount = 0;
        int absentList = 0;
        int viewPresent = 0; ///< "View Student" in each list's menu.
        int viewAbsent = 0;
        int toAbsent = 0; ///< The button "Move to absent list", and "Absent" in the present list's menu.
        int toPresent = 0;
        int reason = 0; ///< "Reason" in the absent list's menu. The page opens the Absence Reason page with it.
    };

    AttendanceLists(wux::Page page, Ids ids) : page{std::move(page)}, ids{ids} {}

    /// Fills the area, and shares what it grows by between the lists.
    void add(wux::Rect area, wux::onResize resize) const;

    /// The ids of all the controls, to show or hide them together.
    std::vector<int> controlIds() const;

    void show(const std::vector<AttendanceRow>& rows) const;
    void clear() const { show({}); }

    /// Present students first, each list in its order, as a register or a log stores them.
    std::vector<AttendanceEntry> attendance() const;

    /// Handles the lists' own commands, and says whether the command was one of them.
    bool handle(int command) const;

private:
    void move(bool toPresent) const;
    void viewStudent(int listId) const;
    void showCounts() const;

    wux::Page page;
    Ids ids;
};
