/*
 * Lets a user choose how one student's fees are discounted for a term and class, previews the
 * effect and stores it. Commands arrive at studentDiscountPage, which makes a DiscountPage for the
 * length of the call. Opening takes the choice from the Fees page, reads any stored discount,
 * keeps it in the window's working data and fills the controls. Edits recalculate the totals from
 * the fee status that the Fees page computed. Saving compares the controls with the kept discount
 * and either stores them, after which the fees are computed again, or names what another user
 * changed.
 */
#include "Trelna/core/texts.h"
#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/common/fees_selection.h"
#include "Trelna/pages/common/form.h"
#include "Trelna/pages/fees/fee_pages.h"
#include "Trelna/tables/fees/amounts.h"
#include "platform/system/numbers.h"

#include <algorithm>
#include <tuple>

namespace {

namespace id {
// The numbers identify controls and are also the commands that studentDiscountPage switches on. A
// name without a value takes the previous number plus one: kind is 26008, so none, fixed and
// percentage are 26009 to 26011. A name inserted in such a run renumbers those after it.
enum : int {
    open = openStudentDiscount,
    student = 26005,
    termAndClass = 26007,
    kind,
    none,
    fixed,
    percentage,
    amountCaption,
    fixedAmount,
    percent,
    streamFlag = 26016,
    classFlag = 26018,
    studentFlag = 26020,
    totalDiscount = 26023,
    totalFees = 26025,
    description = 26027,
    charactersLeft,
    recalculate,
    save,
    progress,
};
} // namespace id

using Discount = CStudentDiscount::studentDiscount;
using Kind = CStudentDiscount::discountType;

constexpr int descriptionLimit = 200;

// open enables or disables these together, depending on whether the user may edit. A new control
// that changes the discount belongs here too, or it would stay usable on a read-only page.
const std::vector<int> inputs{id::kind,      id::fixedAmount, id::percent,     id::streamFlag,
                              id::classFlag, id::studentFlag, id::description, id::save};
const std::vector<int> flags{id::streamFlag, id::classFlag, id::studentFlag};

/// The discount as the page read it, a fresh one where the student had none: a save writes only what the user changed
/// since, also into one that another user stored meanwhile.
struct OpenedDiscount {
    Discount discount;
};

/// Whom the discount is for: the Fees page's choice.
struct DiscountChoice {
    FeesChoice fees;
    CClass::classInfo classInfo;
    wux::listviewRow student;
    // Made from the term, class and student ID, so the same student has a separate discount in
    // another term or class. It is saved as the discount's ID.
    std::wstring key;
};

// Used by open and save alike, so a save looks up the selection again instead of relying on what
// open found. On an empty result the callers return without a message of their own.
std::optional<DiscountChoice> chooseStudent(const Action& action)
{
    const auto fees = chosenFeesClass(action);
    if (!fees)
        return std::nullopt;
    DiscountChoice choice{*fees};
    if (std::wstring error; !CClass::readClass(fees->classID, choice.classInfo, error))
        return action.refuse(error);
    const auto student = chosenFeesStudent(action);
    if (!student)
        return std::nullopt;
    if (student->text(L"Name").empty() || student->text(L"Surname").empty())
        return action.refuse(L"Check to make sure a single Student is selected in the list");
    choice.student = *student;
    choice.key = studentFeeKey(fees->termID, fees->classID, student->text(L"Student ID"));
    return choice;
}

// The return value tells whether the reading worked and readOnly holds the answer, so test the
// return value first. Users other than instructors may edit without any further reading. An
// instructor may edit if the class is among those they teach in its year: with A and B taught,
// class C is read-only.
bool readOnlyFor(const CAppState& state, const DiscountChoice& choice, bool& readOnly, std::wstring& error)
{
    readOnly = false;
    if (!state.userIs(userPosition::instructor))
        return true;
    std::wstring instructorID;
    std::vector<std::wstring> taught;
    // The order matters: the first call fills instructorID, which the second one searches by.
    if (!readOwnInstructorId(state, instructorID, error) ||
        !CClass::readClassIdsOfInstructor(choice.classInfo.classYear, instructorID, taught, error))
        return false;
    readOnly = std::ranges::find(taught, choice.fees.classID) == taught.end();
    return true;
}

// A student who is missing from a level's summary counts as 0 there, so a discount on that level
// adds nothing.
double grossTotalOf(const classFeeSummary& fees, const std::wstring& studentID)
{
    const studentFeeSummary* student = fees.find(studentID);
    return student ? student->grossTotal : 0;
}

// An object lasts for one command and keeps no data but the window and page. What must survive
// between commands is in the controls, in OpenedDiscount and in the window's fee status, so the
// methods can be const.
class DiscountPage {
public:
    explicit DiscountPage(wux_raw& window) : window{window} {}

