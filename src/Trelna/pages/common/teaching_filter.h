#pragma once

#include "Trelna/pages/common/class_chooser.h"

#include <functional>

/// The "Year", "Term", "Class" and "Course" boxes by which instructors find their teaching logs and schemes of work.
/// Each choice empties the boxes that depend on it and fills them again; an Instructor is offered only the classes and
/// courses that he or she teaches. A handle, like the page: the page's procedure hands each box's command to it.
class TeachingFilter {
public:
    struct Hooks {
        std::vector<int> busyControls; ///< Disabled while a choice is read: the boxes, and what acts on the list.
        std::function<void()> hideDetails;
        std::function<void()> listRecords; ///< Lists what the four boxes choose, as the page's own command.
    };

    TeachingFilter(wux::Page page, ClassChooser::Ids ids, Hooks hooks)
        : chooser{page, ids}, page{std::move(page)}, hooks{std::move(hooks)}
    {
    }

    void add(Form& form) const { chooser.add(form); }

    void yearChosen() const;
    void termChosen() const;
    /// `data` is the box's parameter, which the user's choice brings: without one the class is only read again.
    void classChosen(const void* data) const;
    void courseChosen(const void* data) const;

    ClassChoice choice() const { return chooser.choice(); }

    const ClassChooser chooser;

private:
    Action begin(const std::wstring& failureTitle) const;

    wux::Page page;
    Hooks hooks;
};
