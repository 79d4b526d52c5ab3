// The Class Register Overview page: how often each student of a class was present over a term's registers.

#include "Trelna/pages/common/class_chooser.h"
#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/registers/registers.h"

using wux::Rect;

namespace {

const ClassChooser::Ids chooserIds{.year = id::overviewYear, .term = id::overviewTerm, .classBox = id::overviewClass};
const std::vector<int> chooserControls{id::overviewYear, id::overviewTerm, id::overviewClass};
// Shown and hidden together, as the opposite of id::noStats: hideResults hides both, and a
// successful showAttendance shows one of the two, depending on whether there are rows.
const std::vector<int> details{id::overviewChart, id::summary, id::overviewList};

// Keeps no results of its own. A new object serves each command and reads the choice from the
// controls, so what is on show lives in the controls alone.
class OverviewPage {
public:
    explicit OverviewPage(wux_raw& window) : window{window} {}

    void open() const;
    void chooseYear() const;
    void showAttendance() const;
    void viewStudent() const;

private:
    void addControls() const;
    void hideResults() const;

    // Declared ahead of page and chooser, which are initialised from it in this order.
    wux_raw& window;
    const wux::Page page{window, pageName::overview};
    const ClassChooser chooser{page, chooserIds};
};

void OverviewPage::open() const
{
    buildOnce(page, classRegisterPage,
              {icon::registerOverview, Tint::registerOverview, L"View overall Student attendance", id::overviewRefresh},
              [this] { addControls(); });
    page.show();
}

void OverviewPage::addControls() const
{
    const Rect area = contentArea(page);
    Rect column = area.withHeight(Form::labelHeight + Form::fieldHeight);
    // Cuts the fields off the left of the row: each call takes its width and moves the left edge a
    // margin past it. With a margin of 10 and a start at 0 the fields span 0 to 100, 110 to 280
    // and 290 to 500, so the order of the calls is the order on the page.
    const auto next = [&](int width) {
        const Rect rect = column.withWidth(width);
        column.left = rect.right + margin;
        return Form{page, rect};
    };
    next(100).addComboBox(L"Year", {.id = id::overviewYear, .items = yearChoices()});
    next(170).addComboBox(L"Term", {.id = id::overviewTerm});
    next(210).addComboBox(L"Class", {.id = id::overviewClass});

    const Rect results{area.left, column.bottom + margin, area.right, area.bottom};
    // Lies at the same top left corner as the summary, so the two must not be visible together.
    page.addImage({.id = id::noStats,
                   .rect = results.withHeight(26).withWidth(300),
                   .icon = icon::attention,
                   .caption = L"No register stats for selection",
                   .iconSize = CAppState::smallIconSize,
                   .colour = CAppState::clrOrange});
    const Rect chart{results.right - 280, results.top, results.right, results.top + 240};
    page.addPieChart({.id = id::overviewChart,
                      .rect = chart,
                      .resize = wux::resize::right,
                      .content = attendanceChart(stateOf(window), L"Overall Attendance Ratio", 0, 0)});
    const Rect list{results.left, results.top, chart.left - margin, results.bottom};
    page.addText({.id = id::summary,
                  .rect = list.withHeight(Form::labelHeight),
                  .resize = wux::resize::wider,
                  .text = L"Students"});
    // The rows filled in by showAttendance have no cell for the number column and begin with the
    // name. The key column is what lets viewStudent get the student's ID from the selected row.
    page.addListview({.id = id::overviewList,
                      .rect = {list.left, list.top + Form::labelHeight + 4, list.right, list.bottom},
                      .resize = wux::resize::fill,
                      .columns = {numberColumn,
                                  {L"Name", 120},
                                  {L"Surname", 120},
                                  {L"Student ID", 100},
                                  {L"Attendance", 90},
                                  {L"Percentage", 80}},
                      .keyColumn = L"Student ID",
                      .menu = {{id::overviewViewStudent, L"View Student", icon::menuView, true}}});
    hideResults();
}

void OverviewPage::hideResults() const
{
    page.setVisible(details, false);
    page.setVisible(id::noStats, false);
}

void OverviewPage::chooseYear() const
{
    const Action action{page, L"Reading Terms Failed", chooserControls};
    // The results belong to the choice made before, so they go before the lists of the new year
    // are read, even if that read fails.
    hideResults();
    const auto classes = chooser.listYear(action, ClassChooser::Offer::led);
    // The notice speaks of classes the user leads, so it is kept to Instructors.
    if (classes == 0u && stateOf(window).userIs(userPosition::instructor))
        window.notX({.title = L"No Classes Found",
                     .text = L"There is no Class in the year " + chooser.choice().year +
                             L" within which you're a Class Instructor",
                     .icon = icon::attention});
}

void OverviewPage::showAttendance() const
{
    const Action action{page, L"Showing Attendance Failed", chooserControls};
    hideResults();
    const ClassChoice choice = chooser.choice();
    // Checked in order, so the first thing missing is the one reported. A missing class ends the
    // command without a message, because choosing a term leads here as well, when the class may
    // still be open.
    if (!action.check(!choice.year.empty(), L"Please select the year") ||
        !action.check(!choice.termID.empty(), L"Please select the term") || choice.classID.empty())
        return;
    std::map<std::wstring, CClassRegister::studentAttendance> overview;
    if (std::wstring error; !CClassRegister::readRegisterOverview(choice.termID, choice.classID, overview, error))
        return action.fail(error);

    int present = 0;
    int absent = 0;
    int days = 0;
    std::vector<std::vector<std::wstring>> rows;
    // The map is sorted by its key, so the rows come in the order of the student IDs. A student
    // present on 18 of 20 days gets "18 of 20" and 90 percent.
    for (const auto& [studentID, line] : overview) {
        rows.push_back({line.names, line.surname, studentID,
                        std::to_wstring(line.present) + L" of " + std::to_wstring(line.total),
                        formatFixed(line.present * 100.0 / line.total, 1)});
        present += line.present;
        absent += line.absent;
        days += line.total;
    }
    page.fillList(id::overviewList, rows);
    page.setPieChart(
        id::overviewChart,
        attendanceChart(stateOf(window), L"Average Student Attendance Ratio for this term", present, absent));
    // The averages are per student. Two students with 18 of 20 and 15 of 20 add up to 33 and 40,
    // which gives 16.5 of 20. Without rows the average is 0 and nothing is divided.
    const auto students = static_cast<double>(rows.size());
    const auto average = [&](int total) { return formatFixed(rows.empty() ? 0 : total / students, 1); };
    page.setText(id::summary, counted(rows.size(), L"Student") + L", average attendance: " + average(present) +
                                  L" of " + average(days));
    page.setVisible(details, !rows.empty());
    page.setVisible(id::noStats, rows.empty());
}

void OverviewPage::viewStudent() const
{
    const Action action{page, L"Viewing Student Failed"};
    if (const auto studentID = singleKey(action, id::overviewList, L"Student"))
        entry::viewStudent(window, *studentID);
}

} // namespace

void openRegisterOverview(wux_raw& window)
{
    OverviewPage{window}.open();
}

void registerOverviewCommand(wux_raw& window, int command, void*)
{
    const OverviewPage page{window};
    switch (command) {
    case id::overviewYear: return page.chooseYear();
    // These share one path, since showAttendance reads the whole choice anew whichever control has
    // changed.
    case id::overviewTerm:
    case id::overviewClass:
    case id::overviewRefresh: return page.showAttendance();
    case id::overviewViewStudent: return page.viewStudent();
    }
}
