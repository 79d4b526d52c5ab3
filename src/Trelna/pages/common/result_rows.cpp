#include "Trelna/pages/common/result_rows.h"

void addResultRow(const wux::Page& page, Form& form, wux::onResize resize, int resultId, wux::StarRating effort)
{
    constexpr int starsWidth = 100;
    wux::Rect rest = form.row({}, 0, resultRowHeight - Form::rowGap);
    if (effort.id) {
        effort.rect = rest.withWidth(starsWidth);
        effort.resize = {resize.moveRight, resize.moveDown};
        page.addStarRating(effort);
        rest.left += starsWidth + Form::rowGap;
    }
    page.addText({.id = resultId,
                  .rect = rest,
                  .resize = resize,
                  .alignment = wux::textAlignment::middleLeft,
                  .font = {.size = 10}, // Leaves room for a grade such as "Distinction".
                  .colour = CAppState::clrTheme});
}

void addSavedComment(const wux::Page& page, Form& form, int commentId, int savedId)
{
    // Each text has room for two lines, and they meet in the middle.
    const wux::Rect row = form.row({}, 0, savedCommentHeight - Form::rowGap);
    const wux::Rect comment = row.withHeight(2 * Form::labelHeight);
    page.addText(
        {.id = commentId, .rect = comment, .resize = form.resizeRule(), .alignment = wux::textAlignment::bottomLeft});
    page.addText({.id = savedId,
                  .rect = comment.below(savedCommentHeight - comment.height() - 4),
                  .resize = form.resizeRule(),
                  .font = {.size = CAppState::smallFontSize},
                  .colour = CAppState::clrTextGrey});
}
