/*
 * Runs a one-page form on a wux_raw window, with string paths and callbacks in place of numeric
 * ids. The run method makes the window, lets layout fill the page and then calls create. Each
 * widget added through page leaves its callback in callbacks and its id in ids; the window's
 * procedure turns an id back into a callback, while the accessors turn a path into an id and
 * invoke the window's operation.
 */
#include "platform/wux/gui.h"

#include "platform/system/failure.h"
#include "platform/system/text.h"

namespace libtov::wux {

// Replaces the record's id with a fresh one and files it under the path: page alias "main" and
// alias "name" give "main/name". A repeated alias replaces the earlier entry, so the first widget
// keeps its callback but loses its path.
template <class Record>
Record gui::page::named(Name alias, Record record, callback action)
{
    record.id = form.command(std::move(action));
    form.ids[form.pageAlias + "/" + alias] = record.id;
    return record;
}

void gui::page::add_text(Name alias, Text text, callback clicked)
{
    // Must be read before clicked is moved from in the next statement.
    text.link = static_cast<bool>(clicked);
    target.addText(named(alias, std::move(text), std::move(clicked)));
}

void gui::page::add_editbox(Name alias, Edit edit, callback changed)
{
    target.addEdit(named(alias, std::move(edit), std::move(changed)));
}

void gui::page::add_combobox(Name alias, ComboBox combo, callback chosen)
{
    target.addComboBox(named(alias, std::move(combo), std::move(chosen)));
}

void gui::page::add_date(Name alias, DateBox date, callback changed)
{
    target.addDate(named(alias, std::move(date), std::move(changed)));
}

void gui::page::add_button(Name alias, Button button, callback clicked)
{
    target.addButton(named(alias, std::move(button), std::move(clicked)));
}

void gui::page::add_image(Name alias, Image image, callback clicked)
{
    target.addImage(named(alias, std::move(image), std::move(clicked)));
}

void gui::page::add_listview(Name alias, Listview list, callback selected)
{
    target.addListview(named(alias, std::move(list), std::move(selected)));
}

contextMenuItem gui::page::menu_item(Name label, int icon, callback chosen)
{
    return {form.command(std::move(chosen)), toWide(label), icon};
}

gui::gui(std::string pageAlias, std::string title, Size size)
    : pageAlias{std::move(pageAlias)}, title{toWide(title)}, size{size}
{
}

gui::~gui() = default;

void gui::run()
{
    const auto procedure = [this](wux_raw&, int id, void*) {
        // Id 3 reads callbacks[2], and an id outside the list makes at throw. The callback is
        // copied because the action may add commands, and a growing vector would move the function
        // while it runs.
        if (const callback action = callbacks.at(id - 1))
            action();
    };
    WindowParams params{.title = title, .procedure = procedure, .size = size, .parent = parent};
    if (parent) {
        params.theme = parent->theme();
        params.state = parent->getState();
    }
    // Comes after the owner's theme is taken, so that a colour from set_ui_color wins over the
    // owner's accent.
    params.theme.accent = accent.value_or(params.theme.accent);

    window = std::make_unique<wux_raw>(params);
    window->addCaption(command([this] { on_stop(); }), command([this] { on_caption(); }));
    // The title doubles as the page's name, which is why call passes title to each operation.
    page content{*this, {*window, title}};
    layout(content);
    window->create(command([this] { on_run(); }), command([this] { on_shutdown(); }));
}

void gui::stop()
{
    if (window)
        window->closeHard();
}

int gui::command(callback action)
{
    // Empty callbacks are stored too, which keeps id and index in step.
    callbacks.push_back(std::move(action));
    return static_cast<int>(callbacks.size());
}

int gui::idOf(Name path) const
{
    const auto found = ids.find(path);
    return found == ids.end() ? 0 : found->second;
}

// Only a page fills ids, and run makes the window before the page, so the check for 0 also keeps a
// call before run from using a null window. The values go on as lvalues, so an operation can write
// its results into the caller's variables.
template <class Operation, class... Values>
bool gui::call(Operation operation, Name path, Error error, Values&&... values)
{
    const int id = idOf(path);
    if (id == 0)
        return fail(error, "The form has no widget " + path);
    std::wstring wideError;
    return (*window.*operation)(title, id, values..., wideError) || fail(error, toNarrow(wideError));
}

template <class Getter>
bool gui::getNarrow(Getter getter, Name path, std::string& text, Error error)
{
    std::wstring wide;
    const bool read = call(getter, path, error, wide);
    // Assigned on failure as well, so the caller's old text does not survive an unknown path.
    text = toNarrow(wide);
    return read;
}

bool gui::get_text(Name path, std::string& text, Error error)
{
    return getNarrow(&wux_raw::getText, path, text, error);
}

bool gui::get_editbox_text(Name path, std::string& text, Error error)
{
    return getNarrow(&wux_raw::getEditText, path, text, error);
}

bool gui::set_editbox_text(Name path, Name text, Error error)
{
    return call(&wux_raw::setEditText, path, error, toWide(text));
}

bool gui::get_combobox_text(Name path, std::string& text, Error error)
{
    return getNarrow(&wux_raw::getComboText, path, text, error);
}

bool gui::get_date(Name path, Date& date, Error error)
{
    return call(&wux_raw::getDate, path, error, date);
}

bool gui::set_date(Name path, const Date& date, Error error)
{
    return call(&wux_raw::setDate, path, error, date);
}

bool gui::get_listview(Name path, Rows& rows, Error error)
{
    std::vector<listviewColumn> columns;
    return call(&wux_raw::getListview, path, error, columns, rows);
}

bool gui::get_listview_selected(Name path, Rows& rows, Error error)
{
    return call(&wux_raw::getListviewSelected, path, error, rows);
}

bool gui::add_listview_row(Name path, const listviewRow& row, Error error)
{
    return call(&wux_raw::addListviewRow, path, error, row);
}

bool gui::update_listview_item(Name path, const listviewItem& item, int rowIndex, Error error)
{
    return call(&wux_raw::updateListViewItem, path, error, item, rowIndex);
}

bool gui::repopulate_listview(Name path, const Rows& rows, Error error)
{
    return call(&wux_raw::repopulateListview, path, error, rows);
}

// The name changeImage is overloaded, so taking its address needs an exact type; this one varies
// with the picture's source.
template <class Source>
using ImageChange = bool (wux_raw::*)(const std::wstring&, int, Source, std::wstring&);

bool gui::change_image(Name path, int icon, Error error)
{
    return call<ImageChange<int>>(&wux_raw::changeImage, path, error, icon);
}

bool gui::change_image(Name path, const std::filesystem::path& file, Error error)
{
    return call<ImageChange<const std::filesystem::path&>>(&wux_raw::changeImage, path, error, file);
}

bool gui::save_image(Name path, const std::filesystem::path& file, imgFormat format, Size limit, Error error)
{
    return call(&wux_raw::saveImage, path, error, file, format, limit);
}

} // namespace libtov::wux
