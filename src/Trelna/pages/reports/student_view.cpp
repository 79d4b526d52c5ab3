/*
 * Shows one student's term report with courses, averages and positions, and mails, exports,
 * charts, previews or prints it. One class serves three pages, one for each scope, which differ in
 * name, in clearance and in the positions they show. The figures are kept in the window's working
 * state under their scope, and not in the view: open stores them before fill reads them, and a
 * later command finds them there through its own copy of the view. Opening a scope again replaces
 * its figures and fills the page anew.
 */
#include "Trelna/pages/reports/student_view.h"

#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/common/print_preview.h"
#include "Trelna/pages/reports/bar_chart_page.h"
#include "Trelna/pages/reports/report_clearance.h"
#include "Trelna/pages/reports/student_mail.h"
#include "Trelna/pages/reports/student_printing.h"
#include "Trelna/pages/reports/workbook_export.h"
#include "Trelna/reports/results/figure_texts.h"
#include "platform/system/text.h"

namespace {

using Scope = StudentFigures::Scope;
using Student = CTermReportEngine::student;

namespace id {
enum : int {
    email = 100,
    pdf,
    workbook,
    chart,
    preview,
    print,

    heading,
    name,
    studentID,
    dateOfBirth,
    gender,
    address,
    className,
    classInstructor,
    programme,
    enrolled,
    courses,
    classAverage,
    streamAverage,
    studentAverage,
    classPosition,
    streamPosition,
};
} // namespace id

// These are enabled or disabled together by the clearance that open reads. The workbook and the
// chart are not among them and do not depend on it.
const std::vector<int> issuingControls{id::email, id::pdf, id::preview, id::print};
const std::vector<int> allControls{id::email, id::pdf, id::workbook, id::chart, id::preview, id::print, backId};

/// What each of the three views shows.
using ShownFigures = std::map<Scope, StudentFigures>;

// The name is also the source of noun, so a change here reaches the tooltips, the page's
// description and the title of the print preview.
std::wstring pageNameOf(Scope scope)
{
    switch (scope) {
    case Scope::inClass: return L"Student Class Term Report";
    case Scope::inStream: return L"Student Stream Term Report";
    default: return L"Student Term Report";
    }
}

/// "64.3 (C)", or "-" without a result.
template <class Result>
std::wstring averageText(const std::shared_ptr<Result>& result)
{
    // Serves the student's, the class's and the stream's figures alike, since it needs no more
    // than an average and a grade; a null pointer stands for figures that were not collected.
    return result ? nameWithId(shownPercentage(result->average), result->grade) : L"-";
}

/// A result that was not worked out with the class or the stream has no such average, which is not an average of 0.
std::wstring groupAverageText(const std::wstring& average)
{
    return average.empty() ? L"-" : shownPercentage(average);
}

std::vector<std::vector<std::wstring>> courseRows(const Student& student)
{
    std::vector<std::vector<std::wstring>> rows;
    for (const auto& row : student.courses)
        rows.push_back({textInParentheses(row.course), textBeforeParenthesis(row.course), row.instructor,
                        shownPercentage(row.percentage), row.grade, groupAverageText(row.classAverage),
                        groupAverageText(row.streamAverage)});
    return rows;
}

class StudentView {
public:
    StudentView(wux_raw& window, Scope scope) : window{window}, scope{scope} {}

    void open(StudentFigures figures) const;
    void serve(int command) const;

private:
    void addControls() const;
    void addTools(wux::Rect area) const;
    void addDetails(wux::Rect column) const;
    void addCourses(wux::Rect area) const;
    void addSummary(wux::Rect strip) const;
    void fill() const;

    void print() const;
    void preview() const;
    void exportWorkbook() const;

    // Looking up a scope that has not been opened would add an empty entry to the map, and the
    // callers dereference its student without a test. So open must have stored the figures first.
    StudentFigures& shown() const { return stateOf(window).working<ShownFigures>()[scope]; }
    // Turns "Student Class Term Report" into "student class term report", to fit into the middle
    // of a sentence.
    std::wstring noun() const { return toLower(page.name()); }

