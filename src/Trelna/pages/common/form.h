#pragma once

#include "Trelna/pages/common/frame.h"

/// Lays out labelled controls down a column, each label above its control. The records are the window layer's; the
/// form fills in their rectangles and resize rules.
class Form {
public:
    static constexpr int labelHeight = 17;
    static constexpr int fieldHeight = 26;
    static constexpr int rowGap = 10;

    /// A column of the usual width at the top left of the page's content.
    explicit Form(const wux::Page& page) : Form{page, contentArea(page).withWidth(300)} {}
    Form(wux::Page page, wux::Rect column, wux::onResize resize = {})
        : page{std::move(page)}, rest{column}, resize{resize}
    {
    }

    /// So many forms side by side in the area.
    static std::vector<Form> columns(const wux::Page& page, wux::Rect area, int count, wux::onResize resize = {});

    void addHeading(const std::wstring& text, int id = 0);

    /// A text that the user cannot change.
    void addValue(const std::wstring& label, int id, int lines = 1);

    void addEdit(const std::wstring& label, wux::Edit edit, int lines = 1);
    void addComboBox(const std::wstring& label, wux::ComboBox combo);
    void addDate(const std::wstring& label, wux::DateBox box);
    void addUpDown(const std::wstring& label, wux::UpDown upDown);
    void addToggle(const std::wstring& label, wux::ToggleButton toggle);

    /// The page's default button, with a progress bar beneath it if that has an id.
    void addSubmit(wux::Button button, int progressId = 0);

    /// The place of a control of another kind, under its label. An empty label takes no room.
    wux::Rect row(const std::wstring& label, int id, int height = fieldHeight);

    /// What is left of the column.
    wux::Rect remainder() const { return rest; }

    /// For a control that is placed by `row`.
    wux::onResize resizeRule() const { return resize; }

private:
    template <class Control>
    Control placed(const std::wstring& label, Control control, int height = fieldHeight);

    wux::Page page;
    wux::Rect rest;
    wux::onResize resize;
};

/// The id of the label that a form gave the control.
constexpr int labelOf(int id)
{
    return 1'000'000 + id;
}

/// Shows or hides controls together with their labels, as a details pane comes and goes.
void setRowsVisible(const wux::Page& page, const std::vector<int>& ids, bool visible);

/// A text that is no date shows as today, so that no other record's date stays in the box.
void setStoredDate(const wux::Page& page, int id, const std::wstring& dateText);

/// 1901 to 2099, for every "Year" box.
std::vector<std::wstring> yearChoices();
