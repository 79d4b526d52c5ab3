#pragma once

#include "Trelna/pages/common/app_state.h"
#include "Trelna/tables/common/results.h"

#include <functional>

/// A Save of a form that remembers what it sent where a reply never came: the network failed, not the server, which
/// may have stored it all the same. The next Save of the same form with the same values is that one sent again, and
/// what the first try stored is its own: the store takes it as saved, and stores nothing twice. A Save that the server
/// answered, or one with other values, is a first one.
class ResentSave {
public:
    /// `form` names the form, `sent` holds what its Save sends.
    ResentSave(wux_raw& window, std::wstring form, std::vector<std::wstring> sent);

    /// What the store is told.
    Sending sending() const { return again ? Sending::again : Sending::first; }

    /// Runs the save, and remembers what it sent where one of its requests got no reply; else forgets it.
    bool run(const std::function<bool(Sending sending, std::wstring& error)>& save, std::wstring& error) const;

    /// For a save that was stored, whose page then failed to read it back: the user, not shown it, may well send the
    /// same values again, and that next Save is then this one sent again, not another user's record of the same key.
    void remember() const;

private:
    std::vector<std::wstring>* unanswered() const;

    wux_raw& window;
    std::wstring form;
    std::vector<std::wstring> sent;
    bool again;
};
