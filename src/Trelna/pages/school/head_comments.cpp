/*
 * Shows, defines and deletes the bands of comments for auto-filling that a stream has: each band
 * holds an upper threshold and a comment, and together they must reach 100. A section on the page
 * lists the stored bands, while a separate form collects new ones in a Draft kept in the window's
 * state. openForm must run first, since it ties the draft to a stream; bands are then added in
 * rising order and stored together. After a successful save or deletion the section is updated at
 * once from what is in memory, without reading the bands back.
 */
#include "Trelna/pages/school/head_comments.h"

#include "Trelna/pages/common/counted_edit.h"
#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/common/resent_save.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/marks/auto_fill_comments.h"
#include "Trelna/tables/school.h"
#include "platform/system/numbers.h"

namespace {

using Comments = CStreamAutoFillComments::entry;

constexpr int fullMarks = 100;

const std::vector<wux::listviewColumn> bandColumns{
    numberColumn, {L"Max", 55, wux::columnType::number}, {L"Range", 75}, {L"Comment", 300}};

/// What the form is defining. Nothing of it is stored before Save.
struct Draft {
    std::wstring stream;
    Comments comments;

    // The upper end of what the bands cover so far. It is 0 without bands, so the first threshold
    // must be at least 1.
    int lastThreshold() const
    {
        return comments.autoFillComments.empty() ? 0 : comments.autoFillComments.back().threshold;
    }

    // Keeps the thresholds rising without repeats: after 50, another 50 is refused, 75 is taken
    // and 101 is refused.
    bool mayFollow(int threshold) const { return threshold > lastThreshold() && threshold <= fullMarks; }
};

Draft& draftOf(const wux::Page& page)
{
    return stateOf(page.window()).working<Draft>();
}

/// "50-74" for the thresholds 50 and 75. Only the top band takes in its own threshold.
std::wstring rangeText(int previous, int threshold)
{
    if (threshold <= previous)
        return {};
    return std::to_wstring(previous) + L"-" + std::to_wstring(threshold >= fullMarks ? threshold : threshold - 1);
}

std::wstring criteriaText(const Comments& comments)
{
    // Without bands there is no criterion to name, whatever the flag holds.
    if (comments.autoFillComments.empty())
        return {};
    return comments.useRawAverage ? L"Auto-fill criteria: Using raw student average"
                                  : L"Auto-fill criteria: Using percentage of subjects passed";
}

void showInSection(const wux::Page& page, const Comments& comments)
{
    std::vector<std::vector<std::wstring>> rows;
    // Each band starts where the one before it ended, so they must come in rising order: the
    // thresholds 50, 75 and 100 give 0-49, 50-74 and 75-100.
    for (int previous = 0; const auto& band : comments.autoFillComments) {
        rows.push_back({std::to_wstring(band.threshold), rangeText(previous, band.threshold), band.comment});
        previous = band.threshold;
    }
    page.fillList(HeadComments::list, rows);
    page.setText(HeadComments::criteria, criteriaText(comments));
}

// Refuses the action itself when the read fails, so callers just return on an empty optional. A
// stream without comments is no failure: it gives a value without bands.
std::optional<Comments> readComments(const Action& action, const std::wstring& stream)
{
    Comments comments;
    if (std::wstring error; !CStreamAutoFillComments::readStreamAutoFillComments(stream, comments, error))
        return action.refuse(error);
    return comments;
}

} // namespace

// The section of the Streams page

void HeadComments::addSection(wux::Rect area) const
{
    // The top and bottom rows are placed first, and the list takes the height that is left between
    // them.
    const wux::Rect top = area.withHeight(toolHeight).moved(0, Form::rowGap);
    const wux::Rect bottom = area.place({area.width(), Form::labelHeight}, 0, 100);
    Form{page, top.withWidth(260)}.addHeading(L"Head Auto-fill Comments", heading);
    if (stateOf(page.window()).mayManageRecords())
        addTools(page, top,
                 {{add, icon::add, L"Click to add Head Auto-fill Comments"},
                  {remove, icon::remove, L"Click to delete Head Auto-fill Comments"}},
                 wux::resize::right);
    page.addListview({.id = list,
                      .rect = {area.left, top.bottom + 4, area.right, bottom.top - 6},
                      .resize = wux::resize::fill,
                      .columns = bandColumns});
    page.addText({.id = criteria, .rect = bottom, .resize = wux::resize::down, .colour = CAppState::clrTextGrey});
}

bool HeadComments::fillSection(const std::wstring& streamName, std::wstring& error) const
{
    Comments comments;
    // On failure the section keeps what it showed, and the caller gets the error to report.
    if (!CStreamAutoFillComments::readStreamAutoFillComments(streamName, comments, error))
        return false;
    showInSection(page, comments);
    return true;
}

