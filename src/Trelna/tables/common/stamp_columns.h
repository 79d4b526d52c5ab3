#pragma once

#include "Trelna/tables/common/columns.h"
#include "Trelna/tables/common/stamps.h"

/// The four columns of a record that has the members of ChangeStamps, inherited or as its own.
template <class Record>
Columns<Record> stampColumns()
{
    using Member = std::wstring Record::*; // the address of an inherited member has the base's type
    return {
        required("CreatedBy", Member{&Record::createdBy}),
        required("DateCreated", Member{&Record::dateCreated}),
        required("ModifiedBy", Member{&Record::modifiedBy}),
        required("DateModified", Member{&Record::dateModified}),
    };
}
