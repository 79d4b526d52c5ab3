// Class Course and Student Course: a course and its instructor, for the whole class or for the selected students.

#include "Trelna/pages/classes/class_controls.h"
#include "Trelna/pages/classes/class_form.h"
#include "Trelna/pages/classes/class_pages.h"

namespace {

namespace id {
enum : int { course = 100, chooseCourse, clearCourse, instructor, chooseInstructor, clearInstructor, add };
}

// The page's buttons without its two text fields; both pickers and the Action in addToClass are
// given this list.
const std::vector<int> commands{id::chooseCourse, id::clearCourse, id::chooseInstructor, id::clearInstructor, id::add};

struct Variant {
    std::wstring pageName;
    PageHeader header;
    std::wstring buttonCaption;
    std::wstring buttonTooltip;
    std::wstring failureTitle;
    // When set, addToClass insists on selected students and calls enrolInCourse instead of
    // addClassCourse.
    bool forSomeStudents = false;
};

const Variant classCourse{L"Class Course",
                          {icon::manageClasses, Tint::manageClasses, L"Add a Course to a Class"},
                          L"Add",
                          L"Add Course to Class",
                          L"Adding Class Course Failed"};

const Variant studentCourse{
    L"Student Course",
    {icon::courses, Tint::courses, L"Enroll a Student to a course that not all class students may enroll in"},
    L"Enroll",
    L"Enroll Student to Course",
    L"Adding Student Course Failed",
    true};

/// What a page has been given. The course stays from one opening to the next.
struct Choice {
    ClassForm::Kind form{};
    CClass::course course;
};

struct Choices {
    std::map<std::wstring, Choice> byPage;
};

class AddCoursePage {
public:
    AddCoursePage(wux_raw& window, const Variant& variant) : variant{variant}, page{window, variant.pageName} {}

    void open(const ClassForm& opener) const;

private:
    void addControls() const;
    void handle(int command) const;
    void setCourse(const std::wstring& courseText) const;
    void setInstructor(const CClass::instructor& instructor) const;
    void addToClass() const;

    // Kept in the window's state under the page's name, because AddCoursePage objects are
    // short-lived. The two variants have different names and so separate choices; the first access
    // creates an empty one.
    Choice& choice() const { return stateOf(page.window()).working<Choices>().byPage[page.name()]; }
    ClassForm form() const { return {page.window(), choice().form}; }

    // A reference is enough, even in the copies that callbacks hold, because both variants are
    // constants that live until the program ends.
    const Variant& variant;
    wux::Page page;
};

void AddCoursePage::open(const ClassForm& opener) const
{
    // The command handler captures a copy: the page object is a temporary of openClassCourse or
    // openStudentCourse and is gone by the time a button is clicked.
    buildOnce(
        page, [*this](wux_raw&, int command, void*) { handle(command); }, variant.header, [this] { addControls(); });
    // Set at every opening, outside buildOnce, because the same page serves the forms of either
    // kind. Without it, form() would lead back to whichever form opened the page before.
    choice().form = opener.kind;
    page.show();
}

void AddCoursePage::addControls() const
{
    Form fields{page, contentArea(page).withWidth(400)};
    addChoiceField(page, fields, L"Course", id::course,
                   {{id::chooseCourse, icon::add, L"Click to select a Course"},
                    {id::clearCourse, icon::remove, L"Click to delete the Course"}});
    addCourseInstructorField(page, fields, id::instructor, id::chooseInstructor, id::clearInstructor);
    fields.addSubmit({.id = id::add, .caption = variant.buttonCaption, .tooltip = variant.buttonTooltip});
}

void AddCoursePage::handle(int command) const
{
    switch (command) {
    case id::chooseCourse:
        return pickCourse(page, commands, form().record(), [*this](const auto& chosen) { setCourse(chosen); });
    case id::clearCourse: return setCourse({});
    case id::chooseInstructor:
        return pickInstructor(page, commands, [*this](const auto& chosen) { setInstructor(chosen); });
    case id::clearInstructor: return setInstructor({});
    case id::add: return addToClass();
    }
}

void AddCoursePage::setCourse(const std::wstring& courseText) const
{
    // The choice and the field change together, since addToClass reads the choice and not the
    // field. Clearing passes an empty text, which addToClass then refuses.
    choice().course.courseText = courseText;
    page.setEditText(id::course, courseText);
}

void AddCoursePage::setInstructor(const CClass::instructor& instructor) const
{
    // The field shows the name alone; the ID that addToClass checks exists only in the choice.
    choice().course.instructor = instructor;
    page.setEditText(id::instructor, instructor.fullName);
}

void AddCoursePage::addToClass() const
{
    const Action action{page, variant.failureTitle, commands};
    const CClass::course& course = choice().course;
    // Read from the form's list at the click, so a selection changed after this page was opened
    // counts.
    const Students students = form().selectedStudents();
    if (variant.forSomeStudents && students.empty())
        return action.fail(L"Check to make sure at least one Student is selected in the list");
    if (!action.check(!course.courseText.empty(), L"Please select a Course") ||
        !action.check(!course.instructor.instructorID.empty(), L"Please select a Course Instructor"))
        return;

    auto& record = form().record();
    // A class course is refused if the class has it in either way, a student course only if the
    // whole class takes it. Enrolling more students in an existing student course therefore
    // succeeds. After a refusal the record is unchanged and this page stays open.
    if (!(variant.forSomeStudents ? enrolInCourse(record, course, students) : addClassCourse(record, course)))
        return action.fail(L"The course has already been added to the Class");
    // Only the record that the form holds has changed, so its list is filled again before the form
    // returns to view.
    form().showCourses();
    form().page.show();
}

} // namespace

void openClassCourse(const ClassForm& form)
{
    AddCoursePage{form.page.window(), classCourse}.open(form);
}

void openStudentCourse(const ClassForm& form)
{
    AddCoursePage{form.page.window(), studentCourse}.open(form);
}
