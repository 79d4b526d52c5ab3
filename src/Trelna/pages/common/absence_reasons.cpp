/*
 * Gives the students marked in a form's absent list one shared reason. openAbsenceReasons gathers
 * the marked students, reads the presets, builds the page and resets its inputs. The page's
 * handler swaps between typed and preset input and passes Save to saveReason, which looks up the
 * form's selected rows again and fills their "Reason" cells. The selection in the form's list must
 * therefore last while this page is open.
 */
#include "Trelna/pages/common/absence_reasons.h"

#include "Trelna/pages/common/counted_edit.h"
#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/tables/preset_lists.h"

namespace {

namespace id {
enum : int {
    term = 10,
    classText,
    date,
    students,
    reason,
    presets,
    usePreset,
    save,
};
} // namespace id

using Texts = std::vector<std::wstring>;

/// Shows the typed reason or the presets, whichever the toggle says.
void showInput(const wux::Page& page, bool usePreset)
{
    // The counter belongs to the edit, so the two are shown and hidden together.
    page.setVisible({id::reason, counterOf(id::reason)}, !usePreset);
    page.setVisible(id::presets, usePreset);
}

void build(const wux::Page& page, const AbsenceReasonForm& form, const pageProcedure& procedure)
{
    buildOnce(page, procedure, {form.icon, form.tint, L"Edit the reason for a Student's absence"}, [&] {
        const wux::Rect area = contentArea(page).withWidth(420);
        auto columns = Form::columns(page, area, 3);
        columns[0].addValue(L"Term", id::term);
        columns[1].addValue(L"Class", id::classText);
        columns[2].addValue(L"Date", id::date);

        // The remainder of the first column is only one column wide, so it is widened again to the
        // full 420 for the list and inputs.
        Form column{page, columns[0].remainder().withWidth(area.width())};
        page.addListview({.id = id::students,
                          .rect = column.row({}, id::students, 200),
                          .columns = {numberColumn, {L"Student", 340}},
                          .keyColumn = L"Student"});
        // Used for both the edit and the combo box: they lie on top of each other, and the toggle
        // below stays in place when they swap.
        const wux::Rect input = column.row(L"Reason", id::reason);
        addCountedEdit(
            page,
            {.id = id::reason, .rect = input, .cue = L"Enter reason here", .limit = CAppState::absenceReasonMaxLength});
        page.addComboBox({.id = id::presets, .rect = input});
        column.addToggle(L"Preset reason", {.id = id::usePreset, .tooltip = L"Select whether to use a preset reason"});
        column.addSubmit(
            {.id = id::save, .caption = L"Save", .tooltip = L"Save changes to absence reason for listed students"});
    });
}

/// The preset reasons, if the school has any. A failure to read them is shown, and the page goes on without them.
std::optional<Texts> readPresets(const Action& action)
{
    const std::wstring& schoolId = stateOf(action.page.window()).schoolId;
    Presence presence{};
    Texts presets;
    // No value at all makes openAbsenceReasons stop, while an empty list lets the page open with
    // no presets to choose.
    if (std::wstring error; !CReason::probeReasons(schoolId, presence, error))
        return action.refuse(error);
    // A school without presets skips the read and gets an empty list, with no error shown.
    if (std::wstring error; presence == Presence::present && !CReason::readReasons(schoolId, presets, error)) {
        action.fail(error);
        // Drops whatever the read may have added before it failed, so a partial list is not
        // offered.
        presets.clear();
    }
    return presets;
}

void saveReason(const wux::Page& page, const AbsenceReasonForm& form)
{
    const wux::Page formPage{page.window(), form.formPageName};
    // Only the input that the toggle points to counts; text typed before switching to a preset is
    // ignored.
    const std::wstring reason = page.toggle(id::usePreset) ? page.comboText(id::presets) : page.editText(id::reason);
    // The rows are asked for again because the page keeps only the students' texts, not their
    // positions. With rows 0 and 2 selected and the reason "Ill", both cells become "Ill".
    for (const auto& row : formPage.selectedRows(form.absentListId))
        formPage.setCell(form.absentListId, row.index(), {L"Reason", reason});
    page.leave();
}

} // namespace

void openAbsenceReasons(wux_raw& window, const AbsenceReasonForm& form)
{
    const wux::Page formPage{window, form.formPageName};
    const Action action{formPage, L"Editing Properties Failed"};
    Texts students;
    // One line for each student, such as "Ann Lee (S1)", built from the cells of the form's list.
    for (const auto& row : formPage.selectedRows(form.absentListId))
        students.push_back(row.text(L"Name") + L" " + row.text(L"Surname") + L" (" + row.text(L"Student ID") + L")");
    if (!action.check(!students.empty(), L"Check to make sure at least one entry is selected in the list"))
        return;
    const auto presets = readPresets(action);
    if (!presets)
        return;

    const wux::Page page{window, form.pageName};
    // The page and form are captured by value, because the handler runs on later commands, when
    // this function's variables are gone.
    build(page, form, [page, form](wux_raw&, int command, void* data) {
        switch (command) {
        case id::reason: return showCharsLeft(page, id::reason);
        // The event's data points to the toggle's state; an event without data changes nothing.
        case id::usePreset: return data ? showInput(page, *static_cast<const bool*>(data)) : void();
        case id::save: return saveReason(page, form);
        }
    });
    page.setText(id::term, formPage.text(form.termId));
    page.setText(id::classText, formPage.text(form.classId));
    page.setText(id::date, formPage.text(form.dateId));
    std::vector<std::vector<std::wstring>> rows;
    for (const auto& student : students)
        rows.push_back({student});
    page.fillList(id::students, rows);
    // Typed text and toggle are reset on each opening, so a reason given to other students earlier
    // does not appear again.
    setCountedText(page, id::reason, {});
    page.setToggle(id::usePreset, false);
    // Follows the toggle's reset, so the visible input agrees with it: the edit shows and the
    // presets are hidden.
    showInput(page, page.toggle(id::usePreset));
    page.repopulateCombo(id::presets, *presets);
    page.show();
}
