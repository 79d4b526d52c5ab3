/*
 * Lays out, fills, reads and saves a student's fields, photo and enrolments, in three kinds of
 * form that differ in a few controls and texts. The controls hold the data: `fill` and `clear`
 * write them, and `asTyped` gathers a student from them. To save, a caller takes the action from
 * `beginSaving`, passes it to `read`, which refuses an incomplete student, and then to `insert` or
 * `update`. Both of these tell the user about a failure themselves, including a conflict with what
 * another user stored meanwhile.
 */
#include "Trelna/pages/students/student_form.h"

#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/common/messages.h"
#include "Trelna/pages/common/resent_save.h"
#include "Trelna/pages/entry_points.h"

#include <algorithm>

namespace id = studentCommand;
using Student = CStudent::student;

namespace {

constexpr int oneLine = 53;
// One height for each of the grid's rows 0 to 7, which the places below refer to by index. The
// photo spans rows 0 to 2, and their 3 × 53 = 159 pixels hold its height of 154.
const std::vector<int> rowHeights{oneLine, oneLine, oneLine, 72, 72, 32, oneLine, 60};
constexpr GridPlace photoPlace{0, 0, 1, 3};
constexpr GridPlace enrolmentsPlace{3, 2, 3, 2};
constexpr GridPlace guardianPlace{5, 0, 5};
constexpr GridPlace savePlace{7, 4};

// Judged by position alone: whatever stands below the guardian heading in row 5 is the guardian's.
// Moving a field across that row also changes how a clash message names it.
bool isGuardians(const StudentField& field)
{
    return field.onForm.row > guardianPlace.row;
}

std::wstring shownEnrolments(const std::vector<Enrolment>& enrolments)
{
    std::wstring shown;
    for (const auto& [programme, startDate, endDate] : enrolments)
        shown += (shown.empty() ? L"" : L", ") + programme + L" " + startDate + L" - " + endDate;
    return shown;
}

/// The fields that the user changed from `opened` and another user changed to something else, as `stored` holds them.
std::vector<ChangedField> changedFields(const Student& opened, const Student& edited, const Student& stored)
{
    std::vector<ChangedField> changed;
    for (const StudentField& field : studentFields())
        if (clashes(opened.*field.member, edited.*field.member, stored.*field.member))
            changed.push_back(
                {isGuardians(field) ? L"Parent/Guardian's " + field.label : field.label, stored.*field.member});
    // The enrolments are compared as one value, so two users who changed different enrolments of
    // the student clash as well.
    if (clashes(opened.enrolments(), edited.enrolments(), stored.enrolments()))
        changed.push_back({L"Enrollment", shownEnrolments(stored.enrolments())});
    return changed;
}

} // namespace

StudentForm StudentForm::forNewStudent(wux_raw& window)
{
    return {Kind::newStudent, {window, L"New Student"}};
}

StudentForm StudentForm::forEditedStudent(wux_raw& window)
{
    return {Kind::editedStudent, {window, L"Edit Student"}};
}

StudentForm StudentForm::forClass(const wux::Page& dialog, const std::wstring& programme)
{
    return {Kind::classStudent, dialog, programme};
}

// The control's ID is `firstField` plus the field's index, so the methods here reach the same
// control without storing it: the field of index 2 has `firstField + 2`. The IDs from `firstField`
// on must therefore stay free for as many fields as there are.
FieldControl StudentForm::controlOf(const StudentField& field) const
{
    // Classes, marks and fees know a student by the ID.
    const bool fixed = kind == Kind::editedStudent && field.member == &Student::studentID;
    return {page, id::firstField + studentFieldIndex(field.member), fixed ? FieldInput::fixed : field.input};
}

void StudentForm::addField(const StudentField& field, Form cell) const
{
    // A copy, because the dialog of a class sorts the choices, and the shared field description
    // must keep its order.
    auto choices = field.choices;
    if (kind == Kind::classStudent && field.member != &Student::gender)
        std::ranges::sort(choices);
    controlOf(field).add(cell, field.label, choices);
}

