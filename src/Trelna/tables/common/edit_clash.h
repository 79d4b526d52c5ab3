#pragma once

#include <functional>
#include <string>
#include <vector>

/// The columns of one field of a form. Most fields have one; a list that a record keeps in several columns, such as a
/// student's enrolments or a course's papers, is one field, so that it counts as changed, and is written, as a whole.
using FormField = std::vector<std::string>;

/// Where a form's edit was refused because another client changed a field that its user changed too: those fields,
/// in the form's order, and the record as the form opened it with the fields that its user changed as they are stored
/// now, read in the same step. A form that takes `stored` as the record it opened with, and keeps what its user typed,
/// writes the user's values with a second Save, while what else the other client changed stays.
template <class Record>
struct EditClash {
    std::vector<FormField> fields;
    Record stored{};
};

/// Whether a user changed a value of a form from `before`, as it opened, to `after`, and another user changed it to
/// `now`, something else: the test by which a save is refused, for a page that names its fields.
template <class Value>
bool clashes(const Value& before, const Value& after, const Value& now)
{
    return after != before && now != before && now != after;
}

/// A rule that spans fields of a record, such as a start before its end, as an edit is written: `holds` is given the
/// record with the fields that the user changed as typed and the other `columns` as stored, and refuses in its own
/// words.
template <class Record>
struct RuleOfFields {
    std::vector<std::string> columns;
    std::function<bool(const Record& written, std::wstring& refusal)> holds;
};
