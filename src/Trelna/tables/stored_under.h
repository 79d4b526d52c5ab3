#pragma once

#include "Trelna/tables/common/raw_table.h"

/// What a record is stored under, by the keys that it holds. An empty key stands for none.
struct StoredUnder {
    std::wstring termID;
    std::wstring classID;
    std::wstring courseID;
    std::wstring studentID;
};

/// The records' parents, each once: the terms, the classes, the courses, then the students.
Parents parentsOf(const std::vector<StoredUnder>& records);
