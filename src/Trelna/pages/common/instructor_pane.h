#pragma once

#include "Trelna/pages/common/action.h"
#include "Trelna/pages/common/instructor_fields.h"

inline constexpr const wchar_t* readingInstructorFailed = L"Reading Instructor Failed";

/// The instructor with that ID. When there is none, the user hears why.
std::optional<CInstructor::instructor> readStoredInstructor(const Action& action, const std::wstring& instructorID);

/// An instructor's photo and details, above a "View Analytics" button. A handle, like the page.
class InstructorPane {
public:
    static constexpr int idCount = 2 + instructorFieldCount;

    /// The pane takes `idCount` ids. The first is the button's, which the page answers with `viewAnalytics`.
    InstructorPane(wux::Page page, int firstId) : page{std::move(page)}, firstId{firstId} {}

    /// Adds the controls, hidden; they need 400 by 390 pixels. Gives the row of the button, whose right half is free.
    wux::Rect add(wux::Rect area, wux::onResize resize = {}) const;

    /// Also fetches the photo.
    void show(const CInstructor::instructor& instructor) const;
    void hide() const { setVisible(false); }

    /// Of the instructor who was shown last.
    std::wstring instructorID() const;
    void viewAnalytics() const;

private:
    void setVisible(bool visible) const;

    wux::Page page;
    int firstId;
};
