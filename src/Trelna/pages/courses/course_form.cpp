/*
 * Runs the New Course and Edit Course forms, from opening to storing. Both share one set of
 * controls and ids; the page's name tells them apart, and New has edit boxes where Edit shows the
 * name and ID as plain values. Opening reads the grading schemes, builds the form once and refills
 * it; saving goes through `readForm`, which checks the input and settles the paper weights. What a
 * save needs to know of the time of opening, the course as read or the IDs then in use, is kept in
 * the window's state. After a successful store the other pages are refreshed, and a failure there
 * is told apart from a failed save.
 */
#include "Trelna/pages/courses/course_form.h"

#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/common/course_schemes_tab.h"
#include "Trelna/pages/common/known_keys.h"
#include "Trelna/pages/common/resent_save.h"
#include "Trelna/pages/courses/course_lists.h"
#include "Trelna/pages/courses/paper_weights.h"
#include "Trelna/pages/courses/requested_course.h"
#include "Trelna/pages/courses/view_course.h"
#include "Trelna/tables/marks/grading.h"

namespace {

namespace id = courseCommand;
using Paper = CCourse::paper;

const std::wstring newPageName = L"New Course";
const std::wstring editPageName = L"Edit Course";
const std::wstring savingFailed = L"Saving Course Failed";
// Serves both forms, though each has just one of the two Save buttons. The back button is held
// too, so that the page is not left in the middle of a save.
const std::vector<int> busyWhileSaving{id::saveNew, id::saveEdited, backId};

/// The course on the Edit form, as it was read.
struct EditedCourse {
    // The base against which a save finds other users' changes. It moves on after a successful
    // save and after a clash.
    CCourse::course stored;
};

/// The Course IDs that the New form knew of.
struct AddedCourses {
    // Tells an ID that was taken when the form opened from one that was stored since: `insert`
    // answers the two differently.
    KnownKeys courseIDs;
};

/// A Course ID that is taken is told with the name of the course that has it, and one that another user stored while
/// the form was open shows that course. A Save sent again after its reply was lost, which finds the course stored as
/// it sends it, is saved.
bool insert(const Action& action, const CCourse::course& course)
{
    KnownKeys& known = stateOf(action.page.window()).working<AddedCourses>().courseIDs;
    // The form's whole content in a fixed order, three texts for each paper, by which a repeated
    // Save can be matched with the one before.
    std::vector<std::wstring> sent{course.courseName, course.courseID, course.gradingScheme};
    for (const Paper& paper : course.papers)
        sent.insert(sent.end(), {paper.name, paper.total, paper.percentage});
    const ResentSave save{action.page.window(), action.page.name(), std::move(sent)};
    // `save` decides whether this is a first or a repeated sending; the lambda just hands that on
    // to the insert.
    const auto store = [&](Sending sending, std::wstring& error) {
        return CCourse::insertCourse(course, error, CCourse::Scheme::mustExist, sending);
    };
    std::wstring error;
    if (save.run(store, error)) {
        // From now on a second course with this ID is refused as a taken ID, not reported as
        // another user's.
        known.add(course.courseID);
        return true;
    }
    CCourse::course stored;
    // `readCourse` writes to the same `error`, so when the ID is taken but its course cannot be
    // read, the user hears of the failed read.
    if (!isDuplicateKeyError(error) || !CCourse::readCourse(course.courseID, stored, error))
        return action.check(false, error);
    if (!known.storedMeanwhile(course.courseID))
        return action.check(false, L"The Course ID " + course.courseID + L" belongs to " + stored.courseName +
                                       L" already: please enter another ID");
    // The user is told of the other course once. Trying the same ID again leads to the refusal
    // above.
    known.add(course.courseID);
    action.fail(storedMeanwhileText(L"The Course " + courseTextOf(stored)));
    entry::viewCourse(action.page.window(), stored.courseID);
    return false;
}

struct PaperBoxes {
    // Three consecutive ids a row: row 0 has offsets 0 to 2 from `firstPaperBox`, row 1 has 3 to
    // 5.
    explicit PaperBoxes(std::size_t row) : name{id::firstPaperBox + 3 * static_cast<int>(row)} {}

