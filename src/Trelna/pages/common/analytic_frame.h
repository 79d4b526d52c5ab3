#pragma once

#include "Trelna/pages/common/form.h"

/// What the Analytic Info pages share: whom or what the page is about, a second fact, a summary line, and a list of
/// classes that leads to each class and its instructor. Its controls have the ids 10 to 19.
class AnalyticFrame {
public:
    struct Layout {
        std::wstring subjectLabel;
        std::wstring factLabel;
        /// After "#". The first holds class IDs; with `viewInstructorLabel`, the second holds "name (instructor ID)".
        std::vector<wux::listviewColumn> columns;
        std::wstring viewInstructorLabel; ///< Without one the menu only has "View Class".
        std::vector<int> busyControls;    ///< The page's own, disabled while the list opens another page.
    };

    struct Content {
        std::wstring subject;
        std::wstring fact;
        std::wstring summary;
        std::vector<std::vector<std::wstring>> classes;
    };

    AnalyticFrame(wux::Page page, Layout layout) : page{std::move(page)}, layout{std::move(layout)} {}

    /// Adds the controls, and gives the column that is left to the right of the list.
    Form add(int sideWidth = 0) const;

    void fill(const Content& content) const;

    /// For a cell with a colour of its own. `row` counts from 0.
    void setCell(int row, const wux::listviewItem& cell) const;

    /// Answers the list and its menu. Any other command is ignored.
    void handle(int command, const void* data) const;

private:
    void viewSelected(bool instructor) const;

    wux::Page page;
    Layout layout;
};
