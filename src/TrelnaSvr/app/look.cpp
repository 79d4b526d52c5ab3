/*
 * Builds the pieces that the window's pages have in common: a header with its back arrow,
 * headings, grey notes, labelled fields and message boxes. The functions keep no state; each draws
 * on the page or window it is given, in the theme's colours. Those that lay something out return
 * the rectangle to go on with.
 */
#include "TrelnaSvr/app/look.h"

using wux::Rect;

Rect addPageHeader(const wux::Page& page, int icon, const std::wstring& description)
{
    const Colour accent = page.window().theme().accent;
    const Rect area = page.area().inset(pageMargin, 16);
    const Rect back = area.withWidth(40).withHeight(44);
    const Rect picture = back.rightOf(40, 8);
    const Rect title{picture.right + 12, back.top, area.right, back.top + 26};
    page.addImage({.id = backCommand,
                   .rect = back,
                   .icon = icon::back,
                   .tooltip = L"Go back",
                   .iconSize = 28,
                   .key = wux::imageKey::back});
    page.addImage({.rect = picture, .icon = icon, .iconSize = 36, .colour = accent});
    page.addText({.rect = title, .text = page.name(), .font = {.size = 14}, .colour = accent});
    addNote(page, {.rect = title.below(lineHeight), .text = description});
    // The content lines up with the title, not with the arrow. Title and description take 26 + 17
    // = 43 of the arrow's height of 44, so measuring from the arrow's bottom clears both.
    return {title.left, back.bottom + 24, area.right, area.bottom};
}

void addHeading(const wux::Page& page, Rect rect, const std::wstring& text, wux::onResize resize)
{
    page.addText(
        {.rect = rect, .resize = resize, .text = text, .font = {.size = 11}, .colour = page.window().theme().accent});
}

// Takes the note by value, as it overwrites any colour the caller set.
void addNote(const wux::Page& page, wux::Text note)
{
    note.colour = page.window().theme().greyText;
    page.addText(note);
}

Rect labelled(const wux::Page& page, const std::wstring& label, Rect field)
{
    addNote(page, {.rect = field.above(lineHeight), .text = label});
    return field;
}

void showError(wux_raw& window, const std::wstring& title, const std::wstring& text)
{
    window.msgBox({.title = title, .text = text, .icon = icon::error});
}

void showSuccess(wux_raw& window, const std::wstring& title, const std::wstring& text)
{
    window.msgBox({.title = title, .text = text, .icon = icon::success});
}

// Any answer but yes counts as a refusal.
bool confirm(wux_raw& window, const std::wstring& title, const std::wstring& question)
{
    return window.msgBox({title, question, wux::msgBoxType::yesNo, icon::attention}) == wux::msgBoxYes;
}