    // Must stay declared first, as the other two are computed from it.
    int name;
    int total = name + 1;
    int percentage = name + 2;
};

void addPaperRows(const wux::Page& page, wux::Rect column)
{
    wux::Rect name = column.withWidth(260).withHeight(Form::labelHeight);
    // Both lambdas look at `name` when called, so moving `name` down a row moves the other two
    // boxes with it.
    const auto total = [&] { return name.rightOf(70, Form::rowGap); };
    const auto percentage = [&] { return total().rightOf(90, Form::rowGap); };

    page.addText({.rect = name, .text = L"Paper Name", .colour = CAppState::clrTextGrey});
    page.addText({.rect = total(), .text = L"Out of", .colour = CAppState::clrTextGrey});
    page.addText({.rect = percentage(), .text = L"%", .colour = CAppState::clrTextGrey});
    for (std::size_t row = 0; row < shownPaperCount; ++row) {
        const PaperBoxes boxes{row};
        // The first row sits directly under the headings; those after it keep 4 pixels' distance.
        name = name.below(Form::fieldHeight, row == 0 ? 0 : 4);
        const std::wstring paper = L"Paper " + std::to_wstring(row + 1);
        page.addEdit(
            {.id = boxes.name, .rect = name, .tooltip = paper + L" name", .refused = CAppState::forbiddenNameChars});
        page.addEdit(
            {.id = boxes.total, .rect = total(), .tooltip = paper + L" out of", .allowed = CAppState::decimalChars});
        page.addEdit({.id = boxes.percentage,
                      .rect = percentage(),
                      .tooltip = paper + L" %",
                      .allowed = CAppState::decimalChars});
    }
}

void addControls(const wux::Page& page, bool isNew)
{
    Form form{page, contentArea(page).withWidth(440)};
    if (isNew) {
        form.addEdit(L"Course name", {.id = id::name, .refused = CAppState::forbiddenNameChars});
        form.addEdit(L"Course ID", {.id = id::courseID, .refused = CAppState::forbiddenNameChars});
    } else {
        form.addValue(L"Course name", id::name);
        form.addValue(L"Course ID", id::courseID);
    }
    const wux::Rect scheme = form.row(L"Grading Scheme", id::scheme).withWidth(340);
    page.addComboBox({.id = id::scheme, .rect = scheme});
    page.addToggleButton({.id = id::usesScheme,
                          .rect = scheme.rightOf(90, Form::rowGap),
                          .tooltip = L"Select whether this Course uses a Grading Scheme"});

    // The 4 pixels stand between rows and not after the last: three rows take the label, three
    // fields and 8 pixels. It must match the steps in `addPaperRows`.
    constexpr int paperRowsHeight = Form::labelHeight + static_cast<int>(shownPaperCount) * (Form::fieldHeight + 4) - 4;
    addPaperRows(page, form.row({}, 0, paperRowsHeight - Form::rowGap / 2));
    // Taken from the room left before Save is added, so that the note stands beside the button; it
    // starts 120 pixels in.
    const wux::Rect note = form.remainder().moved(0, 12).withHeight(Form::labelHeight);
    form.addSubmit({.id = isNew ? id::saveNew : id::saveEdited,
                    .caption = L"Save",
                    .tooltip = isNew ? L"Add Course to database" : L"Save Changes to the Course"},
                   isNew ? 0 : id::progress);
    page.addText({.id = id::furtherPapers,
                  .rect = {note.left + 120, note.top, note.right + 200, note.bottom},
                  .colour = CAppState::clrTextGrey});
}

void setPaperRow(const wux::Page& page, std::size_t row, const Paper& paper)
{
    const PaperBoxes boxes{row};
    page.setEditText(boxes.name, paper.name);
    page.setEditText(boxes.total, paper.total);
    page.setEditText(boxes.percentage, paper.percentage);
}

void fillPapers(const wux::Page& page, const CCourse::course& course)
{
    // Unless the stored percentages are sound they are left out, and the boxes come up empty.
    const bool withWeights = hasSoundWeights(course);
    for (std::size_t row = 0; row < shownPaperCount; ++row) {
        // Rows past the course's papers get an empty paper, which wipes what the form showed for
        // an earlier course.
        Paper paper = row < course.papers.size() ? course.papers[row] : Paper{}; // As stored: "50.0" stays "50.0".
        if (!withWeights)
            paper.percentage.clear();
        setPaperRow(page, row, paper);
    }
    // Taking the larger size first keeps the unsigned subtraction from wrapping: with 5 rows, 2
    // papers give 5 - 5 = 0 and 7 papers give 7 - 5 = 2.
    const std::size_t further = std::max(course.papers.size(), shownPaperCount) - shownPaperCount;
    page.setText(id::furtherPapers, further == 0 ? L""
                                                 : L"The Course keeps " + counted(further, L"further paper") +
                                                       L", counted in the percentages");
}

/// Builds the form if need be, and fills in all but the name and the ID.
bool prepareForm(const Action& action, const wux::Page& page, const CCourse::course& course)
{
    std::vector<std::wstring> schemes;
    // Read before the form is built or changed, so a failure leaves the form as it was.
    if (std::wstring error; !CGrading::readGradingIds(SchemeKind::course, schemes, error))
        return action.check(false, error);

    const bool isNew = page.name() == newPageName;
    buildOnce(page, coursesPage,
              {icon::courses, Tint::courses, isNew ? L"Add a new Course to the database" : L"Edit an existing Course"},
              [&] { addControls(page, isNew); });
    // The list is refilled at each opening, since the controls outlive it and the schemes may have
    // changed. The selection has to follow, as it picks from the new items.
    page.repopulateCombo(id::scheme, schemes);
    page.selectComboItem(id::scheme, course.gradingScheme);
    // An empty scheme stands for a course without one: the toggle is off and the box disabled, the
    // same pairing that `switchCourseScheme` keeps.
    page.setToggle(id::usesScheme, !course.gradingScheme.empty());
    page.enable(id::scheme, !course.gradingScheme.empty());
    fillPapers(page, course);
    return true;
}

/// The rows that have a name and a total. The others are emptied, to show that they do not count.
std::vector<Paper> takePapers(const wux::Page& page)
{
    std::vector<Paper> papers;
    for (std::size_t row = 0; row < shownPaperCount; ++row) {
        const PaperBoxes boxes{row};
        const Paper paper{page.editText(boxes.name), page.editText(boxes.total), page.editText(boxes.percentage)};
        // A missing percentage does not drop the row. Gaps close up: with rows 1 and 3 filled, row
        // 3 becomes the second paper.
        if (paper.name.empty() || paper.total.empty())
            setPaperRow(page, row, {});
        else
            papers.push_back(paper);
    }
    return papers;
}

/// The course with the form's scheme and papers. The papers that the form has no rows for stay.
std::optional<CCourse::course> readForm(const Action& action, CCourse::course course)
{
    const wux::Page& page = action.page;
    if (course.courseName.empty())
        return action.refuse(L"Please enter a name for the Course");
    if (course.courseID.empty())
        return action.refuse(L"Please enter the unique Course ID");
    // With the toggle off the scheme is stored as empty, whatever the box holds.
    course.gradingScheme = page.toggle(id::usesScheme) ? page.comboText(id::scheme) : L"";
    if (page.toggle(id::usesScheme) && course.gradingScheme.empty())
        return action.refuse(L"Please select the Grading Scheme");

    auto papers = takePapers(page);
    // Counted before the further papers join, so that the weighing can tell the papers typed here
    // from those the user cannot see.
    const std::size_t papersOnForm = papers.size();
    // With 5 rows and 7 stored papers, the sixth and seventh are appended, even if the user
    // emptied some rows. Without this a save would delete them.
    if (course.papers.size() > shownPaperCount)
        papers.insert(papers.end(), course.papers.begin() + shownPaperCount, course.papers.end());
    // The weights are settled over the whole list, further papers included, as they count in the
    // percentages.
    if (std::wstring error; !settlePaperWeights(papers, papersOnForm, error))
        return action.refuse(error);
    course.papers = std::move(papers);
    return course;
}

} // namespace

