#pragma once

#include "Trelna/pages/common/class_chooser.h"
#include "Trelna/pages/common/class_roll.h"
#include "Trelna/pages/marks/commands.h"
#include "Trelna/tables/marks/term_comments.h"

using TermComments = CStudentTermMarkComments::termComments;

/// The tab of Manage Marks on which class instructors and the head see overall marks. A handle, like the page.
class CommentsTab {
public:
    struct Shown {
        OverallMarks overall;
        TermComments comments; ///< The new record for the student where none is stored.
        bool stored = false;
    };

    explicit CommentsTab(wux_raw& window);

    /// Depends on who is signed in.
    std::wstring caption() const;

    void add(wux::Rect area) const;

    /// Keeps the tab's boxes disabled.
    Action begin(std::wstring failureTitle) const;

    void yearChosen() const;
    void termOrClassChosen() const;
    void showSelectedStudent() const;
    void autoFillHeadComments() const;
    void viewStudent() const;

    /// Reads the selected student's marks and comments into the pane. Without them the pane is empty.
    std::optional<Shown> loadSelectedStudent(const Action& action) const;

    const wux::Page page;

private:
    void clearPane() const;
    void countMarks(const ClassChoice& choice, const CClass::classInfo& record) const;
    TermFigureRules figureRules() const;

    const ClassChooser chooser;
    const ClassRoll students;
    const OverallPane pane;
};
