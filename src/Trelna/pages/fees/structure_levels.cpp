#include "Trelna/pages/fees/structure_levels.h"

#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/common/fees_selection.h"
#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/pages/fees/fee_pages.h"
#include "Trelna/pages/fees/structure_ids.h"
#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/school.h"
#include "Trelna/tables/terms.h"
#include "platform/system/failure.h"
#include "platform/system/numbers.h"

#include <algorithm>

namespace {

using Texts = std::vector<std::wstring>;

// The Stream Fee Structure page's own controls
namespace id {
enum : int {
    open = entry::streamFeeStructure.command,
    yearBox = 22005,
    term = 22007,
    streamList,
    viewStructure = 22010,
    add,
    edit,
    remove,
};
} // namespace id

const wux::Page streamPage(wux_raw& window)
{
    return {window, L"Stream Fee Structure"};
}

bool holds(const Texts& texts, const std::wstring& text)
{
    return std::ranges::find(texts, text) != texts.end();
}

FeeStructure forChoice(FeeStructure fees, const StructureChoice& choice)
{
    fees.year = choice.year;
    fees.termID = choice.termID;
    return fees;
}

template <class Record>
auto readAs(bool (*read)(const std::wstring&, Record&, std::wstring&, Record*))
{
    return [read](const std::wstring& key, FeeStructure& fees, std::wstring& error, FeeStructure* asStored) {
        Record record, stored;
        if (!read(key, record, error, &stored))
            return false;
        fees = record;
        if (asStored)
            *asStored = stored;
        return true;
    };
}

/// The stream's structure, which a class's adds to.
Parent streamStructureOf(const StructureChoice& choice)
{
    return CStreamFeeStructure::asParent(choice.termID, choice.classInfo.stream);
}

/// The class's structure, which a student's adds to.
Parent classStructureOf(const StructureChoice& choice)
{
    return CClassFeeStructure::asParent(choice.termID, choice.holder);
}

/// A delete that finds, in the statement that deletes, whether structures of the level below inherit from this one.
auto removeUninherited(bool (*removeUnused)(const std::wstring&, const std::vector<RowsOf>&, std::vector<int>&,
                                            std::wstring&),
                       RowsOf (*inheriting)(const std::wstring&, const std::wstring&))
{
    return
        [=](const std::wstring& termID, const DeletionChoice::candidate& candidate, int& count, std::wstring& error) {
            std::vector<RowsOf> uses{inheriting(termID, candidate.holder)};
            for (const Parent& clearance : candidate.clearance)
                uses.push_back(notHolding(clearance));
            std::vector<int> counts;
            if (!removeUnused(candidate.key, uses, counts, error))
                return false;
            count = counts.empty() ? 0 : counts.front();
            for (std::size_t i = 1; i < counts.size(); ++i)
                if (counts[i] > 0)
                    return fail(error, goneText(candidate.clearance[i - 1]));
            return true;
        };
}

/// What an Instructor's delete of a structure under the class rests on, and what it tells where another user took
/// that from him meanwhile.
Parents deletingClearance(Parent clearance, const std::wstring& given, const std::wstring& structures)
{
    clearance.gone = L"Another user gave " + given +
                     L" to another instructor meanwhile, and your clearance level does not permit you to delete " +
                     structures + L" any more. Nothing is deleted.";
    return {std::move(clearance)};
}

/// The currency of the structure that a new one inherits from, which must exist.
bool inheritedCurrency(
    const std::wstring& key,
    const std::function<bool(const std::wstring&, FeeStructure&, std::wstring&, FeeStructure*)>& read,
    bool (*probe)(const std::wstring&, Presence&, std::wstring&), const std::wstring& missing,
    std::optional<std::wstring>& currency, std::wstring& error)
{
    Presence presence{};
    FeeStructure fees;
    if (!probe(key, presence, error))
        return false;
    if (presence != Presence::present)
        return fail(error, missing);
    if (!read(key, fees, error, nullptr))
        return false;
    currency = fees.currency;
    return true;
}

// Choosing at the stream level: on the Stream Fee Structure page

std::optional<std::pair<std::wstring, std::wstring>> chosenYearAndTerm(const Action& action)
{
    const wux::Page page = streamPage(action.page.window());
    const std::wstring year = page.comboText(id::yearBox);
    const std::wstring termID = page.comboText(id::term);
    if (!action.check(!year.empty(), L"Please select a year") ||
        !action.check(!termID.empty(), L"Please select a term/semester"))
        return std::nullopt;
    return std::pair{year, termID};
}

std::optional<StructureChoice> chooseStream(const Action& action, bool)
{
    const auto yearAndTerm = chosenYearAndTerm(action);
    if (!yearAndTerm)
        return std::nullopt;
    const auto streams = streamPage(action.page.window()).selectedKeys(id::streamList);
    if (streams.empty())
        return std::nullopt;
    if (streams.size() > 1 || streams.front().empty())
        return action.refuse(L"Check to make sure a single Stream is selected in the list");
    const std::wstring* stream = &streams.front();
    const auto& [year, termID] = *yearAndTerm;
    return StructureChoice{.year = year, .termID = termID, .holder = *stream, .key = feeStructureKey(termID, *stream)};
}

std::optional<DeletionChoice> chooseStreamDeletions(const Action& action)
{
    const auto yearAndTerm = chosenYearAndTerm(action);
    if (!yearAndTerm)
        return std::nullopt;
    CTerm::term term;
    if (std::wstring error; !CTerm::readTerm(yearAndTerm->second, term, error))
        return action.refuse(error);
    DeletionChoice choice{.termID = yearAndTerm->second};
    for (const auto& stream : streamPage(action.page.window()).selectedKeys(id::streamList))
        if (!stream.empty())
            choice.candidates.push_back({stream, feeStructureKey(choice.termID, stream)});
    return choice;
}

// Choosing at the class and student levels: on the Fees page

std::optional<StructureChoice> chooseClass(const Action& action, bool)
{
    const auto chosen = chosenFeesClass(action);
    if (!chosen)
        return std::nullopt;
    StructureChoice choice{
        .termID = chosen->termID, .holder = chosen->classID, .key = feeStructureKey(chosen->termID, chosen->classID)};
    const CAppState& state = stateOf(action.page.window());
    if (std::wstring error;
        !CClass::readClass(chosen->classID, choice.classInfo, error) ||
        (state.userIs(userPosition::instructor) && !readOwnInstructorId(state, choice.ownInstructorID, error)))
        return action.refuse(error);
    choice.year = choice.classInfo.classYear;
    return choice;
}

bool mayEditStudent(const CAppState& state, const StructureChoice& choice, std::wstring& error)
{
    if (!state.userIs(userPosition::instructor))
        return true;
    std::wstring instructorID;
    Texts taught;
    return readOwnInstructorId(state, instructorID, error) &&
           CClass::readClassIdsOfInstructor(choice.classInfo.classYear, instructorID, taught, error) &&
           (holds(taught, choice.holder) || fail(error, noClearance));
}

std::optional<StructureChoice> chooseStudent(const Action& action, bool opening)
{
    auto choice = chooseClass(action, opening);
    if (!choice)
        return std::nullopt;
    // An Instructor who may not is told so before he is asked for a student.
    if (std::wstring error; opening && !mayEditStudent(stateOf(action.page.window()), *choice, error))
        return action.refuse(error);
    const auto student = chosenFeesStudent(action);
    if (!student)
        return std::nullopt;
    choice->studentID = student->text(L"Student ID");
    choice->courses = toInt(student->text(L"Courses"));
    choice->key = studentFeeKey(choice->termID, choice->holder, choice->studentID);
    return choice;
}

bool mayEditClass(const CAppState& state, const StructureChoice& choice, std::wstring& error)
{
    if (!state.userIs(userPosition::instructor))
        return true;
    std::wstring instructorID;
    return readOwnInstructorId(state, instructorID, error) &&
           (instructorID == choice.classInfo.classInstructor.instructorID || fail(error, noClearance));
}

std::optional<DeletionChoice> chooseClassDeletions(const Action& action)
{
    const auto termID = chosenFeesTerm(action);
    if (!termID)
        return std::nullopt;
    CTerm::term term;
    if (std::wstring error; !CTerm::readTerm(*termID, term, error))
        return action.refuse(error);
    const CAppState& state = stateOf(action.page.window());
    Texts led;
    std::wstring instructorID;
    const bool limited = state.userIs(userPosition::instructor);
    if (limited) {
        std::wstring error;
        if (!readOwnInstructorId(state, instructorID, error) ||
            !CClass::readClassIdsOfClassInstructor(term.termYear, instructorID, led, error))
            return action.refuse(error);
        if (led.empty())
            return action.refuse(L"There is no Class in the selected year within which you are a Class Instructor");
    }
    DeletionChoice choice{.termID = *termID};
    for (const auto& row : wux::Page{action.page.window(), feesPageName}.selectedRows(feesControl::classList)) {
        const std::wstring classID = row.text(L"Class ID");
        if (classID.empty())
            continue;
        if (limited && !holds(led, classID))
            ++choice.refused;
        else
            choice.candidates.push_back({classID, feeStructureKey(choice.termID, classID),
                                         limited ? deletingClearance(CClass::ledAsParent(classID, instructorID),
                                                                     L"the Class " + classID, L"its Fee Structure")
                                                 : Parents{}});
    }
    return choice;
}

std::optional<DeletionChoice> chooseStudentDeletions(const Action& action)
{
    const auto chosen = chosenFeesClass(action);
    if (!chosen)
        return std::nullopt;
    CTerm::term term;
    CClass::classInfo classInfo;
    if (std::wstring error;
        !CTerm::readTerm(chosen->termID, term, error) || !CClass::readClass(chosen->classID, classInfo, error))
        return action.refuse(error);
    const StructureChoice choice{.holder = chosen->classID, .classInfo = classInfo};
    if (std::wstring error; !mayEditStudent(stateOf(action.page.window()), choice, error))
        return action.refuse(error);
    Parents clearance;
    if (std::wstring error; !readTeachingClearance(stateOf(action.page.window()), chosen->classID,
                                                   L"delete the fee structures of its students", clearance, error))
        return action.refuse(error);
    if (!clearance.empty())
        clearance = deletingClearance(clearance.front(), L"the Class " + chosen->classID + L" or its Courses",
                                      L"the fee structures of its students");
    DeletionChoice deletions{.termID = chosen->termID};
    for (const auto& row : chosenFeesStudents(action.page.window()))
        if (const std::wstring studentID = row.text(L"Student ID"); !studentID.empty())
            deletions.candidates.push_back(
                {studentID, studentFeeKey(chosen->termID, chosen->classID, studentID), clearance});
    return deletions;
}

void streamCommand(wux_raw& window, int command, void* data)
{
    structureLevelCommand(streamLevel(), window, command, data);
}

// The Stream Fee Structure page

void listYear(wux_raw& window)
{
    const wux::Page page = streamPage(window);
    const Action action{page, L"Reading Terms Failed", {id::yearBox, id::term, id::add, id::remove}};
    page.repopulateCombo(id::term, {});
    page.setVisible(panel::all(), false);
    const std::wstring year = page.comboText(id::yearBox);
    std::vector<CTerm::term> terms;
    if (std::wstring error; !year.empty() && !CTerm::readTermsOfYear(year, terms, error))
        return action.fail(error);
    Texts termIDs;
    for (const auto& term : terms)
        termIDs.push_back(term.termID);
    page.repopulateCombo(id::term, termIDs);
}

void followSelection(wux_raw& window, const void* listEvent)
{
    const wux::Page page = streamPage(window);
    // Delete acts on several streams, so selecting them is no mistake.
    if (!wux::isDoubleClick(listEvent) && page.selectedKeys(id::streamList).size() != 1)
        return page.setVisible(panel::all(), false);
    streamCommand(window, id::viewStructure, nullptr);
}

void followTerm(wux_raw& window)
{
    if (const auto keys = streamPage(window).selectedKeys(id::streamList); keys.size() == 1 && !keys.front().empty())
        streamCommand(window, id::viewStructure, nullptr);
}

void addStreamControls(const wux::Page& page)
{
    const wux::Rect area = contentArea(page);
    const wux::Rect left = area.withWidth(345);
    Form chooser{page, left};
    chooser.addComboBox(L"Year", {.id = id::yearBox, .items = yearChoices()});
    chooser.addComboBox(L"Term", {.id = id::term});

    wux::Listview list{.id = id::streamList,
                       .rect = chooser.remainder(),
                       .resize = wux::resize::taller,
                       .columns = {numberColumn, {L"Stream", 140}},
                       .keyColumn = L"Stream",
                       .menu = {{id::viewStructure, L"View Fee Structure", icon::menuView, true}}};
    if (stateOf(page.window()).mayManageRecords()) {
        addTools(page, list.rect.withHeight(toolHeight).withWidth(2 * toolHeight + 4),
                 {{id::add, icon::add, L"Click to add a new fee structure to the database"},
                  {id::remove, icon::remove, L"Click to delete the selected fee structure"}});
        list.rect.top += toolHeight + 6;
        list.menu.insert(list.menu.end(), {{id::add, L"Add Fee Structure", icon::menuAdd},
                                           {id::edit, L"Edit Fee Structure", icon::menuEdit},
                                           {id::remove, L"Delete Fee Structure", icon::menuDelete}});
    }
    page.addListview(list);
    page.addHairLine(
        {.rect = {left.right + 10, area.top, left.right + 11, area.bottom}, .resize = wux::resize::taller});
    addViewPanel(page, panelAt(page, left.right + margin, area.right));
}

} // namespace

