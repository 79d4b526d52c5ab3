/*
 * Runs the page on which a year, a term and a class are chosen, the class's students are listed,
 * and a report is generated for one of them or printed for several. Commands reach serve, which
 * makes a new page object for each, so nothing may be kept in its members from one command to the
 * next: the choices and the selection are read from the controls every time. Choosing a year
 * empties the list, and choosing a term or class fills it again.
 */
#include "Trelna/pages/reports/student_reports_page.h"

#include "Trelna/pages/common/class_chooser.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/reports/listed_students.h"
#include "Trelna/pages/reports/report_clearance.h"
#include "Trelna/pages/reports/student_printing.h"
#include "Trelna/pages/reports/student_view.h"

namespace {

namespace id {
// The numbers count up from 100, so year is 101 and progress is 108; an entry put in between
// shifts those after it.
enum : int { refresh = 100, year, term, classBox, list, generate, print, viewStudent, progress };
} // namespace id

const std::vector<int> controls{id::refresh, id::year, id::term, id::classBox, id::generate};
const std::vector<int> controlsAndBack{id::refresh, id::year, id::term, id::classBox, id::generate, backId};

constexpr const wchar_t* generatingFailed = L"Generating Student Report Failed";

class StudentReportsPage {
public:
    explicit StudentReportsPage(wux_raw& window) : window{window} {}

    void open() const;
    void listYear() const;
    void changeTerm() const;
    void listStudents() const;
    void generate() const;
    void printReports() const;
    void viewStudent() const { ListedStudents{page, id::list, controls}.viewStudent(); }

private:
    void addControls() const;
    std::vector<std::wstring> selectedLabels() const;

