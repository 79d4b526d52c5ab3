/*
 * Describes the instructor's fields in one table, tying each label to a member of the record, an
 * input kind and a grid place, and derives the grid's row heights from it. Code that walks the
 * table numbers its controls by position, so the order of the entries matters as much as their
 * content.
 */
#include "Trelna/pages/common/instructor_fields.h"

const std::array<InstructorField, instructorFieldCount>& instructorFields()
{
    using enum FieldInput;
    using Instructor = CInstructor::instructor;
    static const std::vector<std::wstring> titles{L"Dr.", L"Miss.", L"Mr.", L"Mrs.", L"Ms."};
    static const std::array<InstructorField, instructorFieldCount> fields{{
        {L"Instructor ID", &Instructor::instructorID, name, {0, 1, 2}, L"Please enter the Instructor's unique ID"},
        {L"Title", &Instructor::title, choice, {1, 1}, L"Please select the Instructor's title", titles},
        {L"Name", &Instructor::name, name, {2, 1}, L"Please enter the Instructor's Name"},
        {L"Surname", &Instructor::surname, name, {2, 2}, L"Please enter the Instructor's Surname"},
        {L"National ID", &Instructor::nationalID, name, {3, 0}},
        {L"Cell Number", &Instructor::cellNumber, phone, {3, 1}},
        {L"Phone Number", &Instructor::phoneNumber, phone, {3, 2}},
        {L"Email", &Instructor::email, email, {4, 0, 3}},
        {L"Additional Information", &Instructor::instrInfo1, lines, {5, 0, 3}},
    }};
    return fields;
}

FieldGrid instructorGrid(const wux::Page& page, wux::Rect area, int rowHeight, wux::onResize resize)
{
    // The buttons have the last row, 6, which makes seven rows.
    std::vector<int> rowHeights(instructorButtonsPlace.row + 1, rowHeight);
    // The field of several lines must stay last in the table, as its row is the one that grows: by
    // 4 * 17 = 68, so from 46 to 114 in the instructor's pane.
    rowHeights[instructorFields().back().place.row] += (instructorNoteLines - 1) * Form::labelHeight;
    return {page, area, 3, std::move(rowHeights), resize};
}
