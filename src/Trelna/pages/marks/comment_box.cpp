/*
 * Runs a comment field with two controls on the same rectangle, a text box and a list of presets,
 * where a toggle decides which one is shown and read. The presets are read first, add builds the
 * controls, and both ways of starting go through fill, which ends in update to match the display
 * to the toggle.
 */
#include "Trelna/pages/marks/comment_box.h"

#include "Trelna/pages/common/counted_edit.h"
#include "Trelna/tables/preset_lists.h"

std::optional<CommentBox::Presets> CommentBox::readPresets(const Action& action)
{
    const std::wstring& schoolID = stateOf(action.page.window()).schoolId;
    Presence presence{};
    std::wstring error;
    // Failing here yields no list, so the form stays closed; failing to read a list that exists
    // still lets it open.
    if (!CComments::checkCommentListExists(schoolID, presence, error))
        return action.refuse(error);
    Presets presets;
    if (presence == Presence::present && !CComments::readCommentList(schoolID, presets, error)) {
        action.fail(error);
        presets.clear();
    }
    return presets;
}

void CommentBox::add(Form& form) const
{
    const wux::Rect rect = form.row(L"Comment", editId);
    addCountedEdit(page, {.id = editId,
                          .rect = rect,
                          .resize = form.resizeRule(),
                          .cue = L"Enter comments here",
                          .limit = CAppState::commentMaxLength});
    page.addComboBox({.id = presetsId, .rect = rect, .resize = form.resizeRule()});
    form.addToggle(L"Preset comment", {.id = toggleId, .tooltip = L"Select whether to use a preset comment"});
}

void CommentBox::fill(const std::wstring& comment, const Presets& presets) const
{
    page.setEditText(editId, comment);
    page.repopulateCombo(presetsId, presets);
    update();
}

void CommentBox::startEmpty(const Presets& presets) const
{
    fill({}, presets);
}

void CommentBox::startWith(const std::wstring& comment, const Presets& presets) const
{
    // The toggle is set before fill, because the update at its end reads it to choose the visible
    // control.
    page.setToggle(toggleId, false);
    fill(comment, presets);
}

void CommentBox::update() const
{
    const bool preset = page.toggle(toggleId);
    page.setVisible({editId, counterOf(editId)}, !preset);
    page.setVisible(presetsId, preset);
    showCharsLeft(page, editId);
}

std::wstring CommentBox::text() const
{
    // A preset's choice is read when the text is asked for, so picking one needs no update.
    return page.toggle(toggleId) ? page.comboText(presetsId) : page.editText(editId);
}
