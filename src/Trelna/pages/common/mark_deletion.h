#pragma once

#include "Trelna/pages/common/lists.h"

#include <map>

/// The marks that a list of students stands for: those of one course, or of one test.
struct ListedMarks {
    std::function<std::wstring(const std::wstring& studentID)> keyOf;
    std::function<std::wstring(const std::wstring& studentID)> nameOf; ///< "The Mark of ST-0001 in Mathematics (MATH)"
    std::function<bool(const std::vector<std::wstring>& keys, std::map<std::wstring, Rows>& shown, std::wstring& error)>
        readAsShown;
    std::function<bool(const std::wstring& key, const Rows& shown, bool& kept, std::wstring& error)> removeAsShown;
    Refresh refresh; ///< Called after a failure too: other marks may be gone.
};

/// Asks, deletes the marks of the students selected in the list as they were stored when the question was asked, and
/// reports. A mark that another user changed or stored while the question was open is kept, and named.
void deleteSelectedMarks(const Action& action, int listId, const ListedMarks& marks);
