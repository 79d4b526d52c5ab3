/*
 * Shows how strong a typed password is and whether its confirmation agrees. addTo places the
 * controls; showStrength and showMatch read the boxes afresh at each call, so call them again
 * after a change.
 */
#include "Trelna/pages/common/password_feedback.h"

#include "platform/Keyrate/keyrate.h"

void PasswordFeedback::addTo(Form& form, wux::onResize resize) const
{
    // This is the row just above the form's remaining room, so the confirmation box must be the
    // last one added, and the place must be taken before form.row below uses more room.
    const wux::Rect confirmation = form.remainder().above(Form::fieldHeight, Form::rowGap);
    page.addImage({.id = matchId,
                   .rect = confirmation.rightOf(Form::fieldHeight, 4),
                   .resize = {resize.moveRight + resize.wider, resize.moveDown},
                   .iconSize = CAppState::smallIconSize});

    constexpr int barHeight = 5;
    constexpr int gap = 3;
    // One row is reserved for everything: the bar, the gap, one line of rating and two of advice.
    const wux::Rect bar = form.row({}, 0, barHeight + gap + 3 * Form::labelHeight).withHeight(barHeight);
    const wux::Rect rating = bar.below(Form::labelHeight, gap);
    page.addPasswordStrengthBar({.id = strengthId, .rect = bar, .resize = resize});
    page.addText({.id = ratingId, .rect = rating, .resize = resize});
    page.addText({.id = adviceId,
                  .rect = rating.below(2 * Form::labelHeight),
                  .resize = resize,
                  .font = {.size = CAppState::smallFontSize},
                  .colour = CAppState::clrTextGrey});
}

void PasswordFeedback::showStrength(const std::wstring& userName) const
{
    std::wstring rating, advice;
    std::vector<std::wstring> weaknesses;
    page.setPasswordStrength(
        strengthId, CKeyrate::PasswordStrength(userName, page.editText(passwordId), rating, advice, weaknesses));
    page.setText(ratingId, rating);
    page.setText(adviceId, advice);
}

PasswordFeedback::Match PasswordFeedback::showMatch() const
{
    const std::wstring password = page.editText(passwordId);
    const bool same = password == page.editText(confirmationId);
    // Two empty boxes are equal as well, but must not earn the success icon.
    if (same && password.empty()) {
        page.setIcon(matchId, icon::none);
        return Match::nothingTyped;
    }
    page.setIcon(matchId, same ? icon::success : icon::attention);
    page.setImageColours(matchId, same ? CAppState::clrGreen : CAppState::clrOrange);
    return same ? Match::same : Match::different;
}
