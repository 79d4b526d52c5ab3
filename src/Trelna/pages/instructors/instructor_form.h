#pragma once

#include "Trelna/pages/common/photo_box.h"
#include "Trelna/pages/instructors/commands.h"

/// An instructor's fields and photo, on the page "New Instructor" or "Edit Instructor".
class InstructorForm {
public:
    static InstructorForm forNewInstructor(wux_raw& window) { return {window, true}; }
    static InstructorForm forEditedInstructor(wux_raw& window) { return {window, false}; }

    /// Whichever of the two is on show.
    static InstructorForm current(wux_raw& window) { return {window, forNewInstructor(window).page.isCurrent()}; }

    void build() const;
    void setFields(const CInstructor::instructor& instructor) const;

    /// Keeps the photo from changing and the user from leaving while the form is saved.
    Action beginSaving(const std::wstring& failureTitle) const;

    /// When something is missing, the user hears what.
    std::optional<CInstructor::instructor> read(const Action& action) const;

    const wux::Page page;
    const PhotoBox photo{page, instructorCommand::photo, instructorPhoto};

private:
    InstructorForm(wux_raw& window, bool isNew)
        : page{window, isNew ? L"New Instructor" : L"Edit Instructor"}, isNew{isNew}
    {
    }

    FieldControl controlOf(const InstructorField& field) const;
    void addControls() const;

    bool isNew;
};
