#pragma once

#include "Trelna/pages/common/action.h"
#include "Trelna/pages/common/frame.h"
#include "Trelna/tables/marks/grading.h"

/// The schemes of one kind in a list, and the selected one in a pane beside it. The Grading Schemes page, the Courses
/// page's tab and the page for cloning each have one.
class SchemeList {
public:
    struct id {
        enum : int {
            list = 4500,
            refresh,
            add,
            edit,
            remove,
            shownName,
            shownPassMark,

            // Only for course schemes
            count,
            courses,
            viewCourse,

            firstFree,
        };
    };

    SchemeList(wux::Page page, SchemeKind kind) : page{std::move(page)}, kind{kind} {}

    /// The list in which schemes of that kind are added, changed and deleted.
    static SchemeList of(wux_raw& window, SchemeKind kind);

    /// With New, Edit and Delete, for a user who may use them.
    void addWithTools(wux::Rect area) const;
    void add(wux::Rect area, const std::vector<wux::contextMenuItem>& menu) const;

    /// Reads the names, and only then builds the page if need be, fills the list and shows the page.
    void open(const pageProcedure& procedure, const PageHeader& header, const std::function<void()>& addControls) const;

    void fill(const std::vector<std::wstring>& names) const;
    bool relist(std::wstring& error) const; ///< A failure leaves the list as it was.
    void showSelected() const;
    /// After a save: the one selected scheme as it is stored now, if one is selected. A failure says why, with no box.
    bool showSelectedAgain(std::wstring& error) const;
    void hidePane() const;

    /// The name in the one selected row. Without one, the pane goes.
    std::optional<std::wstring> pickName() const;

    void handle(int command, void* data) const;

    const wux::Page page;

private:
    Action begin(const std::wstring& failureTitle) const;
    void addPane(wux::Rect area) const;
    void refresh() const;
    std::optional<CGrading::gradingScheme> readSelected(const Action& action) const;
    bool listCoursesOf(const std::wstring& name, std::wstring& error) const;
    bool show(const CGrading::gradingScheme& scheme, std::wstring& error) const;
    void viewCourse() const;
    void editSelected() const;
    void deleteSelected() const;

    SchemeKind kind;
};
