/*
 * Lets a class instructor or the school head comment on the overall marks of the student selected
 * on the comments tab. One form class serves both, and a Commenter record supplies the texts, ids
 * and columns that differ. Opening loads the student and keeps the row in the window's working
 * state; saving compares against that row, writes through CStudentTermMarkComments, then updates
 * the tab and leaves the page.
 */
#include "Trelna/pages/marks/comment_form.h"

#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/marks/comments_tab.h"
#include "Trelna/tables/classes.h"

namespace id = marksId;

namespace {

using Writer = CStudentTermMarkComments::Writer;

/// What sets the class instructor's page apart from the head's.
struct Commenter {
    using Field = std::wstring TermComments::*;

    const wchar_t* pageName;
    const wchar_t* description;
    const wchar_t* savedLead;
    int shownCommentId, shownSavedId; ///< On the tab.
    Writer writer;
    // Pointers to members, so that the same code reads and shows either person's column of a
    // TermComments row.
    Field comment, dateModified;
};

// The writer, the two column pointers and the two tab ids must all belong to the same person;
// otherwise the form would show one person's comment and save it as the other's.
constexpr Commenter classInstructor{L"Class Instructor's Comments",
                                    L"Comment on student's overall term marks as a Class Instructor",
                                    L"Class Instructor Comments last saved by: ",
                                    id::instructorComment,
                                    id::instructorSaved,
                                    Writer::classInstructor,
                                    &TermComments::ClassInstructorComments,
                                    &TermComments::ClassInstructorDateModified};

constexpr Commenter schoolHead{L"School Head's Comments",
                               L"Comment on student's overall term marks as the School Head",
                               L"School Head's Comments last saved by: ",
                               id::headComment,
                               id::headSaved,
                               Writer::schoolHead,
                               &TermComments::SchoolHeadComments,
                               &TermComments::SchoolHeadDateModified};

/// The student's marks, and the row as the form opened on it: its Save writes what the user changed from there.
struct CommentInHand {
    OverallMarks overall;
    TermComments opened;
    // Handed to saveComment together with the opened row.
    bool stored = false;
    std::optional<Parent> clearance; ///< For an Instructor: the class while he still leads it.
};

class CommentForm {
public:
    CommentForm(wux_raw& window, const Commenter& commenter) : page{window, commenter.pageName}, who{commenter} {}

    void open() const;
    void handle(int command) const;

private:
    void addControls() const;
    void save() const;

    CommentInHand& held() const { return stateOf(page.window()).working<CommentInHand>(); }

    // Declared ahead of the pane and the comment box, which are initialised from it in declaration
    // order.
    const wux::Page page;
    // Refers to one of the two constants above, which outlive every copy of the form.
    const Commenter& who;
    const OverallPane pane{page, id::overall};
    const CommentBox comment{page, id::comment};
};

void CommentForm::open() const
{
    const CommentsTab tab{page.window()};
    const Action action = tab.begin(L"Reading Student Failed");
    // The tab's pane may still show another student, and the saved comment will appear in it.
    const auto shown = tab.loadSelectedStudent(action);
    // Presets are read only when a student was loaded, so one test covers both failures.
    const auto presets = shown ? CommentBox::readPresets(action) : std::nullopt;
    if (!presets)
        return;

    // Stays empty for a user in another position and for an instructor without an ID; save then
    // passes an empty Parents. A failed ID lookup stops the form from opening.
    std::optional<Parent> clearance;
    if (const CAppState& state = stateOf(page.window()); state.userIs(userPosition::instructor)) {
        std::wstring instructorID, error;
        if (!readOwnInstructorId(state, instructorID, error))
            return action.fail(error);
        if (!instructorID.empty())
            clearance = CClass::ledAsParent(shown->comments.ClassID, instructorID);
    }

    // Replaced only after every early return, so an opening that is given up leaves the earlier
    // state untouched.
    held() = {shown->overall, shown->comments, shown->stored, std::move(clearance)};
    // The handler takes a copy of the form, because the openers below create it as a temporary
    // that is gone when later commands arrive. The controls have to exist before the pane and the
    // comment box are filled.
    buildOnce(
        page, [form = *this](wux_raw&, int command, void*) { form.handle(command); }, marksHeader(who.description),
        [this] { addControls(); });
    pane.show(shown->overall);
    comment.startWith(shown->comments.*who.comment, *presets);
    page.show();
}

void CommentForm::addControls() const
{
    const wux::Rect left = contentArea(page).withWidth(440);
    pane.add(left);
    page.addReadingBlock(left);
    page.addHairLine({.rect = left.rightOf(1, margin), .resize = wux::resize::taller});
    Form form{page, left.rightOf(460, 2 * margin)};
    comment.add(form);
    form.addSubmit({.id = id::save, .caption = L"Save", .tooltip = L"Add Comment to database"}, id::progress);
}

void CommentForm::save() const
{
    const Action action{page, L"Capturing Comments Failed", {id::save, backId}};
    // Read once, so the text stored is the same text that the tab shows afterwards.
    const std::wstring text = comment.text();
    std::wstring author, error;
    if (!readAuthor(stateOf(page.window()), author, error))
        return action.fail(error);

    const ProgressBar progress{page, id::progress};
    page.setProgress(id::progress, wux::busyProgress);
    TermComments saved;
    EditClash<TermComments> clash;
    if (!CStudentTermMarkComments::saveComment(held().opened, held().stored, who.writer, text, author, saved, progress,
                                               error, &clash,
                                               held().clearance ? Parents{*held().clearance} : Parents{})) {
        // The form keeps what was typed, and a second Save stores it over the comment that the other user stored.
        if (!clash.fields.empty())
            held().opened = clash.stored;
        return action.fail(error);
    }

    // The tab's labels are set directly from the saved text, the author and the date in the saved
    // row, without loading the student again.
    const wux::Page tab = manageMarks(page.window());
    tab.setText(who.shownCommentId, text);
    tab.setText(who.shownSavedId, lastSavedLine(who.savedLead, author, saved.*who.dateModified));
    notifySuccess(page.window(), {L"Comments Saved", L"The comments have been saved successfully!"});
    page.leave();
}

// Typing and switching the toggle both lead to update, which refreshes the count of characters
// left and the visible control.
void CommentForm::handle(int command) const
{
    if (command == id::save)
        save();
    else if (comment.owns(command))
        comment.update();
}

} // namespace

void openClassInstructorComment(wux_raw& window)
{
    CommentForm{window, classInstructor}.open();
}

void openSchoolHeadComment(wux_raw& window)
{
    CommentForm{window, schoolHead}.open();
}