void HeadComments::deleteComments(const Action& action, const std::wstring& streamName) const
{
    const Message question{L"Delete Auto-fill Comments",
                           L"Are you sure you would like to delete the Head auto-fill comments for " + streamName +
                               L"?"};
    // Reads what is stored now rather than what the section lists, which may be out of date: the
    // deletion below is held against this.
    const auto shown = readComments(action, streamName);
    if (!shown)
        return;
    // A delete pressed again where the reply to the last one was lost finds none: its first try deleted them.
    const ResentSave resent{page.window(), L"Delete Auto-fill Comments", {streamName}};
    // With nothing stored, the section is emptied without a question, and success is told only
    // where this is the same deletion sent again.
    if (shown->autoFillComments.empty()) {
        showInSection(page, *shown);
        if (resent.sending() == Sending::again)
            notifySuccess(page.window(),
                          {L"Comments Deleted", L"Head auto-fill comments for " + streamName + L" have been deleted!"});
        return;
    }
    if (!confirm(page.window(), question))
        return;
    // Only what the user was asked about: comments that another user defined anew while the question was open stay.
    std::optional<Comments> kept;
    const auto remove = [&](Sending, std::wstring& error) {
        return CStreamAutoFillComments::deleteStreamAutoFillCommentsAsShown(streamName, *shown, kept, error);
    };
    if (std::wstring error; !resent.run(remove, error))
        return action.fail(error);
    // `kept` has no value when the deletion went through, and the section is then cleared.
    // Otherwise it shows the bands that the other user defined.
    showInSection(page, kept.value_or(Comments{}));
    if (kept)
        return action.fail(L"The Head auto-fill comments for " + streamName +
                           L" were defined anew by another user meanwhile, and are kept. Nothing is deleted: please "
                           L"look at them again.");
    notifySuccess(page.window(),
                  {L"Comments Deleted", L"Head auto-fill comments for " + streamName + L" have been deleted!"});
}

// The form

void HeadComments::handle(int command) const
{
    switch (command) {
    case max: return previewRange();
    case comment: return showCharsLeft(form, comment);
    case addBand: return appendBand();
    case save: return saveComments();
    }
}

void HeadComments::openForm(const Action& action, const std::wstring& streamName) const
{
    // Stored comments are not edited here: a stream that has some must lose them before the form
    // opens for it.
    const auto stored = readComments(action, streamName);
    if (!stored ||
        !action.check(stored->autoFillComments.empty(), L"Auto-fill comments already exist for the selected Stream"))
        return;
    buildOnce(form, streamsPage, {icon::streams, Tint::school, L"Define Head auto-fill comments for a selected Stream"},
              [this] { addFormControls(); });
    // Replaces the whole draft, so bands left from an earlier opening, perhaps for another stream,
    // are gone.
    draftOf(form) = {streamName};
    form.setText(stream, streamName);
    // The form is built once and used again, so its rows and fields must be emptied to match the
    // new draft.
    form.setRows(list, {});
    clearBandFields();
    form.show();
}

void HeadComments::addFormControls() const
{
    const wux::Rect area = contentArea(form).withWidth(720);
    Form top{form, area};
    top.addValue(L"Stream name", stream);

    const wux::Rect row = top.remainder();
    // Enter in Max or in Comment runs the same command as the Add button, so bands can be entered
    // from the keyboard.
    Form{form, row.withWidth(60)}.addEdit(L"Max", {.id = max, .allowed = CAppState::decimalChars, .enterId = addBand});
    const wux::Rect rangeRect = Form{form, row.moved(75, 0).withWidth(60)}.row(L"Range", range);
    form.addText({.id = range, .rect = rangeRect, .alignment = wux::textAlignment::middleLeft});
    const wux::Rect commentRect = Form{form, row.moved(145, 0).withWidth(485)}.row(L"Comment", comment);
    addCountedEdit(form, {.id = comment,
                          .rect = commentRect,
                          .cue = L"e.g. Can do better than this!",
                          .limit = CAppState::commentMaxLength,
                          .enterId = addBand});
    form.addButton(
        {.id = addBand, .rect = commentRect.rightOf(80, 10), .caption = L"Add", .tooltip = L"Add the comment"});

    const wux::Rect bottom{area.left, area.bottom - 72, area.right, area.bottom};
    form.addListview({.id = list,
                      .rect = {area.left, commentRect.bottom + Form::rowGap, area.right, bottom.top - Form::rowGap},
                      .resize = wux::resize::taller,
                      .columns = bandColumns});
    Form closing{form, bottom.withWidth(360), wux::resize::down};
    closing.addToggle({}, {.id = rawAverage,
                           .onCaption = L"On - Using raw student average",
                           .offCaption = L"Off - Using percentage of subjects passed",
                           .tooltip = L"Select whether to use the Student's raw average mark",
                           .on = true});
    closing.addSubmit({.id = save, .caption = L"Save", .tooltip = L"Save the auto-fill comments"});
}

