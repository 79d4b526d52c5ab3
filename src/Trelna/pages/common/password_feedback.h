#pragma once

#include "Trelna/pages/common/form.h"

/// What a page shows while a new password is typed: a strength bar with a rating and advice, and a mark that tells
/// whether the confirmation agrees. A page has at most one.
class PasswordFeedback {
public:
    enum class Match { nothingTyped, same, different };

    // The ids of the feedback's own controls, clear of any page's.
    enum : int { matchId = 900'001, strengthId, ratingId, adviceId };
    static inline const std::vector<int> ids{matchId, strengthId, ratingId, adviceId};

    PasswordFeedback(wux::Page page, int passwordId, int confirmationId)
        : page{std::move(page)}, passwordId{passwordId}, confirmationId{confirmationId}
    {
    }

    /// Call it right after adding the confirmation's edit: the mark goes beside that, just outside the form's column,
    /// and the rest beneath it. `resize` is the form's rule.
    void addTo(Form& form, wux::onResize resize = {}) const;

    void showStrength(const std::wstring& userName) const;
    Match showMatch() const;

private:
    wux::Page page;
    int passwordId;
    int confirmationId;
};
