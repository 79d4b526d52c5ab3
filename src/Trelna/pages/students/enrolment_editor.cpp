/*
 * Shows and edits a student's enrolments, with the list on the form as their only store: reading
 * turns its rows into enrolments, and writing lists them anew or replaces the cells of a row.
 * Adding and editing share `open`, which shows the same fields in a dialog for a class and on a
 * further page otherwise. Its save command goes through `save` to `append` or `replaceSelected`.
 * Nothing here writes to the database; the form collects the result with `enrolments` when it is
 * saved itself.
 */
#include "Trelna/pages/students/enrolment_editor.h"

#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/students/dialog.h"
#include "Trelna/tables/school.h"

namespace id = studentCommand;

namespace {

const std::vector<int> toolIds{id::addEnrolment, id::editEnrolment, id::removeEnrolments};
constexpr wux::Size dialogSize{380, 308};

} // namespace

// Compares only the texts in parentheses, so "Maths (P1)" finds "Mathematics (P1)". The pointer
// leads into the caller's vector and is valid only as long as that is unchanged; it is null when
// nothing matches.
const Enrolment* findEnrolment(const std::vector<Enrolment>& enrolments, const std::wstring& programme)
{
    for (const Enrolment& enrolment : enrolments)
        if (textInParentheses(enrolment.programme) == textInParentheses(programme))
            return &enrolment;
    return nullptr;
}

// The form of a class can be edited whatever the user's rights; on the pages the user must be one
// who may manage records.
bool EnrolmentEditor::isEditable() const
{
    return classProgramme || stateOf(form.window()).mayManageRecords();
}

void EnrolmentEditor::add(wux::Rect area, wux::onResize resize) const
{
    // Without the right to edit, the list takes the whole area and gets neither menu nor buttons.
    if (!isEditable())
        return addEnrolmentList(form, {form, area, resize}, id::enrolments);

    // The buttons stand in a column at the right, lowered by the height of a label to start level
    // with the list. The list gives up their width and a gap of 4.
    wux::Rect tool = area.place({toolHeight, toolHeight}, 100, 0).moved(0, Form::labelHeight);
    area.right = tool.left - 4;
    addEnrolmentList(form, {form, area, resize}, id::enrolments,
                     {{id::editEnrolment, L"Edit Enrollment", icon::menuEdit},
                      {id::removeEnrolments, L"Delete Enrollment", icon::menuDelete}});
    for (const Tool& button : {Tool{id::addEnrolment, icon::add, L"Click to enroll the Student to a Programme"},
                               {id::editEnrolment, icon::edit, L"Click to edit the selected Enrollment"},
                               {id::removeEnrolments, icon::remove, L"Click to delete the selected Enrollment(s)"}}) {
        // A button moves by the list's own shift plus its growth, and so stays beside the list's
        // right edge.
        addTools(form, tool, {button}, {resize.moveRight + resize.wider});
        tool = tool.below(toolHeight, 4);
    }
}

std::vector<Enrolment> EnrolmentEditor::enrolments() const
{
    std::vector<Enrolment> listed;
    for (const auto& row : form.rows(id::enrolments))
        listed.push_back(enrolmentOf(row));
    return listed;
}

void EnrolmentEditor::list(const std::vector<Enrolment>& enrolments) const
{
    listEnrolments(form, id::enrolments, enrolments);
}

void EnrolmentEditor::addFields(Task task, Form fields) const
{
    fields.addValue(L"Student name", id::studentName);
    // Only a new enrolment lets the user choose the programme. When editing it is plain text,
    // which is why `save` reads the same ID with `comboText` in one case and `text` in the other.
    if (task == Task::add)
        fields.addComboBox(L"Programme", {.id = id::programme});
    else
        fields.addValue(L"Programme", id::programme);
    fields.addDate(L"Start Date", {.id = id::startDate});
    fields.addDate(L"End Date", {.id = id::endDate});
    if (task == Task::add)
        fields.addSubmit({.id = id::saveEnrolment, .caption = L"Enroll", .tooltip = L"Add Enrollment"});
    else
        fields.addSubmit({.id = id::saveEnrolment,
                          .caption = L"Save",
                          .tooltip = classProgramme ? L"Save Changes" : L"Save changes to Enrollment"});
}

void EnrolmentEditor::open(Task task, const std::function<void(const wux::Page&)>& fill) const
{
    const bool adding = task == Task::add;
    if (classProgramme) {
        const auto build = [&](const wux::Page& page) {
            addFields(task, {page, page.area().inset(margin, 14)});
            fill(page);
        };
        return runDialog(form.window(), adding ? L"Add Enrollment" : L"Edit Enrollment", dialogSize, build,
                         [&](const wux::Page& page, int command, void*) {
                             if (command == id::saveEnrolment && save(task, page))
                                 page.window().closeHard();
                         });
    }

    // The form's name is part of the title, which keeps the enrolment page of the New form apart
    // from that of the Edit form.
    const wux::Page page{form.window(), (adding ? L"Enrollment - " : L"Edit Enrollment - ") + form.name()};
    // Captures copies, because the page goes on calling this after `open` has returned. The
    // lambdas of the dialog above may capture by reference, as `runDialog` returns only once the
    // dialog is done.
    const auto procedure = [editor = *this, task, page](wux_raw&, int command, void*) {
        if (command == id::saveEnrolment && editor.save(task, page))
            page.leave();
    };
    buildOnce(
        page, procedure,
        studentHeader(adding ? L"Enroll a Student to a Programme" : L"Edit a Student's Enrollment to a Programme"),
        [&] {
            addFields(task, {page, contentArea(page).withWidth(400)});
        });
    // Outside `buildOnce`, so that a page built earlier also gets the values of this opening.
    fill(page);
    page.show();
}

