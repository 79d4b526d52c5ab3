/*
 * Drives a set of linked combo boxes: a chosen year fills the terms and classes, a chosen class
 * its courses and a chosen term its intervals. One table ties each box's id to the ClassChoice
 * field it fills, and adding, reading and checking the boxes all walk that table. The chooser
 * keeps no selection of its own but reads the boxes afresh from the page. For an Instructor, the
 * courses and, where the offer asks for it, the classes are narrowed to his or her own before they
 * are offered.
 */
#include "Trelna/pages/common/class_chooser.h"

#include "Trelna/core/statements.h"
#include "Trelna/pages/common/clearance.h"
#include "Trelna/tables/school.h"
#include "Trelna/tables/terms.h"

#include <algorithm>

namespace {

using Texts = std::vector<std::wstring>;
using Ids = ClassChooser::Ids;
using Offer = ClassChooser::Offer;

// Pointers to members let one loop reach both the id in Ids and the text in ClassChoice. A null
// request marks a box that may stay empty.
struct Box {
    int Ids::*id;
    std::wstring ClassChoice::*text;
    const wchar_t* label;
    const wchar_t* request;
};

// The order is that of the boxes on the form and of the requests for missing choices.
// requireFromTerm skips the year by starting at index 1, so the year has to stay first.
constexpr Box boxes[]{
    {&Ids::year, &ClassChoice::year, L"Year", L"Please select the year"},
    {&Ids::term, &ClassChoice::termID, L"Term", L"Please select the term"},
    {&Ids::interval, &ClassChoice::intervalName, L"Mark Journal Interval", nullptr},
    {&Ids::classBox, &ClassChoice::classID, L"Class", L"Please select the Class"},
    {&Ids::course, &ClassChoice::courseText, L"Course", L"Please select the Course"},
    {&Ids::stream, &ClassChoice::stream, L"Stream", L"Please select the Stream"},
};

// An id of 0 stands for a box that the page left out, so callers can offer items without testing
// for it.
void offerItems(const wux::Page& page, int id, const Texts& items)
{
    if (id)
        page.repopulateCombo(id, items);
}

// Erasing from the full list keeps its order, and texts found only in `kept` are not added: A, B,
// C with C, A, D kept gives A, C.
void keepOnly(Texts& texts, const Texts& kept)
{
    std::erase_if(texts, [&](const std::wstring& text) { return std::ranges::find(kept, text) == kept.end(); });
}

} // namespace

// Appends to termIDs without clearing it. When the table is missing the result is true although
// `error` still holds a text, so callers go by the result.
bool readTermIdsOfYear(const std::wstring& year, Texts& termIDs, std::wstring& error)
{
    std::vector<CTerm::term> terms;
    // A school that has no term yet has no table of terms either.
    if (!CTerm::readTermsOfYear(year, terms, error) && !isMissingTableError(error))
        return false;
    for (const auto& term : terms)
        termIDs.push_back(term.termID);
    return true;
}

// Reads all classes of the year first, then strikes out those that are not the Instructor's. If a
// later read fails, classIDs still holds the unfiltered list, so it must not be used after false.
bool readOfferedClassIds(const CAppState& state, const std::wstring& year, Offer offer, Texts& classIDs,
                         std::wstring& error)
{
    if (!CClass::readClassIds(year, classIDs, error))
        return false;
    if (offer == Offer::all || !state.userIs(userPosition::instructor))
        return true;
    // Both readers have the same signature, so the one call below serves either offer.
    const auto readOwn = offer == Offer::led ? CClass::readClassIdsOfClassInstructor : CClass::readClassIdsOfInstructor;
    std::wstring instructorID;
    Texts own;
    if (!readOwnInstructorId(state, instructorID, error) || !readOwn(year, instructorID, own, error))
        return false;
    keepOnly(classIDs, own);
    return true;
}

// `added` counts only the boxes that the page has, so one left out leaves no gap: with year, term,
// class and course, the year and class go left, the term and course right.
void ClassChooser::add(Form& left, Form& right) const
{
    // Only the year starts with items. The other boxes stay empty until one of the list methods
    // fills them.
    for (int added = 0; const Box& box : boxes)
        if (const int id = ids.*box.id)
            (added++ % 2 ? right : left)
                .addComboBox(box.label, {.id = id, .items = id == ids.year ? yearChoices() : Texts{}});
}

ClassChoice ClassChooser::choice() const
{
    ClassChoice chosen;
    for (const Box& box : boxes)
        if (const int id = ids.*box.id)
            chosen.*box.text = page.comboText(id);
    return chosen;
}

