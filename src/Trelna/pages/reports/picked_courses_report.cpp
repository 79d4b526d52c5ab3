/*
 * Shows the students ranked over the picked courses, and beside them the courses of the selected
 * student. Opening stores the result and fills the ranking from it. A selection then finds the
 * student in the stored result by ID and reveals the right-hand list, without any request. The
 * export builds its worksheet from the same stored result.
 */
#include "Trelna/pages/reports/picked_courses_report.h"

#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/reports/ranking_list.h"
#include "Trelna/pages/reports/workbook_export.h"
#include "Trelna/reports/results/figure_texts.h"

namespace {

namespace id {
enum : int { term = 10339, group, students, viewStudent, viewCourse, studentLabel, courses, exportWorkbook };
}

using Student = CTermReportEngine::student;

void addControls(const wux::Page& page)
{
    const wux::Rect area = contentArea(page);
    const int middle = area.left + area.width() / 2;
    // The lists start below the heading and leave one margin between them, half on each side of
    // the middle. The hair line goes into that gap.
    const wux::Rect left{area.left, area.top + headingHeight, middle - margin / 2, area.bottom};
    const wux::Rect right{middle + margin / 2, left.top, area.right, area.bottom};
    constexpr int nameWidth = 170;
    // Each list takes half of any extra width: on a page 100 wider both grow by 50, and the right
    // one also moves by 50 to keep the gap.
    const auto growing = wux::resize::halfWider + wux::resize::taller;

    // Stops two tool heights short of the left list's width, so the heading does not run under the
    // export tool.
    addRankingHeading(page, area.withWidth(left.width() - 2 * toolHeight), id::term, id::group);
    addTools(page, left.above(toolHeight, 4),
             {{id::exportWorkbook, icon::exportWorkbook, L"Export " + page.name() + L" to a Microsoft Excel Workbook"}},
             wux::resize::halfRight);
    wux::Listview students = rankingList(ReportTable::Subject::students, numberColumn, nameWidth);
    students.id = id::students;
    students.rect = left;
    students.resize = growing;
    students.menu = {{id::viewStudent, L"View Student", icon::menuView}};
    page.addListview(students);

    page.addHairLine({.rect = left.rightOf(1, margin / 2), .resize = wux::resize::halfRight + wux::resize::taller});

    Form{page, right.above(headingHeight - Form::labelHeight), wux::resize::halfRight}.addHeading({}, id::studentLabel);
    wux::Listview courses = rankingList(ReportTable::Subject::courses, numberColumn, nameWidth);
    courses.id = id::courses;
    courses.rect = right;
    courses.resize = growing + wux::resize::halfRight;
    // Column 0 is the position, so this renames the name column. The key is the course ID's column
    // and is not affected.
    courses.columns[1].caption = L"Course";
    courses.menu = {{id::viewCourse, L"View Course", icon::menuView}};
    page.addListview(courses);
}

void showCourses(const wux::Page& page, const Student& student)
{
    std::vector<std::vector<std::wstring>> rows;
    for (const auto& course : student.courses)
        rows.push_back({textBeforeParenthesis(course.course), textInParentheses(course.course),
                        shownPercentage(course.percentage), course.grade});
    page.fillList(id::courses, rows);
    page.setText(id::studentLabel, student.studentLabel);
    // Both are hidden when the page opens, and are shown only once they hold this student's
    // figures.
    page.setVisible({id::studentLabel, id::courses}, true);
}

void showSelectedStudent(const wux::Page& page)
{
    const Action action{page, L"Reading Student Failed"};
    // Without a single selected student this is empty and equals no label's ID, so the search
    // below finds nobody and the page stays as it is.
    const auto studentID = singleKey(action, id::students, L"Student");
    // Class and stream results are different types that both have `students`, so the function
    // takes either. The search ends at the first match.
    resultShownOn(page).visit([&](const auto& result) {
        for (const Student& student : result.students)
            if (textInParentheses(student.studentLabel) == studentID)
                return showCourses(page, student);
    });
}

void exportMarks(const wux::Page& page)
{
    const CBusyGuard busy{page, {id::exportWorkbook}};
    const GroupResult& result = resultShownOn(page);
    // Each kind of result has a worksheet of its own, so the choice is made here and not through
    // `visit`.
    exportWorkbook(page.window(),
                   result.ofStream ? streamingWorksheet(*result.ofStream) : classScheduleWorksheet(*result.ofClass));
}

} // namespace

void openPickedCoursesReport(wux_raw& window, const PickedCoursesKind& kind, const GroupResult& result)
{
    const std::wstring name = kind.name;
    const wux::Page page{window, name + L" Report"};
    const auto procedure = [page](wux_raw&, int command, void* data) {
        // A double click arrives under the list's ID as well. It is left out, so that the courses
        // are filled by the selection alone.
        if (command == id::students && !wux::isDoubleClick(data))
            showSelectedStudent(page);
        else if (command == id::exportWorkbook)
            exportMarks(page);
    };
    buildOnce(page, procedure, {kind.icon, kind.tint, kind.reportDescription}, [&] { addControls(page); });

    // Stored before the ranking is filled, so that a selection is looked up in the result that the
    // list shows.
    resultShownOn(page) = result;
    const ReportTable table = result.students();
    page.setText(id::term, table.term + L" " + name + L" report for:");
    page.setText(id::group, table.group);
    fillRanking(page, id::students, table);
    // Hides the courses of a student selected during an earlier opening, who may not be in this
    // result.
    page.setVisible({id::studentLabel, id::courses}, false);
    page.show();
}
