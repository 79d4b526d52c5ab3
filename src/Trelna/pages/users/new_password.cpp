#include "Trelna/pages/users/accounts.h"
#include "platform/Keyrate/keyrate.h"

namespace users {

void NewPassword::addTo(Form& form, const std::wstring& name, wux::Button submit) const
{
    form.addEdit(name + L":", {.id = passwordId, .cue = L"Enter password here", .password = true});
    form.addEdit(L"Confirm " + name + L":", {.id = confirmationId, .cue = L"Confirm the password", .password = true});
    feedback.addTo(form);
    submit.id = submitId;
    submit.rect = form.row({}, 0, 30).withWidth(140);
    submit.isDefault = true;
    page.addButton(submit);
}

void NewPassword::showFeedback(const std::wstring& userName) const
{
    feedback.showStrength(userName);
    page.enable(submitId, feedback.showMatch() == PasswordFeedback::Match::same);
}

void NewPassword::clear() const
{
    page.setEditText(passwordId, {});
    page.setEditText(confirmationId, {});
    showFeedback({});
}

bool acceptPassword(const Action& action, const std::wstring& userName, const std::wstring& position,
                    const std::wstring& password)
{
    const int score = CKeyrate::PasswordStrength(userName, password);
    if (score >= CKeyrate::goodScore)
        return true;

    const std::wstring tooWeak = L"The password you entered is too weak";
    if (position == positionName(userPosition::administrator))
        action.fail(tooWeak + L" for an " + position + L" account");
    else if (position == positionName(userPosition::head) || position == positionName(userPosition::registrar))
        action.fail(tooWeak + L" for a " + position + L" account");
    else if (score < CKeyrate::fairScore)
        action.fail(tooWeak);
    else
        return action.page.window().msgBox({L"Warning",
                                            L"The password you entered is weak and vulnerable to attacks. Are you "
                                            L"sure you would like to use this password?",
                                            wux::msgBoxType::yesNo, icon::error}) == wux::msgBoxYes;
    return false;
}

} // namespace users