// Reads all boxes once, then stops at the first empty one that has a request, so the user is asked
// for one thing at a time. Boxes before firstBox go unchecked, but their texts are still in the
// result.
std::optional<ClassChoice> ClassChooser::requireFrom(const Action& action, std::size_t firstBox) const
{
    const ClassChoice chosen = choice();
    for (std::size_t index = firstBox; index < std::size(boxes); ++index)
        if (const Box& box = boxes[index]; ids.*box.id && box.request && (chosen.*box.text).empty())
            return action.refuse(box.request);
    return chosen;
}

std::optional<ClassChoice> ClassChooser::require(const Action& action) const
{
    return requireFrom(action, 0);
}

std::optional<ClassChoice> ClassChooser::requireFromTerm(const Action& action) const
{
    return requireFrom(action, 1);
}

// Both reads finish before anything is offered, so a failure leaves the dependent boxes empty
// rather than terms without their classes. A page without a class box gets 0, which is a success
// and not the same as nullopt.
std::optional<std::size_t> ClassChooser::listYear(const Action& action, Offer offer,
                                                  const std::wstring& classFailureTitle) const
{
    // This comes before the early return, so that neither an empty year nor a failed read leaves
    // choices of the former year standing. The stream box is left alone, as its names belong to
    // the school and not to a year.
    for (const int id : {ids.term, ids.interval, ids.classBox, ids.course})
        offerItems(page, id, {});
    const std::wstring year = page.comboText(ids.year);
    if (year.empty())
        return std::nullopt;

    Texts termIDs, classIDs;
    std::wstring error;
    if (!readTermIdsOfYear(year, termIDs, error))
        return action.refuse(error);
    if (ids.classBox && !readOfferedClassIds(stateOf(page.window()), year, offer, classIDs, error)) {
        if (classFailureTitle.empty())
            return action.refuse(error);
        showError(page.window(), {classFailureTitle, error});
        return std::nullopt;
    }
    offerItems(page, ids.term, termIDs);
    offerItems(page, ids.classBox, classIDs);
    return classIDs.size();
}

// The box is filled only after the reads have succeeded, so on failure it keeps what it had.
bool ClassChooser::listCourses(const CClass::classInfo& record, std::wstring& error) const
{
    Texts courseTexts = courseTextsOf(allCoursesOf(record));
    if (const CAppState& state = stateOf(page.window()); state.userIs(userPosition::instructor)) {
        std::wstring instructorID;
        Texts own;
        if (!readOwnInstructorId(state, instructorID, error) ||
            !CClass::readCoursesOfClassForInstructor(instructorID, record.classID, own, error))
            return false;
        keepOnly(courseTexts, own);
    }
    offerItems(page, ids.course, courseTexts);
    return true;
}

// Asks for the class before the term, the reverse of the order in requireFrom. The record is
// dropped at the end; the result says only that the reads succeeded.
bool ClassChooser::readChosenClass(const Action& action, bool offerCourses) const
{
    const ClassChoice chosen = choice();
    if (!action.check(!chosen.classID.empty(), L"Please select a class") ||
        !action.check(!chosen.termID.empty(), L"Please select the term"))
        return false;
    CClass::classInfo record;
    std::wstring error;
    // The order matters: listCourses needs the record that readClassForTerm fills, and runs only
    // when that succeeded and courses are wanted. Either failure leaves its text in `error` for
    // the one report below.
    if (!CClass::readClassForTerm(chosen.classID, chosen.termID, record, error) ||
        (offerCourses && !listCourses(record, error))) {
        action.fail(error);
        return false;
    }
    return true;
}

void ClassChooser::clearCourses() const
{
    offerItems(page, ids.course, {});
}

// Needs neither a year nor a term. A failed read leaves the box as it was.
bool ClassChooser::listStreams(std::wstring& error) const
{
    CSchool::school school;
    if (!CSchool::readSchoolInformation(school, error))
        return false;
    Texts names;
    for (const auto& stream : school.streams)
        names.push_back(stream.name);
    offerItems(page, ids.stream, names);
    return true;
}

bool ClassChooser::listIntervals(std::wstring& error) const
{
    // Emptied before the read, so that a failure cannot leave the intervals of an earlier term on
    // offer.
    clearIntervals();
    CTerm::term term;
    if (!CTerm::readTerm(page.comboText(ids.term), term, error))
        return false;
    Texts names;
    for (const auto& interval : term.markJournalIntervals)
        names.push_back(interval.intervalName);
    offerItems(page, ids.interval, names);
    return true;
}

void ClassChooser::clearIntervals() const
{
    offerItems(page, ids.interval, {});
}
