// The view, the delete and the editor of fee structures, at every level.

#include "Trelna/pages/common/fees_selection.h"
#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/fees/fee_pages.h"
#include "Trelna/pages/fees/structure_ids.h"
#include "Trelna/pages/fees/structure_levels.h"
#include "Trelna/tables/fees/amounts.h"
#include "Trelna/tables/fees/instalments.h"
#include "Trelna/tables/terms.h"
#include "platform/system/numbers.h"

#include <algorithm>
#include <tuple>

using wux::Rect;

namespace {

// Rows shown and rows editable share this bound. Control ids run from a base to base + 7 for names
// and for amounts, so it also limits the loops, the up-down, the clamp in itemCountChanged and the
// range of amount commands.
constexpr int maxItems = 8;
constexpr wux::onResize centred = wux::resize::centre;

/// What an editor page keeps between its commands and its openings.
struct EditorState {
    // How many item rows the editor shows, from 0 to maxItems. showRows and shownItems go by this
    // number and not by the up-down, so whoever changes one has to change the other.
    int itemCount = 0;
    // Read again at each opening. Its start and end go into the plan of the instalments and into
    // the structure that Save hands over.
    CTerm::term term;
    // The plan as the list shows it. computeInstalments replaces it, openEdit puts the structure's
    // own plan in its place, and readForm saves it without planning again.
    std::vector<FeeStructure::paymentItem> instalments;
    FeeStructure opened; ///< As stored when the Edit page read it, or last saved it: a save writes what changed since.
    /// Where another user stored the structure while the New page was open, its Save writes into theirs, `opened`.
    bool storedMeanwhile = false;
};

// Keyed by page name, so that what a level's Add page holds is kept apart from what its Edit page
// holds, and both from the pages of other levels with other names.
struct EditorStates {
    std::map<std::wstring, EditorState> byPage;
};

// Creates an empty state at the first use of a page name. The reference stays good when further
// pages are added, since a std::map does not move its entries, and Editor relies on that.
EditorState& editorState(wux_raw& window, const std::wstring& pageName)
{
    return stateOf(window).working<EditorStates>().byPage[pageName];
}

std::wstring totalText(const std::wstring& currency, double total)
{
    // With no currency yet, the space after it is dropped too, so the line does not show a gap
    // while the user has still to type one.
    return L"Total per Student = " + (currency.empty() ? L"" : currency + L" ") + moneyText(total);
}

std::vector<wux::listviewRow> instalmentRows(const std::vector<FeeStructure::paymentItem>& instalments)
{
    // The number of a row is taken before the row is added, so the first gets 1. The field names
    // must match those of instalmentColumns.
    std::vector<wux::listviewRow> rows;
    for (const auto& instalment : instalments)
        rows.push_back({{L"#", std::to_wstring(rows.size() + 1)},
                        {L"Amount", instalment.amountText},
                        {L"Due Date", instalment.dueDate}});
    return rows;
}

const std::vector<wux::listviewColumn> instalmentColumns{numberColumn, {L"Amount", 95}, {L"Due Date", 95}};

void addText(const wux::Page& page, int id, Rect rect, std::wstring text = {}, bool value = false)
{
    page.addText({.id = id,
                  .rect = rect,
                  .resize = centred,
                  .text = std::move(text),
                  .font = {.size = value ? CAppState::largeFontSize : 0},
                  .colour = value ? CAppState::clrTheme : CAppState::clrTextGrey});
}

/// An amount as typed; one that an earlier release stored with more decimals than cents shows as the cents that it
/// counts for, so that the items add up to the total beside them.
std::wstring shownAmount(const std::wstring& stored)
{
    return hasWholeCents(stored) ? stored : moneyText(amountOf(stored));
}

} // namespace

// The view panel

Rect panelAt(const wux::Page& page, int left, int right)
{
    const Rect area = contentArea(page);
    // The size has to hold the coordinates that addViewPanel uses: the lowest control ends at 465
    // and the rightmost at 530. A panel that grows needs a larger size here as well.
    return Rect{left, area.top, right, area.bottom}.place({530, 469}, 50, 50);
}