    // The page is built from the window, and the chooser and the engine from what stands above
    // them, so the order of these members matters.
    wux_raw& window;
    const wux::Page page{window, L"Student Term Reports"};
    const ClassChooser chooser{page, {id::year, id::term, id::classBox}};
    // As the object is made for each command, the engine works with the averaging setting in force
    // at that command.
    const CTermReportEngine engine{stateOf(window).forceAveraging};
};

void serve(wux_raw& window, int command, void* data)
{
    const StudentReportsPage page{window};
    switch (command) {
    case id::year: return page.listYear();
    case id::term: return page.changeTerm();
    case id::refresh:
    case id::classBox: return page.listStudents();
    // The list also sends this command for other events than a double click, and those are
    // ignored.
    case id::list: return wux::isDoubleClick(data) ? page.generate() : void();
    case id::generate: return page.generate();
    case id::print: return page.printReports();
    case id::viewStudent: return page.viewStudent();
    }
}

void StudentReportsPage::open() const
{
    const PageHeader header{icon::students, Tint::termReports, L"Generate student term reports", id::refresh};
    buildOnce(page, serve, header, [this] { addControls(); });
    page.show();
}

void StudentReportsPage::addControls() const
{
    constexpr int submitHeight = 44;
    const wux::Rect area = contentArea(page).withWidth(620);
    auto columns = Form::columns(page, area, 2);
    chooser.add(columns[0], columns[1]);

    // Starts below what the chooser has taken of the first column, but is widened to the whole 620
    // of the area, across both columns.
    Form students{page, columns[0].remainder().withWidth(area.width())};
    // Besides the label and a gap, 44 is held back so that the submit row fits below the list.
    const int listHeight = students.remainder().height() - Form::labelHeight - Form::rowGap - submitHeight;
    page.addListview({.id = id::list,
                      .rect = students.row(L"Students", id::list, listHeight),
                      .resize = wux::resize::taller,
                      .columns = {numberColumn, {L"Name", 220}, {L"Surname", 190}, {L"Student ID", 140}},
                      .keyColumn = L"Student ID",
                      .menu = {{id::generate, L"Generate Report", icon::menuEdit, true},
                               {id::print, L"Print Report", icon::menuPrint},
                               {id::viewStudent, L"View Student", icon::menuView}}});

    Form{page, students.remainder(), wux::resize::down}.addSubmit(
        {.id = id::generate, .caption = L"Generate", .tooltip = L"Generate student term report"}, id::progress);
}

void StudentReportsPage::listYear() const
{
    const Action action{page, L"Reading Terms Failed", controls};
    const std::wstring classesFailed = L"Reading Classes Failed";
    // Emptied before anything is read, so that the students of the former year do not stay beside
    // the new choice, even if reading fails.
    page.fillList(id::list, {});
    if (chooser.listYear(action, ClassChooser::Offer::all, classesFailed) == 0u)
        showError(window, {classesFailed, L"There doesn't seem to be any classes in the selected year within which "
                                          L"you're an instructor"});
}

void StudentReportsPage::changeTerm() const
{
    // Without a class, listStudents could do no more than empty the list and perhaps ask for the
    // term.
    if (!chooser.choice().classID.empty())
        listStudents();
}

void StudentReportsPage::listStudents() const
{
    const Action action{page, L"Reading Class Failed", controls};
    page.fillList(id::list, {});
    const ClassChoice choice = chooser.choice();
    // A missing term is answered with a message, while a missing class just leaves the list empty.
    if (!action.check(!choice.termID.empty(), L"Please select the term") || choice.classID.empty())
        return;
    CClass::classInfo record;
    if (std::wstring error; !CClass::readClassForTerm(choice.classID, choice.termID, record, error))
        return action.fail(error);

    std::vector<std::vector<std::wstring>> rows;
    // The values follow the order of the columns after the number column.
    for (const auto& student : record.students)
        rows.push_back({student.name, student.surname, student.studentID});
    page.fillList(id::list, rows);
}

std::vector<std::wstring> StudentReportsPage::selectedLabels() const
{
    std::vector<std::wstring> labels;
    // Gives labels such as "Ann Lee (S1)". The ID in the parentheses is what tells namesakes
    // apart, and other code cuts it out of the label again.
    for (const auto& row : page.selectedRows(id::list))
        labels.push_back(nameWithId(row.text(L"Name") + L" " + row.text(L"Surname"), row.text(L"Student ID")));
    return labels;
}

void StudentReportsPage::generate() const
{
    const Action action{page, generatingFailed, controlsAndBack};
    const auto choice = chooser.requireFromTerm(action);
    if (!choice || !singleKey(action, id::list, L"Student"))
        return;
    // Taking the front relies on singleKey having passed, since with nothing selected there would
    // be no first label.
    const std::wstring label = selectedLabels().front();
    const ProgressBar progress{page, id::progress};
    CTermReportEngine::student result;
    // Shared, because the figures that are handed to the view go on using it after this function
    // has returned.
    auto basis = std::make_shared<ReportBasis>();
    if (std::wstring error;
        !engine.CollectStudent(label, choice->classID, choice->termID, result, progress, error, basis.get()))
        return action.fail(error);
    showStudentReport(window, figuresOf(std::move(result), std::move(basis)));
}

void StudentReportsPage::printReports() const
{
    const Action action{page, generatingFailed, controlsAndBack};
    const auto choice = chooser.requireFromTerm(action);
    if (!choice)
        return;
    // Taken before the first request, during which the user could select others.
    const auto labels = selectedLabels();
    // Asked once for the class and before the print dialog, so that nobody chooses a printer for
    // reports that may not be issued.
    if (std::wstring error; !checkMayIssueClassReports(stateOf(window), choice->classID, error))
        return action.fail(error);
    if (labels.empty())
        return action.fail(L"Check to make sure at least one Student is selected in the list");

    const ProgressBar progress{page, id::progress};
    page.setProgress(id::progress, wux::busyProgress);
    // Making the run opens the print dialog, so the checks have to stand above this line.
    StudentPrintRun run;
    if (run.cancelled())
        return;
    BatchFailures failures;
    // One basis serves the figures of all the students in this run.
    const auto basis = std::make_shared<ReportBasis>();
    // A student without a result is noted with the reason, and the others are still printed.
    for (auto& [result, error] : engine.CollectStudents(labels, choice->classID, choice->termID, basis.get())) {
        if (result)
            run.print(figuresOf(std::move(*result), basis), failures);
        else
            failures.note(error);
    }
    failures.report(window);
}

} // namespace

void openStudentTermReports(wux_raw& window)
{
    StudentReportsPage{window}.open();
}
