/*
 * Shows the list of user accounts beside the details of one account, and runs the commands that
 * add and delete accounts and change passwords. usersPage makes a new UsersPage for each command,
 * so what must outlast a command lies outside that object: the account shown in the application
 * state, the typed passwords in the page's edits. Opening and refreshing read all their data first
 * and only then fill the page, so a failed read changes neither the list nor the account shown.
 * Selecting a row replaces the account shown, and changing a password works on that account, not
 * on the list's selection.
 */
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/common/resent_save.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/pages/users/accounts.h"
#include "Trelna/tables/instructors.h"
#include "Trelna/tables/users.h"

using namespace users;

namespace {

namespace id {
// The ids after `open` count up from the page's own command, so `list` is that command plus 4 and
// `currentPassword` plus 8. A new id put in between shifts those after it. The ones that usersPage
// switches on must also differ from the three taken from NewPassword.
enum : int {
    password = NewPassword::passwordId,
    confirmation = NewPassword::confirmationId,
    changePassword = NewPassword::submitId,

    open = entry::users.command,
    refresh,
    add,
    remove,
    list,
    shownName,
    shownPosition,
    shownInstructor,
    currentPassword,
};
} // namespace id

// Handed to the actions that fetch, add or delete an account, which enable these buttons again
// when they end.
const std::vector<int> tools{id::add, id::remove};

/// The account beside the list, whose password the page changes.
struct ShownAccount {
    std::wstring userName;
    std::wstring position;
    std::wstring instructorID;
    // Made from instructorID. While it is empty there is no profile to open, and viewInstructor
    // does nothing.
    std::wstring instructorName;
};

// The second call needs the ID that the first one fills in, so their order is fixed. After a
// failure the account may be half filled, and both callers drop it.
bool readInstructorOf(ShownAccount& account, std::wstring& error)
{
    return CUser::readUserInstructorId(account.userName, account.instructorID, error) &&
           CInstructor::makeInstructorDisplayName(account.instructorID, account.instructorName, error);
}

// The methods are const although they change the page and the state, because those changes go
// through references and handles and not into the object itself.
class UsersPage {
public:
    explicit UsersPage(wux_raw& window) : window{window} {}

    void open() const;
    void reload() const;
    void fillList(const std::vector<CUser::user>& accounts) const;
    void showSelectedAccount() const;
    void viewInstructor() const;
    void showFeedback() const { newPassword.showFeedback(shown.userName); }
    void changePassword() const;
    void addAccount() const { openAddUser({page, fetchFailed, tools}); }
    void deleteAccounts() const;

private:
    void addControls() const;
    std::optional<ShownAccount> readOwnAccount(std::vector<CUser::user>& accounts) const;
    void showAccount(const ShownAccount& account) const;
    bool storePassword() const;
    void clearPasswords() const;