void HeadComments::clearBandFields() const
{
    form.setEditText(max, {});
    form.setText(range, {});
    setCountedText(form, comment, {});
}

void HeadComments::previewRange() const
{
    const Draft& draft = draftOf(form);
    const std::wstring text = form.editText(max);
    // The digits are checked before toInt runs, and a range shows only for a threshold that may
    // follow the last: after 50, the text 75 shows 50-74, while 7 shows nothing.
    const bool valid = isAllDigits(text) && draft.mayFollow(toInt(text));
    form.setText(range, valid ? rangeText(draft.lastThreshold(), toInt(text)) : L"");
}

void HeadComments::appendBand() const
{
    const Action action{form, L"Adding Comment Failed"};
    Draft& draft = draftOf(form);
    const CStreamAutoFillComments::auto_fill_comment band{toInt(form.editText(max)), form.editText(comment)};
    // Checked before the band joins the draft: afterwards its threshold would be compared with
    // itself and refused.
    if (!action.check(draft.mayFollow(band.threshold), L"Invalid upper limit") ||
        !action.check(!band.comment.empty(), L"Please enter an auto-fill comment for the defined range"))
        return;
    draft.comments.autoFillComments.push_back(band);
    // The Range cell takes the text that previewRange left on the form, so the row must be added
    // before the fields are cleared.
    form.addRow(list, {{L"#", std::to_wstring(draft.comments.autoFillComments.size())},
                       {L"Max", form.editText(max)},
                       {L"Range", form.text(range)},
                       {L"Comment", band.comment}});
    clearBandFields();
    form.focus(max);
}

void HeadComments::saveComments() const
{
    const Action action{form, L"Saving Comments Failed", {addBand, save, backId}};
    Draft& draft = draftOf(form);
    // As thresholds only rise and each band starts where the last one ended, a last threshold of
    // 100 is enough to prove that no gap is left. A draft without bands gives 0 and is refused
    // too.
    if (!action.check(draft.lastThreshold() == fullMarks, L"The comments should cover the full range from 0 - 100"))
        return;
    draft.comments.useRawAverage = form.toggle(rawAverage);
    // Flattens the whole definition into texts: one band up to 100 by raw average gives the
    // stream, "raw", "100" and the band's comment.
    std::vector<std::wstring> sent{draft.stream, draft.comments.useRawAverage ? L"raw" : L"passed"};
    for (const auto& band : draft.comments.autoFillComments)
        sent.insert(sent.end(), {std::to_wstring(band.threshold), band.comment});
    const ResentSave resent{form.window(), form.name(), std::move(sent)};
    // Stored only while the school lists the stream: comments of a stream that another user deleted meanwhile would
    // be shown by nobody.
    const Parent listed = CSchool::listingStream(stateOf(form.window()).schoolId, draft.stream);
    const auto store = [&](Sending, std::wstring& error) {
        return CStreamAutoFillComments::insertStreamAutoFillComments(draft.stream, draft.comments, listed, error);
    };
    if (std::wstring error; !resent.run(store, error)) {
        // Only a duplicate key needs a closer look. Any other failure is reported as it is, and
        // the form stays open with its draft.
        if (!isDuplicateKeyError(error))
            return action.fail(error);
        // Another user defined the stream's comments while the form was open, unless this form's own Save did, whose
        // reply was lost: the stored ones are then these, and this Save is that one sent again.
        const auto stored = readComments(action, draft.stream);
        if (!stored)
            return;
        // Both must hold for the stored comments to count as this form's own: the save is sent
        // again, and what is stored equals the draft. Otherwise the section shows the stored bands
        // and the form stays open.
        if (resent.sending() != Sending::again || *stored != draft.comments) {
            showInSection(page, *stored);
            return action.fail(storedMeanwhileText(L"A definition of Head auto-fill comments for " + draft.stream));
        }
    }
    // Reached after a first save and after a repeated one alike, so both end with the same
    // message.
    showInSection(page, draft.comments);
    notifySuccess(form.window(), {L"Comments Saved",
                                  L"Head auto-fill comments for " + draft.stream + L" have been saved successfully!"});
    form.leave();
}
