/*
 * Shows one class in two columns, courses on the left and students on the right, and opens the
 * records behind them. The object holds just a page and a heading style; the class itself lies in
 * the window's state, so copies of the object for the same page see the same class. The controls
 * are added hidden, and show copies a record into that state, fills them and reveals them.
 * Commands work on the copy, so they need a show before them.
 */
#include "Trelna/pages/classes/class_details.h"

#include "Trelna/pages/classes/class_controls.h"
#include "Trelna/pages/classes/class_pages.h"

namespace {

namespace id {
enum : int { classID = 10, stream, programme, instructor, courses, students, viewEntry, viewStudent };
}

// The rows that show and hide switch together. The two view commands are menu entries and have no
// row.
const std::vector<int> controls{id::classID, id::stream, id::programme, id::instructor, id::courses, id::students};

struct ShownClasses {
    std::map<std::wstring, CClass::classInfo> byPage;
};

/// What is left of the column, beneath a label.
ListPlace listPlaceIn(Form& column, const std::wstring& label, int id)
{
    // The label's height comes off first: with 400 pixels left and a label of 20, the list is 380
    // high and ends with the column.
    return {column.row(label, id, column.remainder().height() - Form::labelHeight),
            column.resizeRule() + wux::resize::taller};
}

} // namespace

CClass::classInfo& ClassDetails::shown() const
{
    // Creates an empty class on first access, so classID gives an empty text before the first
    // show.
    return stateOf(page.window()).working<ShownClasses>().byPage[page.name()];
}

void ClassDetails::add(wux::Rect area) const
{
    // In an area 1000 wide that starts at 0, the left column ends at 570.
    const int middle = area.left + area.width() * 57 / 100;
    Form left{page, {area.left, area.top, middle, area.bottom}, wux::resize::halfWider};
    Form right{page,
               {middle + margin / 2, area.top, area.right, area.bottom},
               wux::resize::halfRight + wux::resize::halfWider};

    left.addValue(L"Class ID", id::classID);
    right.addValue(L"Stream", id::stream);
    left.addValue(L"Programme", id::programme);
    addLink(page, right, L"Class Instructor", id::instructor);
    // The lists come after the other rows, because each takes all that remains of its column.
    addCourseList(page, id::courses, listPlaceIn(left, L"Courses", id::courses),
                  {{id::viewEntry, L"View Entry", icon::menuView}});
    addStudentList(page, id::students, listPlaceIn(right, L"Students", id::students),
                   {{id::viewStudent, L"View Student", icon::menuView}});
    hide();
}

void ClassDetails::show(const CClass::classInfo& record) const
{
    shown() = record;
    page.setText(id::classID, record.classID);
    page.setText(id::stream, record.stream);
    page.setText(id::programme, record.programme);
    page.setText(id::instructor, record.classInstructor.fullName);
    fillCourseList(page, id::courses, record);
    fillStudentList(page, id::students, record.students);
    if (headings == Headings::counted) {
        // Counts class and student courses together, to match the rows of the list: 3 and 2 give
        // 5.
        page.setText(labelOf(id::courses), counted(allCoursesOf(record).size(), L"Course"));
        page.setText(labelOf(id::students), counted(record.students.size(), L"Student"));
    }
    setRowsVisible(page, controls, true);
}

void ClassDetails::hide() const
{
    setRowsVisible(page, controls, false);
}

void ClassDetails::viewCourseEntry() const
{
    if (const auto row = singlePosition({page, L"Reading Course Failed"}, id::courses, L"Course"))
        openViewClassCourse(page.window(), classID(), courseEntryOf(shown(), *row));
}

void ClassDetails::handle(int command, const void* data) const
{
    switch (command) {
    case id::instructor: return viewInstructor(page, id::instructor, shown().classInstructor);
    // The list sends other events under the same id, so anything but a double click is dropped.
    // The void() gives both branches of the conditional the same type.
    case id::courses: return wux::isDoubleClick(data) ? viewCourseEntry() : void();
    case id::viewEntry: return viewCourseEntry();
    case id::students: return wux::isDoubleClick(data) ? viewSelectedStudent(page, id::students) : void();
    case id::viewStudent: return viewSelectedStudent(page, id::students);
    }
}
