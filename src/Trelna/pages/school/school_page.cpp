/*
 * Shows the school's record on one page and edits it on a second, both laid out from the same
 * table of contacts. Opening either reads the record again; the form also keeps a copy of it in
 * the window's state, which the save later compares with what was typed. A save stores the logo
 * and the details through one callback, then refreshes the page and leaves the form. Commands for
 * the payment options are passed to their own class, whose list on the form is read as part of the
 * save.
 */
#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/common/photo_box.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/pages/school/payment_options.h"
#include "platform/wux/desktop.h"

namespace {

namespace id {
// Counts up from the command that opens the page. The contact ids are used on both the page and
// the form, so an id alone does not tell which of the two sent it. None may equal an id of
// PaymentOptions, since the switch in schoolPage would take the command first.
enum : int {
    open = entry::school.command,
    refresh,
    gradingSchemes,
    streams,
    programmes,
    feeStructures,
    edit,

    // On the page and on its form
    logo,
    name,
    email,
    website,
    address,
    postalAddress,
    phone1,
    phone2,

    changeLogo,
    removeLogo,
    save,
    progress,
};
} // namespace id

using School = CSchool::school;

/// The record as the Edit School form showed it when it opened, from which its save tells what the user changed.
struct OpenedSchool {
    School record;
};

// Ties a control to a member of the record. Since value is a pointer to member, one loop can show,
// fill or collect all the contacts, and a new contact needs only an id and a row in the table.
struct Contact {
    int id;
    std::wstring label;
    std::wstring School::*value;
    int lines = 1;
    std::wstring allowed;
};

/// Two to a row.
const std::vector<Contact> contacts{
    {id::email, L"Email", &School::email, 1, CAppState::emailChars},
    {id::website, L"Website", &School::website},
    {id::address, L"Physical Address", &School::address, 4},
    {id::postalAddress, L"Postal Address", &School::postalAd, 4},
    {id::phone1, L"Phone 1", &School::phone1, 1, CAppState::phoneChars},
    {id::phone2, L"Phone 2", &School::phone2, 1, CAppState::phoneChars},
};

// Each id here needs its own case in schoolPage, or a click on the tile does nothing.
const std::vector<Tile> links{
    {id::gradingSchemes, icon::gradingSchemes, Tint::school, L"Grading Schemes", L"Rules for assigning Student Grades",
     L"Click to view Grading Schemes used by the School"},
    {id::streams, icon::streams, Tint::school, L"Streams", L"Clusters of Classes enrolled in the same Programme",
     L"Click to view Streams in the School"},
    {id::programmes, icon::programmes, Tint::school, L"Programmes", L"Integrated courses of academic study",
     L"Click to view Programmes offered by the School"},
    {id::feeStructures, icon::streamFees, Tint::school, L"Stream Fee Structure",
     L"The stream fee structures of the School", L"Click to view the Stream Fee Structures of the School"},
};

constexpr int logoSide = 120;
constexpr int linksWidth = 280;

/// The school's name with the contacts beneath it. Gives the room that is left under them.
wux::Rect addNameAndContacts(const wux::Page& page, wux::Rect area, wux::onResize resize,
                             const std::function<void(Form&, const Contact&)>& addContact)
{
    Form top{page, area, resize};
    page.addText({.id = id::name,
                  .rect = top.row(L"School name", id::name, 22),
                  .resize = resize,
                  .font = {.size = CAppState::largeFontSize, .bold = true}});
    auto columns = Form::columns(page, top.remainder(), 2, resize);
    // Even places go left and odd ones right: Email, Physical Address and Phone 1 on the left,
    // their partners on the right. Adding a contact in the middle moves all those after it to the
    // other side.
    for (std::size_t index = 0; index < contacts.size(); ++index)
        addContact(columns[index % 2], contacts[index]);
    // Measures the left column only, so the right one must not reach lower. The partners in each
    // row of the table have equal line counts for this: 1 and 1, 4 and 4, 1 and 1.
    return columns.front().remainder().withWidth(area.width());
}

// Lives for one command only. What has to last from the opening of the form to its save is kept in
// the window's state as OpenedSchool, not in a member.
class SchoolPage {
public:
    explicit SchoolPage(wux_raw& window) : window{window} {}

