/*
 * Maps each kind of field to a control and moves its value in and out as stored text. The three
 * switches must agree: a kind that is added as a date box has to be set and read by the date calls
 * too. `add` comes first, as the other two find the control by its id.
 */
#include "Trelna/pages/common/field_control.h"

void FieldControl::add(Form cell, const std::wstring& label, const std::vector<std::wstring>& choices, int lines) const
{
    switch (input) {
    case FieldInput::fixed:
        // Placed by `row` and not by `addValue`, which sets no alignment.
        return page.addText({.id = id,
                             .rect = cell.row(label, id),
                             .resize = cell.resizeRule(),
                             .alignment = wux::textAlignment::middleLeft});
    case FieldInput::name: return cell.addEdit(label, {.id = id, .refused = CAppState::forbiddenNameChars});
    case FieldInput::phone: return cell.addEdit(label, {.id = id, .allowed = CAppState::phoneChars});
    case FieldInput::email: return cell.addEdit(label, {.id = id, .allowed = CAppState::emailChars});
    case FieldInput::lines: return cell.addEdit(label, {.id = id}, lines);
    case FieldInput::date: return cell.addDate(label, {.id = id});
    case FieldInput::choice: return cell.addComboBox(label, {.id = id, .items = choices});
    case FieldInput::choiceOrText: return cell.addComboBox(label, {.id = id, .items = choices, .editable = true});
    }
}

void FieldControl::setText(const std::wstring& text) const
{
    switch (input) {
    case FieldInput::fixed: return page.setText(id, text);
    // A text that is no date shows as today, so `text` then gives today's date and not what was
    // stored.
    case FieldInput::date: return setStoredDate(page, id, text);
    case FieldInput::choice: return void(page.selectComboItem(id, text));
    // Sets the text itself, as a stored value need not be among the choices.
    case FieldInput::choiceOrText: return page.setComboText(id, text);
    default: return page.setEditText(id, text);
    }
}

std::wstring FieldControl::text() const
{
    switch (input) {
    case FieldInput::fixed: return page.text(id);
    case FieldInput::date: return dateToText(page.date(id));
    case FieldInput::choice:
    case FieldInput::choiceOrText: return page.comboText(id);
    default: return page.editText(id);
    }
}
