#pragma once

#include "Trelna/tables/common/table.h"

#include <algorithm>
#include <iterator>

/// What a record is stored under, by the keys that it holds. An empty key stands for none.
struct StoredUnder {
    std::wstring termID;
    std::wstring classID;
    std::wstring courseID;
    std::wstring studentID;
};

/// The records' parents, each once: the terms, the classes, the courses, then the students.
Parents parentsOf(const std::vector<StoredUnder>& records);

/// What new records need: their parents, and then the place of each student in the class, so that a record is stored
/// under a class only while the class lists its student. A record stored earlier, which moved with the student or
/// stays as history, needs only its parents.
Parents parentsOfNew(const std::vector<StoredUnder>& records);

/// The record's own row, by `name`, and then what it is stored under: what an edit of it needs to find.
inline Parents rowAndParents(const RawTable& table, const std::wstring& key, const std::wstring& name,
                             const StoredUnder& under)
{
    Parents parents{{&table, key, name}};
    std::ranges::move(parentsOf({under}), std::back_inserter(parents));
    return parents;
}

/// Writes the named columns of the record's row only while that row and what it is stored under exist, in one
/// transaction, so that an edit of a record that another client has deleted meanwhile, or whose term, class, course or
/// student it has deleted, stores nothing and is no success. The refusal names the first of them that is gone, the
/// record itself first, by `name` ("The Log LOG-0A1B2C3D-E"). An empty key names no row: nothing is sent.
template <class Record>
bool updateStoredUnder(const Table<Record>& table, const Record& record, const std::vector<std::string>& columns,
                       const std::wstring& name, const StoredUnder& under, std::wstring& error)
{
    const std::wstring key = table.keyOf(record);
    return key.empty() || table.updateUnder(record, columns, rowAndParents(table, key, name, under), error);
}

/// Saves a form's edit of the record, from `opened` as the form read it to `edited` (see Table::saveFieldChanges), only
/// while what it is stored under exists, as updateStoredUnder writes. The refusals name the record by `name`: that it
/// no longer exists, or that another user changed a field of it that this user changed too, which `clash` then tells.
/// Only while the parents `also` exist too, and the record as written keeps `rule`.
template <class Record>
bool saveStoredUnder(const Table<Record>& table, const Record& opened, const Record& edited,
                     const std::vector<FormField>& fields, const std::vector<std::string>& stamps,
                     const std::wstring& name, const StoredUnder& under, std::wstring& error,
                     EditClash<Record>* clash = nullptr, const Parents& also = {}, const RecordRule<Record>& rule = {})
{
    const std::wstring key = table.keyOf(edited);
    if (key.empty())
        return true;
    Parents parents = rowAndParents(table, key, name, under);
    parents.insert(parents.end(), also.begin(), also.end());
    return table.saveFieldChanges(opened, edited, fields, stamps, goneText(parents.front()), changedMeanwhileText(name),
                                  error, parents, clash, rule);
}
