#pragma once

#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/tables/school.h"

/// What the Programmes and the Streams page share. Each keeps a list in the school's record, whose entries have a name
/// that never changes and a grading scheme that can: the list with its details pane, the two forms, and deleting.
class CataloguePage {
public:
    /// Runs one of the shared commands, and ignores any other.
    void handle(int command, const void* data) const;

protected:
    struct Entry {
        std::wstring name;
        std::wstring id; ///< A stream has none.
        std::wstring gradingScheme;
    };

    /// A text that names an entry: a column of the list, a line of the pane and a field of the forms.
    struct Field {
        std::wstring label;
        std::wstring Entry::*value;
        int columnWidth;
        std::wstring cue;
        std::wstring whenEmpty;
    };

    struct Kind {
        std::wstring noun;
        void (*procedure)(wux_raw& window, int command, void* data);
        int openCommand;
        int icon;
        std::wstring description;
        std::wstring editDescription;
        std::vector<Field> fields; ///< The name comes first, and the last one is unique.
    };

    CataloguePage(wux_raw& window, const Kind& kind) : window{window}, kind{kind} {}
    ~CataloguePage() = default;

    virtual std::vector<Entry> entriesOf(const CSchool::school& school) const = 0;
    // Each stores the grading scheme that the form offered only while the school has it. An entry sent again finds
    // what its first try stored: see ResentSave.
    virtual bool insert(const Entry& entry, Sending sending, std::wstring& error) const = 0;
    /// Moves the entry from the grading scheme that the Edit form opened with to the one its user chose. Where another
    /// user moved it meanwhile, `opened` takes the scheme stored now, so that a second Save moves it from there.
    virtual bool update(Entry& opened, const Entry& edited, std::wstring& error) const = 0;

    /// An entry that is in use stays. Only a user who asked for this one entry is told why.
    virtual bool deleteUnused(const Entry& entry, bool explain, std::wstring& error) const = 0;

    // What a page has in its pane, beneath the entry's own texts.
    virtual void addExtras(wux::Rect) const {}
    virtual bool fillExtras(const Entry&, std::wstring&) const { return true; }
    virtual std::vector<int> extraControls() const { return {}; }
    virtual std::vector<int> extraButtons() const { return {}; }

    /// A command of the list page, during which its buttons rest.
    Action listAction(const std::wstring& failureTitle) const;

    /// The name in the details pane.
    std::wstring shownName() const;

    wux_raw& window;
    const Kind& kind;
    const wux::Page page{window, kind.noun + L"s"};

private:
    void open() const;
    void refresh() const;
    void showDetails() const;
    void openNew() const;
    void saveNew() const;
    void openEdit() const;
    void saveEdited() const;
    void deleteSelected() const;

    void addListControls() const;
    bool reloadList(std::wstring& error) const;
    void fillList(const CSchool::school& school) const;
    void setPaneVisible(bool visible) const;
    /// Shows the entry in the pane, with what its page reads for it.
    bool fillPane(const Entry& entry, std::wstring& error) const;
    Entry entryOf(const wux::listviewRow& row) const;
    std::optional<Entry> selectedEntry(const Action& action) const;
    bool prepareForm(const wux::Page& form) const;
    void addFormControls(const wux::Page& form) const;
    std::optional<Entry> readForm(const Action& action) const;
    bool isNew(const wux::Page& form) const { return form.name() == newForm.name(); }
    /// The entry as the Edit form showed it when it opened.
    Entry& openedEntry() const;

    const wux::Page newForm{window, L"New " + kind.noun};
    const wux::Page editForm{window, L"Edit " + kind.noun};
};
