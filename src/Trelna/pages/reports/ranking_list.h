#pragma once

#include "Trelna/reports/documents/report_table.h"
#include "platform/wux/page.h"

// A report table as a list on a page.

/// The columns and the key of a list of students, courses or classes. The first column holds the position.
wux::Listview rankingList(ReportTable::Subject subject, wux::listviewColumn position, int nameWidth);

void fillRanking(const wux::Page& page, int listId, const ReportTable& table);

/// The two lines over a ranking, which say what it is for. They take `headingHeight` from the top of the area.
void addRankingHeading(const wux::Page& page, wux::Rect area, int termId, int groupId);

constexpr int headingHeight = 44;