void openStreamFeeStructurePage(wux_raw& window)
{
    const wux::Page page = streamPage(window);
    CSchool::school school;
    if (std::wstring error; !CSchool::readSchoolInformation(school, error))
        return showError(window, {L"Reading School Information Failed", error});
    buildOnce(page, streamFeeStructurePage, {icon::streamFees, Tint::school, L"Manage the School's fee structure"},
              [&] { addStreamControls(page); });
    std::vector<std::vector<std::wstring>> rows;
    for (const auto& stream : school.streams)
        rows.push_back({stream.name});
    page.fillList(id::streamList, rows);
    page.show();
}

const StructureLevel& streamLevel()
{
    using Fees = CStreamFeeStructure;
    static const StructureLevel level{
        .noun = L"Stream",
        .firstCommand = id::viewStructure,
        .procedure = streamFeeStructurePage,
        .viewPage = L"Stream Fee Structure",
        .addPage = L"Add Fee Structure",
        .editPage = L"Edit Fee Structure",
        .viewDescription = L"Manage the School's fee structure",
        .addDescription = L"Add a new fee structure to the database",
        .editDescription = L"Edit a fee structure",
        .addTooltip = L"Add Fee Structure to database",
        .busyControls = {id::yearBox, id::term, id::add, id::remove},
        .ownSelectors = true,
        .typedCurrency = true,
        .varyingNote = true,
        .choose = chooseStream,
        .probe = Fees::probeStreamFeeStructure,
        .read = readAs(Fees::readStreamFeeStructure),
        .insert =
            [](const StructureChoice& choice, const FeeStructure& fees, std::wstring& error) {
                return Fees::insertStreamFeeStructure({forChoice(fees, choice), choice.key, choice.holder}, error);
            },
        .update =
            [](const StructureChoice& choice, const FeeStructure& opened, const FeeStructure& edited,
               const Progress& progress, std::wstring& error, FeeStructure* reopened) {
                return Fees::updateStreamFeeStructure({forChoice(opened, choice), choice.key, choice.holder},
                                                      {forChoice(edited, choice), choice.key, choice.holder}, progress,
                                                      error, reopened);
            },
        .remove = removeUninherited(Fees::deleteUnusedStreamFeeStructure, CClassFeeStructure::structuresOfStream),
        .chooseDeletions = chooseStreamDeletions,
        .inheritingNoun = L"Class Fee Structure",
        .inheritedNoun = L"The Fee Structure",
        .nothingToDelete = L"The selected Streams have no Fee Structures defined",
        .nothingYouMayDelete = L"The selected Streams have no Fee Structures defined",
    };
    return level;
}

