// Opening and saving the two class forms: what they read from the database, and write to it.

#include "Trelna/pages/classes/class_form.h"
#include "Trelna/pages/classes/class_pages.h"
#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/common/frame.h"
#include "Trelna/pages/common/requested_key.h"
#include "Trelna/pages/common/resent_save.h"
#include "Trelna/tables/class_changes.h"
#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/school.h"

#include <algorithm>

namespace {

using Kind = ClassForm::Kind;

// Edit Class calls this only to learn whether the school can be read, and drops the result; New
// Class takes its streams and programmes from it.
std::optional<CSchool::school> readSchool(const ClassForm& form)
{
    const Action action{form.page, L"Reading School Info Failed"};
    CSchool::school school;
    if (std::wstring error; !CSchool::readSchoolInformation(school, error))
        return action.refuse(error);
    return school;
}

// The Back button is disabled together with the form's commands, so the user cannot leave the form
// while its save still runs. The list is copied first because `ClassForm::commands` is shared and
// constant.
Action saving(const ClassForm& form)
{
    auto busyControls = ClassForm::commands;
    busyControls.push_back(backId);
    return {form.page, L"Saving Class Failed", busyControls};
}

/// What a Save of the New Class form sends: the class, with its instructors and students by their IDs.
std::vector<std::wstring> sentTextsOf(const CClass::classInfo& record)
{
    const CClass::classInfo lists = storedPartOf(record);
    std::vector<std::wstring> sent{record.classID,   record.classYear, record.stream,
                                   record.className, record.programme, lists.classInstructor.instructorID};
    for (const auto& student : lists.students)
        sent.push_back(student.studentID);
    // The words put before each entry keep the flat list unambiguous. A course X led by I1 adds
    // "course", X, I1; a student course X led by I1 and taken by S1 and S2 adds "student course",
    // X, I1, S1, S2. Without them, lists of different classes could read the same.
    for (const auto& course : lists.courses)
        sent.insert(sent.end(), {L"course", course.courseText, course.instructor.instructorID});
    for (const auto& [course, students] : lists.studentCourses) {
        sent.insert(sent.end(), {L"student course", course.courseText, course.instructor.instructorID});
        for (const auto& student : students)
            sent.push_back(student.studentID);
    }
    return sent;
}

/// Whether the class is stored just as the form sends it.
bool isStoredAsSent(const CClass::classInfo& record)
{
    CClass::classInfo stored;
    std::wstring ignored;
    // The stored fields are compared only after the read has succeeded; a failed read counts as
    // not stored. Its error text is dropped, so that the caller keeps the one that `insertClass`
    // gave.
    return CClass::readClass(record.classID, stored, ignored) && stored.programme == record.programme &&
           storedPartOf(stored) == storedPartOf(record);
}

void saveNewClass(const ClassForm& form)
{
    const Action action = saving(form);
    const auto record = form.completeRecord(action);
    if (!record)
        return;
    // A Save sent again after its reply was lost finds the class that its first try stored; see ResentSave.
    const ResentSave save{form.page.window(), form.page.name(), sentTextsOf(*record)};
    // Set by `insertClass` and read twice: in `store`, to recognise a resent class, and after the
    // run, to explain a refusal. It must therefore outlive the single try.
    bool exists = false;
    const auto store = [&](Sending sending, std::wstring& error) {
        const CClass::saveRules rules{
            .excludePlaced = form.excludesPlacedStudents(), .enrolledOnly = true, .streamAndProgrammeListed = true};
        // On a first try, an ID that is already stored is a failure. Only a resend may take the
        // stored class for its own success, and only if it equals what this form sends; a
        // different class under that ID still fails.
        return CClass::insertClass(*record, rules, error, &exists) ||
               (sending == Sending::again && exists && isStoredAsSent(*record));
    };
    if (std::wstring error; !save.run(store, error)) {
        // Suppose the form opened when 1A and 1B were stored. If 1C is now refused because it
        // exists, somebody stored it meanwhile and the message says so. 1C then joins the known
        // IDs, so the next Save of 1C gives the plain error, as one of 1A would from the start.
        if (exists && !std::ranges::count(form.knownClassIds(), record->classID)) {
            // Another user stored it while the form was open: Manage Classes lists it, and the form keeps its own.
            relistClassesOfYear(form.page.window(), record->classYear);
            std::wstring name = CClass::nameOf(CClass::detailsOf(*record));
            // The name opens a sentence, so its first letter becomes a capital T. This holds only
            // while the text from `nameOf` is not empty and starts with a "t".
            name[0] = L'T';
            error = storedMeanwhileText(name) + L". Nothing is saved.";
            form.knownClassIds().push_back(record->classID);
        }
        return action.fail(error);
    }
    // From here on the form counts the ID as known. Otherwise a second Save of the same class
    // would blame another user for it.
    form.knownClassIds().push_back(record->classID);
    relistClassesOfYear(form.page.window(), record->classYear);
    showSuccess(form.page.window(), {L"Class Added", L"The Class has been added successfully to the database!"});
}

// Hands over two versions of the class, as it was opened and as it is now, and gets a third back
// in `storedNow` if the stored one has moved on. The form is left only after a successful save;
// each failure keeps it open with the user's changes.
void saveEditedClass(const ClassForm& form)
{
    const Action action = saving(form);
    const auto record = form.completeRecord(action);
    if (!record)
        return;
    // An Instructor changes only a class that he or she still leads as it is written.
    CClass::saveRules rules{.excludePlaced = form.excludesPlacedStudents(), .enrolledOnly = true};
    const CAppState& state = stateOf(form.page.window());
    if (std::wstring error; state.userIs(userPosition::instructor)) {
        if (!readOwnInstructorId(state, rules.leader, error))
            return action.fail(error);
        // The read can succeed and still give an empty ID, for an account that belongs to no
        // instructor. Such a user leads no class and is turned away before anything is written.
        if (!action.check(!rules.leader.empty(), noClearance))
            return;
    }
    const ProgressBar progress{form.page, ClassForm::progressId};
    CClass::classInfo storedNow;
    if (std::wstring error; !CClass::saveClassChanges(form.opened(), *record, rules, progress, storedNow, error)) {
        // An ID in `storedNow` marks a refusal due to another user's change. After any other
        // failure it is empty, and rebasing on it would replace the form's class by an empty one.
        if (!storedNow.classID.empty())
            form.rebaseOn(storedNow);
        return action.fail(error);
    }

    wux_raw& window = form.page.window();
    notifySuccess(window, {L"Update Successful", L"The Class " + record->classID + L" has been updated successfully!"});
    // The page to return to may still show the class as it was before the save. View Class is
    // therefore opened anew with the ID, and Manage Classes reads its selected class again before
    // the form is left.
    if (window.previousPage() == viewClassName)
        return openViewClass(window, &record->classID);
    if (window.previousPage() == manageClassesName)
        showSelectedClassAgain(window);
    form.page.leave();
}

/// Makes New Class ready to be shown. It keeps what it holds.
bool prepareNewClass(const ClassForm& form)
{
    // Both reads come before anything in the form is touched, so a failure leaves an earlier New
    // Class form, with its known IDs, as it was.
    const auto school = readSchool(form);
    if (!school)
        return false;
    CClass::DetailsById stored;
    if (std::wstring error; !CClass::readAllClassDetails(stored, error)) {
        Action{form.page, L"Reading Class Failed"}.fail(error);
        return false;
    }
    form.knownClassIds().clear();
    for (const auto& [classID, details] : stored)
        form.knownClassIds().push_back(classID);
    std::vector<std::wstring> streams, programmes;
    for (const auto& stream : school->streams)
        streams.push_back(stream.name);
    for (const auto& programme : school->programmes)
        programmes.push_back(programme.displayText());
    // Building comes first, because the switch and the choices set next belong to controls that it
    // makes.
    form.build(saveNewClass);
    form.restoreFilterOf(Kind::newClass);
    form.offer(streams, programmes);
    return true;
}

} // namespace