// Creates the controls without their values and leaves them hidden. fillView finds them by the
// same ids, fills them and shows them, so a page must have this panel before it is filled.
void addViewPanel(const wux::Page& page, Rect panel)
{
    // Coordinates below are relative to the top left of the panel, so moving the panel moves
    // everything in it.
    const auto at = [&](int left, int top, int right, int bottom) {
        return Rect{panel.left + left, panel.top + top, panel.left + right, panel.top + bottom};
    };
    addText(page, panel::keyCaption, at(0, 0, 200, 17), L"Fee Structure ID");
    addText(page, panel::key, at(0, 17, 530, 39), {}, true);
    addText(page, panel::currencyCaption, at(0, 45, 200, 62), L"Currency");
    addText(page, panel::currency, at(0, 62, 200, 84), {}, true);
    addText(page, panel::chargeCaption, at(0, 90, 200, 107), L"Charge per Course:");
    addText(page, panel::charge, at(0, 107, 200, 129), {}, true);
    addText(page, panel::itemsCaption, at(0, 135, 90, 155), L"Fixed Items:");
    page.addText({.id = panel::itemCount, .rect = at(95, 135, 140, 155), .resize = centred});
    addText(page, panel::nameHeading, at(0, 165, 150, 182), L"Item Name");
    addText(page, panel::amountHeading, at(155, 165, 215, 182), L"Amount");
    // Rows are 27 apart: row 2 runs from 185 + 54 = 239 to 259, and the last, row 7, ends at 394,
    // above the foot of the dividing line at 405.
    for (int k = 0; k < maxItems; ++k) {
        page.addText({.id = panel::itemName + k, .rect = at(0, 185 + 27 * k, 150, 205 + 27 * k), .resize = centred});
        page.addText({.id = panel::itemAmount + k,
                      .rect = at(155, 185 + 27 * k, 215, 205 + 27 * k),
                      .resize = centred,
                      .alignment = wux::textAlignment::topRight});
    }
    page.addHairLine({.id = panel::line, .rect = at(222, 135, 223, 405), .resize = centred});
    addText(page, panel::splitCaption, at(230, 135, 340, 155), L"Split Fees Into:");
    page.addText({.id = panel::split, .rect = at(345, 135, 390, 155), .resize = centred});
    page.addListview(
        {.id = panel::instalments, .rect = at(230, 160, 530, 405), .resize = centred, .columns = instalmentColumns});
    page.addText({.id = panel::total, .rect = at(230, 412, 530, 434), .resize = centred, .font = {.size = 10}});
    page.addImage({.id = panel::note,
                   .rect = at(230, 441, 530, 465),
                   .resize = centred,
                   .icon = icon::attention,
                   .caption = L"Total Fee will vary per student",
                   .iconSize = 16});
    page.setVisible(panel::all(), false);
}

namespace {

// Writes the whole panel anew for one holder, then decides what is visible. `courses` matters only
// at a level that charges them; elsewhere the total stays open.
void fillView(const wux::Page& page, const StructureLevel& level, const std::wstring& key, const FeeStructure& fees,
              int courses)
{
    page.setText(panel::key, key);
    page.setText(panel::currency, fees.currency);
    page.setText(panel::charge, shownAmount(fees.chargePerCourseAmount));
    page.setText(panel::itemCount, std::to_wstring(fees.fixedFeeItems.size()));
    // Rows past the last item are emptied as well, or those of the structure shown before would
    // remain under a shorter one.
    for (int k = 0; k < maxItems; ++k) {
        const bool shown = k < std::ssize(fees.fixedFeeItems);
        page.setText(panel::itemName + k, shown ? fees.fixedFeeItems[k].description : L"");
        page.setText(panel::itemAmount + k, shown ? shownAmount(fees.fixedFeeItems[k].amount) : L"");
    }
    page.setText(panel::split, std::to_wstring(fees.split));
    page.setRows(panel::instalments, instalmentRows(fees.paymentItems));

    // Fixed items of 100.00 with 3 courses at 20.55 give 100.00 + 61.65 = 161.65 where courses are
    // charged. Elsewhere the same structure reads 100.00 + ?, because the number of courses
    // differs by student. Without a charge per course the fixed total is the whole total.
    double total = fixedFeeTotal(fees);
    std::wstring open;
    if (fees.chargePerCourse && level.coursesCharged)
        total = addedCents(total, roundedToCent(courses * amountOf(fees.chargePerCourseAmount)));
    else if (fees.chargePerCourse)
        open = L" + ?";
    page.setText(panel::total, totalText(fees.currency, total) + open);

    // Shows everything first and then takes back what does not apply. The other way round, the
    // caption and the note would reappear.
    page.setVisible(panel::all(), true);
    page.setVisible(panel::chargeCaption, fees.chargePerCourse);
    page.setVisible(panel::note, fees.chargePerCourse && level.varyingNote);
}

// The editor

Rect editorBlock(const wux::Page& page)
{
    // The coordinates in Editor::build are laid out for this size: the reading blocks and the Save
    // button end at 449, the right column at 800.
    return contentArea(page).place({800, 449}, 50, 50);
}

// Made afresh for each command and gone after it. What must last lies in the page's controls and
// in the EditorState that it refers to, which is why its methods can be const. An opening fills
// both, the change commands keep the plan in step with the controls, and save reads them back.
class Editor {
public:
    // The page name decides between a new structure and an edited one, so it has to be one of the
    // level's two editor pages. It also picks the state that earlier commands on that page left.
    Editor(const StructureLevel& level, wux_raw& window, const std::wstring& pageName)
        : level{level}, window{window}, page{window, pageName}, isNew{pageName == level.addPage}, state{editorState(
                                                                                                      window, pageName)}
    {
    }

