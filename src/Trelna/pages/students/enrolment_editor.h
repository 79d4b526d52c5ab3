#pragma once

#include "Trelna/pages/students/commands.h"

/// The enrolments on a student's form. They live in its list until the form is saved.
///
/// On the pages an enrolment is added or changed on a further page. The form of a class is a dialog, and opens further
/// dialogs.
class EnrolmentEditor {
public:
    EnrolmentEditor(wux::Page form, std::optional<std::wstring> classProgramme)
        : form{std::move(form)}, classProgramme{std::move(classProgramme)}
    {
    }

    void add(wux::Rect area, wux::onResize resize) const;

    std::vector<Enrolment> enrolments() const;
    void list(const std::vector<Enrolment>& enrolments) const;

    bool isEditable() const;
    void openNew(const std::wstring& studentName) const;
    void openSelected(const std::wstring& studentName) const;
    void removeSelected() const;

private:
    enum class Task { add, edit };

    void open(Task task, const std::function<void(const wux::Page& page)>& fill) const;
    void addFields(Task task, Form fields) const;
    bool save(Task task, const wux::Page& page) const;
    bool append(const Action& action, const Enrolment& enrolment) const;
    bool replaceSelected(const Enrolment& enrolment) const;
    std::optional<Enrolment> selected(const Action& action) const;

    wux::Page form;
    std::optional<std::wstring> classProgramme; ///< Only the form of a class has one.
};

/// The first one with the programme's ID, whatever its name.
const Enrolment* findEnrolment(const std::vector<Enrolment>& enrolments, const std::wstring& programme);
