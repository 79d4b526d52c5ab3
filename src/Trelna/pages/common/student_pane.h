#pragma once

#include "Trelna/pages/common/action.h"
#include "Trelna/pages/common/student_fields.h"

inline constexpr const wchar_t* readingStudentFailed = L"Reading Student Failed";

/// The student with that ID. When there is none, the user hears why.
std::optional<CStudent::student> readStoredStudent(const Action& action, const std::wstring& studentID);

/// A student's photo, details, enrolments and guardian, with a button to the analytic info. A handle, like the page.
class StudentPane {
public:
    static constexpr int idCount = 4 + studentFieldCount;

    /// The pane takes `idCount` ids. The first is the button's, which the page answers with `viewAnalytics`.
    StudentPane(wux::Page page, int firstId) : page{std::move(page)}, firstId{firstId} {}

    /// Adds the controls, hidden. They need 580 by 460 pixels. With `editId` there is an edit button too, which stays
    /// visible.
    void add(wux::Rect area, wux::onResize resize, int editId = 0) const;

    /// Also fetches the photo.
    void show(const CStudent::student& student) const;
    void hide() const { setVisible(false); }

    /// Of the student who was shown last.
    std::wstring studentID() const;
    void viewAnalytics() const;

private:
    void setVisible(bool visible) const;

    wux::Page page;
    int firstId;
};