void openNewCourse(wux_raw& window)
{
    // The action belongs to the lists page, because the new form is not on show yet if fetching
    // the schemes fails.
    const Action action{courseListsPage(window), L"Fetching Grading Schemes Failed",
                        CourseTab::active(window).toolIds()};
    const wux::Page page{window, newPageName};
    // An empty course clears the paper rows and switches the scheme off.
    if (!prepareForm(action, page, {}))
        return;
    page.setEditText(id::name, {});
    page.setEditText(id::courseID, stateOf(window).autoGenerateIds ? makeShortId(L"CO-") : L"");
    // Taken at each opening, so that "stored meanwhile" is measured from now.
    stateOf(window).working<AddedCourses>().courseIDs.read(CCourse::readCourseIDs);
    page.show();
}

void saveNewCourse(wux_raw& window)
{
    const wux::Page page{window, newPageName};
    const Action action{page, savingFailed, busyWhileSaving};
    // A new course starts from nothing but the two typed texts; `readForm` adds the scheme and the
    // papers.
    const auto course =
        readForm(action, {.courseName = page.editText(id::name), .courseID = page.editText(id::courseID)});
    if (!course)
        return;
    if (!insert(action, *course))
        return;

    // The course is stored, whether or not the list can be read again.
    const CourseTab tab = CourseTab::active(window);
    const Message saved{L"Course Saved", courseTextOf(*course) + L" has been added successfully to the database"};
    std::vector<CCourse::course> courses;
    if (std::wstring error; tab.read(courses, error)) {
        tab.list(courses);
        notifySuccess(window, saved);
    } else {
        showSavedNotShown(window, saved, error);
    }
    // The form closes even if the list could not be read, since a further Save would meet the
    // course's own ID.
    page.leave();
}