    void openNew() const;
    void openEdit() const;
    void chargeToggled(const void* data) const;
    void splitFixedToggled(const void* data) const;
    void splitCountChanged() const;
    void itemCountChanged() const;
    void amountChanged(int command) const;
    void save() const;

private:
    void build() const;
    void showRows() const;
    bool computeInstalments() const;
    std::wstring currency() const
    {
        // Has to follow the same condition as build, which makes this id an edit control in the
        // one case and a plain text in the other.
        return isNew && level.typedCurrency ? page.editText(editor::currency) : page.text(editor::currency);
    }
    std::vector<FeeStructure::fixedFeeItem> shownItems() const;
    void holdSplitAtOne() const;
    std::optional<FeeStructure> readForm(const Action& action) const;
    std::optional<int> coursesOfChosenStudent() const;
    void refuse(const Action& action, const StructureChoice& choice, const std::wstring& error) const;

    const StructureLevel& level;
    wux_raw& window;
    const wux::Page page;
    const bool isNew;
    EditorState& state;
};

// Lays out the controls and nothing that depends on the holder. The openings set those values
// after each call, because a page built earlier still holds what it showed last.
void Editor::build() const
{
    const std::wstring& description = isNew ? level.addDescription : level.editDescription;
    buildOnce(page, level.procedure, {icon::streamFees, Tint::fees, description}, [this] {
        const Rect block = editorBlock(page);
        const auto at = [&](int left, int top, int right, int bottom) {
            return Rect{block.left + left, block.top + top, block.left + right, block.top + bottom};
        };
        addText(page, editor::keyCaption, at(0, 0, 200, 17), L"Fee Structure ID");
        addText(page, editor::key, at(0, 17, 800, 39), {}, true);

        page.addReadingBlock(at(0, 45, 205, 449));
        addText(page, editor::currencyCaption, at(0, 45, 200, 62), L"Currency");
        // Only a new structure at the level where the currency is typed gets an edit control.
        // Otherwise the currency is that of the inherited or the stored structure and cannot be
        // changed here.
        if (isNew && level.typedCurrency)
            page.addEdit({.id = editor::currency, .rect = at(0, 62, 200, 88), .resize = centred, .cue = L"e.g. US$"});
        else
            page.addText({.id = editor::currency, .rect = at(0, 64, 200, 86), .resize = centred});
        addText(page, editor::chargeCaption, at(0, 95, 200, 112), L"Charge per Course");
        page.addToggleButton({.id = editor::charge,
                              .rect = at(0, 112, 70, 138),
                              .resize = centred,
                              .tooltip = L"Select whether to charge per Course"});
        // The filter restricts single characters, not the amount as a whole. An empty amount or
        // one with too many decimals gets through here and is refused in readForm.
        page.addEdit({.id = editor::chargeAmount,
                      .rect = at(0, 145, 100, 171),
                      .resize = centred,
                      .cue = L"e.g. 20.55",
                      .allowed = CAppState::decimalChars});
        page.addHairLine({.rect = at(210, 45, 211, 340), .resize = centred});

        page.addReadingBlock(at(220, 45, 485, 449));
        addText(page, editor::itemsCaption, at(220, 45, 300, 62), L"Fixed Items:");
        page.addUpDown({.id = editor::itemCount,
                        .rect = at(220, 62, 290, 88),
                        .resize = centred,
                        .minimum = 0,
                        .maximum = maxItems,
                        .value = 1});
        addText(page, editor::nameHeading, at(220, 93, 420, 110), L"Item Name");
        addText(page, editor::amountHeading, at(425, 93, 485, 110), L"Amount");
        const wchar_t* hints[]{L"e.g. Tuition", L"e.g. Levy", L"e.g. Building Fund"};
        // Rows are 29 apart, so row 7 runs from 110 + 203 = 313 to 339. All are made at once, and
        // showRows hides those not in use.
        for (int k = 0; k < maxItems; ++k) {
            page.addEdit({.id = editor::itemName + k,
                          .rect = at(220, 110 + 29 * k, 420, 136 + 29 * k),
                          .resize = centred,
                          .cue = k < 3 ? hints[k] : L"",
                          .refused = CAppState::forbiddenNameChars});
            page.addEdit({.id = editor::itemAmount + k,
                          .rect = at(425, 110 + 29 * k, 485, 136 + 29 * k),
                          .resize = centred,
                          .allowed = CAppState::decimalChars});
        }
        page.addHairLine({.rect = at(490, 45, 491, 340), .resize = centred});

        page.addReadingBlock(at(500, 45, 800, 449));
        addText(page, editor::splitCaption, at(500, 45, 600, 62), L"Split Fees Into:");
        page.addUpDown({.id = editor::split,
                        .rect = at(500, 62, 570, 88),
                        .resize = centred,
                        .minimum = 1,
                        .maximum = 12,
                        .value = 1});
        addText(page, editor::splitFixedCaption, at(600, 45, 800, 62), L"Split Fixed Items");
        page.addToggleButton({.id = editor::splitFixed,
                              .rect = at(600, 62, 670, 88),
                              .resize = centred,
                              .tooltip = L"Select whether to split the fixed items"});
        page.addListview({.id = editor::instalments,
                          .rect = at(500, 95, 800, 320),
                          .resize = centred,
                          .columns = instalmentColumns});
        page.addText({.id = editor::total, .rect = at(500, 326, 800, 348), .resize = centred, .font = {.size = 10}});
        page.addImage({.id = editor::note,
                       .rect = at(500, 352, 800, 376),
                       .resize = centred,
                       .icon = icon::attention,
                       .iconSize = 16});
        if (!isNew)
            page.addProgressBar({.id = editor::progress, .rect = at(680, 412, 800, 417), .resize = centred});
        page.addButton({.id = editor::save,
                        .rect = at(680, 421, 800, 449),
                        .resize = centred,
                        .caption = L"Save",
                        .tooltip = isNew ? level.addTooltip : L"Save the changes to the Fee Structure",
                        .isDefault = true});
    });
}

// Shows the first itemCount rows: with 3, those numbered 0 to 2. A hidden row keeps its text,
// which comes back when the count rises, but shownItems no longer reads it. The plan follows at
// once because the fixed total may have changed.
void Editor::showRows() const
{
    for (int k = 0; k < maxItems; ++k)
        page.setVisible({editor::itemName + k, editor::itemAmount + k}, k < state.itemCount);
    page.setVisible({editor::nameHeading, editor::amountHeading}, state.itemCount > 0);
    computeInstalments();
}

// With no charge per course and fixed items that are not split, nothing is left to divide, so the
// fees fall due in one instalment. Call it before computeInstalments, which reads the up-down.
// readForm applies the same rule again when saving.
void Editor::holdSplitAtOne() const
{
    if (!page.toggle(editor::charge) && !page.toggle(editor::splitFixed))
        page.setUpDown(editor::split, 1);
}

// Takes the visible rows as they stand, including half-filled ones. Those are wanted for the
// running total, and readForm refuses them at Save.
std::vector<FeeStructure::fixedFeeItem> Editor::shownItems() const
{
    std::vector<FeeStructure::fixedFeeItem> items;
    for (int k = 0; k < state.itemCount; ++k)
        items.push_back({page.editText(editor::itemName + k), page.editText(editor::itemAmount + k)});
    return items;
}

std::optional<int> Editor::coursesOfChosenStudent() const
{
    // Asks for the selection at each call instead of keeping it. Several students, none, or one
    // without a number of courses give no value, which is not the same as a student with 0
    // courses.
    const auto rows = chosenFeesStudents(window);
    if (rows.size() != 1 || rows.front().text(L"Courses").empty())
        return std::nullopt;
    return toInt(rows.front().text(L"Courses"));
}

// The running preview: reads the controls without checking them, since the user may be in the
// middle of typing, and renews the total, the list and state.instalments together. Save writes
// that last plan, so a control that affects the plan has to lead here when it changes.
bool Editor::computeInstalments() const
{
    FeeStructure fees{.currency = currency(),
                      .chargePerCourse = page.toggle(editor::charge),
                      .chargePerCourseAmount = page.editText(editor::chargeAmount),
                      .fixedFeeItems = shownItems(),
                      .split = page.upDown(editor::split),
                      .splitFixed = page.toggle(editor::splitFixed),
                      .termStart = state.term.termStart,
                      .termEnd = state.term.termEnd};
    const double fixedTotal = fixedFeeTotal(fees);
    // Where courses are charged the student's cost is known and goes into both total and plan.
    // With fixed items of 200.00 and 4 courses at 20.50, courseTotal is 82.00 and the total
    // 282.00. At the other levels the total reads 200.00 + ? and the plan is built from the
    // structure alone.
    if (level.coursesCharged) {
        double courseTotal = 0;
        if (fees.chargePerCourse) {
            // Without the student's courses there is nothing to charge them by.
            const auto courses = coursesOfChosenStudent();
            if (!courses)
                return false;
            // Rounded before it is added, as in fillView, so that the editor and the view come to
            // the same cent for the same structure.
            courseTotal = roundedToCent(*courses * amountOf(fees.chargePerCourseAmount));
        }
        page.setText(editor::total, totalText(fees.currency, addedCents(fixedTotal, courseTotal)));
        state.instalments = buildStudentInstalmentPlan(fees, courseTotal);
    } else {
        page.setText(editor::total, totalText(fees.currency, fixedTotal) + (fees.chargePerCourse ? L" + ?" : L""));
        state.instalments = buildInstalmentPlan(fees);
    }
    page.setRows(editor::instalments, instalmentRows(state.instalments));
    return true;
}

void Editor::openNew() const
{
    // Failures are reported on the view's page, because the editor is not yet on show while the
    // checks run.
    const Action action{{window, level.viewPage}, L"Adding Fee Structure Failed", level.busyControls};
    const auto choice = level.choose(action, true);
    if (!choice)
        return;
    std::optional<std::wstring> inheritedCurrency;
    Presence presence{};
    // The first step that fails ends the chain and leaves its text in `error`. The tests of
    // `inherited` and `mayEdit` before their calls are needed because a level may leave them
    // unset, and calling an empty std::function throws.
    if (std::wstring error; !CTerm::readTerm(choice->termID, state.term, error) ||
                            (level.inherited && !level.inherited(*choice, inheritedCurrency, error)) ||
                            (level.mayEdit && !level.mayEdit(stateOf(window), *choice, error)) ||
                            !level.probe(choice->key, presence, error))
        return action.fail(error);
    // Save on this page begins with an insert, so a key already in use is turned away before the
    // user types anything. One that is stored after this check is dealt with in refuse.
    if (presence == Presence::present)
        return action.fail(
            L"The Fee Structure for the current selection has already been defined. Select Edit to make changes.");
    // Left over from an earlier opening, the flag would send this Save to the update, measured
    // against the `opened` of another holder.
    state.storedMeanwhile = false;

    build();
    // The charge starts switched off, so its amount and the note that depends on it start hidden.
    page.setToggle(editor::charge, false);
    page.setVisible({editor::chargeAmount, editor::note}, false);
    page.setText(editor::key, choice->key);
    page.setEditText(editor::chargeAmount, L"");
    for (int k = 0; k < maxItems; ++k) {
        page.setEditText(editor::itemName + k, L"");
        page.setEditText(editor::itemAmount + k, L"");
    }
    // No currency is inherited at the level where it is typed, and there the field is left alone.
    if (inheritedCurrency)
        page.setText(editor::currency, *inheritedCurrency);
    page.setText(editor::total, L"Total = 0");
    page.setUpDown(editor::itemCount, state.itemCount);
    // Works out the first plan and total as well, so it comes after the toggle, the items, the
    // currency and the count are in place.
    showRows();
    page.show();
}

// Reads everything before it touches the page, so a failure leaves the user where he was. Two
// forms of the structure come back from one read: `fees`, which fills the form, and state.opened,
// which Save compares with to see what changed.
void Editor::openEdit() const
{
    const Action action{{window, level.viewPage}, L"Editing Fee Structure Failed", level.busyControls};
    const auto choice = level.choose(action, true);
    if (!choice)
        return;
    Presence presence{};
    FeeStructure fees;
    if (std::wstring error; !CTerm::readTerm(choice->termID, state.term, error) ||
                            (level.mayEdit && !level.mayEdit(stateOf(window), *choice, error)) ||
                            !level.probe(choice->key, presence, error))
        return action.fail(error);
    if (!action.check(presence == Presence::present, L"The Fee Structure could not be read from the database."))
        return;
    if (std::wstring error; !level.read(choice->key, fees, error, &state.opened))
        return action.fail(error);

    build();
    page.setToggle(editor::charge, fees.chargePerCourse);
    page.setVisible(editor::chargeAmount, fees.chargePerCourse);
    page.setVisible(editor::note, fees.chargePerCourse && level.varyingNote);
    page.setImageText(editor::note, L"Total Fee will vary per student");
    page.setText(editor::key, choice->key);
    page.setText(editor::currency, fees.currency);
    page.setEditText(editor::chargeAmount, fees.chargePerCourseAmount);
    // The rows beyond the stored items are emptied too, or a higher item count would bring up
    // texts of the structure edited before. Amounts go in as they are stored, without the rounding
    // of the view.
    for (int k = 0; k < maxItems; ++k) {
        const bool filled = k < std::ssize(fees.fixedFeeItems);
        page.setEditText(editor::itemName + k, filled ? fees.fixedFeeItems[k].description : L"");
        page.setEditText(editor::itemAmount + k, filled ? fees.fixedFeeItems[k].amount : L"");
    }
    state.itemCount = std::min(maxItems, static_cast<int>(fees.fixedFeeItems.size()));
    page.setUpDown(editor::itemCount, state.itemCount);
    page.setToggle(editor::splitFixed, fees.splitFixed);
    // Set to the number of instalments that the list is about to show, so that the two agree.
    page.setUpDown(editor::split, static_cast<int>(fees.paymentItems.size()));
    // Plans the instalments anew as a side effect. The structure's own ones must therefore be put
    // back after it: before it they would be overwritten, and a Save without changes would write a
    // fresh plan.
    showRows();
    // What Save writes is what the list shows: the stored instalments.
    state.instalments = fees.paymentItems;
    page.setRows(editor::instalments, instalmentRows(state.instalments));
    page.show();
}

void Editor::chargeToggled(const void* data) const
{
    // The new state comes as a bool behind `data`. A command without it tells nothing about the
    // toggle and is ignored.
    if (!data)
        return;
    const bool on = *static_cast<const bool*>(data);
    page.setVisible(editor::chargeAmount, on);
    page.setVisible(editor::note, on && level.varyingNote);
    page.setImageText(editor::note, L"Total Fee will vary per student");
    // Comes before the plan: switching the charge off may bring the split back to 1, and the plan
    // has to be made with that number.
    holdSplitAtOne();
    computeInstalments();
}

void Editor::splitFixedToggled(const void* data) const
{
    // Here `data` only shows that the command carries a state; both steps below read the toggle
    // from the page.
    if (!data)
        return;
    holdSplitAtOne();
    computeInstalments();
}

void Editor::splitCountChanged() const
{
    // A split of 3 with nothing to divide goes back to 1. Should setting the control raise this
    // command again, the second pass finds 1 and does not set it once more.
    if (page.upDown(editor::split) > 1)
        holdSplitAtOne();
    computeInstalments();
}

void Editor::itemCountChanged() const
{
    // Clamped because the count is used to form control ids: 9 would reach past the last row, so
    // it counts as 8.
    state.itemCount = std::clamp(page.upDown(editor::itemCount), 0, maxItems);
    showRows();
}

void Editor::amountChanged(int command) const
{
    // The charge per course changes a total only where the student's courses are known.
    if (command != editor::chargeAmount || level.coursesCharged)
        computeInstalments();
}

// Turns the form into a structure fit to store, or reports the first thing wrong with it and gives
// nothing. The instalments are not planned here but taken from the state, so what is saved is what
// the user saw.
std::optional<FeeStructure> Editor::readForm(const Action& action) const
{
    FeeStructure fees{.currency = currency(), .chargePerCourse = page.toggle(editor::charge)};
    if (!action.check(!fees.currency.empty(), L"Please specify the currency"))
        return std::nullopt;
    if (fees.chargePerCourse) {
        // Read only while the charge is on. An amount left in the hidden field would otherwise be
        // stored with a structure that does not charge it.
        fees.chargePerCourseAmount = page.editText(editor::chargeAmount);
        if (!action.check(!fees.chargePerCourseAmount.empty(), L"Please specify the charge per Course"))
            return std::nullopt;
    }
    fees.fixedFeeItems = shownItems();
    const bool incomplete = std::ranges::any_of(
        fees.fixedFeeItems, [](const auto& item) { return item.description.empty() || item.amount.empty(); });
    const bool wholeCents =
        hasWholeCents(fees.chargePerCourseAmount) &&
        std::ranges::all_of(fees.fixedFeeItems, [](const auto& item) { return hasWholeCents(item.amount); });
    // Stops at the first failure, so the user gets one message at a time, with missing entries
    // before malformed amounts. An empty list of items passes the first two checks, and the third
    // allows it only with a charge per course.
    if (!action.check(!incomplete, L"One or more fixed items has either a missing Name or a missing Amount") ||
        !action.check(wholeCents, notWholeCents) ||
        !action.check(!fees.fixedFeeItems.empty() || fees.chargePerCourse,
                      L"If the fee structure does not involve charging per Course, please define at least one Fixed "
                      L"Item"))
        return std::nullopt;
    fees.splitFixed = page.toggle(editor::splitFixed);
    // With the charge off and the fixed items not split, the result is 1 even if the up-down says
    // 3. Otherwise its number counts, and at least 1.
    fees.split = fees.chargePerCourse || fees.splitFixed ? std::max(1, page.upDown(editor::split)) : 1;
    fees.paymentItems = state.instalments;
    fees.termStart = state.term.termStart;
    fees.termEnd = state.term.termEnd;
    return fees;
}

/// A field that the user changed from `opened` and another user changed to something else; or, `anyOfTheirs`, one that
/// the other user changed.
template <class Value>
bool named(const Value& opened, const Value& edited, const Value& stored, bool anyOfTheirs)
{
    // With `anyOfTheirs` the user's own value is not looked at, so a part that he left alone is
    // named as well.
    return anyOfTheirs ? stored != opened : clashes(opened, edited, stored);
}

/// What the instalments are planned from, with them: one field for the store.
auto planOf(const FeeStructure& fees)
{
    // A tuple of references, which compares part by part without copying. It must not outlive the
    // structure, so a temporary is no argument for it beyond the same expression.
    return std::tie(fees.chargePerCourse, fees.chargePerCourseAmount, fees.split, fees.splitFixed, fees.paymentItems);
}

/// The fields that the user changed from `opened` and another user changed to something else, as `stored` holds them.
/// Where each changed the plan of the instalments, if not the same part of it, every part that the other user changed.
std::vector<ChangedField> changedFields(const FeeStructure& opened, const FeeStructure& edited,
                                        const FeeStructure& stored)
{
    // Catches changes that collide only as a whole. Opened with a split of 2 and fixed items not
    // split, one user types 3 while the other switches the splitting on: neither toggle nor number
    // clashes by itself, but the two plans do. Split Fixed Items is then named as On, while the
    // split, still stored as 2, is not named.
    const bool plan = clashes(planOf(opened), planOf(edited), planOf(stored));
    std::vector<ChangedField> changed;
    // Currency and fixed items stand outside the plan, so they are judged by themselves, whatever
    // became of it.
    if (named(opened.currency, edited.currency, stored.currency, false))
        changed.push_back({L"Currency", stored.currency});
    // The toggles by the captions that they show, and a charge switched off as its toggle shows it.
    const auto onOff = [](bool on) { return std::wstring{on ? L"On" : L"Off"}; };
    // The toggle has no test of its own. readForm leaves the amount empty while the charge is off,
    // so switching it off shows up as a changed amount.
    if (named(opened.chargePerCourseAmount, edited.chargePerCourseAmount, stored.chargePerCourseAmount, plan))
        changed.push_back({L"Charge per Course", stored.chargePerCourse ? stored.chargePerCourseAmount : onOff(false)});
    // The items are compared as one list, so a change to one of them names them all, as in Tuition
    // 100, Levy 20.
    if (named(opened.fixedFeeItems, edited.fixedFeeItems, stored.fixedFeeItems, false)) {
        std::wstring items;
        for (const auto& [description, amount] : stored.fixedFeeItems)
            items += (items.empty() ? L"" : L", ") + description + L" " + amount;
        changed.push_back({L"Fixed Items", items});
    }
    if (named(opened.split, edited.split, stored.split, plan))
        changed.push_back({L"Split Fees Into", std::to_wstring(stored.split)});
    if (named(opened.splitFixed, edited.splitFixed, stored.splitFixed, plan))
        changed.push_back({L"Split Fixed Items", onOff(stored.splitFixed)});
    if (named(opened.paymentItems, edited.paymentItems, stored.paymentItems, plan)) {
        std::wstring instalments;
        for (const auto& item : stored.paymentItems)
            instalments += (instalments.empty() ? L"" : L", ") + item.amountText + L" by " + item.dueDate;
        changed.push_back({L"Instalments", instalments});
    }
    return changed;
}

/// A refused new structure keeps what was typed. Where another user stored one under its key meanwhile, theirs is what
/// a second Save writes into.
void Editor::refuse(const Action& action, const StructureChoice& choice, const std::wstring& error) const
{
    FeeStructure stored;
    Presence presence{};
    // The read comes before the flag is set, because a second Save takes state.opened as its base.
    // Where the structure is absent or cannot be read, the flag stays off and the next Save tries
    // the insert again. Errors of this look-up are dropped, so the user is told why his Save
    // failed.
    if (std::wstring ignored; level.probe(choice.key, presence, ignored) && presence == Presence::present &&
                              level.read(choice.key, stored, ignored, &state.opened) && isNew)
        state.storedMeanwhile = true;
    action.fail(error);
}

// Asks for the choice again, checks the form, stores it, and only then renews the fees and leaves
// the page. A failure at any of the first three steps returns early, and the editor stays open
// with what was typed.
void Editor::save() const
{
    const Action action{page, L"Saving Fee Structure Failed", {editor::save}};
    const auto choice = level.choose(action, false);
    if (!choice)
        return;
    const auto fees = readForm(action);
    if (!fees)
        return;
    std::wstring error;
    // A new structure is inserted unless refuse has found another user's under the same key. From
    // then on the New page saves as the Edit page does, by changes against `opened`.
    if (isNew && !state.storedMeanwhile) {
        if (!level.insert(*choice, *fees, error))
            return refuse(action, *choice, error);
    } else {
        const ProgressBar progress{page, editor::progress};
        // Starting equal to `opened` makes a failure without a clash recognisable: nothing then
        // differs from the base, changedFields gives an empty list, and the error from the update
        // stands as it is.
        FeeStructure reopened = state.opened; // as it stays where no field clashes
        if (!level.update(*choice, state.opened, *fees, progress, error, &reopened)) {
            // The editor keeps what was typed, and a second Save stores it over what the other user stored.
            if (const auto changed = changedFields(state.opened, *fees, reopened); !changed.empty()) {
                // A student is named by his own ID where the choice has one, since `holder` is the
                // stream or the class.
                const std::wstring& holder = choice->studentID.empty() ? choice->holder : choice->studentID;
                error = fieldsChangedMeanwhileText(changed, L"The Fee Structure of " + level.noun + L" " + holder);
                // Opened with a split of 2, typed 3, stored meanwhile as 4: this Save is refused
                // and the base becomes 4. The next one sees a change from 4 to 3 and a store that
                // still agrees with the base, so it can write the 3.
                state.opened = reopened;
            }
            return action.fail(error);
        }
        state.opened = *fees;
    }
    notifySuccess(window, {L"Fee Structure Saved", L"Fee structure was saved successfully!"});
    // Payments and invoices go by the Fees page's figures, which this has changed.
    recomputeFees(window);
    // A level whose page has its own selectors shows the structure again at once, through the same
    // command that its view uses. It comes after the recomputing, so the view is not drawn before
    // the figures are renewed.
    if (level.ownSelectors)
        level.procedure(window, level.firstCommand + opening::view, nullptr);
    page.leave();
}

// The view and the delete

void showStructure(const StructureLevel& level, wux_raw& window)
{
    const wux::Page page{window, level.viewPage};
    // The view's page may not have been built yet, and then a failure is reported on the Fees
    // page.
    const Action action{page.exists() ? page : wux::Page{window, feesPageName}, L"Reading Fee Structure Failed"};
    // Hidden before anything can fail, or the structure of the holder viewed before would stay up
    // as if it belonged to the new choice.
    if (page.exists())
        page.setVisible(panel::all(), false);
    const auto choice = level.choose(action, false);
    if (!choice)
        return;
    Presence presence{};
    FeeStructure fees;
    if (std::wstring error; !level.probe(choice->key, presence, error))
        return action.fail(error);
    // An absent structure is no error in itself: a level without a text for it just leaves the
    // panel hidden.
    if (presence != Presence::present) {
        if (!level.noStructure.empty())
            action.fail(level.noStructure);
        return;
    }
    if (std::wstring error; !level.read(choice->key, fees, error, nullptr))
        return action.fail(error);

    // Reached only with a structure in hand, so a first view that fails does not build an empty
    // page. fillView needs the panel and therefore follows.
    buildOnce(page, level.procedure, {icon::streamFees, Tint::fees, level.viewDescription}, [&] {
        const Rect area = contentArea(page);
        addViewPanel(page, panelAt(page, area.left, area.right));
    });
    fillView(page, level, choice->key, fees, choice->courses);
    page.show();
}

// Works in two passes: first it finds which candidates have a structure, then, after the question,
// it deletes them one by one. A failure in the first pass ends the command before anything is
// deleted.
void deleteStructures(const StructureLevel& level, wux_raw& window)
{
    const Action action{{window, level.viewPage}, L"Deleting Fee Structure Failed", level.busyControls};
    const auto choice = level.chooseDeletions(action);
    if (!choice)
        return;
    std::vector<DeletionChoice::candidate> holders;
    for (const auto& candidate : choice->candidates) {
        Presence presence{};
        if (std::wstring error; !level.probe(candidate.key, presence, error))
            return action.fail(error);
        if (presence == Presence::present)
            holders.push_back(candidate);
    }
    // Nothing left to delete has two reasons, and the text tells them apart by whether candidates
    // were refused on the way.
    if (holders.empty())
        return action.fail(choice->refused ? level.nothingYouMayDelete : level.nothingToDelete);
    const BatchTexts texts = deletionTexts(L"Fee Structure", L"Fee Structures");
    // Worded by the structures found and not by the holders selected: five selected with one
    // structure among them get the question for one.
    if (!confirm(window, holders.size() == 1 ? texts.askOne : texts.askSeveral))
        return;

    int deleted = 0;
    std::wstring lastError;
    // The deletions do not depend on each other: one that fails leaves its text in `lastError`,
    // and the loop goes on to the next.
    for (const auto& candidate : holders) {
        int inheriting = 0;
        // Success of the call alone does not mean that the structure is gone. A number above 0
        // says that it was kept because others inherit from it, so only 0 is counted as deleted.
        if (std::wstring error; !level.remove(choice->termID, candidate, inheriting, error))
            lastError = error;
        else if (inheriting == 0)
            ++deleted;
        else if (holders.size() == 1)
            lastError = level.inheritedNoun + L" currently has " + counted(inheriting, level.inheritingNoun) +
                        L" that inherit" + (inheriting == 1 ? L"s" : L"") + L" from it.";
    }
    if (deleted > 0) {
        // What was deleted must no longer count in payments and invoices, even when a later deletion failed.
        recomputeFees(window);
        // The panel may be showing one of the structures just deleted, so it is hidden without
        // checking which.
        if (const wux::Page shown{window, level.viewPage}; shown.exists())
            shown.setVisible(panel::all(), false);
    }
    // One failure is enough to hold back the success message, even if other structures were
    // deleted before or after it.
    if (!lastError.empty())
        return action.fail(lastError);
    if (deleted > 0)
        showSuccess(window, deleted == 1 ? texts.doneOne : texts.doneSeveral);
}

} // namespace

