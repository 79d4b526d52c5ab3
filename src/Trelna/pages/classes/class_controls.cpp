/*
 * Builds and fills the course and student lists that class pages have in common, along with some
 * fields and links. Lists get a number column in front of their own columns, and rows are supplied
 * in the order of the record's vectors. A selection finds its way back through that number, which
 * gives the index into those vectors. The index is right only while the record is as it was when
 * the list was filled, so a list must be filled again after each change to its data.
 */
#include "Trelna/pages/classes/class_controls.h"

#include "Trelna/pages/entry_points.h"
#include "platform/system/numbers.h"

namespace {

using Texts = std::vector<std::wstring>;

constexpr int scrollBarWidth = 16;

/// The columns' widths are per cent of the room beside the row numbers.
void addList(const wux::Page& page, int id, const ListPlace& place, std::vector<wux::listviewColumn> columns,
             const std::wstring& keyColumn, const Menu& menu)
{
    // With 500 pixels of room, shares of 40, 42 and 18 become 200, 210 and 90. Multiplying before
    // dividing keeps whole-number arithmetic from turning 40 / 100 into 0.
    for (auto& column : columns)
        column.width = column.width * (place.rect.width() - numberColumn.width - scrollBarWidth) / 100;
    // Inserted after the loop, because its width is already in pixels and must not be scaled as a
    // percentage.
    columns.insert(columns.begin(), numberColumn);
    page.addListview({id, place.rect, place.resize, columns, keyColumn, menu});
}

} // namespace

std::wstring displayNameOf(const CClass::student& student)
{
    return nameWithId(student.name + L" " + student.surname, student.studentID);
}

void addCourseList(const wux::Page& page, int id, const ListPlace& place, const Menu& menu)
{
    addList(page, id, place, {{L"Course", 40}, {L"Course Instructor", 42}, {L"Students", 18}}, L"Course", menu);
}

void addStudentList(const wux::Page& page, int id, const ListPlace& place, const Menu& menu)
{
    // The ID is the key although it stands last: viewSelectedStudent passes the key of the
    // selected row on as the student's ID.
    addList(page, id, place, {{L"Name", 37}, {L"Surname", 33}, {L"Student ID", 30}}, L"Student ID", menu);
}

void fillCourseList(const wux::Page& page, int id, const CClass::classInfo& record)
{
    std::vector<Texts> rows;
    // Class courses come before student courses, the order in which courseEntryOf counts. Another
    // order here would open the wrong entry for a row. The students' column stays empty, since the
    // whole class takes these.
    for (const auto& [courseText, instructor] : record.courses)
        rows.push_back({courseText, instructor.fullName, {}});
    for (const auto& [course, students] : record.studentCourses) {
        std::wstring names;
        // A semicolon follows the last name too, as in "Mary Ann Smith (S1);Tom Lee (S2);".
        for (const auto& student : students)
            names += displayNameOf(student) + L";";
        rows.push_back({course.courseText, course.instructor.fullName, names});
    }
    page.fillList(id, rows);
}

void fillStudentList(const wux::Page& page, int id, const Students& students)
{
    std::vector<Texts> rows;
    for (const auto& [studentID, name, surname] : students)
        rows.push_back({name, surname, studentID});
    page.fillList(id, rows);
}

std::vector<std::size_t> selectedPositions(const wux::Page& page, int listId)
{
    std::vector<std::size_t> positions;
    // The row numbered 3 gives position 2.
    for (const auto& row : page.selectedRows(listId))
        positions.push_back(toInt(row.text(numberColumn.caption)) - 1);
    return positions;
}

std::optional<std::size_t> singlePosition(const Action& action, int listId, const std::wstring& noun)
{
    if (!singleKey(action, listId, noun))
        return std::nullopt;
    // There is a first element, because singleKey has returned a key for the one selected row.
    return selectedPositions(action.page, listId).front();
}

void viewSelectedStudent(const wux::Page& page, int listId, const std::vector<int>& busyControls)
{
    const Action action{page, L"Reading Student Failed", busyControls};
    if (const auto studentID = singleKey(action, listId, L"Student"))
        entry::viewStudent(page.window(), *studentID);
}

void addLink(const wux::Page& page, Form& form, const std::wstring& label, int id)
{
    page.addText({.id = id,
                  .rect = form.row(label, id, Form::labelHeight),
                  .resize = form.resizeRule(),
                  .link = true,
                  .colour = CAppState::clrTheme});
}

void viewInstructor(const wux::Page& page, int linkId, const CClass::instructor& instructor)
{
    const CBusyGuard busy{page, {linkId}};
    if (!instructor.instructorID.empty())
        entry::viewInstructor(page.window(), instructor.instructorID);
}

void addChoiceField(const wux::Page& page, Form& form, const std::wstring& label, int id,
                    const std::vector<Tool>& tools)
{
    const wux::Rect row = form.row(label, id);
    const wux::onResize resize = form.resizeRule();
    // Two tools take 2 * (toolHeight + 4) pixels from the edit field; with no tools it keeps the
    // full row.
    const int toolsWidth = static_cast<int>(tools.size()) * (toolHeight + 4);
    page.addEdit({.id = id, .rect = row.withWidth(row.width() - toolsWidth), .resize = resize, .readOnly = true});
    // The field's right edge travels by the field's own shift plus its growth, so the tools move
    // by that sum to stay beside it.
    addTools(page, row, tools, {resize.moveRight + resize.wider, resize.moveDown});
}

void addCourseInstructorField(const wux::Page& page, Form& form, int id, int chooseId, int clearId)
{
    addChoiceField(page, form, L"Course Instructor", id,
                   {{chooseId, icon::add, L"Click to select an Instructor"},
                    {clearId, icon::remove, L"Click to delete the Instructor"}});
}
