#pragma once

#include "platform/wux/page.h"

/// The "Grading Schemes" tab of the page "Courses". It lives with the other grading pages, whose editor it shares.
namespace courseSchemesTab {

/// Adds the tab to the page's strip, its controls in the area beside the strip, and its count text at `countRect`,
/// which moves down with the window's edge.
void add(wux_raw& window, wux::Rect area, wux::Rect countRect);

/// Fills the list and the count with the names from `CGrading::readGradingIds`. A scheme on show stays on show.
void list(wux_raw& window, const std::vector<std::wstring>& schemeNames);

/// Reads the selected scheme and its courses again, as after a course has been edited. A failure says why, with no box.
bool showSelected(wux_raw& window, std::wstring& error);

/// The tab's controls have the ids 4500 to 4999. Any other command is ignored.
void handle(wux_raw& window, int command, void* data);

} // namespace courseSchemesTab