    // The page is initialised from the window and the scope, and therefore has to stay below both.
    wux_raw& window;
    Scope scope;
    wux::Page page{window, pageNameOf(scope)};
};

void StudentView::open(StudentFigures figures) const
{
    const CAppState& state = stateOf(window);
    // Decides for the stream scope. The other two scopes go on to the clearance for the student's
    // class, which has to be read and can fail.
    bool mayIssue = mayIssueStreamReports(state);
    if (std::wstring error;
        scope != Scope::inStream && !readMayIssueClassReports(state, figures.student->classID, mayIssue, error))
        return showError(window, {L"Reading Report Failed", error});

    // Stored only after the clearance has been read, so a failure leaves the former figures of
    // this scope in place. It must come before fill, which takes them from there.
    shown() = std::move(figures);
    // The handler holds a copy of the view, because the one that opens the page is gone once
    // showStudentReport returns. The copy has the window and the scope, and looks the figures up
    // at each command.
    buildOnce(
        page, [view = *this](wux_raw&, int command, void*) { view.serve(command); },
        {icon::students, Tint::termReports, L"View, preview or print " + noun()}, [this] { addControls(); });
    fill();
    // Set at each opening and not while building, as the next student may be in a class with
    // another clearance.
    page.enable(issuingControls, mayIssue);
    page.show();
}

void StudentView::addControls() const
{
    constexpr int toolsWidth = 200;
    constexpr int summaryHeight = 42;
    const wux::Rect area = contentArea(page);
    // The last 200 of the width are left free for the tools.
    const wux::Rect heading = area.withWidth(area.width() - toolsWidth).withHeight(Form::labelHeight);
    const wux::Rect name = heading.below(toolHeight);
    page.addText({.id = id::heading, .rect = heading, .colour = CAppState::clrTextGrey});
    page.addText({.id = id::name,
                  .rect = name,
                  .resize = wux::resize::wider,
                  .font = {.size = CAppState::largeFontSize},
                  .colour = CAppState::clrTheme});
    addTools({area.left, name.top - 4, area.right, name.bottom});

    // The details take a column of 210 on the left. To their right the summary has the lowest 42,
    // so with a bottom at 600 it starts at 558, and the courses fill the space above it.
    const wux::Rect details{area.left, name.bottom + 4, area.left + 210, area.bottom};
    const wux::Rect summary{details.right + margin, area.bottom - summaryHeight, area.right, area.bottom};
    addDetails(details);
    addCourses({summary.left, details.top, area.right, summary.top - Form::rowGap});
    addSummary(summary);
}

// The leading colons in the call reach the shared function, which this member of the same name
// would otherwise hide.
void StudentView::addTools(wux::Rect area) const
{
    ::addTools(page, area,
               {{id::email, icon::email, L"Email " + noun() + L" to parent/guardian"},
                {id::pdf, icon::exportPdf, L"Export " + noun() + L" to a PDF"},
                {id::workbook, icon::exportWorkbook, L"Export " + noun() + L" to a Microsoft Excel Workbook"},
                {id::chart, icon::viewChart, L"View " + noun() + L" as a bar chart"},
                {id::preview, icon::preview, L"Preview " + noun()},
                {id::print, icon::print, L"Print " + noun()}},
               wux::resize::right);
}

void StudentView::addDetails(wux::Rect column) const
{
    Form form{page, column};
    form.addValue(L"Student ID", id::studentID);
    form.addValue(L"DOB", id::dateOfBirth);
    form.addValue(L"Gender", id::gender);
    form.addValue(L"Address", id::address, 2);
    form.addValue(L"Class Name", id::className);
    form.addValue(L"Class Instructor", id::classInstructor);
    form.addValue(L"Programme", id::programme, 2);
    form.addValue(L"Enrolled", id::enrolled);
}

void StudentView::addCourses(wux::Rect area) const
{
    constexpr auto number = wux::columnType::number;
    page.addListview({.id = id::courses,
                      .rect = area,
                      .resize = wux::resize::fill,
                      .columns = {numberColumn,
                                  {L"Course ID", 78},
                                  {L"Course Name", 156},
                                  {L"Instructor", 114},
                                  {L"%", 52, number},
                                  {L"Grade", 60},
                                  {L"Class Average", 98, number},
                                  {L"Stream Average", 108, number}},
                      .keyColumn = L"Course ID"});
}

void StudentView::addSummary(wux::Rect strip) const
{
    // The loop walks through these and the columns side by side, so their order here is their
    // order on the page.
    const std::pair<int, const wchar_t*> figures[]{{id::classAverage, L"Class Average"},
                                                   {id::streamAverage, L"Stream Average"},
                                                   {id::studentAverage, L"Student Average"},
                                                   {id::classPosition, L"Class Position"},
                                                   {id::streamPosition, L"Stream Position"}};
    // The number of columns is taken from the array, so a figure added there gets its column and
    // the iterator cannot run past the end.
    auto columns = Form::columns(page, strip, std::size(figures), wux::resize::down);
    for (auto column = columns.begin(); const auto& [valueId, label] : figures) {
        // Averages of the group are set in the plain text colour, and the student's own figures in
        // the theme colour.
        const bool ofGroup = valueId == id::classAverage || valueId == id::streamAverage;
        page.addText({.id = valueId,
                      .rect = column++->row(label, valueId, 22),
                      .resize = wux::resize::down,
                      .font = {.size = CAppState::largeFontSize},
                      .colour = ofGroup ? CAppState::clrText : CAppState::clrTheme});
    }
}

void StudentView::fill() const
{
    const StudentFigures& figures = shown();
    const Student& student = *figures.student;
    // A position is shown only if the figures were worked out within that group. With the class
    // scope the class position appears and the stream position is "-"; with the stream scope both
    // appear; for a student alone both are "-", whatever the student's texts hold.
    const std::pair<int, std::wstring> texts[]{
        {id::heading, student.term + L" report for:"},
        {id::name, textBeforeParenthesis(student.studentLabel)},
        {id::studentID, textInParentheses(student.studentLabel)},
        {id::dateOfBirth, student.dateOfBirth},
        {id::gender, student.gender},
        {id::address, student.address},
        {id::className, student.classID},
        {id::classInstructor, student.classInstructor},
        {id::programme, student.programme},
        {id::enrolled, student.programmeStart},
        {id::classAverage, averageText(figures.classFigures)},
        {id::streamAverage, averageText(figures.streamFigures)},
        {id::studentAverage, averageText(figures.student)},
        {id::classPosition, scope == Scope::alone ? L"-" : student.classPositionText},
        {id::streamPosition, scope == Scope::inStream ? student.streamPositionText : L"-"}};
    for (const auto& [textId, text] : texts)
        page.setText(textId, text);
    page.fillList(id::courses, courseRows(student));
}

void StudentView::print() const
{
    const Action action{page, scope == Scope::alone ? L"Printing Student Report Failed" : L"Printing Report Failed",
                        allControls};
    // The print dialog has run by the next line, so a cancelled run is known there and ends
    // without a message.
    StudentPrintRun run;
    if (std::wstring error; !run.cancelled() && !run.print(shown(), error))
        action.fail(error);
}

void StudentView::preview() const
{
    const Action action{page, L"Making Print Preview Failed", allControls};
    // Refers to the entry in the working state without copying it. A std::map keeps such a
    // reference valid while entries for other scopes are added.
    const auto render = [&figures = shown()](const auto& folder, auto& files, std::wstring& error) {
        // The document lasts for one rendering, so the basis has to be adopted each time.
        CPrintStudentStreamReport document;
        adoptBasis(document, figures);
        return document.Preview(folder, files, *figures.student, figures.classFigures.get(),
                                figures.streamFigures.get(), error);
    };
    // The print action has its own copy of the view and does not depend on this object still being
    // there; it looks the figures up when it is used.
    const PrintPreview preview{.name = page.name() + L" - Print Preview",
                               .description = L"Preview or print " + noun(),
                               .render = render,
                               .print = [view = *this] { view.print(); }};
    if (std::wstring error; !showPrintPreview(window, preview, error))
        action.fail(error);
}

void StudentView::exportWorkbook() const
{
    const CBusyGuard busy{page, allControls};
    // Stays empty for a student alone, so that the worksheet is made without a group level.
    std::optional<ReportTable::Level> within;
    // With alone ruled out, a scope other than the class can only be the stream.
    if (scope != Scope::alone)
        within = scope == Scope::inClass ? ReportTable::Level::classLevel : ReportTable::Level::streamLevel;
    ::exportWorkbook(window, worksheetOf(*shown().student, within));
}

void StudentView::serve(int command) const
{
    switch (command) {
    // The temporary action lives until the call has returned, which is long enough for the mailer
    // that keeps a reference to it.
    case id::email: return emailStudentReport({page, L"Exporting to PDF Failed", allControls}, shown());
    case id::pdf: return exportStudentReport({page, L"Exporting to PDF Failed", allControls}, shown());
    case id::workbook: return exportWorkbook();
    case id::chart: return showBarChart(window, *shown().student);
    case id::preview: return preview();
    case id::print: return print();
    }
}

} // namespace

void showStudentReport(wux_raw& window, StudentFigures figures)
{
    // The scope is read before the figures are moved away. It selects both the page and the place
    // where the figures are stored.
    const StudentView view{window, figures.scope()};
    view.open(std::move(figures));
}
