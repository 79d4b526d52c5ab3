#include "Trelna/pages/common/resent_save.h"
#include "Trelna/pages/options/options_page.h"
#include "Trelna/pages/options/templates.h"

#include <algorithm>

namespace options {
namespace {

namespace id {
enum : int { name = 100, description, fieldName, fieldDescription, addField, fields, deleteFields, save };
}

constexpr std::size_t maxFields = 8;
constexpr int fieldNameMaxLength = 25;

void newTemplatePage(wux_raw& window, int command, void* data);

/// Nothing is stored before Save. The fields stay afterwards, as the start of the next template.
class NewTemplatePage {
public:
    explicit NewTemplatePage(wux_raw& window) : window{window} {}

    void open(const std::wstring& name) const;
    void addField() const;
    void deleteFields() const;
    void save() const;

    wux_raw& window;
    const wux::Page page{window, L"New Scheme of Work Template"};

private:
    struct Working {
        SchemeTemplate draft;
    };

    void addControls() const;

    SchemeTemplate& draft = stateOf(window).working<Working>().draft;
};

void NewTemplatePage::open(const std::wstring& name) const
{
    const PageHeader header{icon::options, Tint::options, L"Add a new Scheme of Work template to the database"};
    buildOnce(page, newTemplatePage, header, [this] { addControls(); });
    draft.templateID = name;
    page.setText(id::name, name);
    page.show();
}

void NewTemplatePage::addControls() const
{
    const wux::Rect area = contentArea(page).withWidth(740);
    Form form{page, area};
    form.addHeading({}, id::name);
    addCountedEdit(page, {.id = id::description,
                          .rect = form.row(L"Template Description", id::description),
                          .cue = L"e.g. Requirement by Ministry as of Jan 2017",
                          .limit = CAppState::commentMaxLength});
    page.addHairLine({.rect = form.row({}, 0, 1)});
    form.addHeading(L"Add a field to the template");

    Form left{page, form.remainder().withWidth(250)};
    Form right{page, left.remainder().rightOf(400, 10)};
    addCountedEdit(page, {.id = id::fieldName,
                          .rect = left.row(L"Field Name", id::fieldName),
                          .cue = L"e.g. Methodology",
                          .limit = fieldNameMaxLength,
                          .refused = CAppState::forbiddenNameChars,
                          .enterId = id::addField});
    const wux::Rect description = right.row(L"Field Description", id::fieldDescription);
    addCountedEdit(page, {.id = id::fieldDescription,
                          .rect = description,
                          .cue = L"e.g. How are you going to deliver the lesson",
                          .limit = CAppState::commentMaxLength,
                          .enterId = id::addField});
    page.addButton(
        {.id = id::addField, .rect = description.rightOf(80), .caption = L"Add", .tooltip = L"Add field to template"});

    const wux::Rect list{area.left, left.remainder().top, area.right, area.bottom - 40};
    addFieldList(page, {.id = id::fields,
                        .rect = list,
                        .resize = wux::resize::taller,
                        .menu = {{id::deleteFields, L"Delete Field", icon::menuDelete}}});
    // Not the default button: a template is saved for good, so a stray Enter must not do it.
    page.addButton({.id = id::save,
                    .rect = list.below(30, Form::rowGap).withWidth(110),
                    .resize = wux::resize::down,
                    .caption = L"Save",
                    .tooltip = L"Save template"});
}

void NewTemplatePage::addField() const
{
    const Action action{page, L"Adding Field Failed"};
    const std::wstring name = page.editText(id::fieldName);
    if (name.empty())
        return action.fail(L"Please enter a field name");
    if (draft.fields.size() >= maxFields)
        return action.fail(L"A maximum of " + std::to_wstring(maxFields) + L" fields are currently permitted");
    if (std::ranges::count(draft.fields, name, &CSchemeOfWorkTemplate::templateField::fieldName) > 0)
        return action.fail(L"A field with this name already exists in the list");

    draft.fields.push_back({name, page.editText(id::fieldDescription)});
    fillFieldList(page, id::fields, draft.fields);
    setCountedText(page, id::fieldName, {});
    setCountedText(page, id::fieldDescription, {});
    page.focus(id::fieldName);
}

void NewTemplatePage::deleteFields() const
{
    const auto names = page.selectedKeys(id::fields);
    if (!confirmDeletion(window, L"Delete Field", L"field", names.size()))
        return;
    std::erase_if(draft.fields, [&](const auto& field) { return std::ranges::count(names, field.fieldName) > 0; });
    fillFieldList(page, id::fields, draft.fields);
}

void NewTemplatePage::save() const
{
    const Action action{page, L"Saving Template Failed", {id::save}};
    draft.templateDescription = page.editText(id::description);
    std::vector<std::wstring> sent{draft.templateID, draft.templateDescription, draft.title, draft.titleDescription};
    for (const auto& field : draft.fields)
        sent.insert(sent.end(), {field.fieldName, field.fieldDescription});
    const ResentSave resent{window, page.name(), std::move(sent)};
    const auto store = [&](Sending sending, std::wstring& error) {
        return CSchemeOfWorkTemplate::insertSchemeOfWorkTemplate(draft.templateID, draft, error, sending);
    };
    std::wstring error;
    if (!resent.run(store, error)) {
        if (!isDuplicateKeyError(error))
            return action.fail(error);
        // The name was free when the user chose it, so another user has stored a template of that name since, unless
        // this form's own Save did, whose reply was lost, and that is then saved. The fields and the description stay,
        // for a template of another name.
        action.fail(storedMeanwhileText(L"The template '" + draft.templateID + L"'") +
                    L". Nothing is saved: the page shows theirs, and your description and fields are kept for a "
                    L"template of another name.");
        page.leave();
        if (!listSavedTemplate(pageOf(window), error))
            return action.fail(error);
        return showTemplate(pageOf(window), draft.templateID);
    }
    const Message saved{L"Template Saved", L"The template '" + draft.templateID + L"' has been saved successfully!"};
    // Stored: a list that cannot be read again now does not make it a failure.
    if (!listSavedTemplate(pageOf(window), error))
        showSavedNotShown(window, saved, error);
    else
        notifySuccess(window, saved);
    page.leave();
}

void newTemplatePage(wux_raw& window, int command, void*)
{
    const NewTemplatePage form{window};
    switch (command) {
    case id::description:
    case id::fieldName:
    case id::fieldDescription: return showCharsLeft(form.page, command);
    case id::addField: return form.addField();
    case id::deleteFields: return form.deleteFields();
    case id::save: return form.save();
    }
}

} // namespace

void openNewTemplate(wux_raw& window, const std::wstring& name)
{
    NewTemplatePage{window}.open(name);
}

} // namespace options