    // The order of these members matters: each is initialised from one above it, `state` from the
    // window, `shown` from `state` and `newPassword` from `page`.
    wux_raw& window;
    CAppState& state = stateOf(window);
    // A reference into the state, so an account that one command stores here is found by the next
    // command's UsersPage.
    ShownAccount& shown = state.working<ShownAccount>();
    const wux::Page page{window, L"Users"};
    const NewPassword newPassword{page};
};

/// Reads the list of all accounts as well.
std::optional<ShownAccount> UsersPage::readOwnAccount(std::vector<CUser::user>& accounts) const
{
    const Action action{page, fetchFailed};
    ShownAccount own{state.userName, state.userPositionName};
    // The first failure ends the chain, so `error` holds the message of the read that failed. Name
    // and position come from the sign-in and need no read.
    if (std::wstring error; !CUser::readUserList(accounts, error) || !readInstructorOf(own, error))
        return action.refuse(error);
    return own;
}

void UsersPage::open() const
{
    std::vector<CUser::user> accounts;
    const auto own = readOwnAccount(accounts);
    if (!own)
        return;
    buildOnce(page, usersPage, {icon::users, Tint::users, L"View, add, edit or delete user accounts", id::refresh},
              [&] {
                  addControls();
                  // After addControls, since it writes into the controls made there.
                  showAccount(*own);
                  clearPasswords();
              });
    // Outside the lambda, so that the list is filled with what was just read whenever the page
    // opens.
    fillList(accounts);
    page.show();
}

// Goes back to the signed-in account and empties the password edits, whatever was selected or
// typed before.
void UsersPage::reload() const
{
    std::vector<CUser::user> accounts;
    if (const auto own = readOwnAccount(accounts)) {
        showAccount(*own);
        clearPasswords();
        fillList(accounts);
    }
}

/// Only an Administrator gets the list. Everybody else has just their own account.
void UsersPage::addControls() const
{
    wux::Rect area = contentArea(page);
    if (state.userIs(userPosition::administrator)) {
        const wux::Rect left = area.withWidth(520);
        addTools(page, left,
                 {{id::add, icon::add, L"Click to add a new user"},
                  {id::remove, icon::remove, L"Click to delete the selected user(s)"}});
        // The column titles are used as keys elsewhere: showSelectedAccount reads "Username" and
        // "Position" from a row by these texts, and the key column gives deleteAccounts its user
        // names.
        page.addListview({.id = id::list,
                          .rect = {left.left, left.top + toolHeight + 4, left.right, left.bottom},
                          .resize = wux::resize::taller,
                          .columns = {numberColumn, {L"Username", 180}, {L"Position", 120}, {L"Instructor ID", 140}},
                          .keyColumn = L"Username",
                          .menu = {{id::remove, L"Delete User", icon::menuDelete}}});
        page.addHairLine({.rect = left.rightOf(1, margin), .resize = wux::resize::taller});
        area.left = left.right + 2 * margin;
    }

    Form form{page, area.withWidth(340)};
    form.addValue(L"Username", id::shownName);
    form.addValue(L"Position", id::shownPosition);
    page.addText({.id = id::shownInstructor,
                  .rect = form.row(L"Instructor Credentials", id::shownInstructor, Form::labelHeight),
                  .tooltip = L"View this Instructor's profile",
                  .link = true});
    form.addEdit(L"Current Password:", {.id = id::currentPassword, .cue = L"Enter current password", .password = true});
    newPassword.addTo(form, L"New Password", {.caption = L"Change Password", .tooltip = L"Change log-in password"});
}

// The texts of a row stand in the order of the list's columns after the number column, so a change
// to one needs the same change to the other.
void UsersPage::fillList(const std::vector<CUser::user>& accounts) const
{
    std::vector<std::vector<std::wstring>> rows;
    for (const auto& account : accounts)
        rows.push_back({account.userID, account.position, account.userInstructorID});
    page.fillList(id::list, rows);
}

void UsersPage::showAccount(const ShownAccount& account) const
{
    // Stored first, because later commands work on `shown` and never read the account back from
    // the controls.
    shown = account;
    page.setText(id::shownName, shown.userName);
    page.setText(id::shownPosition, shown.position);
    page.setText(id::shownInstructor, shown.instructorName);
    // The current password is asked for one's own account only; storePassword makes the same
    // comparison.
    setRowsVisible(page, {id::currentPassword}, shown.userName == state.userName);
}

void UsersPage::showSelectedAccount() const
{
    // With no row or several rows selected, the account shown before stays.
    const auto rows = page.selectedRows(id::list);
    if (rows.size() != 1)
        return;
    const Action action{page, fetchFailed, tools};
    ShownAccount account{rows.front().text(L"Username"), rows.front().text(L"Position")};
    std::wstring error;
    // The position comes from the row as last listed, while the account's existence and its
    // instructor are read now. `found` is also false when only the instructor cannot be read.
    const bool found = CUser::checkUserExists(account.userName, error) && readInstructorOf(account, error);
    // After a failure no account is shown, so a password change is then refused for want of a user
    // name and cannot reach the account shown before.
    showAccount(found ? account : ShownAccount{});
    action.check(found, error);
}

void UsersPage::viewInstructor() const
{
    if (!shown.instructorName.empty())
        entry::viewInstructor(window, shown.instructorID);
}

void UsersPage::clearPasswords() const
{
    page.setEditText(id::currentPassword, {});
    newPassword.clear();
}

// After a failure the edits keep their texts, so the user can correct one and press again.
void UsersPage::changePassword() const
{
    // Only once the action has ended, for it enables the button again.
    if (storePassword())
        clearPasswords();
}

/// One's own password changes only against the current one. An Administrator sets any other without it.
bool UsersPage::storePassword() const
{
    const Action action{page, L"Failed to Change Password", {id::changePassword}};
    const std::wstring current = page.editText(id::currentPassword);
    const std::wstring password = newPassword.text();
    const bool own = shown.userName == state.userName;
    const ResentSave resent{window, L"Change Password", {shown.userName, current, password}};
    // `ignored` takes messages that the user is not to see. `storedPosition` stays empty unless
    // setPasswordAs fills it, which tells that case from other failures below.
    std::wstring error, ignored, storedPosition;
    // Pressed again where the reply to the last change was lost, its first try may have replaced the password: then
    // the new one is what signs in, and the current one no longer does.
    const bool changedBefore = own && resent.sending() == Sending::again && !password.empty() &&
                               CUser::checkCredentials(shown.userName, password, ignored);
    // A current password that no longer signs in may be right still, for an account that another user deleted.
    const auto checkCurrent = [&] {
        if (CUser::checkCredentials(shown.userName, current, error))
            return true;
        // Compares with the exact text that CUser::checkUserExists gives for a missing account. If
        // that text is changed there, the user gets the message about wrong credentials instead.
        if (std::wstring missing; !CUser::checkUserExists(shown.userName, missing) && missing == L"User does not exist")
            error = L"Your account " + shown.userName +
                    L" was deleted by another user meanwhile, so its password cannot be changed. Nothing is saved.";
        return false;
    };
    // The first check that fails ends the chain and gives the message. Saving stands last, so
    // nothing is written before the name, the password and the right to change it have passed. A
    // change already made by the first try skips them all.
    if (!changedBefore &&
        (!action.check(!shown.userName.empty(), L"Please enter a username") ||
         !action.check(!password.empty(), L"Please enter a password") ||
         !action.check(own ? checkCurrent() : CUser::checkUserExists(shown.userName, error), error) ||
         !acceptPassword(action, shown.userName, shown.position, password) ||
         !action.check(resent.run(
                           [&](Sending, std::wstring& failure) {
                               return own ? CUser::changePassword(shown.userName, current, password, failure)
                                          : CUser::setPasswordAs(state.userName, shown.userName, shown.position,
                                                                 password, failure, &storedPosition);
                           },
                           error),
                       error))) {
        // Another user gave the account another position meanwhile: the page shows it, and a second Save judges the
        // password for it.
        if (!storedPosition.empty()) {
            shown.position = storedPosition;
            page.setText(id::shownPosition, shown.position);
            listAccounts(window, ignored);
        }
        return false;
    }

    // Keeps the session's copy equal to the stored password, also where the first try had already
    // changed it.
    if (own)
        state.userPassword = password;
    showSuccess(window, {L"Password Changed", L"The password has been updated successfully!"});
    return true;
}

/// The signed-in account is passed over, and an account is deleted only while the signed-in one is still an
/// Administrator's, so that a school always keeps an Administrator.
void UsersPage::deleteAccounts() const
{
    const Action action{page, L"Deleting User Failed", tools};
    BatchTexts texts = deletionTexts(L"User", L"Users");
    texts.askOne =
        texts.askSeveral = {L"Confirm Operation", L"Are you sure you would like to delete the selected user(s)?"};
    // Only a deletion that was tried and failed counts. With one's own account and two others
    // selected, passing over the first leaves this false.
    bool failed = false;
    confirmAndApply(
        action, someKeys(action, id::list, L"User"), texts,
        [&](const std::wstring& userName, std::wstring& error) {
            if (userName == state.userName)
                return false;
            const bool deleted = CUser::deleteUserAs(state.userName, userName, error);
            failed |= !deleted;
            return deleted;
        },
        [&](std::wstring& error) {
            // The account shown may be among the deleted, so the panel is emptied. After a failure
            // it stays as it was.
            if (!failed) {
                showAccount({});
                page.setEditText(id::currentPassword, {});
            }
            // Read again after a failure too, since other accounts of the selection may be gone.
            return listAccounts(window, error);
        });
}

} // namespace

// Refreshes the list alone, leaving the account shown and the typed passwords. When the read
// fails, the old rows stay.
bool users::listAccounts(wux_raw& window, std::wstring& error)
{
    std::vector<CUser::user> accounts;
    if (!CUser::readUserList(accounts, error))
        return false;
    UsersPage{window}.fillList(accounts);
    return true;
}

void usersPage(wux_raw& window, int command, void* data)
{
    const UsersPage page{window};
    switch (command) {
    case id::open: return page.open();
    case id::refresh: return page.reload();
    // Not every event of the list opens a record; `data` tells which one does, and the others are
    // ignored.
    case id::list: return opensRecord(window, data) ? page.showSelectedAccount() : void();
    case id::shownInstructor: return page.viewInstructor();
    case id::password:
    case id::confirmation: return page.showFeedback();
    case id::changePassword: return page.changePassword();
    case id::add: return page.addAccount();
    case id::remove: return page.deleteAccounts();
    }
}