std::optional<CClass::classInfo> readClassToChange(const Action& action, const std::wstring& classID,
                                                   const std::wstring& refusalTitle)
{
    const CAppState& state = stateOf(action.page.window());
    const bool onlyOwn = state.userIs(userPosition::instructor);
    std::wstring ownID, error;
    CClass::classInfo record;
    // For users other than Instructors the first read is skipped and `ownID` stays empty. Either
    // failing read leaves its text in `error`, so one refusal serves both.
    if ((onlyOwn && !readOwnInstructorId(state, ownID, error)) || !CClass::readClass(classID, record, error))
        return action.refuse(error);
    // An account that belongs to no instructor does not lead the classes that have none.
    if (onlyOwn && (ownID.empty() || ownID != record.classInstructor.instructorID))
        return Action{action.page, refusalTitle}.refuse(noClearance);
    return record;
}

void openNewClass(wux_raw& window)
{
    if (const ClassForm form{window, Kind::newClass}; prepareNewClass(form))
        form.page.show();
}

void openUpgradedClass(const Action& action, const std::wstring& classID)
{
    const auto record = readClassToChange(action, classID, L"Upgrading Class Failed");
    if (!record)
        return;
    std::vector<CStudent::student> students;
    if (std::wstring error; !CStudent::readStudents(everyStudentIdOf(*record), students, error))
        return action.fail(error);

    const ClassForm form{action.page.window(), Kind::newClass};
    if (!prepareNewClass(form))
        return;
    // Replaces the switch setting of New Class, which `prepareNewClass` has just restored, by that
    // of Edit Class. Filling must also come after that call, since `offer` has to supply the
    // streams and programmes first.
    form.restoreFilterOf(Kind::editClass);
    form.fill(successorOf(*record, students));
    form.page.show();
}

void openEditClass(wux_raw& window, const std::wstring* requested)
{
    const ClassForm form{window, Kind::editClass};
    const Action action{form.page, L"Reading Class Failed"};
    const auto classID = requestedKey(action, requested, L"Class");
    const auto record = classID ? readClassToChange(action, *classID, L"Editing Class Failed") : std::nullopt;
    // Without a class ID no class is read, and without a class no school. The form is not touched
    // until all of them have succeeded.
    if (!record || !readSchool(form))
        return;
    form.build(saveEditedClass);
    form.restoreFilterOf(Kind::editClass);
    form.fill(*record);
    form.page.show();
}