void EnrolmentEditor::openNew(const std::wstring& studentName) const
{
    const Action action{form, L"Reading Programmes Failed", toolIds};
    CSchool::school school;
    if (std::wstring error; !CSchool::readSchoolInformation(school, error))
        return action.fail(error);
    std::vector<std::wstring> programmes;
    for (const auto& programme : school.programmes)
        programmes.push_back(programme.displayText());

    open(Task::add, [&](const wux::Page& page) {
        page.setText(id::studentName, studentName);
        page.repopulateCombo(id::programme, programmes);
        if (classProgramme)
            page.selectComboItem(id::programme, *classProgramme);
    });
}

// In the form of a class, any selection but a single row is refused with a message. On the pages
// an empty selection ends quietly, while several rows, or a row that lacks a date, are refused.
std::optional<Enrolment> EnrolmentEditor::selected(const Action& action) const
{
    const auto rows = form.selectedRows(id::enrolments);
    if (classProgramme && rows.size() != 1)
        return action.refuse(L"Please select a single entry");
    if (rows.empty())
        return std::nullopt;
    const Enrolment enrolment = enrolmentOf(rows.front());
    if (rows.size() > 1 || enrolment.startDate.empty() || enrolment.endDate.empty())
        return action.refuse(L"Check to make sure a single Enrollment is selected in the list");
    return enrolment;
}

void EnrolmentEditor::openSelected(const std::wstring& studentName) const
{
    const Action action{form, classProgramme ? L"Editing Enrollment Failed" : L"Reading Enrollment Failed", toolIds};
    const auto enrolment = selected(action);
    if (!enrolment)
        return;
    open(Task::edit, [&](const wux::Page& page) {
        page.setText(id::studentName, studentName);
        page.setText(id::programme, enrolment->programme);
        setStoredDate(page, id::startDate, enrolment->startDate);
        setStoredDate(page, id::endDate, enrolment->endDate);
    });
}

/// Takes the page's enrolment into the list, and says whether the page is done.
bool EnrolmentEditor::save(Task task, const wux::Page& page) const
{
    const Action action{page, L"Adding Enrollment Failed", {id::saveEnrolment}};
    const Date start = page.date(id::startDate), end = page.date(id::endDate);
    const Enrolment entered{task == Task::add ? page.comboText(id::programme) : page.text(id::programme),
                            dateToText(start), dateToText(end)};
    // The end must come after the start: the same day for both is refused as well.
    if (!action.check(!entered.programme.empty(), L"Please select a Programme") ||
        !action.check(!isDateNotAfter(end, start), L"Start date should be before end date"))
        return false;

    // The result decides whether the page closes; on false it stays open with what was typed.
    return task == Task::add ? append(action, entered) : replaceSelected(entered);
}

bool EnrolmentEditor::append(const Action& action, const Enrolment& enrolment) const
{
    auto listed = enrolments();
    if (classProgramme && findEnrolment(listed, enrolment.programme))
        return true; // The form of a class lists a programme once.
    // The list may never hold more than the student record has slots, because
    // `StudentForm::asTyped` copies it into them without a check of its own.
    if (listed.size() == std::tuple_size_v<EnrolmentSlots>)
        return action.check(false, L"A maximum of 3 (three) enrollments per-student currently permitted");
    listed.push_back(enrolment);
    list(listed);
    return true;
}

// Goes by the row selected at the time of saving, not the one read when the page opened. Unless
// exactly one row is selected, nothing changes and the page stays open.
bool EnrolmentEditor::replaceSelected(const Enrolment& enrolment) const
{
    const auto rows = form.selectedRows(id::enrolments);
    if (rows.size() != 1)
        return false;
    for (const auto& cell : cellsOf(enrolment))
        form.setCell(id::enrolments, rows.front().index(), cell);
    return true;
}

void EnrolmentEditor::removeSelected() const
{
    const Action action{form, L"Deleting Enrollment Failed", toolIds};
    // These keys only serve to word the question and to see whether anything is selected; the
    // removal below goes by row.
    const auto chosen =
        classProgramme ? form.selectedKeys(id::enrolments) : someKeys(action, id::enrolments, L"Enrollment");
    const BatchTexts texts = deletionTexts(L"Enrollment", L"Enrollments");
    Message question = chosen.size() == 1 ? texts.askOne : texts.askSeveral;
    question.text += L" (Changes will take effect after clicking the Save button)";
    if (chosen.empty() || !confirm(form.window(), question))
        return;

    // By row, because a student may be enrolled in one programme twice.
    auto listed = enrolments();
    // Rows are blanked first and erased together afterwards, so that the indexes stay right. With
    // rows 0 and 2 of A, B, C selected, the list becomes blank, B, blank, and then B; erasing row
    // 0 at once would leave index 2 past the end.
    for (const auto& row : form.selectedRows(id::enrolments))
        listed[row.index()] = {};
    std::erase(listed, Enrolment{});
    list(listed);
}