namespace {

// Gives, for example, "Theory out of 100 (60%), Practical out of 50 (40%)"; a paper without a
// percentage has no parentheses.
std::wstring shownPapers(const std::vector<CCourse::paper>& papers)
{
    std::wstring shown;
    for (const auto& [name, total, percentage] : papers)
        shown += (shown.empty() ? L"" : L", ") + name + L" out of " + total +
                 (percentage.empty() ? L"" : L" (" + percentage + L"%)");
    return shown;
}

// A slot past the end counts as an empty paper, so that a paper added or removed compares as a
// change.
Paper paperAt(const CCourse::course& course, std::size_t slot)
{
    return slot < course.papers.size() ? course.papers[slot] : Paper{};
}

/// The fields that the clash names, as `stored` holds them: those that the user changed from `opened` and another
/// user changed to something else, or, where their changes with the user's broke a rule, those that another user
/// changed.
std::vector<ChangedField> changedFields(const CCourse::course& opened, const CCourse::course& edited,
                                        const EditClash<CCourse::course>& clash)
{
    const CCourse::course& stored = clash.stored;
    // With no broken rule all three versions count: opened "A", edited "B" and stored "C" is
    // named. With one, the user's text is left aside, and any stored value that differs from the
    // opened one is named.
    const auto named = [&](const auto& before, const auto& after, const auto& now) {
        return clash.brokenRule.empty() ? clashes(before, after, now) : now != before;
    };
    std::vector<ChangedField> changed;
    if (named(opened.courseName, edited.courseName, stored.courseName))
        changed.push_back({L"Course name", stored.courseName});
    if (named(opened.gradingScheme, edited.gradingScheme, stored.gradingScheme))
        changed.push_back({L"Grading Scheme", stored.gradingScheme});
    // Runs over every slot a course can have, not just the form's rows, since another user's
    // change may lie in a further paper. A paper that was removed is named with an empty text.
    for (std::size_t slot = 0; slot < CCourse::maxPapers; ++slot)
        if (const Paper now = paperAt(stored, slot); named(paperAt(opened, slot), paperAt(edited, slot), now))
            changed.push_back({L"Paper " + std::to_wstring(slot + 1), now.name.empty() ? L"" : shownPapers({now})});
    return changed;
}

} // namespace

