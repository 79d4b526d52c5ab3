// View Class Course and Edit Class Course: one course of a class, with its instructor and those who take it.

#include "Trelna/pages/classes/class_controls.h"
#include "Trelna/pages/classes/class_form.h"
#include "Trelna/pages/classes/class_pages.h"
#include "Trelna/pages/entry_points.h"

namespace {

namespace id {
// Both pages use the same numbers for the controls they have in common, which lets `showEntry` and
// `handleEntry` serve either page.
enum : int {
    classID = 100,
    course,
    instructor,
    notice,
    students,
    viewStudent,

    // Only when editing
    chooseInstructor,
    clearInstructor,
    deleteStudents,
    save,
};
} // namespace id

const std::vector<int> editCommands{id::chooseInstructor, id::clearInstructor, id::save};
constexpr int fieldsWidth = 400;

// Held in the window's working state, because `viewClassCoursePage` is a plain function that
// starts afresh with each command and has to find there what `openViewClassCourse` left.
struct Viewed {
    CourseEntry entry;
};

/// A copy, so that leaving the page discards the changes.
struct Edited {
    CourseEntry entry;
    // The form that the page was opened from, so that `save` can make a handle to the same one.
    // `open` sets it together with the entry.
    ClassForm::Kind form{};
};

// What the two pages share

void addNotice(const wux::Page& page, Form& fields)
{
    // Made for each entry, whatever its sort, since the controls are built only once. `showEntry`
    // then shows or hides it for the entry at hand.
    page.addImage({.id = id::notice,
                   .rect = fields.row({}, 0, 24),
                   .icon = icon::attention,
                   .caption = L"This is a Student Course",
                   .iconSize = CAppState::smallIconSize,
                   .colour = CAppState::clrOrange});
}

// Takes the menu by value, so that "View Student" can be put in front of the page's own entries.
void addTakersList(const wux::Page& page, Menu menu = {})
{
    wux::Rect area = contentArea(page);
    page.addReadingBlock(area.withWidth(fieldsWidth));
    // The list takes what is left beside the fields. With an area starting at 0 and a margin of
    // 10, it would start at 400 + 2 * 10 = 420.
    area.left += fieldsWidth + 2 * margin;
    menu.insert(menu.begin(), {id::viewStudent, L"View Student", icon::menuView});
    page.addListview({id::students, area, wux::resize::fill, {numberColumn, {L"Student", 400}}, L"Student", menu});
}

// The rows keep the order of `entry.students`. `viewTaker` depends on this: it uses a position in
// the list as an index into that vector, so the list must be filled again whenever the vector
// changes.
void showEntry(const wux::Page& page, const CourseEntry& entry)
{
    page.setText(id::course, entry.course.courseText);
    page.setVisible(id::notice, entry.isStudentCourse);
    std::vector<std::vector<std::wstring>> rows;
    for (const auto& student : entry.students)
        rows.push_back({displayNameOf(student)});
    page.fillList(id::students, rows);
}

void viewCourse(const wux::Page& page, const CClass::course& course)
{
    const CBusyGuard busy{page, {id::course}};
    // The course ID is taken from the text itself: "Algebra (MA1)" would give MA1. A text without
    // an ID in parentheses opens nothing.
    if (const auto courseID = textInParentheses(course.courseText); !courseID.empty())
        entry::viewCourse(page.window(), courseID);
}

void viewTaker(const wux::Page& page, const Students& students)
{
    const Action action{page, L"Reading Student Failed"};
    if (const auto position = singlePosition(action, id::students, L"Student"))
        entry::viewStudent(page.window(), students.at(*position).studentID);
}

// The commands that mean the same on both pages. Anything else is ignored, so a page must deal
// with its own commands before it calls this.
void handleEntry(const wux::Page& page, const CourseEntry& entry, int command, const void* data)
{
    switch (command) {
    case id::course: return viewCourse(page, entry.course);
    // A list reports more than double clicks, and only those open the student. The `void()` gives
    // both branches the same type.
    case id::students: return wux::isDoubleClick(data) ? viewTaker(page, entry.students) : void();
    case id::viewStudent: return viewTaker(page, entry.students);
    }
}

// Viewing

constexpr const wchar_t* viewPageName = L"View Class Course";

void viewClassCoursePage(wux_raw& window, int command, void* data)
{
    const wux::Page page{window, viewPageName};
    const CourseEntry& entry = stateOf(window).working<Viewed>().entry;
    // Handled here and not in `handleEntry`, because only on this page is the instructor a link;
    // Edit Class Course has an input field under the same number.
    if (command == id::instructor)
        return viewInstructor(page, id::instructor, entry.course.instructor);
    handleEntry(page, entry, command, data);
}

void addViewControls(const wux::Page& page)
{
    Form fields{page, contentArea(page).withWidth(fieldsWidth)};
    fields.addValue(L"Class", id::classID);
    addLink(page, fields, L"Course", id::course);
    addLink(page, fields, L"Course Instructor", id::instructor);
    addNotice(page, fields);
    addTakersList(page);
}

// Editing

class EditClassCoursePage {
public:
    // `edited` refers to the window's working state, so each copy of this object changes the same
    // entry.
    explicit EditClassCoursePage(wux_raw& window)
        : page{window, L"Edit Class Course"}, edited{stateOf(window).working<Edited>()}
    {
    }

