/*
 * Builds, fills and reads the form for a new or an existing instructor from the single table
 * instructorFields. controlOf ties each table entry to its control, and adding, setting and
 * reading all go through it, so they agree on ids. The controls must be built before setFields or
 * read is used.
 */
#include "Trelna/pages/instructors/instructor_form.h"

namespace id = instructorCommand;
using Instructor = CInstructor::instructor;

// The id comes from the field's position in the table: the third field gets firstField + 2. The
// argument must therefore be a reference to the table's own element, as a copy would give a
// meaningless position.
FieldControl InstructorForm::controlOf(const InstructorField& field) const
{
    const auto index = static_cast<int>(&field - instructorFields().data());
    const bool fixed = !isNew && field.member == &Instructor::instructorID; // Classes and accounts refer to it.
    return {page, id::firstField + index, fixed ? FieldInput::fixed : field.input};
}

void InstructorForm::addControls() const
{
    constexpr int rowHeight = Form::labelHeight + Form::fieldHeight + Form::rowGap;
    const FieldGrid grid = instructorGrid(page, contentArea(page).withWidth(640), rowHeight);
    photo.addWithTools(grid.rect(instructorPhotoPlace).place({124, 154}, 0, 0), id::changePhoto, id::removePhoto);
    for (const InstructorField& field : instructorFields())
        controlOf(field).add(grid.at(field.place), field.label, field.choices, instructorNoteLines);

    Form buttons = grid.at(instructorButtonsPlace);
    if (isNew)
        buttons.addSubmit({.id = id::saveNew, .caption = L"Save", .tooltip = L"Add Instructor to database"});
    else
        buttons.addSubmit(
            {.id = id::saveEdited, .caption = L"Save", .tooltip = L"Save changes to Instructor information"},
            id::progress);
}

void InstructorForm::build() const
{
    const auto description =
        isNew ? L"Add a new Instructor to the database" : L"Make changes to an Instructor's profile";
    buildOnce(page, instructorsPage, instructorHeader(description), [this] { addControls(); });
}

void InstructorForm::setFields(const Instructor& instructor) const
{
    for (const InstructorField& field : instructorFields())
        controlOf(field).setText(instructor.*field.member);
}

// Names the save buttons of both forms, though a form has only one of them, so one list serves
// both.
Action InstructorForm::beginSaving(const std::wstring& failureTitle) const
{
    return {page, failureTitle, {id::saveNew, id::saveEdited, id::changePhoto, id::removePhoto, backId}};
}

std::optional<Instructor> InstructorForm::read(const Action& action) const
{
    Instructor instructor;
    for (const InstructorField& field : instructorFields()) {
        const std::wstring& text = instructor.*field.member = controlOf(field).text();
        // whenEmpty is both the mark of a required field and its refusal text. The first such
        // field left empty ends the reading, so no partly filled instructor is returned.
        if (text.empty() && !field.whenEmpty.empty())
            return action.refuse(field.whenEmpty);
    }
    return instructor;
}
