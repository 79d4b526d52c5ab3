#include "TrelnaSvr/app/look.h"

using wux::Rect;

Rect addPageHeader(const wux::Page& page, int icon, const std::wstring& description)
{
    const Colour accent = page.window().theme().accent;
    const Rect area = page.area().inset(pageMargin, 16);
    const Rect back = area.withWidth(40).withHeight(44);
    const Rect title{back.right + 8, back.top, area.right, back.bottom};
    page.addImage({.id = backCommand, .rect = back, .icon = icon::back, .tooltip = L"Go back", .iconSize = 28});
    page.addImage({.rect = title,
                   .resize = wux::resize::wider,
                   .icon = icon,
                   .caption = page.name(),
                   .description = description,
                   .iconSize = 34,
                   .font = {.size = 14},
                   .colour = accent,
                   .textColour = accent});
    return {title.left, title.bottom + 20, area.right, area.bottom};
}

void addHeading(const wux::Page& page, Rect rect, const std::wstring& text, wux::onResize resize)
{
    page.addText(
        {.rect = rect, .resize = resize, .text = text, .font = {.size = 11}, .colour = page.window().theme().accent});
}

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

bool confirm(wux_raw& window, const std::wstring& title, const std::wstring& question)
{
    return window.msgBox({title, question, wux::msgBoxType::yesNo, icon::attention}) == wux::msgBoxYes;
}
