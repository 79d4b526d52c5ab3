#pragma once

#include "platform/wux/page.h"

#include <map>

namespace libtov::wux {

/// A modal form of one page, whose widgets have aliases and callbacks in place of ids. Accessors take the path
/// "page/widget" and narrow texts.
class gui {
    using Name = const std::string&;
    using Error = std::string&;
    using Rows = std::vector<listviewRow>;

public:
    using callback = std::function<void()>;

    /// Adds the widgets. The records' ids are ignored; a widget that is never addressed needs no alias.
    class page {
    public:
        Rect area() const { return target.area(); }

        void add_text(Name alias, Text text, callback clicked = {});
        void add_editbox(Name alias, Edit edit, callback changed = {});
        void add_combobox(Name alias, ComboBox combo, callback chosen = {});
        void add_date(Name alias, DateBox date, callback changed = {});
        void add_button(Name alias, Button button, callback clicked);
        void add_image(Name alias, Image image, callback clicked = {});
        void add_listview(Name alias, Listview list, callback selected = {});
        void add_hairline(Bar line) { target.addHairLine(line); }

        /// An item for a list's context menu.
        contextMenuItem menu_item(Name label, int icon, callback chosen);

    private:
        friend class gui;
        page(gui& form, Page target) : form{form}, target{std::move(target)} {}

        template <class Record>
        Record named(Name alias, Record record, callback action);

        gui& form;
        Page target;
    };

    gui(std::string pageAlias, std::string title, Size size);
    virtual ~gui();

    void modal(wux_raw& owner) { parent = &owner; } ///< The form takes the owner's theme and state.
    void set_ui_color(Colour colour) { accent = colour; }
    void set_resource_dll(const std::filesystem::path&) {} ///< Pictures come from the one icon table.

    void run();                            ///< Lays the form out, and returns after stop.
    void stop();                           ///< May be called inside a callback.
    wux_raw& get_raw() { return *window; } ///< Exists from the start of run.

    bool get_text(Name path, std::string& text, Error error);
    bool get_editbox_text(Name path, std::string& text, Error error);
    bool set_editbox_text(Name path, Name text, Error error);
    bool get_combobox_text(Name path, std::string& text, Error error);
    bool get_date(Name path, Date& date, Error error);
    bool set_date(Name path, const Date& date, Error error);
    bool get_listview(Name path, Rows& rows, Error error);
    bool get_listview_selected(Name path, Rows& rows, Error error);
    bool add_listview_row(Name path, const listviewRow& row, Error error);
    bool update_listview_item(Name path, const listviewItem& item, int rowIndex, Error error);
    bool repopulate_listview(Name path, const Rows& rows, Error error);
    bool change_image(Name path, int icon, Error error);
    bool change_image(Name path, const std::filesystem::path& file, Error error);
    bool save_image(Name path, const std::filesystem::path& file, imgFormat format, Size limit, Error error);

    std::filesystem::path open_file(const opensavefileParams& params) { return window->openFile(params); }
    bool prompt(const msgBoxParams& params) { return window->msgBox(params) == msgBoxYes; }

protected:
    virtual void layout(page& page) = 0;
    virtual void on_run() {}
    virtual void on_caption() {}       ///< The title was clicked.
    virtual void on_stop() { stop(); } ///< The user asks to close the form.
    virtual void on_shutdown() {}

private:
    int command(callback action);
    int idOf(Name path) const;

    template <class Operation, class... Values>
    bool call(Operation operation, Name path, Error error, Values&&... values);
    template <class Getter>
    bool getNarrow(Getter getter, Name path, std::string& text, Error error);

    std::string pageAlias;
    std::wstring title;
    Size size;
    wux_raw* parent = nullptr;
    std::optional<Colour> accent;
    std::vector<callback> callbacks; ///< Of the ids from 1.
    std::map<std::string, int> ids;
    std::unique_ptr<wux_raw> window;
};

} // namespace libtov::wux
