/*
 * Shows for a term and class what the students must pay, have paid and still owe, and starts the
 * work on fee structures, discounts, invoices and payments. A year fills the lists of terms and
 * classes; a single selected class together with a term then has its fees read and computed. The
 * result goes into the window's fee status, from which this page draws its list, totals and chart
 * and which the discount page reads too. feesPage receives the commands, handles this page's own
 * through a FeesPage object and passes the others on.
 */
#include "Trelna/pages/common/class_chooser.h"
#include "Trelna/pages/common/fees_selection.h"
#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/pages/fees/fee_pages.h"
#include "Trelna/tables/fees/amounts.h"
#include "platform/system/numbers.h"

namespace {

namespace id {
// Names without a value count on from the one before. viewClassFees to deleteClassFees thus follow
// directly after feesControl::classList, and a change to that constant moves them as well.
enum : int {
    open = entry::fees.command,
    yearBox = 23005,
    term = feesControl::term,
    viewStatus,
    classList = feesControl::classList,
    viewClassFees,
    addClassFees,
    editClassFees,
    deleteClassFees,
    currency = 23015,
    studentList = feesControl::studentList,
    viewStudent,
    viewStudentFees,
    addStudentFees,
    editStudentFees,
    deleteStudentFees,
    discount,
    printInvoice,
    previewInvoice,
    emailInvoice,
    invoicePdf,
    viewPayments,
    payFees,
    expected = 23032,
    paid = 23034,
    overpaid = 23036,
    owed = 23038,
    chart,
    streamDefined,
    classDefined,
    studentDefined,
    recompute = entry::recomputeFees.command,
};
// feesPage hands these four commands to invoiceCommand as they are, so the numbers must agree.
// Here they merely result from counting on from studentList: a name inserted before them would
// shift them, and the build stops at this line.
static_assert(printInvoice == invoiceCommands::print && previewInvoice == invoiceCommands::preview &&
              emailInvoice == invoiceCommands::email && invoicePdf == invoiceCommands::pdf);
} // namespace id

/// Every control that shows a computation's result, but for the expected, paid, overpaid and owed totals' captions.
const std::vector<int> results{id::currency, id::studentList, id::expected,      id::paid,         id::overpaid,
                               id::owed,     id::chart,       id::streamDefined, id::classDefined, id::studentDefined};
// The captions have identifiers of their own, which labelOf derives from those of the totals. They
// must be shown and hidden along with results.
const std::vector<int> captions{labelOf(id::expected), labelOf(id::paid), labelOf(id::overpaid), labelOf(id::owed)};
const std::vector<int> selectors{id::yearBox, id::term};

constexpr const wchar_t* calculatingFailed = L"Calculating Fees Failed";

// Relies on the wording that paymentStatus returns. Any text other than "not paid" and "partial"
// comes out green, so a changed wording there would change the colour here without an error.
Colour statusColour(const std::wstring& status)
{
    if (status == L"not paid")
        return CAppState::clrRed;
    return status == L"partial" ? CAppState::clrTextGrey : CAppState::clrGreen;
}

// The field names have to match the columns that addControls gives the student list. The discount
// page also asks a row for Name, Surname and Student ID by these names, so renaming one affects
// both places.
wux::listviewRow rowOf(std::size_t number, const studentFeeSummary& student)
{
    const std::wstring status = paymentStatus(student);
    return {{L"#", std::to_wstring(number)},
            {L"Name", student.name},
            {L"Surname", student.surname},
            {L"Student ID", student.studentId},
            {L"Status", status, statusColour(status)},
            {L"Courses", std::to_wstring(student.courses)},
            {L"Total Fees", moneyText(student.totalFees)},
            {L"Paid", moneyText(student.paid)},
            {L"Owed", moneyText(student.owed)},
            {L"Overpayment", moneyText(student.overpayment)}};
}

// Made anew for each command in feesPage, so it keeps nothing but the window and page. The
// selection lives in the controls and the computed fees in the window, so the methods can be
// const.
class FeesPage {
public:
    explicit FeesPage(wux_raw& window) : window{window} {}

