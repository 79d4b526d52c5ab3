#pragma once

#include "Trelna/pages/common/app_state.h"

// Everybody may list, view, chart and tabulate any report. These rules say who may issue one: print it, preview it,
// save it as a PDF or e-mail it. They restrict only Instructors, and make no request for anybody else.

/// A class's reports, and its students', are its class instructor's to issue. False only when a read fails.
bool readMayIssueClassReports(const CAppState& state, const std::wstring& classID, bool& allowed, std::wstring& error);

/// A stream's reports, and its students', are no Instructor's to issue.
inline bool mayIssueStreamReports(const CAppState& state)
{
    return state.mayManageRecords();
}

// These fail with `noClearance`, or with the error text of a read.

bool checkMayIssueClassReports(const CAppState& state, const std::wstring& classID, std::wstring& error);

/// Drops the courses that the Instructor neither teaches nor has in a class of his or her own. Refuses if none is left.
bool keepIssuableCourses(const CAppState& state, std::vector<std::wstring>& courseIDs, std::wstring& error);

/// Drops the classes that the Instructor does not lead in that year. Refuses if none is left.
bool keepIssuableClasses(const CAppState& state, const std::wstring& year, std::vector<std::wstring>& classIDs,
                         std::wstring& error);
