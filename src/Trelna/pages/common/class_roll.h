#pragma once

#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/tables/classes.h"

/// The students of a class, with their number above them and an "Exists" cell for each. A handle, like the page.
class ClassRoll {
public:
    struct Ids {
        int list = 0;
        int count = 0;
        int progressBar = 0;
        int progressText = 0;
    };

    ClassRoll(wux::Page page, Ids ids) : page{std::move(page)}, ids{ids} {}

    /// The right of the area's first row stays free for tools. More columns follow "Exists", for `setCells`.
    void add(wux::Rect area, std::vector<wux::contextMenuItem> menu, std::vector<wux::listviewColumn> more = {},
             wux::onResize resize = wux::resize::taller + wux::resize::halfWider) const;

    void fill(const std::vector<CClass::student>& students) const;
    void clear() const;

    struct Exists {
        std::wstring text;
        Colour colour = CAppState::clrText;
    };

    // What an "Exists" cell can say.
    static inline const Exists marked{L"yes", CAppState::clrGreen};
    static inline const Exists unmarked{L"no", CAppState::clrRed};
    static inline const Exists notEnrolled{L"", CAppState::clrGreen};
    static inline const Exists undetermined{L"-", CAppState::clrText};

    /// Rewrites only the cells whose text changes, and keeps the selection.
    void setExists(const std::function<Exists(const std::wstring& studentID)>& existsOf) const;

    /// The same for one row, as the list gave it.
    void setExists(const wux::listviewRow& row, const Exists& exists) const;

    /// Sets the cells of each student's row, and keeps the selection.
    void setCells(const std::function<wux::listviewRow(const std::wstring& studentID)>& cellsOf) const;

    /// The one selected row, as `singleKey` finds it.
    std::optional<wux::listviewRow> singleRow(const Action& action) const;

    /// Opens the selected student's record.
    void viewStudent(const std::vector<int>& busyControls) const;

    /// Shows the progress of some work above the list while that runs, and gives its result.
    bool runWithProgress(const std::function<bool(const Progress&)>& work) const;

private:
    wux::Page page;
    Ids ids;
};

CClass::student studentOf(const wux::listviewRow& row);
std::wstring existsTextOf(const wux::listviewRow& row);

/// "Mary Smith (S1)"
std::wstring studentLabel(const CClass::student& student);

/// How both tabs of Manage Marks divide their room, and share what it grows by.
struct TabLayout {
    /// Adds the line between the two sides.
    TabLayout(const wux::Page& page, wux::Rect area);

    std::vector<Form> chooser; ///< Two columns above the list.
    wux::Rect pane;

    static constexpr wux::onResize paneResize = wux::resize::halfRight + wux::resize::halfWider;

    /// What the chooser has left.
    wux::Rect listArea() const;
};
