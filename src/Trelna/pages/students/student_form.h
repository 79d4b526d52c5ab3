#pragma once

#include "Trelna/pages/common/known_keys.h"
#include "Trelna/pages/common/photo_box.h"
#include "Trelna/pages/students/enrolment_editor.h"

inline constexpr const wchar_t* savingStudentFailed = L"Saving Student Failed";

/// A student's fields, photo and enrolments: on the New and the Edit page, and in the dialog of a class.
class StudentForm {
public:
    static StudentForm forNewStudent(wux_raw& window);
    static StudentForm forEditedStudent(wux_raw& window);
    static StudentForm forClass(const wux::Page& dialog, const std::wstring& programme);

    /// The controls need 940 by 456 pixels.
    void add(wux::Rect area) const;

    /// Ready for another new student. The date of birth and the enrolments stay, as a year group has them alike.
    void clear(const std::wstring& proposedId) const;
    void fill(const CStudent::student& student) const;

    /// Answers the buttons of the photo and the enrolments. Any other command is ignored.
    void handle(int command, const void* data) const;

    /// Keeps the form from changing while it is saved.
    Action beginSaving(const std::wstring& failureTitle) const;

    /// When something is missing, the user hears what.
    std::optional<CStudent::student> read(const Action& action) const;

    /// True once the student is stored, even if the photo is not. The user hears of either failure. A Student ID that
    /// is taken is told with the name of the student who has it; with the IDs that the form knew of, also whether
    /// another user stored that student meanwhile, who is then shown on the View Student page. A Save sent again
    /// after its reply was lost, which finds the student stored as it sends it, is saved (see ResentSave). With
    /// `theirs`, the student whom another user stored meanwhile is handed over there rather than shown.
    bool insert(const Action& action, const CStudent::student& student, KnownKeys* known = nullptr,
                std::optional<CStudent::student>* theirs = nullptr) const;
    /// Saves what the user changed of the student since the form read it as `opened`; see CStudent::updateStudent.
    /// Where another user changed a field that this user changed too, the user hears which and what is stored there,
    /// the form keeps what was typed, and `opened` becomes the student as stored, so that a second Save stores it.
    bool update(const Action& action, CStudent::student& opened, const CStudent::student& edited) const;

    const wux::Page page;
    const EnrolmentEditor enrolmentEditor;

private:
    enum class Kind { newStudent, editedStudent, classStudent };

    StudentForm(Kind kind, const wux::Page& page, std::optional<std::wstring> classProgramme = {})
        : page{page}, enrolmentEditor{page, std::move(classProgramme)}, kind{kind}
    {
    }

    FieldControl controlOf(const StudentField& field) const;
    void addField(const StudentField& field, Form cell) const;
    void addSaveButton(Form cell) const;
    CStudent::student asTyped() const;
    std::wstring studentName() const;

    Kind kind;
    const PhotoBox photo{page, studentCommand::photo, studentPhoto};
};
