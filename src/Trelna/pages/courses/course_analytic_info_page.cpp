/*
 * Shows where a course is used: the classes that list it, its instructors, its type and its years
 * in use, with buttons to archive or restore it. Each command builds a short-lived page object, so
 * the course on show is kept in the window's state between commands. `open` reads and analyses the
 * course before it touches the page, then stores it for `move` to act on. Commands that the page
 * does not know go to the shared frame, which runs the class list.
 */
#include "Trelna/pages/common/analytic_frame.h"
#include "Trelna/pages/courses/archiving.h"
#include "Trelna/pages/courses/course_lists.h"
#include "Trelna/pages/courses/requested_course.h"

namespace {

namespace id {
// The ids run on from the page's opening command, and the buttons' ids are the commands that the
// procedure below receives.
enum : int {
    open = entry::courseAnalyticInfo.command,
    type,
    years,
    instructor,
    availability,
    archive,
    unarchive,
};
} // namespace id

const std::vector<int> actionControls{id::instructor, id::archive, id::unarchive};
const std::wstring typeColumn = L"Course Type";
constexpr Colour studentCourseColour = rgb(0, 120, 240);

struct AnalysedCourse {
    CCourse::course course;
};

class CourseAnalyticInfoPage {
public:
    explicit CourseAnalyticInfoPage(wux_raw& window) : window{window} {}

    void open(const void* courseID) const;
    void viewPredominantInstructor() const;
    void move(const Archiving& archiving) const;
    void handleList(int command, const void* data) const { frame.handle(command, data); }

private:
    void addControls() const;
    void listClasses(const CCourse::course& course, const CCourse::courseAnalytics& analytics) const;

    wux_raw& window;
    // A reference into the window's state, so that `open` can store the course from a const method
    // and a later command's object finds it.
    CCourse::course& shown = stateOf(window).working<AnalysedCourse>().course;
    const wux::Page page{window, L"Course Analytic Info"};
    // Built from `page`, which must therefore stay declared before it.
    const AnalyticFrame frame{page,
                              {.subjectLabel = L"Course",
                               .factLabel = L"Grading Scheme",
                               .columns = {{L"Class ID", 220}, {L"Instructor", 240}, {typeColumn, 130}},
                               .viewInstructorLabel = L"View Instructor",
                               .busyControls = actionControls}};
};

void CourseAnalyticInfoPage::addControls() const
{
    Form side = frame.add(280);
    side.addValue(L"Type", id::type);
    side.addValue(L"Years in use", id::years);
    page.addText({.id = id::instructor,
                  .rect = side.row(L"Predominant Instructor", id::instructor, Form::labelHeight),
                  .resize = wux::resize::right,
                  .tooltip = L"Click to view Instructor Info",
                  .link = true});
    side.addValue(L"Availability", id::availability);
    // Both buttons take the same place, as `open` shows at most one of them.
    toArchive.addButton(page, side.remainder(), id::archive);
    fromArchive.addButton(page, side.remainder(), id::unarchive);
}

void CourseAnalyticInfoPage::listClasses(const CCourse::course& course, const CCourse::courseAnalytics& analytics) const
{
    AnalyticFrame::Content content{courseTextOf(course), course.gradingScheme,
                                   L"Course listed in " + counted(analytics.uses.size(), L"Class", L"Classes") +
                                       L"; taken by " + counted(analytics.instructors.size(), L"instructor")};
    // Each use is entered as a class course first; the loop after `fill` corrects the student
    // courses.
    for (const auto& use : analytics.uses)
        content.classes.push_back(
            {use.classID, nameWithId(use.instructorShortName, use.instructorID), L"Class Course"});
    frame.fill(content);
    // Cells can be set only once `fill` has made the rows. `row` counts along `uses`, so it must
    // advance for class courses too, or the colour would land on the wrong line.
    for (int row = 0; const auto& use : analytics.uses) {
        if (use.type == CClass::courseType::studentCourse)
            frame.setCell(row, {typeColumn, L"Student Course", studentCourseColour});
        ++row;
    }
}

void CourseAnalyticInfoPage::open(const void* courseID) const
{
    const Action action{page, readingCourseFailed};
    const auto course = readRequestedCourse(action, courseID);
    if (!course)
        return;
    CCourse::courseAnalytics analytics;
    // A failure here returns before anything is built or stored, so a course shown earlier stays
    // together with its own details.
    if (std::wstring error; !CCourse::analyseCourseUse(courseTextOf(*course), analytics, error))
        return action.fail(error);

    // The controls are built on the first opening; later ones just refill them, which is why every
    // value is set again below.
    buildOnce(page, courseAnalyticInfoPage, {icon::courses, Tint::courses, L"View analytic Course information"},
              [this] { addControls(); });
    shown = *course;
    listClasses(shown, analytics);
    page.setText(id::type, analytics.courseType);
    page.setText(id::years, analytics.yearsInUse);
    page.setText(id::instructor, analytics.predominantInstructor);
    page.setText(id::availability, availabilityText(shown.archived));
    // Without the right to manage records both buttons stay hidden. With it, an archived course
    // gets the restore button and any other the archive button.
    const bool mayMove = stateOf(window).mayManageRecords();
    page.setVisible(id::archive, mayMove && !shown.archived);
    page.setVisible(id::unarchive, mayMove && shown.archived);
    page.show();
}

void CourseAnalyticInfoPage::viewPredominantInstructor() const
{
    const CBusyGuard busy{page, actionControls};
    // The link's text carries the instructor's ID in parentheses. When none is found there, the
    // click does nothing.
    if (const auto instructorID = textInParentheses(page.text(id::instructor)); !instructorID.empty())
        entry::viewInstructor(window, instructorID);
}

void CourseAnalyticInfoPage::move(const Archiving& archiving) const
{
    // The right is tested again on the command itself, so hiding the buttons is not what the rule
    // rests on.
    if (!stateOf(window).mayManageRecords())
        return;
    const Action action{page, archiving.failureTitle(), actionControls};
    if (!confirm(window, archiving.question(L"'" + courseTextOf(shown) + L"'")))
        return;
    if (std::wstring error; !CCourse::setCourseArchived(shown.courseID, archiving.archived, error))
        return action.fail(error);

    // The course is moved, whether or not the lists can be read again to show it.
    std::wstring readError;
    // The lists are read again only when the user came from them. If that fails, the message says
    // that the change is stored but not shown, and the page is not left.
    if (window.previousPage() == courseListsPage(window).name() && !showCourseListsAgain(window, readError))
        return showSavedNotShown(window, archiving.texts().doneOne, readError);
    // A course just archived takes the user back to the selection; one that was restored stays on
    // show.
    if (archiving.archived && window.previousPage() == L"Select Course")
        page.leave();
    showSuccess(window, archiving.texts().doneOne);
}

} // namespace

void courseAnalyticInfoPage(wux_raw& window, int command, void* data)
{
    const CourseAnalyticInfoPage page{window};
    switch (command) {
    case id::open: return page.open(data);
    case id::instructor: return page.viewPredominantInstructor();
    case id::archive: return page.move(toArchive);
    case id::unarchive: return page.move(fromArchive);
    default: return page.handleList(command, data);
    }
}