    void open() const;
    void listYear() const;
    void followTerm() const;
    void recompute() const;
    void showClass(const void* listEvent) const;
    void showStatus() const;
    void followStudent(const void* listEvent) const;
    void viewStudent() const;

private:
    void addControls() const;
    // Takes the figures out of sight but clears neither the controls nor the window's fee status.
    // It is called before a new choice is evaluated, so that old figures do not stand beside a
    // class they do not belong to.
    void hideResults() const
    {
        page.setVisible(results, false);
        page.setVisible(captions, false);
    }
    void showResults(const FeeStatus& status) const;

    wux_raw& window;
    const wux::Page page{window, feesPageName};
};

// Reads no fees: the terms and classes are listed when a year is chosen, and the figures follow
// with a class. The result controls start out hidden, because addControls ends with hideResults.
void FeesPage::open() const
{
    const CBusyGuard busy{{window, CAppState::appName}, {}};
    buildOnce(page, feesPage, {icon::fees, Tint::fees, L"View the status of student fees"}, [this] { addControls(); });
    page.show();
}

// Puts the chooser on the left, the student list on the right and, below that list, a band with
// the indicators, the chart and the totals. The positions are worked out by hand from the content
// area, so a change to one part has to be carried over to its neighbours.
void FeesPage::addControls() const
{
    const wux::Rect area = contentArea(page);
    Form chooser{page, area.withWidth(200)};
    chooser.addComboBox(L"Year", {.id = id::yearBox, .items = yearChoices()});
    chooser.addComboBox(L"Term/Semester", {.id = id::term});
    page.addListview({.id = id::classList,
                      .rect = chooser.remainder(),
                      .resize = wux::resize::taller,
                      .columns = {numberColumn, {L"Class ID", 145}},
                      .keyColumn = L"Class ID",
                      .menu = {{id::viewStatus, L"View Fees Status", icon::menuView, true},
                               wux::menuSeparator,
                               {id::viewClassFees, L"View Class Fee Structure", icon::menuView},
                               {id::editClassFees, L"Edit Class Fee Structure", icon::menuEdit},
                               {id::addClassFees, L"Add Class Fee Structure", icon::menuAdd},
                               {id::deleteClassFees, L"Delete Class Fee Structure", icon::menuDelete}}});

    // The 200 is the width of the chooser above, so the two must change together. The band takes
    // the lowest 100 of this area, and the student list ends 10 above it.
    const wux::Rect right{area.left + 200 + margin, area.top, area.right, area.bottom};
    const wux::Rect band{right.left, right.bottom - 100, right.right, right.bottom};
    page.addText({.id = id::currency, .rect = wux::Rect::at(right.left, right.top, 300, 17), .text = L"Currency: "});
    page.addListview({.id = id::studentList,
                      .rect = {right.left, right.top + 20, right.right, band.top - 10},
                      .resize = wux::resize::fill,
                      .columns = {numberColumn,
                                  {L"Name", 85},
                                  {L"Surname", 85},
                                  {L"Student ID", 80},
                                  {L"Status", 60},
                                  {L"Courses", 55, wux::columnType::number},
                                  {L"Total Fees", 70, wux::columnType::number},
                                  {L"Paid", 70, wux::columnType::number},
                                  {L"Owed", 70, wux::columnType::number},
                                  {L"Overpayment", 85, wux::columnType::number}},
                      .keyColumn = L"Student ID",
                      .menu = {{id::viewStudent, L"View Student", icon::menuView, true},
                               wux::menuSeparator,
                               {id::viewPayments, L"View Payments", icon::menuView},
                               {id::payFees, L"Pay Fees", icon::menuPay},
                               wux::menuSeparator,
                               {id::viewStudentFees, L"View Student Fee Structure", icon::menuView},
                               {id::editStudentFees, L"Edit Student Fee Structure", icon::menuEdit},
                               {id::addStudentFees, L"Add Student Fee Structure", icon::menuAdd},
                               {id::deleteStudentFees, L"Delete Student Fee Structure", icon::menuDelete},
                               wux::menuSeparator,
                               {id::discount, L"Student Discount", icon::menuDiscount},
                               wux::menuSeparator,
                               {id::printInvoice, L"Print Invoice", icon::menuPrint},
                               {id::previewInvoice, L"Preview Invoice", icon::menuView},
                               {id::emailInvoice, L"Email Invoice", icon::menuEmail},
                               {id::invoicePdf, L"Publish Invoice to PDF", icon::menuPdf}}});

    const std::pair<int, const wchar_t*> indicators[]{
        {id::streamDefined, L"Stream"}, {id::classDefined, L"Class"}, {id::studentDefined, L"Student"}};
    // row goes up once for each indicator, which puts them 4, 29 and 54 below the top of the band.
    // They begin with the "not defined" icon; showResults sets the first two later and
    // followStudent the third.
    for (int row = 0; const auto& [indicator, level] : indicators)
        page.addImage({.id = indicator,
                       .rect = wux::Rect::at(band.left, band.top + 4 + 25 * row++, 200, 22),
                       .resize = wux::resize::down,
                       .icon = icon::notDefined,
                       .caption = std::wstring{level} + L" Fee Structure",
                       .tooltip = std::wstring{L"Whether the "} + level + L" Fee Structure is defined",
                       .iconSize = 16,
                       .font = {.size = CAppState::smallFontSize},
                       .textColour = CAppState::clrTextGrey});

    // The chart is 220 wide, from 470 to 250 left of the band's right edge. The space to the right
    // of it belongs to the totals and their captions.
    page.addPieChart({.id = id::chart,
                      .rect = {band.right - 470, band.top - 5, band.right - 250, band.bottom},
                      .resize = wux::resize::corner,
                      .content = {.title = L"Payment Ratio"}});

    const std::pair<int, const wchar_t*> totals[]{{id::expected, L"Total Expected:"},
                                                  {id::paid, L"Total Paid:"},
                                                  {id::overpaid, L"Total Over Payment:"},
                                                  {id::owed, L"Total Owed:"}};
    // Runs parallel to totals: a colour belongs to the total at the same index. A total that is
    // added or moved needs its colour in the same place, or the loop below reads the wrong one or
    // past the end.
    const Colour colours[]{CAppState::clrText, CAppState::clrGreen, CAppState::clrText, CAppState::clrRed};
    for (int row = 0; const auto& [total, caption] : totals) {
        // row is raised only in the last field of the value's text, so the rectangle, the caption
        // and the colour of a total use the same number. Total Paid, at row 1, is placed 25 below
        // the top of the band and is green.
        const wux::Rect value = wux::Rect::at(band.right - 110, band.top + 25 * row, 110, 22);
        page.addText({.id = labelOf(total),
                      .rect = value.leftOf(130, 10),
                      .resize = wux::resize::corner,
                      .text = caption,
                      .alignment = wux::textAlignment::middleRight});
        page.addText({.id = total,
                      .rect = value,
                      .resize = wux::resize::corner,
                      .text = L"0",
                      .alignment = wux::textAlignment::middleRight,
                      .font = {.size = CAppState::largeFontSize},
                      .colour = colours[row++]});
    }
    hideResults();
}

// Both lists are emptied and the results hidden before anything is read. A cleared year or a
// failed read therefore leaves nothing of the previous year on the page.
void FeesPage::listYear() const
{
    const Action action{page, L"Reading Terms Failed", selectors};
    page.repopulateCombo(id::term, {});
    page.setRows(id::classList, {});
    hideResults();
    const std::wstring year = page.comboText(id::yearBox);
    if (year.empty())
        return;
    std::vector<std::wstring> termIDs, classIDs;
    std::wstring error;
    // Terms and classes are both read before either is listed, so a failure in the second read
    // does not leave terms without their classes.
    if (!readTermIdsOfYear(year, termIDs, error) ||
        !readOfferedClassIds(stateOf(window), year, ClassChooser::Offer::taught, classIDs, error))
        return action.fail(error);
    page.repopulateCombo(id::term, termIDs);
    std::vector<std::vector<std::wstring>> rows;
    for (const auto& classID : classIDs)
        rows.push_back({classID});
    page.fillList(id::classList, rows);
}

// Computes the fees at once if exactly one class with an ID is selected. Otherwise it does nothing
// and gives no message, since a term can be chosen before a class.
void FeesPage::followTerm() const
{
    if (const auto keys = page.selectedKeys(id::classList); keys.size() == 1 && !keys.front().empty())
        showStatus();
}

// Other pages ask for this after a change, possibly when this page was never built, so exists is
// tested before a control is read. Without a term it stops here, because showStatus would tell the
// user to select one.
void FeesPage::recompute() const
{
    // A page that changed fees asks for the class chosen here, if any: a stream's structure can change before one is.
    if (page.exists() && !page.comboText(id::term).empty())
        followTerm();
}

// One selected class has its fees computed. None or several just hide the results, except on a
// double click: that goes to showStatus, which reports several classes as a mistake.
void FeesPage::showClass(const void* listEvent) const
{
    // Print, e-mail and delete act on several classes, so selecting them is no mistake.
    if (!wux::isDoubleClick(listEvent) && page.selectedKeys(id::classList).size() != 1)
        return hideResults();
    showStatus();
}

// Reached from the menu, from a choice of term or class and from recompute, so it checks the whole
// choice itself. As the results are hidden before the checks, a refusal or a failed computation
// does not leave earlier figures in view.
void FeesPage::showStatus() const
{
    if (!page.exists())
        return;
    const Action action{page, calculatingFailed, selectors};
    hideResults();
    const std::wstring termID = page.comboText(id::term);
    if (!action.check(!termID.empty(), L"Please select the Term/Semester"))
        return;
    const auto keys = page.selectedKeys(id::classList);
    // The tests run from left to right, so keys.front() is reached only with exactly one key. An
    // empty selection ends quietly, while two classes or a row without an ID bring a message.
    if (keys.empty() || !action.check(keys.size() == 1, L"Please select a single Class") ||
        !action.check(!keys.front().empty(), L"Check to make sure a single Class is selected in the list"))
        return;

    FeeRecords records;
    // A reference to the window's own status, so the computation writes straight to where the
    // discount page takes its currency and gross totals from.
    FeeStatus& status = stateOf(window).fees;
    if (std::wstring error;
        !readFeeRecords(termID, keys.front(), records, error) || !computeFeeStatus(records, status, error))
        return action.fail(error);
    showResults(status);
}

// Expects the results to be hidden, as showStatus leaves them. The controls are filled first and
// shown at the end, so the user does not see old and new figures side by side.
void FeesPage::showResults(const FeeStatus& status) const
{
    const classFeeSummary& fees = status.combinedFees;
    std::vector<wux::listviewRow> rows;
    // rows.size() still excludes the row being added, so the plus one starts the numbering at 1.
    for (const auto& student : fees.students)
        rows.push_back(rowOf(rows.size() + 1, student));
    page.setRows(id::studentList, rows);

    page.setText(id::currency, L"Currency: " + fees.currency);
    page.setText(id::expected, moneyText(fees.expectedTotal));
    page.setText(id::paid, moneyText(fees.paidTotal));
    page.setText(id::owed, moneyText(fees.owedTotal));
    page.setText(id::overpaid, moneyText(fees.overpaymentTotal));
    const CAppState& state = stateOf(window);
    // The first slice is the expected total less the owed one, not the paid total, which may
    // include overpayments. With 1000 expected, 300 owed and 750 paid, 50 of it too much, the
    // slices are 700 and 300 and together make up the expected total.
    page.setPieChart(id::chart, {.title = L"Payment Ratio. Note: does not account for overpayments",
                                 .slices = {{1, fees.expectedTotal - fees.owedTotal, L"Paid of Expected",
                                             CAppState::chartColours[1]},
                                            {2, fees.owedTotal, L"Total Owed", CAppState::chartColours[9]}},
                                 .hover = state.pieChartHoverEffect,
                                 .doughnut = state.pieChartDoughnut});
    // A level counts as defined if its summary lists at least one student; nothing more is read
    // for this.
    page.setIcon(id::streamDefined, status.streamFees.students.empty() ? icon::notDefined : icon::defined);
    page.setIcon(id::classDefined, status.classFees.students.empty() ? icon::notDefined : icon::defined);

    page.setVisible(results, true);
    page.setVisible(captions, true);
    // results contains this indicator, so showing them has just shown it as well. It describes a
    // single student and must be hidden again afterwards, until followStudent has checked the one
    // selected.
    page.setVisible(id::studentDefined, false);
}

// Hides the indicator before anything else and shows it again only after a successful check. If a
// step in between stops, the icon cannot be taken for that of the newly selected student.
void FeesPage::followStudent(const void* listEvent) const
{
    if (wux::isDoubleClick(listEvent))
        return viewStudent();
    const Action action{page, L"Checking Student Fee Structure Failed", selectors};
    page.setVisible(id::studentDefined, false);
    const auto choice = chosenFeesClass(action);
    const auto students = chosenFeesStudents(window);
    // None or several selected students are no mistake here, so this returns before
    // chosenFeesStudent is asked for a single one.
    if (!choice || students.size() != 1)
        return;
    const auto student = chosenFeesStudent(action);
    if (!student)
        return;
    // Asks whether the structure exists without reading it. The key is formed like that of a
    // discount, from the term, class and student ID.
    Presence presence{};
    if (std::wstring error; !CStudentFeeStructure::probeStudentFeeStructure(
            studentFeeKey(choice->termID, choice->classID, student->text(L"Student ID")), presence, error))
        return action.fail(error);
    page.setIcon(id::studentDefined, presence == Presence::present ? icon::defined : icon::notDefined);
    page.setVisible(id::studentDefined, true);
}

// Serves both the menu command and a double click in the student list. Without a student nothing
// is opened.
void FeesPage::viewStudent() const
{
    const Action action{page, L"Reading Student Failed"};
    if (const auto student = chosenFeesStudent(action))
        entry::viewStudent(window, student->text(L"Student ID"));
}

} // namespace

