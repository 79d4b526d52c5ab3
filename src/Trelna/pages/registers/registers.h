#pragma once

#include "Trelna/pages/common/absence_reasons.h"
#include "Trelna/pages/common/attachment_list.h"
#include "Trelna/pages/common/attendance_lists.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/tables/class_registers.h"

// The class registers: a class's attendance on each day of a term, and the term's overview.

namespace id {
enum : int {
    // Class Register
    open = entry::classRegister.command,
    refresh,
    year,
    term,
    classBox,
    date,
    outsideTerm,
    enable,
    chart,
    shownTerm,
    shownClass,
    shownDate,
    shownModified,
    shownModifiedBy,
    shownCreated,
    shownCreatedBy,
    edit,
    presentCount,
    presentList,
    absentCount,
    absentList,
    viewPresent,
    viewAbsent,
    notes,
    attachments,
    viewAttachment,
    tabs,

    // Edit Class Register
    openEdit,
    editTerm,
    editClass,
    editDate,
    editModified,
    editModifiedBy,
    editCreated,
    editCreatedBy,
    save,
    progress,
    editPresentCount,
    editPresentList,
    editAbsentCount,
    editAbsentList,
    editViewPresent,
    editViewAbsent,
    toAbsent,
    toPresent,
    reason,
    editNotes,
    editAttachments,
    addAttachment,
    removeAttachment,
    openAttachment,
    editTabs,
    lastOfRegister,
};

enum : int {
    // Class Register Overview
    openOverview = entry::registerOverview.command,
    overviewRefresh,
    overviewYear,
    overviewTerm,
    overviewClass,
    noStats,
    overviewChart,
    summary,
    overviewList,
    overviewViewStudent,
};
static_assert(int{lastOfRegister} <= int{openOverview});
} // namespace id

namespace pageName {
inline const std::wstring classRegister = L"Class Register";
inline const std::wstring editRegister = L"Edit Class Register";
inline const std::wstring absenceReason = L"Edit Absence Reason";
inline const std::wstring overview = L"Class Register Overview";
} // namespace pageName

/// What the register pages keep between commands.
struct RegisterWork {
    std::vector<FileAttachment> shownAttachments;
    /// The register that the Class Register page shows: Disable deletes it only as it was shown.
    std::optional<CClassRegister::classRegister> shownRegister;
    /// The register that the page last sent to be enabled: one found stored just so is this user's own, from a try
    /// whose reply was lost, and not another user's.
    std::optional<CClassRegister::classRegister> sentRegister;
    std::wstring editedRegisterId;
    std::vector<FileAttachment> editedAttachments;
    /// The register as the Edit page read it, or last saved it: a save writes only what the user changed since.
    CClassRegister::classRegister openedRegister;
};

inline RegisterWork& workOf(wux_raw& window)
{
    return stateOf(window).working<RegisterWork>();
}

inline const AttendanceLists::Ids shownListIds{.presentCount = id::presentCount,
                                               .presentList = id::presentList,
                                               .absentCount = id::absentCount,
                                               .absentList = id::absentList,
                                               .viewPresent = id::viewPresent,
                                               .viewAbsent = id::viewAbsent};

inline const AttendanceLists::Ids editedListIds{.presentCount = id::editPresentCount,
                                                .presentList = id::editPresentList,
                                                .absentCount = id::editAbsentCount,
                                                .absentList = id::editAbsentList,
                                                .viewPresent = id::editViewPresent,
                                                .viewAbsent = id::editViewAbsent,
                                                .toAbsent = id::toAbsent,
                                                .toPresent = id::toPresent,
                                                .reason = id::reason};

/// "Student Attendance Ratio for this day": the present and absent entries.
wux::PieChartContent attendanceChart(const CAppState& state, const std::wstring& title, double present, double absent);

// The pages' commands

void openClassRegister(wux_raw& window);
void classRegisterCommand(wux_raw& window, int command, void* data);
void openEditRegister(wux_raw& window, const void* data);
void editRegisterCommand(wux_raw& window, int command, void* data);
void openRegisterOverview(wux_raw& window);
void registerOverviewCommand(wux_raw& window, int command, void* data);

/// Shows the register of the Class Register page's choice again; false, with the error, where it cannot be read.
bool showChosenRegister(wux_raw& window, std::wstring& readError);