void StudentForm::addSaveButton(Form cell) const
{
    if (kind == Kind::editedStudent)
        return cell.addSubmit(
            {.id = id::saveEdited, .caption = L"Save", .tooltip = L"Save changes to Student information"},
            id::progress);
    cell.addSubmit({.id = id::saveNew,
                    .caption = L"Save",
                    .tooltip = kind == Kind::classStudent ? L"Add Student to database, and to the Class"
                                                          : L"Add Student to database"});
}

void StudentForm::add(wux::Rect area) const
{
    const FieldGrid grid{page, area, 5, rowHeights, wux::resize::wider};
    photo.addWithTools(grid.rect(photoPlace).place({124, 154}, 0, 0), id::changePhoto, id::removePhoto);
    for (const StudentField& field : studentFields())
        addField(field, grid.at(field.onForm));

    wux::Rect enrolments = grid.rect(enrolmentsPlace);
    enrolments.bottom -= 12; // Level with the fields beside it.
    enrolmentEditor.add(enrolments, grid.resizeRule(enrolmentsPlace));
    Form{page, grid.rect(guardianPlace).moved(0, 6)}.addHeading(guardianHeading);
    addSaveButton({page, grid.rect(savePlace).place({110, 48}, 100, 100), wux::resize::right});
}

void StudentForm::clear(const std::wstring& proposedId) const
{
    for (const StudentField& field : studentFields())
        if (field.input != FieldInput::date)
            controlOf(field).setText(field.member == &Student::studentID ? proposedId : L"");
    photo.clear();
}

void StudentForm::fill(const Student& student) const
{
    for (const StudentField& field : studentFields())
        controlOf(field).setText(student.*field.member);
    enrolmentEditor.list(student.enrolments());
    photo.showStored(student.studentID);
}

Student StudentForm::asTyped() const
{
    Student student;
    for (const StudentField& field : studentFields())
        student.*field.member = controlOf(field).text();
    // Slots beyond the listed enrolments keep their empty default.
    const auto enrolments = enrolmentEditor.enrolments();
    std::ranges::copy(enrolments, student.enrolmentSlots.begin()); // The editor takes no more than there are slots.
    return student;
}

// Names the student on the enrolment's page or dialog. It takes the form as typed, without checks,
// because an enrolment can be added before the other fields are filled. On the pages, a student
// without an ID yet goes by name alone.
std::wstring StudentForm::studentName() const
{
    const Student student = asTyped();
    const std::wstring name = student.name + L" " + student.surname;
    return student.studentID.empty() && kind != Kind::classStudent ? name : nameWithId(name, student.studentID);
}

void StudentForm::handle(int command, const void* data) const
{
    switch (command) {
    case id::changePhoto: return photo.choose();
    case id::removePhoto: return photo.remove();
    case id::addEnrolment: return enrolmentEditor.openNew(studentName());
    case id::editEnrolment: return enrolmentEditor.openSelected(studentName());
    case id::removeEnrolments: return enrolmentEditor.removeSelected();
    // A double click on the list does the same as the edit button, but a list that is only for
    // reading has no such button, so the right is checked here.
    case id::enrolments:
        if (wux::isDoubleClick(data) && enrolmentEditor.isEditable())
            enrolmentEditor.openSelected(studentName());
    }
}

// The IDs cover the New and the Edit form together, though each has only some of them. A new
// command that changes or leaves the form belongs here too, or it would work in the middle of a
// save.
Action StudentForm::beginSaving(const std::wstring& failureTitle) const
{
    return {page,
            failureTitle,
            {id::saveNew, id::saveEdited, id::addEnrolment, id::editEnrolment, id::removeEnrolments, id::changePhoto,
             id::removePhoto, id::leaveNew, backId}};
}

// Stops at the first thing missing, so the user hears of one at a time. Fields not checked here
// may stay empty.
std::optional<Student> StudentForm::read(const Action& action) const
{
    Student student = asTyped();
    if (student.studentID.empty())
        return action.refuse(L"Please enter the Student's unique ID");
    if (student.name.empty())
        return action.refuse(L"Please enter the Student's Name");
    if (student.surname.empty())
        return action.refuse(L"Please enter the Student's Surname");
    if (student.gender.empty())
        return action.refuse(L"Please select the Student's gender");
    if (student.enrolments().empty())
        return action.refuse(L"The Student must be enrolled to at least one Programme");
    return student;
}

