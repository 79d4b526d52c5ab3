/*
 * Stacks labelled controls down a column by cutting each row off the top of `rest`. The add
 * functions send their record through `placed`, which takes a rectangle from `row` and copies the
 * resize rule, and then hand it to the page. The order of the calls is therefore the order on the
 * screen.
 */
#include "Trelna/pages/common/form.h"

using wux::Rect;

std::vector<Form> Form::columns(const wux::Page& page, Rect area, int count, wux::onResize resize)
{
    // Only the gaps between columns come off: 640 wide with 3 columns gives (640 - 40) / 3 = 200,
    // at offsets 0, 220 and 440.
    const int width = (area.width() - (count - 1) * margin) / count;
    std::vector<Form> forms;
    for (int index = 0; index < count; ++index) {
        // The columns share whatever the area grows by.
        wux::onResize share = resize;
        share.wider = resize.wider / count;
        // Each column moves by what those to its left widen: with `wider` 100 and 3 columns the
        // share is 33 and the moves are 0, 33 and 66.
        share.moveRight += index * share.wider;
        forms.emplace_back(page, area.withWidth(width).moved(index * (width + margin), 0), share);
    }
    return forms;
}

Rect Form::row(const std::wstring& label, int id, int height)
{
    if (!label.empty()) {
        // Without an id the label gets 0, so that several such labels do not all claim the id
        // 1,000,000.
        page.addText({.id = id ? labelOf(id) : 0,
                      .rect = rest.withHeight(labelHeight),
                      .resize = resize,
                      .text = label,
                      .colour = CAppState::clrTextGrey});
        rest.top += labelHeight;
    }
    const Rect rect = rest.withHeight(height);
    // A labelled field of usual height uses 17 + 26 + 10 = 53 of the column, an unlabelled one 36.
    rest.top += height + rowGap;
    return rect;
}

template <class Control>
Control Form::placed(const std::wstring& label, Control control, int height)
{
    control.rect = row(label, control.id, height);
    control.resize = resize;
    return control;
}

void Form::addHeading(const std::wstring& text, int id)
{
    page.addText(placed(
        {},
        wux::Text{.id = id, .text = text, .font = {.size = CAppState::largeFontSize}, .colour = CAppState::clrTheme},
        22));
    // Takes back half the gap, so that a heading sits closer to the fields it belongs to.
    rest.top -= rowGap / 2;
}

void Form::addValue(const std::wstring& label, int id, int lines)
{
    page.addText(placed(label, wux::Text{.id = id}, lines * labelHeight));
}

void Form::addEdit(const std::wstring& label, wux::Edit edit, int lines)
{
    edit.multiLine = lines > 1;
    // Each line after the first adds a label's height: 5 lines make 26 + 4 * 17 = 94.
    page.addEdit(placed(label, std::move(edit), fieldHeight + (lines - 1) * labelHeight));
}

void Form::addComboBox(const std::wstring& label, wux::ComboBox combo)
{
    page.addComboBox(placed(label, std::move(combo)));
}

void Form::addDate(const std::wstring& label, wux::DateBox box)
{
    page.addDate(placed(label, std::move(box)));
}

void Form::addUpDown(const std::wstring& label, wux::UpDown upDown)
{
    upDown = placed(label, std::move(upDown));
    // Narrowed only after `placed`, which would overwrite both the rectangle and the resize rule.
    upDown.rect = upDown.rect.withWidth(std::min(90, rest.width()));
    upDown.resize.wider = 0;
    page.addUpDown(upDown);
}

void Form::addToggle(const std::wstring& label, wux::ToggleButton toggle)
{
    page.addToggleButton(placed(label, std::move(toggle), 22));
}

void Form::addSubmit(wux::Button button, int progressId)
{
    rest.top += rowGap / 2;
    button = placed({}, std::move(button), 30);
    button.rect = button.rect.withWidth(110);
    button.resize.wider = 0;
    button.isDefault = true;
    page.addButton(button);
    // The bar lies in the gap that the button's row has already left, 4 + 4 of its 10 pixels, so
    // `rest` need not move.
    if (progressId)
        page.addProgressBar({.id = progressId, .rect = button.rect.below(4, 4), .resize = button.resize});
}

void setRowsVisible(const wux::Page& page, const std::vector<int>& ids, bool visible)
{
    for (const int id : ids)
        page.setVisible({id, labelOf(id)}, visible);
}

void setStoredDate(const wux::Page& page, int id, const std::wstring& dateText)
{
    // The box is tried only with a date that parsed. Either failure, of the text or of the box,
    // ends in today's date.
    if (Date date; !parseDateText(dateText, date) || !page.setDate(id, date))
        page.setDate(id, localTimeNow().date);
}

std::vector<std::wstring> yearChoices()
{
    std::vector<std::wstring> years;
    for (int year = 1901; year <= 2099; ++year)
        years.push_back(std::to_wstring(year));
    return years;
}