void openEditCourse(wux_raw& window, const void* courseID)
{
    const wux::Page page{window, editPageName};
    const Action action{page, readingCourseFailed};
    const auto course = readRequestedCourse(action, courseID);
    // Nothing is stored in the state until the form is filled, so that the base for comparison
    // belongs to the course on the form.
    if (!course || !prepareForm(action, page, *course))
        return;
    stateOf(window).working<EditedCourse>().stored = *course;
    page.setText(id::name, course->courseName);
    page.setText(id::courseID, course->courseID);
    page.show();
}

void saveEditedCourse(wux_raw& window)
{
    const wux::Page page{window, editPageName};
    const Action action{page, savingFailed, busyWhileSaving};
    // A reference: the assignments to `opened` below change the state that the next Save starts
    // from.
    CCourse::course& opened = stateOf(window).working<EditedCourse>().stored;
    const auto course = readForm(action, opened);
    if (!course)
        return;
    const ProgressBar progress{page, id::progress};
    EditClash<CCourse::course> clash;
    Parents clearance;
    // If the clearance cannot be read, the update is not tried; `clash` is then still empty and
    // the plain error is shown.
    if (std::wstring error; !readCourseChangeClearance(stateOf(window), opened, clearance, error) ||
                            !CCourse::updateCourse(opened, *course, progress, error, CCourse::Scheme::mustExist, &clash,
                                                   keepsPaperWeights, &clearance)) {
        // The form keeps what was typed, and a second Save stores it over what the other user stored.
        if (!clash.fields.empty()) {
            // Must be worked out before `opened` is replaced below, as it compares the three
            // versions.
            const auto changed = changedFields(opened, *course, clash);
            const std::wstring name = L"The Course " + courseTextOf(opened);
            error = clash.brokenRule.empty() ? fieldsChangedMeanwhileText(changed, name)
                                             : ruleBrokenMeanwhileText(changed, name, clash.brokenRule);
            opened = clash.stored;
        }
        return action.fail(error);
    }
    // The form may be saved again; its next changes are then measured against what was just
    // stored.
    opened = *course;

    // The course is stored, whether or not the panes that show it can read it again.
    const Message updated{L"Update Successful",
                          L"The Course " + courseTextOf(*course) + L" has been updated successfully!"};
    std::wstring readError;
    // If the lists page was never built there is nothing to refresh, which counts as shown.
    // Otherwise the chain stops at the first failure, so `readError` keeps that failure's text.
    bool shown = !courseListsPage(window).exists() || (CourseTab::active(window).showSelectedAgain(readError) &&
                                                       courseSchemesTab::showSelected(window, readError) &&
                                                       CourseTab::archived(window).showSelectedAgain(readError));
    // Coming from View Course, that page is read again even when a list has failed already. Its
    // own error is reported only if nothing failed before it, so the first failure is the one
    // told.
    if (window.previousPage() != viewCoursePageName)
        page.leave();
    else if (std::wstring viewError; !showViewedCourseAgain(window, course->courseID, viewError) && shown) {
        shown = false;
        readError = viewError;
    }
    if (shown)
        notifySuccess(window, updated);
    else
        showSavedNotShown(window, updated, readError);
}

void switchCourseScheme(wux_raw& window)
{
    // Both forms use the same ids, so the current page is the one whose toggle was pressed.
    const wux::Page page{window, window.currentPage()};
    page.enable(id::scheme, page.toggle(id::usesScheme));
    // The choice is cleared in both directions. After switching on, the user has to pick a scheme,
    // or `readForm` refuses the save.
    page.selectComboItem(id::scheme, {});
}
