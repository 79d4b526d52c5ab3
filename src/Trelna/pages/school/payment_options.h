#pragma once

#include "Trelna/tables/school.h"
#include "platform/wux/page.h"

/// The list of payment options on the school's pages, and the two forms that change it. The list on the school's form
/// is the working copy: nothing here writes to the database.
class PaymentOptions {
public:
    enum : int { list = 14100, add, edit, remove, title, details, saveNew, saveEdited };

    explicit PaymentOptions(wux::Page page) : page{std::move(page)} {}

    /// The list under its label, at the top of the area. Gives the place beneath it.
    wux::Rect addList(wux::Rect area, wux::onResize resize, bool editable) const;

    void show(const std::vector<CSchool::paymentOption>& options) const;
    std::vector<CSchool::paymentOption> listed() const;

    void handle(int command) const;

private:
    void buildForm(const wux::Page& form, const std::wstring& description) const;
    void openNew() const;
    void addNew() const;
    void openEdit() const;
    void applyEdit() const;
    void removeSelected() const;

    const wux::Page page;
    const wux::Page newForm{page.window(), L"Add Payment Option"};
    const wux::Page editForm{page.window(), L"Edit Payment Option"};
};