// Commands for the structure pages are sent as the first number of their block plus an offset:
// editing a class structure gives 24003 + 2 = 24005, deleting a student structure 25003 + 3 =
// 25006. data is passed on only to the two list handlers, which look in it for a double click.
// Numbers without a case are ignored.
void feesPage(wux_raw& window, int command, void* data)
{
    const FeesPage page{window};
    switch (command) {
    case id::open: return page.open();
    case id::yearBox: return page.listYear();
    case id::term: return page.followTerm();
    case id::viewStatus: return page.showStatus();
    case id::recompute: return page.recompute();
    case id::classList: return page.showClass(data);
    case id::viewClassFees: return classFeeStructurePage(window, classFeeStructureCommands + opening::view, nullptr);
    case id::addClassFees: return classFeeStructurePage(window, classFeeStructureCommands + opening::add, nullptr);
    case id::editClassFees: return classFeeStructurePage(window, classFeeStructureCommands + opening::edit, nullptr);
    case id::deleteClassFees:
        return classFeeStructurePage(window, classFeeStructureCommands + opening::remove, nullptr);
    case id::studentList: return page.followStudent(data);
    case id::viewStudent: return page.viewStudent();
    case id::viewStudentFees:
        return studentFeeStructurePage(window, studentFeeStructureCommands + opening::view, nullptr);
    case id::addStudentFees:
        return studentFeeStructurePage(window, studentFeeStructureCommands + opening::add, nullptr);
    case id::editStudentFees:
        return studentFeeStructurePage(window, studentFeeStructureCommands + opening::edit, nullptr);
    case id::deleteStudentFees:
        return studentFeeStructurePage(window, studentFeeStructureCommands + opening::remove, nullptr);
    // The discount page has numbers of its own, so the menu command is translated:
    // openStudentDiscount, 26003, is the one that page knows as open.
    case id::discount: return studentDiscountPage(window, openStudentDiscount, nullptr);
    case id::printInvoice:
    case id::previewInvoice:
    case id::emailInvoice:
    case id::invoicePdf: return invoiceCommand(window, command);
    case id::viewPayments: return entry::viewPayments(window);
    case id::payFees: return entry::payFees(window);
    default: return;
    }
}

// Lets the other fee pages ask for new figures without access to FeesPage, which is local here.
// The command of entry::recomputeFees is the one that feesPage maps to recompute, and that does
// nothing while the page does not exist or has no term chosen.
void recomputeFees(wux_raw& window)
{
    entry::recomputeFees(window);
}
