#pragma once

#include "Trelna/tables/classes.h"
#include "Trelna/tables/common/table.h"

// For the table modules only: what the rows of term marks and of mark-journal marks have in common.

/// A mark's record and, beside it, its class as it was when the mark was stored.
template <class Mark>
struct MarkRow : Mark, CClass::classDetails {
};

/// A column for a text that the row inherits.
template <class Row>
Columns<Row> requiredIn(std::string name, std::type_identity_t<std::wstring Row::*> text)
{
    return required(std::move(name), text);
}

template <class Row>
Columns<Row> markKeyColumn()
{
    return key("MarkID", static_cast<std::wstring Row::*>(&Row::MarkID));
}

template <class Row>
Columns<Row> studentAndClassDetailColumns()
{
    return {
        requiredIn<Row>("StudentID", &Row::StudentID), requiredIn<Row>("StudentProgramme", &Row::programme),
        requiredIn<Row>("ClassID", &Row::ClassID),     requiredIn<Row>("ClassYear", &Row::year),
        requiredIn<Row>("ClassStream", &Row::stream),  requiredIn<Row>("ClassName", &Row::className),
    };
}

template <class Row>
Columns<Row> commentAndStampColumns()
{
    return {
        requiredIn<Row>("Comments", &Row::Comments),         requiredIn<Row>("CreatedBy", &Row::CreatedBy),
        requiredIn<Row>("DateCreated", &Row::DateCreated),   requiredIn<Row>("ModifiedBy", &Row::ModifiedBy),
        requiredIn<Row>("DateModified", &Row::DateModified),
    };
}

/// What an update writes besides the marks themselves.
inline std::vector<std::string> editableMarkColumns()
{
    return {"Comments", "ModifiedBy", "DateModified", "EffortRating"};
}
