#pragma once

#include "Trelna/tables/common/table.h"
#include "platform/system/numbers.h"

// What the fee tables share among themselves.

template <class Record>
Field<Record> trueOrFalse(bool Record::*member)
{
    return flag(member, L"true", L"false");
}

/// A stored list whose column is never empty: an empty one is damage, and must not read as "nothing to pay".
template <class Record, class List>
Field<Record> itemList(List Record::*member)
{
    return {storedList(member).write, [member](Record& record, const std::wstring& text, std::wstring& error) {
                return loadStoredList(record.*member, text, error);
            }};
}

/// Whose payment or invoice a row is, and for which term in which class.
template <class Record>
Columns<Record> studentAndClassColumns()
{
    return {
        required("StudentID", &Record::studentID), required("Year", &Record::year),
        required("TermID", &Record::termID),       required("ProgrammeID", &Record::programmeID),
        required("StreamID", &Record::streamID),   required("ClassID", &Record::classID),
    };
}
