#pragma once

#include "Trelna/tables/marks/mark_rows.h"
#include "Trelna/tables/marks/marks.h"

// For the marks module only: the table, and the runs of columns that its older versions have too.

using TermMarkRow = MarkRow<CMarks::mark>;

/// From the key to the class's name.
Columns<TermMarkRow> markIdentityColumns();

/// Reading gives a paper for every slot, also an empty one.
Columns<TermMarkRow> paperSlotColumns();

extern const Table<TermMarkRow> marksTable;