bool StudentForm::insert(const Action& action, const Student& student, KnownKeys* known,
                         std::optional<Student>* theirs) const
{
    // The photo is no part of what a Save sent again must match: it is stored after the row, so a first try whose
    // reply was lost stored none, and the one sent again stores the photo that the form holds then.
    std::vector<std::wstring> sent;
    for (const StudentField& field : studentFields())
        sent.push_back(student.*field.member);
    // Unused slots are included, so each value keeps its place whatever the number of enrolments:
    // three slots always add nine texts.
    for (const Enrolment& slot : student.enrolmentSlots)
        sent.insert(sent.end(), {slot.programme, slot.startDate, slot.endDate});
    const ResentSave save{page.window(), page.name(), std::move(sent)};
    // `run` says how the student is sent, the photo box supplies the file, and the inner lambda
    // brings both to `insertStudent`.
    const auto store = [&](Sending sending, std::wstring& error) {
        const auto insert = [&](const std::filesystem::path& file, std::wstring& reason) {
            return CStudent::insertStudent(student, file, reason, CStudent::Programmes::mustExist, sending);
        };
        return photo.saveNew(insert, error);
    };
    std::wstring error;
    if (save.run(store, error))
        return true;
    Student stored;
    // The order matters: the error must be examined before `readStudent` gets the same string,
    // which from then on may tell why the reading failed.
    if (!isDuplicateKeyError(error) || !CStudent::readStudent(student.studentID, stored, error))
        return action.check(false, error);
    // Without known IDs, or with one that was known already, this is an ordinary conflict: the
    // user has to enter another ID.
    if (!known || !known->storedMeanwhile(student.studentID))
        return action.check(false, L"The Student ID " + student.studentID + L" belongs to " + stored.firstNames() +
                                       L" " + stored.surname + L" already: please enter another ID");
    // From now on the ID counts as known, so a second Save with it gets the message above instead
    // of being reported as stored meanwhile again.
    known->add(student.studentID);
    // The dialog of a class asks for the stored student and decides itself what to do, so nothing
    // is told or shown here.
    if (theirs) {
        *theirs = std::move(stored);
        return false;
    }
    action.fail(storedMeanwhileText(L"The Student " + stored.displayName()));
    entry::viewStudent(page.window(), stored.studentID);
    return false;
}

bool StudentForm::update(const Action& action, Student& opened, const Student& edited) const
{
    const ProgressBar progress{page, id::progress};
    EditClash<Student> clash;
    std::wstring error;
    // An Instructor changes only a student whom he still teaches as the student is written.
    Parents clearance;
    // Looks up, for the instructor asked about, what ties him to this student. It goes by the ID
    // in `opened`, which the Edit form does not let the user change.
    const auto teaching = [&](const std::wstring& instructorID, Parent& parent, std::wstring& failure) {
        return CClass::readStudentClearanceAsParent(opened.studentID, instructorID, noClearance, parent, failure);
    };
    // Comes before the store, because `updateStudent` takes the clearance read here; if reading it
    // fails, nothing is written.
    if (!readInstructorClearance(stateOf(page.window()), clearance, error, teaching, noClearance))
        return action.check(false, error);
    const auto store = [&](bool changed, const std::filesystem::path& file, std::wstring& failure) {
        return CStudent::updateStudent(opened, edited, changed, file, progress, failure, &clash,
                                       CStudent::Programmes::mustExist, &clearance);
    };
    const std::wstring photoChanged = L"The Student Image of the Student " + opened.displayName() +
                                      L" was changed by another user meanwhile. Nothing is saved: Save again to store "
                                      L"what you chose.";
    if (photo.save(store, error, photoChanged))
        return true;
    // Only a clash fills these fields; after other failures `opened` stays as it was. The message
    // must be made before `opened` is replaced, since it compares with the old values. If a field
    // was opened as 1, typed as 2 and stored as 3, that is a clash; then `opened` holds 3, and the
    // next Save sees 2 as a plain change.
    if (!clash.fields.empty()) {
        error = fieldsChangedMeanwhileText(changedFields(opened, edited, clash.stored),
                                           L"The Student " + opened.displayName());
        opened = clash.stored;
    }
    return action.check(false, error);
}