    void open(const ClassForm& form, std::size_t row) const;

private:
    void addControls() const;
    void handle(int command, const void* data) const;
    void setInstructor(const CClass::instructor& instructor) const;
    void deleteStudents() const;
    void save() const;

    wux::Page page;
    Edited& edited;
};

void EditClassCoursePage::open(const ClassForm& form, std::size_t row) const
{
    // The handler keeps its own copy of this object, because the one made by `openEditClassCourse`
    // is a temporary and gone when a later command arrives. The copy still reaches the shared
    // entry through its reference.
    buildOnce(
        page, [*this](wux_raw&, int command, void* data) { handle(command, data); },
        {icon::courses, Tint::courses, L"Edit a Class or Student Course"}, [this] { addControls(); });
    edited = {courseEntryOf(form.record(), row), form.kind};
    showEntry(page, edited.entry);
    // Set here because `showEntry` leaves the instructor out: the two pages show it in different
    // kinds of control.
    page.setEditText(id::instructor, edited.entry.course.instructor.fullName);
    page.show();
}

void EditClassCoursePage::addControls() const
{
    Form fields{page, contentArea(page).withWidth(fieldsWidth)};
    addLink(page, fields, L"Course", id::course);
    addCourseInstructorField(page, fields, id::instructor, id::chooseInstructor, id::clearInstructor);
    addNotice(page, fields);
    fields.addSubmit({.id = id::save, .caption = L"Save", .tooltip = L"Save changes to a Class Course"});
    addTakersList(page, {{id::deleteStudents, L"Delete Entry", icon::menuDelete}});
}

void EditClassCoursePage::handle(int command, const void* data) const
{
    switch (command) {
    case id::chooseInstructor:
        return pickInstructor(page, editCommands, [*this](const auto& chosen) { setInstructor(chosen); });
    // An empty instructor is accepted while editing, and `save` refuses it. The user can thus
    // clear the field first and choose afterwards.
    case id::clearInstructor: return setInstructor({});
    case id::deleteStudents: return deleteStudents();
    case id::save: return save();
    default: return handleEntry(page, edited.entry, command, data);
    }
}

void EditClassCoursePage::setInstructor(const CClass::instructor& instructor) const
{
    edited.entry.course.instructor = instructor;
    page.setEditText(id::instructor, instructor.fullName);
}

void EditClassCoursePage::deleteStudents() const
{
    const Action action{page, L"Deleting Student Failed"};
    if (!edited.entry.isStudentCourse)
        return action.fail(L"This is a Class Course. Removing Students is not permitted.");
    const auto names = someKeys(action, id::students, L"Student");
    if (names.empty())
        return;
    // Works on a copy, so that a refusal leaves the entry whole. With Ann, Ben and Cem as takers,
    // deleting Ann and Ben leaves Cem; deleting all three empties the copy, and the entry keeps
    // all three.
    Students staying = edited.entry.students;
    // The rows hold nothing but display names, so students are matched by these.
    for (const auto& name : names)
        std::erase_if(staying, [&](const auto& student) { return displayNameOf(student) == name; });
    if (staying.empty())
        return action.fail(L"Removing all Students from a Student Course is not permitted in this Page. To remove a "
                           L"Student Course, refer to the previous page");
    edited.entry.students = staying;
    showEntry(page, edited.entry);
}

// Writes the entry into the record that the class form holds, not to the database; that is left to
// the form's own Save. Until this point the record has not been changed, so leaving the page
// earlier costs nothing but the edits made here.
void EditClassCoursePage::save() const
{
    const Action action{page, L"Saving changes to Class Course Failed", editCommands};
    if (!action.check(!edited.entry.course.instructor.instructorID.empty(), L"Please select a Course Instructor"))
        return;
    const ClassForm form{page.window(), edited.form};
    changeCourseEntry(form.record(), edited.entry);
    // The form's list still shows the entry as it was, so it is filled again before the form is
    // shown.
    form.showCourses();
    form.page.show();
}

} // namespace

void openViewClassCourse(wux_raw& window, const std::wstring& classID, const CourseEntry& entry)
{
    const wux::Page page{window, viewPageName};
    buildOnce(page, viewClassCoursePage, {icon::courses, Tint::courses, L"View a Class or Student Course"},
              [&] { addViewControls(page); });
    // The entry is copied into the working state before the page is shown, since its links and its
    // list read from there and the caller's entry need not live on.
    stateOf(window).working<Viewed>().entry = entry;
    page.setText(id::classID, classID);
    page.setText(id::instructor, entry.course.instructor.fullName);
    showEntry(page, entry);
    page.show();
}

void openEditClassCourse(const ClassForm& form, std::size_t row)
{
    EditClassCoursePage{form.page.window()}.open(form, row);
}
