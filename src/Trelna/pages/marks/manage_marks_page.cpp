/*
 * Builds the Manage Marks page with its two tabs and routes every command of the page to the tab
 * or form that handles it. The tab objects are light handles made anew for each command, so
 * nothing kept in them would last until the next one.
 */
#include "Trelna/pages/marks/comment_form.h"
#include "Trelna/pages/marks/comments_tab.h"
#include "Trelna/pages/marks/marks_form.h"
#include "Trelna/pages/marks/marks_tab.h"
#include "Trelna/pages/marks/offline_marks.h"

namespace id = marksId;

namespace {

void openManageMarks(wux_raw& window)
{
    const wux::Page page = manageMarks(window);
    buildOnce(page, manageMarksPage, marksHeader(L"Enter, view, edit or comment on marks", id::refresh), [&] {
        const wux::Rect content = contentArea(page);
        const wux::Rect strip = content.withWidth(150);
        const wux::Rect area{strip.right + 12, content.top, content.right, content.bottom};
        const CommentsTab comments{window};

        // The tab control has to exist before the two tabs add themselves to the page.
        page.addTabControl({.rect = strip, .resize = wux::resize::taller});
        MarksTab{window}.add(area);
        comments.add(area);
        // The head starts on the comments tab, everyone else on the marks tab.
        page.showTab(stateOf(window).userIs(userPosition::head) ? comments.caption() : MarksTab::caption);
    });
    page.show();
}

} // namespace

void manageMarksPage(wux_raw& window, int command, void* data)
{
    const MarksTab marks{window};
    const CommentsTab comments{window};
    switch (command) {
    case id::open: return openManageMarks(window);
    case id::refresh:
        // Compares with the marks tab because its caption is fixed, while that of the comments tab
        // depends on the user.
        return marks.page.selectedTab() == marks.caption ? marks.showSelectedMark() : comments.showSelectedStudent();

    case id::year: return marks.yearChosen();
    case id::term: return marks.termChosen();
    case id::classBox: return marks.classChosen();
    case id::course: return marks.courseChosen();
    // The list sends its events with data, and opensRecord decides which of them show a mark. The
    // menu command below shows it without that test.
    case id::list: return opensRecord(window, data) ? marks.showSelectedMark() : void();
    case id::viewMark: return marks.showSelectedMark();
    case id::viewStudent: return marks.viewStudent();
    case id::add: return openNewMarks(window);
    case id::edit: return openEditMarks(window);
    case id::remove: return marks.deleteMarks();
    case id::exportTemplate: return exportMarkTemplate(window);
    case id::importMarks: return importMarks(window);

    case id::commentsYear: return comments.yearChosen();
    // Term and class share a handler, since a change of either makes the listed students and their
    // counts out of date.
    case id::commentsTerm:
    case id::commentsClass: return comments.termOrClassChosen();
    case id::commentsList: return opensRecord(window, data) ? comments.showSelectedStudent() : void();
    case id::viewOverall: return comments.showSelectedStudent();
    case id::commentAsInstructor: return openClassInstructorComment(window);
    case id::commentAsHead: return openSchoolHeadComment(window);
    case id::autoFill: return comments.autoFillHeadComments();
    case id::viewCommentedStudent: return comments.viewStudent();
    }
}