    void open() const;
    void showKind(int kind) const;
    void recalculate() const;
    void countCharacters() const;
    void save() const;

private:
    void addControls() const;
    Discount discountOnPage(const DiscountChoice& choice) const;

    wux_raw& window;
    const wux::Page page{window, L"Student Discount"};
};

void DiscountPage::addControls() const
{
    auto columns = Form::columns(page, contentArea(page).withWidth(520), 2);
    Form& left = columns[0];
    Form& right = columns[1];
    page.addReadingBlock(left.remainder());
    page.addReadingBlock(right.remainder());
    left.addValue(L"Discount options for:", id::student);
    left.addValue(L"Term and Class:", id::termAndClass);
    page.addSelector({.id = id::kind,
                      .rect = left.row({}, 0, 3 * 18),
                      .items = {{id::none, L"No discount"}, {id::fixed, L"Fixed"}, {id::percentage, L"Percentage"}},
                      .selected = id::none,
                      .tooltip = L"Select the Student's discount options"});
    page.addText(
        {.id = id::amountCaption, .rect = left.row({}, 0, Form::labelHeight), .colour = CAppState::clrTextGrey});
    // Both edits get the same rectangle, as showKind makes at most one of them visible. Being
    // separate, each keeps its text when the user switches the option and comes back.
    const wux::Rect amount = left.row({}, 0).withWidth(110);
    page.addEdit({.id = id::fixedAmount, .rect = amount, .cue = L"e.g. 20", .allowed = CAppState::decimalChars});
    page.addEdit({.id = id::percent, .rect = amount, .cue = L"e.g. 5", .allowed = CAppState::decimalChars});
    const std::pair<int, const wchar_t*> levels[]{
        {id::streamFlag, L"Stream"}, {id::classFlag, L"Class"}, {id::studentFlag, L"Student"}};
    for (const auto& [flag, level] : levels)
        left.addToggle(std::wstring{L"Discount "} + level + L" Fees",
                       {.id = flag,
                        .tooltip = std::wstring{L"Select whether to discount the "} + level +
                                   L" Fees (defined in the " + level + L" Fee Structure)"});

    right.addValue(L"Total Discount:", id::totalDiscount);
    right.addValue(L"Total Student Fees:", id::totalFees);
    right.addEdit(L"Discount Description:", {.id = id::description, .limit = descriptionLimit}, 5);
    page.addText({.id = id::charactersLeft,
                  .rect = right.row({}, 0, Form::labelHeight),
                  .tooltip = L"The number of characters left",
                  .alignment = wux::textAlignment::topRight,
                  .colour = CAppState::clrTextGrey});
    right.addSubmit({.id = id::save, .caption = L"Save", .tooltip = L"Save changes to the Student's discount options"},
                    id::progress);
}

// All reading and checking is done before a control is touched, so a failure leaves this page as
// it was. The messages until then belong to the Fees page, for which the Action is made.
void DiscountPage::open() const
{
    const Action action{{window, feesPageName}, L"Reading Discount Options Failed"};
    const auto choice = chooseStudent(action);
    if (!choice)
        return;
    const CAppState& state = stateOf(window);
    Presence presence{};
    Discount discount;
    bool readOnly = false;
    // A missing discount is no failure: the second read is skipped and discount keeps its default
    // values.
    if (std::wstring error;
        !CStudentDiscount::probeStudentDiscount(choice->key, presence, error) ||
        (presence == Presence::present && !CStudentDiscount::readStudentDiscount(choice->key, discount, error)))
        return action.fail(error);
    // An empty currency passes, since a discount that was not stored yet has none. A stored one
    // must equal the currency of the computed fees, because recalculate subtracts the amounts
    // without converting them.
    if (!action.check(discount.currency.empty() || discount.currency == state.fees.combinedFees.currency,
                      L"The currency in the Student Discount Structure does not match that of the Fee Structures"))
        return;
    if (std::wstring error; !readOnlyFor(state, *choice, readOnly, error))
        return action.fail(error);
    // save compares with this copy to tell the user's own changes from those of another user.
    stateOf(window).working<OpenedDiscount>().discount = discount;

    buildOnce(page, studentDiscountPage, {icon::menuDiscount, Tint::fees, L"Manage a Student's discount options"},
              [this] { addControls(); });
    page.enable(inputs, !readOnly);
    const int kind = discount.type == Kind::fixed        ? id::fixed
                     : discount.type == Kind::percentage ? id::percentage
                                                         : id::none;
    page.setSelector(id::kind, kind);
    page.setEditText(id::fixedAmount, discount.fixedAmount);
    page.setEditText(id::percent, discount.percentage);
    page.setToggle(id::streamFlag, discount.discountStreamFees);
    page.setToggle(id::classFlag, discount.discountClassFees);
    page.setToggle(id::studentFlag, discount.discountStudentFees);
    const auto& student = choice->student;
    // recalculate takes the student ID back out of the parentheses in this text. The ID must
    // therefore stay in that form, and the text must be set before showKind runs.
    page.setText(id::student,
                 student.text(L"Name") + L" " + student.text(L"Surname") + L" (" + student.text(L"Student ID") + L")");
    page.setText(id::termAndClass, choice->fees.termID + L", " + choice->fees.classID);
    page.setEditText(id::description, discount.description);
    // The last two steps read the controls, so they follow the setters above. showKind ends with a
    // recalculation, which fills both totals before the page is shown.
    countCharacters();
    showKind(kind);
    page.show();
}

// What does not apply to the option is hidden, not cleared. The option also decides which controls
// count towards the discount, hence the recalculation at the end.
void DiscountPage::showKind(int kind) const
{
    const std::wstring& currency = stateOf(window).fees.combinedFees.currency;
    page.setVisible(id::fixedAmount, kind == id::fixed);
    page.setVisible(id::percent, kind == id::percentage);
    page.setVisible(id::amountCaption, kind != id::none);
    page.setText(id::amountCaption, kind == id::fixed ? L"Fixed amount of: " + currency : L"Percentage:");
    for (const int flag : flags) {
        page.setVisible(flag, kind == id::percentage);
        page.setVisible(labelOf(flag), kind == id::percentage);
    }
    recalculate();
}

// Changes the two totals on the page and stores nothing. For a student with 300 of stream fees and
// 200 of class fees, 5 percent with both toggles on gives 15 + 10 = 25, and a combined gross total
// of 500 is shown as 475.
void DiscountPage::recalculate() const
{
    const FeeStatus& status = stateOf(window).fees;
    const std::wstring studentID = textInParentheses(page.text(id::student));
    double discount = 0;
    switch (page.selector(id::kind)) {
    case id::fixed: discount = amountOf(page.editText(id::fixedAmount)); break;
    case id::percentage: {
        const double percent = toDouble(page.editText(id::percent));
        const std::pair<int, const classFeeSummary*> levels[]{{id::streamFlag, &status.streamFees},
                                                              {id::classFlag, &status.classFees},
                                                              {id::studentFlag, &status.studentFees}};
        // Each percentage is taken of the level's own gross total, not of what the levels before
        // it left over.
        for (const auto& [flag, fees] : levels)
            if (page.toggle(flag))
                discount = addedCents(discount, percentageOf(grossTotalOf(*fees, studentID), percent));
        break;
    }
    default: break;
    }
    const std::wstring currency = status.combinedFees.currency + L" ";
    page.setText(id::totalDiscount, currency + moneyText(discount));
    page.setText(id::totalFees, currency + moneyText(grossTotalOf(status.combinedFees, studentID) - discount));
}

void DiscountPage::countCharacters() const
{
    if (const int left = page.editCharsLeft(id::description); left != -1)
        page.setText(id::charactersLeft, std::to_wstring(left) + L" left");
}

// Fills the fields of the selected option and leaves those of the other at their defaults. If the
// user types 20 under Fixed and then selects Percentage with 5, the result holds the 5 and no
// fixed amount, though the hidden edit still contains 20.
Discount DiscountPage::discountOnPage(const DiscountChoice& choice) const
{
    Discount discount{.studentDiscountID = choice.key,
                      .year = choice.classInfo.classYear,
                      .termID = choice.fees.termID,
                      .classID = choice.fees.classID,
                      .studentID = choice.student.text(L"Student ID"),
                      .currency = stateOf(window).fees.combinedFees.currency,
                      .description = page.editText(id::description)};
    if (const int kind = page.selector(id::kind); kind == id::fixed) {
        discount.type = Kind::fixed;
        discount.fixedAmount = page.editText(id::fixedAmount);
    } else if (kind == id::percentage) {
        discount.type = Kind::percentage;
        discount.percentage = page.editText(id::percent);
        discount.discountStreamFees = page.toggle(id::streamFlag);
        discount.discountClassFees = page.toggle(id::classFlag);
        discount.discountStudentFees = page.toggle(id::studentFlag);
    }
    return discount;
}

/// The fields that the user changed from `opened` and another user changed to something else, as `stored` holds them.
/// The option is saved whole with what it takes: where each changed it, if not the same part of it, every part that the
/// other user set otherwise than typed here and that the page shows for the option that they chose.
std::vector<ChangedField> changedFields(const Discount& opened, const Discount& edited, const Discount& stored)
{
    using enum CStudentDiscount::discountType;
    // std::tie makes a tuple of references, so the six fields compare as one value without being
    // copied. The discounts must outlive the tuples.
    const auto optionOf = [](const Discount& discount) {
        return std::tie(discount.type, discount.fixedAmount, discount.percentage, discount.discountStreamFees,
                        discount.discountClassFees, discount.discountStudentFees);
    };
    // Suppose the discount was opened at 5 percent, the user typed 10 and another user turned
    // Class on. The option then clashes, and the Class toggle is named although this user never
    // touched it, since saving the option whole would turn it off again. The percentage is not
    // named, as the stored one is still the 5 that was opened.
    const bool option = clashes(optionOf(opened), optionOf(edited), optionOf(stored));
    const auto named = [option](const auto& before, const auto& after, const auto& now) {
        return option ? now != before && now != after : clashes(before, after, now);
    };
    std::vector<ChangedField> changed;
    if (named(opened.type, edited.type, stored.type))
        changed.push_back({L"Discount Option", stored.type == fixed        ? L"Fixed"
                                               : stored.type == percentage ? L"Percentage"
                                                                           : L"No discount"});
    // An amount matters only while the stored option is Fixed. If the other user switched to
    // Percentage, the percentage and the toggles are compared instead.
    if (stored.type == fixed && named(opened.fixedAmount, edited.fixedAmount, stored.fixedAmount))
        changed.push_back({L"Fixed amount", stored.fixedAmount});
    if (stored.type == percentage) {
        if (named(opened.percentage, edited.percentage, stored.percentage))
            changed.push_back({L"Percentage", stored.percentage});
        for (const auto& [flag, label] : {std::pair{&Discount::discountStreamFees, L"Discount Stream Fees"},
                                          {&Discount::discountClassFees, L"Discount Class Fees"},
                                          {&Discount::discountStudentFees, L"Discount Student Fees"}})
            if (named(opened.*flag, edited.*flag, stored.*flag))
                changed.push_back({label, stored.*flag ? L"On" : L"Off"});
    }
    if (clashes(opened.description, edited.description, stored.description))
        changed.push_back({L"Discount Description", stored.description});
    return changed;
}

void DiscountPage::save() const
{
    std::vector<int> busy = inputs;
    busy.push_back(backId);
    const Action action{page, L"Saving Discount Options Failed", busy};
    const auto choice = chooseStudent(action);
    if (!choice)
        return;
    const Discount discount = discountOnPage(*choice);
    // An amount that was typed and then hidden by another option is not what gets tested, because
    // discountOnPage leaves it out.
    if (!action.check(hasWholeCents(discount.fixedAmount), notWholeCents))
        return;
    // Asked again at each save, since another user may have stored a discount after the page was
    // opened. The answer selects a first save or an update and, after a clash, the wording of the
    // message.
    Presence presence{};
    if (std::wstring error; !CStudentDiscount::probeStudentDiscount(choice->key, presence, error))
        return action.fail(error);
    Parents clearance;
    if (std::wstring error; !readTeachingClearance(stateOf(window), choice->fees.classID,
                                                   L"change the discounts of its students", clearance, error))
        return action.fail(error);
    // Appends to what the teaching check put into clearance, so that the save function receives
    // both sets together.
    std::ranges::move(
        inFeesCurrency(stateOf(window).fees, choice->fees.termID, choice->classInfo.stream, L"open the discount"),
        std::back_inserter(clearance));
    // A reference, so the assignments below change the working data that the next Save compares
    // with.
    Discount& opened = stateOf(window).working<OpenedDiscount>().discount;
    const ProgressBar progress{page, id::progress};
    EditClash<Discount> clash;
    std::wstring error;
    if (presence == Presence::absent
            ? !CStudentDiscount::saveFirstStudentDiscount(opened, discount, progress, error, &clash, clearance)
            : !CStudentDiscount::updateStudentDiscount(opened, discount, progress, error, &clash, clearance)) {
        // The page keeps what was chosen. A second Save stores it over what the other user stored: over the fields
        // that both changed, which the refusal names with what they stored there.
        const std::wstring name = L"The Discount of " + discount.studentID;
        if (!clash.fields.empty()) {
            // changedFields needs the old opened discount as its base, so it must run before
            // opened is overwritten. From then on the stored discount is the base, and a second
            // Save no longer meets the other user's values as a change.
            const std::wstring fields = fieldsChangedMeanwhileText(changedFields(opened, discount, clash.stored), name);
            error = presence == Presence::absent ? storedMeanwhileText(name) + L".\n" + fields : fields;
            opened = clash.stored;
        }
        return action.fail(error);
    }
    opened = discount;
    const auto& student = choice->student;
    notifySuccess(window, {L"Discount Structure Saved", L"Discount structure for " + student.text(L"Name") + L" " +
                                                            student.text(L"Surname") + L" was saved successfully!"});
    // The figures on the Fees page date from before the save and would otherwise still lack the
    // new discount.
    recomputeFees(window);
    page.leave();
}

} // namespace

// The option buttons arrive under their own numbers, so showKind can take the command as the kind.
// The edits and toggles share recalculate, as they all feed the totals. Numbers without a case are
// ignored.
void studentDiscountPage(wux_raw& window, int command, void*)
{
    const DiscountPage page{window};
    switch (command) {
    case id::open: return page.open();
    case id::none:
    case id::fixed:
    case id::percentage: return page.showKind(command);
    case id::fixedAmount:
    case id::percent:
    case id::streamFlag:
    case id::classFlag:
    case id::studentFlag:
    case id::recalculate: return page.recalculate();
    case id::description: return page.countCharacters();
    case id::save: return page.save();
    default: return;
    }
}
