#include "Trelna/pages/instructors/instructor_records.h"

#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/common/instructor_fields.h"
#include "Trelna/pages/common/known_keys.h"
#include "Trelna/pages/common/requested_key.h"
#include "Trelna/pages/common/resent_save.h"
#include "Trelna/pages/instructors/instructor_form.h"
#include "Trelna/pages/instructors/instructor_lists.h"
#include "Trelna/tables/users.h"

namespace id = instructorCommand;
using Instructor = CInstructor::instructor;

namespace {

const std::wstring viewPageName = L"View Instructor";

void clear(const InstructorForm& form)
{
    form.setFields({.instructorID = stateOf(form.page.window()).autoGenerateIds ? makeShortId(L"IN-") : L""});
    form.photo.clear();
}

/// The instructor whose ID another page has sent, if the user may see that instructor.
std::optional<Instructor> readRequestedInstructor(const wux::Page& page, const void* data)
{
    const Action action{page, readingInstructorFailed};
    const auto instructorID = requestedKey(action, data, L"Instructor");
    if (!instructorID)
        return std::nullopt;
    if (std::wstring error; !checkInstructorClearance(stateOf(page.window()), *instructorID, error))
        return action.refuse(error);
    return readStoredInstructor(action, *instructorID);
}

/// The instructor as the Edit Instructor page read it, or last saved it: a save writes only what the user changed
/// since.
struct EditedInstructor {
    Instructor opened;
};

/// The IDs that the New Instructor page knew of.
struct AddedInstructors {
    KnownKeys instructorIDs;
};

/// True once the instructor is stored, even if the photo is not. A taken Instructor ID is told with the name of the
/// instructor who has it, and one that another user stored while the form was open shows that instructor. A Save sent
/// again after its reply was lost, which finds the instructor stored as it sends it, is saved; the photo is stored
/// after the row, so it is none of what must match, and the form's photo is stored then.
bool insert(const Action& action, const PhotoBox& photo, const Instructor& instructor)
{
    KnownKeys& known = stateOf(action.page.window()).working<AddedInstructors>().instructorIDs;
    std::vector<std::wstring> sent;
    for (const InstructorField& field : instructorFields())
        sent.push_back(instructor.*field.member);
    const ResentSave save{action.page.window(), action.page.name(), std::move(sent)};
    const auto store = [&](Sending sending, std::wstring& error) {
        const auto insert = [&](const std::filesystem::path& file, std::wstring& reason) {
            return CInstructor::insertInstructor(instructor, file, reason, sending);
        };
        return photo.saveNew(insert, error);
    };
    std::wstring error;
    if (save.run(store, error)) {
        known.add(instructor.instructorID);
        return true;
    }
    Instructor stored;
    if (!isDuplicateKeyError(error) || !CInstructor::readInstructor(instructor.instructorID, stored, error))
        return action.check(false, error);
    if (!known.storedMeanwhile(instructor.instructorID))
        return action.check(false, L"The Instructor ID " + instructor.instructorID + L" belongs to " + stored.title +
                                       L" " + stored.name + L" " + stored.surname +
                                       L" already: please enter another ID");
    known.add(instructor.instructorID);
    action.fail(storedMeanwhileText(L"The Instructor " + stored.displayName()));
    entry::viewInstructor(action.page.window(), stored.instructorID);
    return false;
}

/// The fields that the user changed from `opened` and another user changed to something else, as `stored` holds them.
std::vector<ChangedField> changedFields(const Instructor& opened, const Instructor& edited, const Instructor& stored)
{
    std::vector<ChangedField> changed;
    for (const InstructorField& field : instructorFields())
        if (clashes(opened.*field.member, edited.*field.member, stored.*field.member))
            changed.push_back({field.label, stored.*field.member});
    return changed;
}

/// For an Instructor, what his own profile is stored under: his account, only while it still belongs to this
/// instructor. Nothing for anybody else.
Parents ownProfileClearance(const CAppState& state, const std::wstring& instructorID)
{
    if (!state.userIs(userPosition::instructor))
        return {};
    const RowsOf accounts = CUser::accountsOfInstructor(instructorID);
    Parent account{accounts.table, state.userName, L"The User " + state.userName};
    account.holding = accounts.where;
    account.gone = L"Another user gave your account to another instructor meanwhile, and your clearance level does not "
                   L"permit you to change the profile of the Instructor " +
                   instructorID + L" any more. Nothing is saved.";
    return {account};
}

/// Where another user changed a field that this user changed too, the user hears which and what is stored there, the
/// form keeps what was typed, and `opened` becomes the instructor as stored, so that a second Save stores it.
bool update(const Action& action, const PhotoBox& photo, Instructor& opened, const Instructor& edited)
{
    const ProgressBar progress{action.page, id::progress};
    EditClash<Instructor> clash;
    const auto store = [&](bool changed, const std::filesystem::path& file, std::wstring& error) {
        return CInstructor::updateInstructor(opened, edited, changed, file, progress, error, &clash,
                                             ownProfileClearance(stateOf(action.page.window()), opened.instructorID));
    };
    std::wstring error;
    const std::wstring photoChanged = L"The Instructor Image of the Instructor " + opened.displayName() +
                                      L" was changed by another user meanwhile. Nothing is saved: Save again to store "
                                      L"what you chose.";
    if (photo.save(store, error, photoChanged))
        return true;
    if (!clash.fields.empty()) {
        error = fieldsChangedMeanwhileText(changedFields(opened, edited, clash.stored),
                                           L"The Instructor " + opened.displayName());
        opened = clash.stored;
    }
    return action.check(false, error);
}

} // namespace