// Sorts a command in two steps: first the level's four openings, by their distance from
// firstCommand, then the controls of its editor. Control ids are the same at every level, so those
// count only while one of this level's editor pages is current.
void structureLevelCommand(const StructureLevel& level, wux_raw& window, int command, void* data)
{
    switch (command - level.firstCommand) {
    case opening::view: return showStructure(level, window);
    // The page name is given outright, because the current page is still the one from which the
    // editor is opened.
    case opening::add: return Editor{level, window, level.addPage}.openNew();
    case opening::edit: return Editor{level, window, level.editPage}.openEdit();
    case opening::remove: return deleteStructures(level, window);
    default: break;
    }
    const std::wstring current = window.currentPage();
    if (current != level.addPage && current != level.editPage)
        return;
    const Editor editor{level, window, current};
    switch (command) {
    case editor::charge: return editor.chargeToggled(data);
    case editor::splitFixed: return editor.splitFixedToggled(data);
    case editor::split: return editor.splitCountChanged();
    case editor::itemCount: return editor.itemCountChanged();
    case editor::save: return editor.save();
    default: break;
    }
    // The currency is here because it stands in the total. Item amounts are recognised by their
    // range of ids; item names affect neither total nor plan, so a change to one does nothing.
    if (command == editor::currency || command == editor::chargeAmount ||
        (command >= editor::itemAmount && command < editor::itemAmount + maxItems))
        editor.amountChanged(command);
}
