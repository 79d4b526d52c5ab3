#pragma once

#include "Trelna/pages/common/action.h"
#include "Trelna/pages/common/password_feedback.h"

// What the Users page and the Add User page share.

namespace users {

inline constexpr const wchar_t* fetchFailed = L"Fetching User Information Failed";

/// Reads the accounts again into the Users page's list. A failure leaves the list as it was.
bool listAccounts(wux_raw& window, std::wstring& error);

void openAddUser(const Action& action);

/// A new password and its confirmation, with their feedback and the button that they unlock.
class NewPassword {
public:
    /// The edits' and the button's commands, on either page.
    enum : int { passwordId = 100, confirmationId, submitId };

    explicit NewPassword(const wux::Page& page) : page{page}, feedback{page, passwordId, confirmationId} {}

    /// The labels are "<name>:" and "Confirm <name>:".
    void addTo(Form& form, const std::wstring& name, wux::Button submit) const;

    /// Call it whenever an edit, or the name of the account, has changed.
    void showFeedback(const std::wstring& userName) const;

    void clear() const;
    std::wstring text() const { return page.editText(passwordId); }

private:
    wux::Page page;
    PasswordFeedback feedback;
};

/// Whether the password is strong enough for an account of that position. Otherwise the user hears why, or is asked.
bool acceptPassword(const Action& action, const std::wstring& userName, const std::wstring& position,
                    const std::wstring& password);

} // namespace users
