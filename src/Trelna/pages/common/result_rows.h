#pragma once

#include "Trelna/pages/common/form.h"

// The rows beneath a student's marks.

/// The text of a result and, if they have an id, the stars for effort before it.
void addResultRow(const wux::Page& page, Form& form, wux::onResize resize, int resultId, wux::StarRating effort);

/// A stored comment, and in small type who saved it last.
void addSavedComment(const wux::Page& page, Form& form, int commentId, int savedId);

/// What these take of a form.
constexpr int resultRowHeight = 32;
constexpr int savedCommentHeight = 70;