const StructureLevel& classLevel()
{
    using Fees = CClassFeeStructure;
    static const StructureLevel level{
        .noun = L"Class",
        .firstCommand = classFeeStructureCommands,
        .procedure = classFeeStructurePage,
        .viewPage = L"Class Fee Structure",
        .addPage = L"Add Class Fee Structure",
        .editPage = L"Edit Class Fee Structure",
        .viewDescription = L"Manage a Class fee structure",
        .addDescription = L"Add a new Class fee structure to the database",
        .editDescription = L"Edit a Class fee structure",
        .addTooltip = L"Add Class Fee Structure to database",
        .varyingNote = true,
        .noStructure = L"The selected Class has no Fee Structure defined",
        .choose = chooseClass,
        .mayEdit = mayEditClass,
        .inherited =
            [](const StructureChoice& choice, std::optional<std::wstring>& currency, std::wstring& error) {
                return inheritedCurrency(streamStructureOf(choice).key,
                                         readAs(CStreamFeeStructure::readStreamFeeStructure),
                                         CStreamFeeStructure::probeStreamFeeStructure,
                                         L"The Stream has no fee structure defined. Please define a fee structure "
                                         L"for the Stream first before defining a Class Fee Structure.",
                                         currency, error);
            },
        .probe = Fees::probeClassFeeStructure,
        .read = readAs(Fees::readClassFeeStructure),
        .insert =
            [](const StructureChoice& choice, const FeeStructure& fees, std::wstring& error) {
                std::vector<Parent> addsTo{
                    streamStructureOf(choice),
                    CStreamFeeStructure::inCurrency(choice.termID, choice.classInfo.stream, fees.currency)};
                if (!choice.ownInstructorID.empty())
                    addsTo.push_back(Fees::ledBy(choice.holder, choice.ownInstructorID));
                return Fees::insertClassFeeStructure(
                    {forChoice(fees, choice), choice.key, choice.holder, choice.classInfo.stream}, addsTo, error);
            },
        .update =
            [](const StructureChoice& choice, const FeeStructure& opened, const FeeStructure& edited,
               const Progress& progress, std::wstring& error, FeeStructure* reopened) {
                return Fees::updateClassFeeStructure(
                    {forChoice(opened, choice), choice.key, choice.holder, choice.classInfo.stream},
                    {forChoice(edited, choice), choice.key, choice.holder, choice.classInfo.stream}, progress, error,
                    reopened,
                    choice.ownInstructorID.empty() ? Parents{}
                                                   : Parents{Fees::ledBy(choice.holder, choice.ownInstructorID)});
            },
        .remove = removeUninherited(Fees::deleteUnusedClassFeeStructure, CStudentFeeStructure::structuresOfClass),
        .chooseDeletions = chooseClassDeletions,
        .inheritingNoun = L"Student Fee Structure",
        .inheritedNoun = L"The Class Fee Structure",
        .nothingToDelete = L"The selected Class(es) have no Fee Structures defined",
        .nothingYouMayDelete = L"The selected Class(es) either have no Fee Structures defined or your clearance "
                               L"level does not permit access to deleting them",
    };
    return level;
}

