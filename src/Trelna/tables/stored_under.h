#pragma once

#include "Trelna/tables/common/raw_table.h"

#include <type_traits>

/// What a record is stored under, by the keys that it holds. An empty key stands for none.
struct StoredUnder {
    std::wstring termID;
    std::wstring classID;
};

/// The records' parents, each once: the terms, then the classes.
Parents parentsOf(const std::vector<StoredUnder>& records);

/// The same for records that hold the keys in these members; a null one is not counted.
template <class Record>
Parents parentsOf(const std::vector<Record>& records, std::type_identity_t<std::wstring Record::*> termID,
                  std::type_identity_t<std::wstring Record::*> classID)
{
    std::vector<StoredUnder> under;
    for (const Record& record : records)
        under.push_back({termID ? record.*termID : L"", classID ? record.*classID : L""});
    return parentsOf(under);
}
