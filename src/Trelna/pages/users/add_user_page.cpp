#include "Trelna/pages/common/resent_save.h"
#include "Trelna/pages/users/accounts.h"
#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/instructors.h"
#include "Trelna/tables/users.h"

#include <algorithm>

namespace users {
namespace {

namespace id {
enum : int {
    password = NewPassword::passwordId,
    confirmation = NewPassword::confirmationId,
    create = NewPassword::submitId,
    userName,
    position,
    isInstructor,
    instructor,
};
} // namespace id

void addUserPage(wux_raw& window, int command, void* data);

/// The user names that were stored as the page opened, to tell a name that is taken from one that another user took
/// meanwhile.
struct KnownAccounts {
    std::vector<std::wstring> names;
};

/// Whether the account is stored just as a Create sends it, its password too.
bool isStoredAsSent(const CUser::user& account, const std::wstring& password)
{
    std::vector<CUser::user> accounts;
    std::wstring ignored;
    return CUser::checkCredentials(account.userID, password, ignored) && CUser::readUserList(accounts, ignored) &&
           std::ranges::count(accounts, account);
}

class AddUserPage {
public:
    explicit AddUserPage(wux_raw& window) : window{window} {}

    void open(const std::vector<std::wstring>& instructors, const std::vector<CUser::user>& accounts) const;
    void offerInstructors() const;
    void showFeedback() const { newPassword.showFeedback(page.editText(id::userName)); }
    void createAccount() const;

private:
    void addControls() const;

    wux_raw& window;
    const wux::Page page{window, L"Add User"};
    const NewPassword newPassword{page};
};

void AddUserPage::open(const std::vector<std::wstring>& instructors, const std::vector<CUser::user>& accounts) const
{
    auto& known = stateOf(window).working<KnownAccounts>().names;
    known.clear();
    for (const auto& account : accounts)
        known.push_back(account.userID);
    buildOnce(page, addUserPage, {icon::users, Tint::users, L"Create a user account"}, [this] { addControls(); });
    page.setEditText(id::userName, {});
    page.selectComboItem(id::position, {});
    page.repopulateCombo(id::instructor, instructors);
    offerInstructors();
    newPassword.clear();
    page.show();
}

void AddUserPage::addControls() const
{
    using enum userPosition;
    if (!stateOf(window).userIs(administrator))
        return;
    Form form{page};
    form.addEdit(L"Username:",
                 {.id = id::userName, .cue = L"Add username here", .refused = CAppState::forbiddenNameChars});
    form.addComboBox(L"Position:", {.id = id::position,
                                    .items = {positionName(administrator), positionName(head), positionName(registrar),
                                              positionName(instructor)}});
    form.addToggle({}, {.id = id::isInstructor,
                        .onCaption = L"User is also an Instructor",
                        .offCaption = L"User is not an Instructor",
                        .tooltip = L"Select whether this user is also an instructor"});
    form.addComboBox(L"Instructor Credentials:", {.id = id::instructor});
    newPassword.addTo(form, L"Password", {.caption = L"Create Account", .tooltip = L"Create user account"});
}

/// An Instructor's account always belongs to an instructor; any other may.
void AddUserPage::offerInstructors() const
{
    const bool required = page.comboText(id::position) == positionName(userPosition::instructor);
    const bool linked = required || page.toggle(id::isInstructor);
    page.setToggle(id::isInstructor, linked);
    page.enable(id::isInstructor, !required);
    page.enable(id::instructor, linked);
    if (!linked)
        page.selectComboItem(id::instructor, {});
}

void AddUserPage::createAccount() const
{
    const Action action{page, L"Failed to Create Account", {id::create}};
    const std::wstring userName = page.editText(id::userName);
    const std::wstring position = page.comboText(id::position);
    const std::wstring instructor = page.comboText(id::instructor);
    const std::wstring password = newPassword.text();
    if (!action.check(!userName.empty(), L"Please enter a username") ||
        !action.check(!position.empty(), L"Please select the User's position") ||
        !action.check(!password.empty(), L"Please enter a password") ||
        !action.check(!page.toggle(id::isInstructor) || !instructor.empty(),
                      L"Please select the User's Instructor Credentials") ||
        !acceptPassword(action, userName, position, password))
        return;
    const CUser::user account{userName, position, textInParentheses(instructor)};
    // A Create sent again after its reply was lost finds the account that its first try stored; see ResentSave.
    const ResentSave save{window, page.name(), {userName, position, account.userInstructorID, password}};
    bool taken = false;
    const auto store = [&](Sending sending, std::wstring& error) {
        return CUser::insertUserAs(stateOf(window).userName, account, password, taken, error) ||
               (sending == Sending::again && taken && isStoredAsSent(account, password));
    };
    std::wstring ignored;
    if (std::wstring error; !save.run(store, error)) {
        if (taken && !std::ranges::count(stateOf(window).working<KnownAccounts>().names, userName)) {
            // Another user stored it while the form was open: the list shows it, and the form keeps what was typed.
            listAccounts(window, ignored);
            error = storedMeanwhileText(L"The User " + userName) + L". Nothing is saved: choose another user name.";
        }
        return action.fail(error);
    }

    // Stored: a list that cannot be read again now does not make it a failure.
    const Message added{L"User Added", L"The User Account has been created successfully!"};
    if (std::wstring error; !listAccounts(window, error)) {
        save.remember();
        showSavedNotShown(window, added, error);
    } else
        showSuccess(window, added);
    page.leave();
}

void addUserPage(wux_raw& window, int command, void*)
{
    const AddUserPage page{window};
    switch (command) {
    case id::position:
    case id::isInstructor: return page.offerInstructors();
    case id::userName:
    case id::password:
    case id::confirmation: return page.showFeedback();
    case id::create: return page.createAccount();
    }
}

} // namespace

void openAddUser(const Action& action)
{
    std::vector<std::wstring> instructors;
    std::vector<CUser::user> accounts;
    if (std::wstring error;
        !CInstructor::readActiveInstructorDisplayNames(instructors, error) || !CUser::readUserList(accounts, error))
        return action.fail(error);
    AddUserPage{action.page.window()}.open(instructors, accounts);
}

} // namespace users