    void open() const;
    void openWebsite() const;
    void follow(int linkId, EntryPoint linked) const;
    void openForm() const;
    void save() const;

private:
    void addPageControls() const;
    void addFormControls() const;
    std::optional<School> readSchool() const;
    void showSchool(const School& school) const;

    // Must stay above the pages: members are initialised in the order of declaration, the pages
    // from this reference, and the logos and options from the pages.
    wux_raw& window;
    const wux::Page page{window, L"School"};
    const wux::Page form{window, L"Edit School"};
    const PhotoBox shownLogo{page, id::logo, schoolLogo};

public:
    const PhotoBox editedLogo{form, id::logo, schoolLogo};
    const PaymentOptions editedOptions{form};
};

// An empty result means the error has already gone to the action, so callers simply return.
std::optional<School> SchoolPage::readSchool() const
{
    const Action action{page, L"Fetching School Information Failed", {id::refresh, id::edit}};
    School school;
    if (std::wstring error; !CSchool::readSchoolInformation(school, error))
        return action.refuse(error);
    return school;
}

void SchoolPage::open() const
{
    // Read before anything is built or shown, so a failed read does not bring up a page without
    // its data.
    const auto school = readSchool();
    if (!school)
        return;
    buildOnce(page, schoolPage, {icon::school, Tint::school, L"View School Information", id::refresh},
              [this] { addPageControls(); });
    showSchool(*school);
    page.show();
}

void SchoolPage::addPageControls() const
{
    constexpr wux::onResize resize = wux::resize::wider;
    const wux::Rect area = contentArea(page).inset(0, 6);
    // The links take a fixed 280 at the right edge and the record gets what lies between them and
    // the logo. In an area from 0 to 1000, the links start at 720.
    const wux::Rect linkColumn{area.right - linksWidth, area.top, area.right, area.bottom};
    const wux::Rect record{area.left + logoSide + margin, area.top, linkColumn.left - margin, area.bottom};

    shownLogo.add(area.withWidth(logoSide).withHeight(logoSide));
    const wux::Rect rest = addNameAndContacts(page, record, resize, [&](Form& column, const Contact& contact) {
        // The website is the one contact that can be clicked, so it becomes a link that sends its
        // id as a command, and not a plain value.
        if (contact.id != id::website)
            return column.addValue(contact.label, contact.id, contact.lines);
        page.addText({.id = contact.id,
                      .rect = column.row(contact.label, contact.id, Form::labelHeight),
                      .resize = wux::resize::halfRight + wux::resize::halfWider,
                      .tooltip = L"Click to open the website",
                      .link = true});
    });
    const wux::Rect bottom = PaymentOptions{page}.addList(rest, resize, false);
    addTileColumn(page, linkColumn, links, wux::resize::right);

    if (const CAppState& state = stateOf(window);
        state.userIs(userPosition::administrator) || state.userIs(userPosition::head))
        page.addButton({.id = id::edit,
                        .rect = wux::Rect::at(bottom.left, bottom.top + Form::rowGap / 2, 110, 30),
                        .caption = L"Edit",
                        .tooltip = L"Edit School Information"});
}

void SchoolPage::showSchool(const School& school) const
{
    page.setText(id::name, school.schoolID);
    for (const Contact& contact : contacts)
        page.setText(contact.id, school.*contact.value);
    // A temporary object is enough, because the options are held by the list on the page and not
    // by PaymentOptions.
    PaymentOptions{page}.show(school.paymentOptions);
    shownLogo.showStored(school.schoolID);
}

void SchoolPage::openWebsite() const
{
    // The form's edit has the same id, and sends it at every key.
    if (const std::wstring address = page.text(id::website); page.isCurrent() && !address.empty())
        wux::shellOpenAddress(withHttpPrefix(address));
}

void SchoolPage::follow(int linkId, EntryPoint linked) const
{
    // Lasts until the linked page's entry point has returned.
    const CBusyGuard busy{page, {linkId}};
    linked(window);
}

void SchoolPage::openForm() const
{
    const auto school = readSchool();
    if (!school)
        return;
    buildOnce(form, schoolPage, {icon::school, Tint::school, L"Edit School Information"},
              [this] { addFormControls(); });
    // The name is shown as text and cannot be typed over. The save reads it back as the schoolID
    // of the record.
    form.setText(id::name, school->schoolID);
    for (const Contact& contact : contacts)
        form.setEditText(contact.id, *school.*contact.value);
    editedOptions.show(school->paymentOptions);
    editedLogo.showStored(school->schoolID);
    // Has to be the same record that filled the controls above, since the save takes any
    // difference from it as a change by the user.
    stateOf(window).working<OpenedSchool>().record = *school;
    form.show();
}

void SchoolPage::addFormControls() const
{
    constexpr wux::onResize resize = wux::resize::stay;
    const wux::Rect area = contentArea(form).inset(0, 6);
    // Taller than it is wide, to leave room for the row of logo buttons.
    const wux::Rect logo = area.withWidth(logoSide).withHeight(logoSide + toolHeight + 4);

    editedLogo.addWithTools(logo, id::changeLogo, id::removeLogo);
    const wux::Rect rest = addNameAndContacts(form, logo.rightOf(640, margin), resize, [](Form& column, auto& contact) {
        column.addEdit(contact.label, {.id = contact.id, .allowed = contact.allowed}, contact.lines);
    });
    Form bottom{form, editedOptions.addList(rest, resize, true)};
    bottom.addSubmit({.id = id::save, .caption = L"Save", .tooltip = L"Save School Information"}, id::progress);
}

void SchoolPage::save() const
{
    const Action action{form, L"Updating School Failed", {id::save, id::changeLogo, id::removeLogo, backId}};
    School school{.schoolID = form.text(id::name), .paymentOptions = editedOptions.listed()};
    for (const Contact& contact : contacts)
        school.*contact.value = form.editText(contact.id);

    // Only what this user changed is written, into the record as it is now: another user may have saved meanwhile.
    School& opened = stateOf(window).working<OpenedSchool>().record;
    School saved;
    EditClash<School> clash;
    const ProgressBar progress{form, id::progress};
    // Handed to the logo box, which calls it with the logo's state and file, so that logo and
    // details are stored in one step. It works on the locals above by reference and must not
    // outlive this call.
    const auto store = [&](bool logoChanged, const std::filesystem::path& logoFile, std::wstring& error) {
        // A logo that another user stored since the form showed it is named with the details that clashed.
        bool logoClash = false;
        // The check for a logo clash runs only if the logo was changed here, and has to come first
        // because it sets the logoClash that the save receives. If the check itself fails, nothing
        // is saved.
        return (!logoChanged || editedLogo.changedMeanwhile(logoFile, logoClash, error)) &&
               CSchool::saveSchoolInformation(opened, school, logoChanged, logoFile, progress, saved, error, &clash,
                                              logoClash);
    };
    // Suppose the email was "a" on opening, another user stored "b" and this user typed "c". The
    // clash makes "b" the opened value, so the next Save sees "c" as a change from "b". After any
    // other failure the opened record stays as it was, and so does the comparison.
    if (std::wstring error; !editedLogo.save(store, error)) {
        // The form keeps what was typed, and a second Save stores it over what the other user stored.
        if (!clash.fields.empty())
            opened = clash.stored;
        return action.fail(error);
    }

    // Shows the record that the save gave back and not the one typed, since it may hold another
    // user's changes to other fields.
    showSchool(saved);
    showSuccess(window, {L"School Updated", L"The School Details have been updated successfully!"});
    form.leave();
}

} // namespace

void schoolPage(wux_raw& window, int command, void*)
{
    const SchoolPage page{window};
    switch (command) {
    case id::open:
    case id::refresh: return page.open();
    case id::website: return page.openWebsite();
    case id::gradingSchemes: return page.follow(command, entry::gradingSchemes);
    case id::streams: return page.follow(command, entry::streams);
    case id::programmes: return page.follow(command, entry::programmes);
    case id::feeStructures: return page.follow(command, entry::streamFeeStructure);
    case id::edit: return page.openForm();
    case id::changeLogo: return page.editedLogo.choose();
    case id::removeLogo: return page.editedLogo.remove();
    case id::save: return page.save();
    // Takes the buttons and menu of the payment options list and both its forms. Ids unknown there
    // are ignored.
    default: return page.editedOptions.handle(command);
    }
}