/// For an Instructor, adds what his student's structure is stored under: the class while he still teaches in it. The
/// holding is checked as the structure is written.
bool studentClearance(const StructureChoice& choice, Parents& parents, std::wstring& error)
{
    Parent clearance;
    if (choice.ownInstructorID.empty())
        return true;
    if (!CClass::readTeachingClearanceAsParent(choice.holder, choice.ownInstructorID,
                                               L"change the fees of its students", clearance, error))
        return false;
    parents.insert(parents.begin(), std::move(clearance));
    return true;
}

const StructureLevel& studentLevel()
{
    using Fees = CStudentFeeStructure;
    static const StructureLevel level{
        .noun = L"Student",
        .firstCommand = studentFeeStructureCommands,
        .procedure = studentFeeStructurePage,
        .viewPage = L"Student Fee Structure",
        .addPage = L"Add Student Fee Structure",
        .editPage = L"Edit Student Fee Structure",
        .viewDescription = L"Manage a Student's fee structure",
        .addDescription = L"Add a new Student fee structure to the database",
        .editDescription = L"Edit a Student's fee structure",
        .addTooltip = L"Add Student Fee Structure to database",
        .coursesCharged = true,
        .noStructure = L"The selected Student has no Fee Structure defined",
        .choose = chooseStudent,
        .inherited =
            [](const StructureChoice& choice, std::optional<std::wstring>& currency, std::wstring& error) {
                return inheritedCurrency(classStructureOf(choice).key,
                                         readAs(CClassFeeStructure::readClassFeeStructure),
                                         CClassFeeStructure::probeClassFeeStructure,
                                         L"The Class has no fee structure defined. Please define a fee structure "
                                         L"for the Class first before defining a Student Fee Structure.",
                                         currency, error);
            },
        .probe = Fees::probeStudentFeeStructure,
        .read = readAs(Fees::readStudentFeeStructure),
        .insert =
            [](const StructureChoice& choice, const FeeStructure& fees, std::wstring& error) {
                Parents addsTo{classStructureOf(choice),
                               CClassFeeStructure::inCurrency(choice.termID, choice.holder, fees.currency)};
                return studentClearance(choice, addsTo, error) &&
                       Fees::insertStudentFeeStructure(
                           {forChoice(fees, choice), choice.key, choice.holder, choice.studentID}, addsTo, error);
            },
        .update =
            [](const StructureChoice& choice, const FeeStructure& opened, const FeeStructure& edited,
               const Progress& progress, std::wstring& error, FeeStructure* reopened) {
                Parents also;
                return studentClearance(choice, also, error) &&
                       Fees::updateStudentFeeStructure(
                           {forChoice(opened, choice), choice.key, choice.holder, choice.studentID},
                           {forChoice(edited, choice), choice.key, choice.holder, choice.studentID}, progress, error,
                           reopened, also);
            },
        .remove =
            [](const std::wstring&, const DeletionChoice::candidate& candidate, int& inheriting, std::wstring& error) {
                inheriting = 0; // Nothing inherits from a student's own.
                if (candidate.clearance.empty())
                    return Fees::deleteStudentFeeStructure(candidate.key, error);
                std::vector<int> counts;
                return Fees::deleteUnusedStudentFeeStructure(candidate.key, {notHolding(candidate.clearance.front())},
                                                             counts, error) &&
                       (counts.empty() || counts.front() == 0 || fail(error, goneText(candidate.clearance.front())));
            },
        .chooseDeletions = chooseStudentDeletions,
        .nothingToDelete = L"The selected Student(s) have no Fee Structures defined",
        .nothingYouMayDelete = L"The selected Student(s) have no Fee Structures defined",
    };
    return level;
}

void streamFeeStructurePage(wux_raw& window, int command, void* data)
{
    switch (command) {
    case id::open: return openStreamFeeStructurePage(window);
    case id::yearBox: return listYear(window);
    case id::term: return followTerm(window);
    case id::streamList: return followSelection(window, data);
    default: return streamCommand(window, command, data);
    }
}

void classFeeStructurePage(wux_raw& window, int command, void* data)
{
    structureLevelCommand(classLevel(), window, command, data);
}

void studentFeeStructurePage(wux_raw& window, int command, void* data)
{
    structureLevelCommand(studentLevel(), window, command, data);
}