void openNewInstructor(wux_raw& window)
{
    if (!stateOf(window).mayManageRecords())
        return;
    const auto form = InstructorForm::forNewInstructor(window);
    form.build();
    clear(form);
    stateOf(window).working<AddedInstructors>().instructorIDs.read(CInstructor::readInstructorIDs);
    form.page.show();
}

void saveNewInstructor(wux_raw& window)
{
    if (!stateOf(window).mayManageRecords())
        return;
    const auto form = InstructorForm::forNewInstructor(window);
    const Action action = form.beginSaving(L"Saving Instructor Failed");
    const auto instructor = form.read(action);
    if (!instructor)
        return;
    if (!insert(action, form.photo, *instructor))
        return;

    // Stored, though the lists may not show it yet: a second Save would find the ID taken.
    clear(form);
    const Message saved{L"Instructor Saved",
                        instructor->displayName() + L" has been added successfully to the database"};
    if (std::wstring error; !relistInstructors(window, error))
        return showSavedNotShown(window, saved, error);
    notifySuccess(window, saved);
}

void openEditInstructor(wux_raw& window, const void* instructorID)
{
    const auto form = InstructorForm::forEditedInstructor(window);
    const auto instructor = readRequestedInstructor(form.page, instructorID);
    if (!instructor)
        return;
    form.build();
    form.setFields(*instructor);
    form.photo.showStored(instructor->instructorID);
    stateOf(window).working<EditedInstructor>().opened = *instructor;
    form.page.show();
}

void saveEditedInstructor(wux_raw& window)
{
    const auto form = InstructorForm::forEditedInstructor(window);
    const Action action = form.beginSaving(L"Updating Instructor Failed");
    const auto instructor = form.read(action);
    Instructor& opened = stateOf(window).working<EditedInstructor>().opened;
    if (!instructor || !update(action, form.photo, opened, *instructor))
        return;
    opened = *instructor;

    InstructorTab::active(window).rename(*instructor);
    const std::wstring name = nameWithId(instructor->name + L" " + instructor->surname, instructor->instructorID);
    notifySuccess(window, {L"Update Successful", L"Profile for " + name + L" has been updated successfully!"});
    if (window.previousPage() == viewPageName)
        return entry::viewInstructor(window, instructor->instructorID);
    if (window.previousPage() == instructorListsPage(window).name()) {
        InstructorTab::active(window).showSelected();
        InstructorTab::archived(window).showSelected();
    }
    form.page.leave();
}

void openViewInstructor(wux_raw& window, const void* instructorID)
{
    const wux::Page page{window, viewPageName};
    const auto instructor = readRequestedInstructor(page, instructorID);
    if (!instructor)
        return;
    const InstructorPane pane{page, id::viewed};
    buildOnce(page, instructorsPage, instructorHeader(L"View an Instructor's Profile"), [&] {
        const wux::Rect buttons = pane.add(contentArea(page).withWidth(640));
        page.addButton({.id = id::editViewed,
                        .rect = buttons.place({110, buttons.height()}, 100, 0),
                        .caption = L"Edit",
                        .tooltip = L"Edit the Instructor's profile"});
    });
    pane.show(*instructor);
    page.show();
}

void leaveViewInstructorFor(wux_raw& window, RecordEntryPoint target)
{
    const wux::Page page{window, viewPageName};
    const CBusyGuard busy{page, {id::editViewed, id::viewed}};
    target(window, InstructorPane{page, id::viewed}.instructorID());
}
