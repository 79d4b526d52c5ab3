#pragma once

#include "Trelna/pages/common/form.h"

/// What a field of a person's form takes. A fixed one only shows its text.
enum class FieldInput { fixed, name, phone, email, lines, date, choice, choiceOrText };

/// The control for such a field, set and read as the text that is stored. A handle, like the page.
class FieldControl {
public:
    FieldControl(wux::Page page, int id, FieldInput input) : page{std::move(page)}, id{id}, input{input} {}

    void add(Form cell, const std::wstring& label, const std::vector<std::wstring>& choices, int lines = 2) const;

    void setText(const std::wstring& text) const;
    std::wstring text() const;

private:
    wux::Page page;
    int id;
    FieldInput input;
};
