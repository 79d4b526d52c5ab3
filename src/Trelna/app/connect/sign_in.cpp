#include "Trelna/app/connect/commands.h"
#include "Trelna/core/connection.h"
#include "Trelna/pages/common/action.h"
#include "Trelna/pages/common/messages.h"
#include "Trelna/pages/common/password_feedback.h"
#include "Trelna/pages/common/resent_save.h"
#include "Trelna/pages/common/status_line.h"
#include "Trelna/tables/school.h"
#include "Trelna/tables/users.h"
#include "platform/Keyrate/keyrate.h"
#include "platform/system/failure.h"
#include "platform/system/files.h"
#include "platform/system/text.h"

using wux::Rect;

namespace connecting {

namespace {

constexpr int maxLogIns = 3;
constexpr int lockOutSeconds = 30;
constexpr const wchar_t* logInFailed = L"Log In Failed";
constexpr const wchar_t* unexpectedPosition = L"Unexpected results while checking User Position";

// What the two pages share

/// Puts the user's name on the connection, which the server refuses while they are signed in elsewhere.
bool claimAccount(const std::wstring& userName, std::wstring& position, std::wstring& error)
{
    setConnectionUser(toNarrow(userName));
    if (CUser::readUserPosition(userName, position, error) && (!position.empty() || fail(error, unexpectedPosition)))
        return true;
    setConnectionUser({});
    return false;
}

void finishSigningIn(wux_raw& window, const std::wstring& password, const std::wstring& position)
{
    stateOf(window).userPassword = password;
    stateOf(window).userPositionName = position;
    window.closeHard();
}

/// Reconnects where need be. When the server has another school's database by now, the client starts afresh.
bool reachSameSchool(const Action& action)
{
    if (std::string error; !isConnected() && !reconnectToServer(error)) {
        action.fail(toWide(error));
        return false;
    }
    CSchool::school school;
    if (std::wstring error; !action.check(CSchool::readSchoolInformation(school, error), error))
        return false;
    wux_raw& window = action.page.window();
    if (school.schoolID == stateOf(window).schoolId)
        return true;
    restartClient(window);
    return false;
}

Rect addCentredButton(const wux::Page& page, const Form& form, wux::Button button)
{
    button.rect = form.remainder().moved(0, 5).place({120, 30}, 50, 0);
    button.isDefault = true;
    page.addButton(button);
    return button.rect;
}

// Log In

void enableLogIn(const wux::Page& page, bool enabled)
{
    page.enable({id::password, id::logIn}, enabled);
    page.enable(id::userName, enabled && stateOf(page.window()).userName.empty());
}

void showSchoolLogo(const wux::Page& page)
{
    const CAppState& state = stateOf(page.window());
    const auto file = state.tempFile(state.schoolId + L"_LogIn.png");
    if (std::wstring ignored; !CSchool::fetchLogo(state.schoolId, file, ignored) || !page.setPicture(id::logo, file))
        page.setIcon(id::logo, icon::logoPlaceholder);
    removeQuietly(file);
}

void addLogInControls(const wux::Page& page)
{
    const Rect column = centredColumn(page);
    const Rect logo = column.moved(0, 10).place({180, 180}, 50, 0);
    page.addImage({.id = id::logo, .rect = logo, .tooltip = L"The Institution's Logo", .iconSize = 140});
    const Rect status{column.left, logo.bottom + 14, column.right, logo.bottom + 14 + Form::labelHeight};
    StatusLine{page}.add(logo.below(5, 3), status, wux::textAlignment::topCentre);

    Form form{page, {column.left, status.bottom + margin, column.right, column.bottom}};
    form.addEdit(L"Username:", {.id = id::userName, .cue = L"Enter your username here"});
    form.addEdit(L"Password:", {.id = id::password, .cue = L"Enter your password here", .password = true});
    const Rect button =
        addCentredButton(page, form,
                         {.id = id::logIn,
                          .caption = L"Log In",
                          .tooltip = L"Log in to Trelna using the credentials given by your network administrator"});
    page.addText({.id = id::attemptsLeft,
                  .rect = button.below(Form::labelHeight, 8),
                  .alignment = wux::textAlignment::topCentre,
                  .colour = CAppState::clrTextGrey});
    showSchoolLogo(page);
}

void reportFailedLogIn(const Action& action, const std::wstring& error)
{
    wux_raw& window = action.page.window();
    const int left = maxLogIns - ++workOf(window).failedLogIns;
    StatusLine{action.page}.showFailure(L"Log-in failed");
    action.page.setText(id::attemptsLeft, counted(left, L"attempt") + L" left");
    if (left > 0)
        action.fail(error);
    else
        window.notX({.title = logInFailed, .text = error, .icon = icon::error});
}

void attemptLogIn(const wux::Page& page)
{
    const Action action{page, logInFailed, {id::userName, id::password, id::logIn}};
    const std::wstring userName = page.editText(id::userName);
    const std::wstring password = page.editText(id::password);
    if (!action.check(!userName.empty(), L"Please enter your username") ||
        !action.check(!password.empty(), L"Please enter your password") || !reachSameSchool(action))
        return;

    const StatusLine status{page};
    status.showWork(L"Logging in to Trelna ...");
    std::wstring position, error;
    if (!CUser::checkCredentials(userName, password, error) || !claimAccount(userName, position, error))
        return reportFailedLogIn(action, error);

    if (CAppState& state = stateOf(page.window()); state.userName.empty()) {
        status.showWork(L"Loading outbox ...");
        adoptUser(state, userName);
    }
    status.showSuccess(L"Log in successful!");
    finishSigningIn(page.window(), password, position);
}

void logInPage(wux_raw& window, int command, void*)
{
    if (command != id::logIn)
        return;
    const wux::Page page{window, logInPageName};
    attemptLogIn(page);
    if (Work& work = workOf(window); work.failedLogIns >= maxLogIns) {
        work.lockOutSecondsLeft = lockOutSeconds;
        enableLogIn(page, false);
        window.preventQuit();
        window.setTimer(id::lockOutTimer, 1000);
    } else {
        page.focus(page.editText(id::userName).empty() ? id::userName : id::password);
    }
}

// New Admin User

PasswordFeedback feedbackOf(const wux::Page& page)
{
    return {page, id::password, id::confirmation};
}

void addNewAdminControls(const wux::Page& page)
{
    const Rect column = centredColumn(page);
    const Rect picture = column.place({100, 100}, 50, 0);
    page.addImage({.rect = picture, .icon = icon::firstAdministrator, .iconSize = 84});

    Form form{page, {column.left, picture.bottom + 5, column.right, column.bottom}};
    form.addEdit(L"Username:", {.id = id::userName, .cue = L"Enter your username here"});
    form.addEdit(L"Position:", {.id = id::position,
                                .text = positionName(userPosition::administrator),
                                .cue = L"Enter your position here",
                                .readOnly = true});
    page.enable(id::position, false);
    form.addEdit(L"Password:", {.id = id::password, .cue = L"Enter password here", .password = true});
    form.addEdit(L"Confirm Password:", {.id = id::confirmation, .cue = L"Confirm the password", .password = true});
    feedbackOf(page).addTo(form);
    addCentredButton(page, form,
                     {.id = id::createUser, .caption = L"Create User", .tooltip = L"Create the new Admin account"});
}

void showMatch(const wux::Page& page)
{
    if (const auto match = feedbackOf(page).showMatch(); match != PasswordFeedback::Match::nothingTyped)
        page.enable(id::createUser, match == PasswordFeedback::Match::same);
}

void createFirstAdministrator(const wux::Page& page)
{
    const Action action{page, L"Failed to Create Account", {id::createUser}};
    const std::wstring userName = page.editText(id::userName);
    const std::wstring password = page.editText(id::password);
    if (!reachSameSchool(action) || !action.check(!userName.empty(), L"Please enter a username") ||
        !action.check(!password.empty(), L"Please enter a password") ||
        !action.check(CKeyrate::PasswordStrength(userName, password) >= CKeyrate::goodScore,
                      L"The password you entered is too weak for an Administrator account"))
        return;

    const std::wstring administrator = positionName(userPosition::administrator);
    const ResentSave save{page.window(), newAdminPageName, {userName, password}};
    bool refused = false;
    std::wstring position, error;
    const auto store = [&](Sending sending, std::wstring& failure) {
        return CUser::insertFirstAdministrator(userName, password, sending, refused, failure);
    };
    if (!save.run(store, error)) {
        // Another client of this school made the first account while this page was open: one signs in now.
        if (refused)
            openLogInPage(page.window());
        return action.fail(error);
    }
    if (!claimAccount(userName, position, error)) {
        // The account is stored: a second Create would be refused as another user's, so the user signs in with it.
        showSuccess(page.window(),
                    {L"Account Created", L"The Administrator account " + userName +
                                             L" has been created, but Trelna could not sign you in with it just now: " +
                                             readableError(error) + L"\n\nPlease sign in with it here."});
        return openLogInPage(page.window());
    }
    if (position != administrator) {
        setConnectionUser({});
        return action.fail(unexpectedPosition);
    }
    if (CAppState& state = stateOf(page.window()); state.userName != userName)
        adoptUser(state, userName);
    finishSigningIn(page.window(), password, position);
}

void newAdminPage(wux_raw& window, int command, void*)
{
    const wux::Page page{window, newAdminPageName};
    switch (command) {
    case id::userName: return feedbackOf(page).showStrength(page.editText(id::userName));
    case id::password: feedbackOf(page).showStrength(page.editText(id::userName)); return showMatch(page);
    case id::confirmation: return showMatch(page);
    case id::createUser: return createFirstAdministrator(page);
    }
}

} // namespace

void openLogInPage(wux_raw& window)
{
    const wux::Page page{window, logInPageName};
    buildOnce(page, logInPage, {.icon = icon::lock, .description = L"Log-in to Trelna using your credentials"},
              [&] { addLogInControls(page); });
    if (const std::wstring& userName = stateOf(window).userName; !userName.empty())
        page.setEditText(id::userName, userName);
    enableLogIn(page, workOf(window).lockOutSecondsLeft == 0);
    showConnection(window);
    page.show();
}

void countDownLockOut(wux_raw& window)
{
    const wux::Page page{window, logInPageName};
    Work& work = workOf(window);
    if (--work.lockOutSecondsLeft > 0)
        return page.setText(id::attemptsLeft, counted(work.lockOutSecondsLeft, L"second") + L" left");
    window.stopTimer(id::lockOutTimer);
    window.allowQuit();
    work.failedLogIns = 0;
    page.setText(id::attemptsLeft, {});
    enableLogIn(page, true);
    page.focus(id::password);
}

void openNewAdminPage(wux_raw& window)
{
    const wux::Page page{window, newAdminPageName};
    buildOnce(page, newAdminPage, {.icon = icon::users, .description = L"Create the first Trelna user account (Admin)"},
              [&] { addNewAdminControls(page); });
    showConnection(window);
    page.show();
}

} // namespace connecting
