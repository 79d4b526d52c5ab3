#pragma once

#include "Trelna/pages/common/lists.h"

#include <set>

/// The marks that a list of students stands for: those of one course, or of one test.
struct ListedMarks {
    std::function<bool(std::set<std::wstring>& studentIDs, std::wstring& error)> readMarkedStudents;
    RecordAction removeOfStudent;
    Refresh refresh; ///< Called after a failure too: other marks may be gone.
};

/// Asks, deletes the marks of the students selected in the list, and reports.
void deleteSelectedMarks(const Action& action, int listId, const ListedMarks& marks);
