/*
 * Pairs an edit with a text that shows how many characters still fit; the two are linked only by
 * counterOf, which derives the counter's id from the edit's.
 */
#include "Trelna/pages/common/counted_edit.h"

#include "Trelna/pages/common/app_state.h"

void addCountedEdit(const wux::Page& page, wux::Edit edit)
{
    constexpr int counterWidth = 50;
    constexpr int gap = 6;
    // The counter takes 56 pixels from the right of the rectangle, 50 for itself and 6 for the
    // gap.
    edit.rect.right -= counterWidth + gap;
    page.addEdit(edit);
    // The counter follows the edit's right edge, so it moves by what the edit moves plus what it
    // widens.
    page.addText({.id = counterOf(edit.id),
                  .rect = edit.rect.rightOf(counterWidth, gap),
                  .resize = {edit.resize.moveRight + edit.resize.wider, edit.resize.moveDown},
                  .tooltip = L"The number of characters left",
                  .alignment = wux::textAlignment::middleLeft,
                  .colour = CAppState::clrTextGrey});
    showCharsLeft(page, edit.id);
}

void showCharsLeft(const wux::Page& page, int editId)
{
    if (const int left = page.editCharsLeft(editId); left != -1)
        page.setText(counterOf(editId), std::to_wstring(left) + L" left");
}

void setCountedText(const wux::Page& page, int editId, const std::wstring& text)
{
    page.setEditText(editId, text);
    showCharsLeft(page, editId);
}
