#pragma once

#include "Trelna/tables/classes.h"
#include "support/server/server_test.h"

/// The terms and classes that a test's records are stored under, stored as a school has them by then.
inline void storeParents(const std::vector<std::wstring>& termIDs, const std::vector<std::wstring>& classIDs = {})
{
    std::wstring error;
    for (const auto& termID : termIDs)
        require(CTerm::insertTerm({termID, L"2026", termID, L"12-Jan-2026", L"03-Apr-2026"}, error), error);
    for (const auto& classID : classIDs)
        require(CClass::insertClass({classID, L"2026", L"Form 1", classID, L"OL"}, error), error);
}
