/*
 * Runs the forms that create a database and open an existing one. Commands of both pages arrive in
 * `handle`, and both ways end in `choose`, which saves the settings, goes back to the home page
 * and then hands the database to `onChosen`. Each form is built when it is first shown and reused
 * afterwards, so its texts are set anew at each showing and `leave` empties the passwords. An
 * error is shown and leaves the operator on the form, with what was typed still there.
 */
#include "TrelnaSvr/app/database_pages.h"

#include "TrelnaSvr/app/database_files.h"
#include "TrelnaSvr/app/look.h"
#include "platform/Keyrate/keyrate.h"
#include "platform/system/files.h"
#include "platform/system/installation.h"
#include "platform/system/text.h"
#include "platform/wux/busy_guard.h"

using wux::Rect;

namespace {

namespace id {
// One list for both forms, since they share one procedure: a number used twice would run the wrong
// command.
enum { schoolName = backCommand + 1, newPassword, confirmation, strength, advice, create, file, password, note, open };
}

constexpr int formWidth = 440;
// Leaves room between two boxes for the label of the lower one, and 12 more.
constexpr int rowGap = lineHeight + 12;

// The file type takes the extension without its dot, while the names built and compared below need
// it with the dot.
const wux::fileType databaseType{std::wstring{databaseExtension.substr(1)}, L"Trelna database"};
const wux::fileType backupType{std::wstring{backupExtension.substr(1)}, L"Trelna database backup"};

Rect firstField(Rect area)
{
    // Starts one line lower than the area, because the field's label stands above its box.
    return Rect::at(area.left, area.top + lineHeight, formWidth, boxHeight);
}

/// Empty when nothing is wrong.
std::wstring newDatabaseProblem(const std::wstring& schoolName, const std::wstring& password,
                                const std::wstring& confirmation)
{
    // The first problem found is the one reported, so an empty name is told before a weak
    // password, and that before a wrong confirmation.
    if (schoolName.empty())
        return L"Please enter the name of the school.";
    // A score equal to goodScore is enough. The school's name goes into the rating, as it does in
    // showStrength, so the bar and this check judge by the same input.
    if (CKeyrate::PasswordStrength(schoolName, password) < CKeyrate::goodScore)
        return L"The password is too easy to guess. Several unrelated words make a strong one.";
    if (password != confirmation)
        return L"The two passwords are not the same.";
    return {};
}

bool confirmReplacing(wux_raw& window, const std::filesystem::path& file)
{
    return confirm(window, L"Replace Database",
                   L"Every record in " + pathText(file) +
                       L" will be lost for good. Replace it with an empty database?");
}

} // namespace

// `procedure` captures `this`, so the object has to stay alive, and at its place, as long as the
// pages can send commands.
DatabasePages::DatabasePages(wux_raw& window, Chosen onChosen) : window{window}, onChosen{std::move(onChosen)} {}

void DatabasePages::handle(int command)
{
    switch (command) {
    case backCommand: return leave();
    // The name counts here as well as the password, because the rating depends on both. Commands
    // without a case, such as typing in the confirmation, do nothing.
    case id::schoolName:
    case id::newPassword: return showStrength();
    case id::create: return create();
    case id::open: return open();
    }
}

void DatabasePages::showNew()
{
    if (newPage.add(procedure))
        buildNew();
    // Also needed when the form is shown again: `leave` has emptied the fields, and the bar and
    // advice must fit the empty password.
    showStrength();
    newPage.show();
}

void DatabasePages::buildNew()
{
    const Rect name =
        firstField(addPageHeader(newPage, icon::school, L"One encrypted file holds all of a school's records"));
    const Rect password = name.below(boxHeight, rowGap);
    const Rect confirmation = password.below(boxHeight, rowGap);
    // The gap of lineHeight + 14 holds the caption placed above the bar: 2 under the caption,
    // lineHeight for it, and 12 over it.
    const Rect strength = confirmation.below(6, rowGap + 2);
    const Rect advice = strength.below(2 * lineHeight, 6);
    const Rect warning = advice.below(2 * lineHeight, 8);

    newPage.addEdit({.id = id::schoolName,
                     .rect = labelled(newPage, L"School Name", name),
                     .cue = L"As it should appear on reports and receipts"});
    newPage.addEdit({.id = id::newPassword, .rect = labelled(newPage, L"Password", password), .password = true});
    newPage.addEdit(
        {.id = id::confirmation, .rect = labelled(newPage, L"Confirm Password", confirmation), .password = true});
    addNote(newPage, {.rect = strength.above(lineHeight, 2), .text = L"Password Strength"});
    newPage.addPasswordStrengthBar({.id = id::strength, .rect = strength});
    addNote(newPage, {.id = id::advice, .rect = advice});
    newPage.addText({.rect = warning,
                     .text = L"Keep the password in a safe place. Without it nobody can open this database or a copy "
                             L"of it, and it cannot be reset."});
    newPage.addButton({.id = id::create,
                       .rect = warning.below(buttonHeight, 16).withWidth(150),
                       .caption = L"Create Database",
                       .isDefault = true});
    newPage.create();
}

void DatabasePages::showStrength()
{
    std::wstring rating, advice;
    std::vector<std::wstring> weaknesses;
    const int score = CKeyrate::PasswordStrength(trim(newPage.editText(id::schoolName)),
                                                 newPage.editText(id::newPassword), rating, advice, weaknesses);
    newPage.setPasswordStrength(id::strength, score);
    // The full stop joins two texts, so it is left out when there is no advice.
    newPage.setText(id::advice, advice.empty() ? rating : rating + L". " + advice);
}

void DatabasePages::create()
{
    const std::wstring failed = L"Creating Database Failed";
    // Spaces around the name are dropped, but the password is taken exactly as typed, since
    // opening the file will need the same characters.
    const std::wstring schoolName = trim(newPage.editText(id::schoolName));
    const std::wstring password = newPage.editText(id::newPassword);
    std::wstring error = newDatabaseProblem(schoolName, password, newPage.editText(id::confirmation));
    if (!error.empty())
        return showError(window, failed, error);

    const auto file = window.saveFile({L"Save Database", {databaseType}}, schoolName + std::wstring{databaseExtension});
    // An empty path means that the operator cancelled. The question about replacing is asked only
    // where a regular file stands there already, and a refusal ends the command with the form
    // still filled in.
    if (file.empty() || (isRegularFile(file) && !confirmReplacing(window, file)))
        return;
    // Lives to the end of the function, and so covers `choose` as well as the making of the file.
    const CBusyGuard busy{newPage, {backCommand, id::create}};
    if (!createDatabaseFile({file, password}, schoolName, error))
        return showError(window, failed, error);
    choose({file, password});
}

void DatabasePages::showOpen()
{
    // Cancelling leaves the page that is showing as it is.
    if (const auto file = window.openFile({L"Open Database", {databaseType, backupType}}); !file.empty())
        showOpen(file);
}

void DatabasePages::showOpen(const std::filesystem::path& file)
{
    if (openPage.add(procedure))
        buildOpen();
    // Kept as a path, and `open` uses this one: the text in the box is for display.
    fileToOpen = file;
    // Compared in lower case, so that a backup whose extension was written in capitals also gets
    // the warning.
    const bool isBackup = toLower(pathText(file)).ends_with(backupExtension);
    openPage.setEditText(id::file, pathText(file));
    openPage.setText(id::note, isBackup ? L"This is a backup. What clients change will be written into it, so open a "
                                          L"copy if you want to keep it as it is."
                                        : L"The server remembers the password, in encrypted form.");
    openPage.show();
    openPage.focus(id::password);
}

void DatabasePages::buildOpen()
{
    const Rect file =
        firstField(addPageHeader(openPage, icon::lock, L"Enter the password that the file was created with"));
    const Rect password = file.below(boxHeight, rowGap);
    const Rect note = password.below(2 * lineHeight, 10);

    openPage.addEdit({.id = id::file, .rect = labelled(openPage, L"File", file), .readOnly = true});
    openPage.addEdit({.id = id::password, .rect = labelled(openPage, L"Password", password), .password = true});
    addNote(openPage, {.id = id::note, .rect = note});
    openPage.addButton(
        {.id = id::open, .rect = note.below(buttonHeight, 10).withWidth(110), .caption = L"Open", .isDefault = true});
    openPage.create();
}

void DatabasePages::open()
{
    const DatabaseSettings database{fileToOpen, openPage.editText(id::password)};
    // The password is tried on the file before anything is saved, so a wrong one leaves the
    // earlier settings in force.
    if (std::wstring error; !checkDatabaseFile(database, error))
        return showError(window, L"Opening Database Failed", error);
    choose(database);
}

void DatabasePages::choose(const DatabaseSettings& database)
{
    // Saving comes first: if it fails, the form stays and `onChosen` is not called, so the server
    // does not go on with a database that its settings lack. A file that `create` has just made
    // stays on the disk.
    if (std::wstring error; !saveDatabaseSettings(database, error))
        return showError(window, L"Saving Settings Failed",
                         pathText(database.file) +
                             L" is in order, but the server cannot use it until its settings "
                             L"can be saved.\n\n" +
                             error);
    // Back on the home page before the callback runs, so what the callback shows is not replaced
    // by this page change.
    leave();
    onChosen(database);
}

/// No password stays in a form.
void DatabasePages::leave()
{
    // Empties both forms, whichever was in use. The path in the other form may stay, because
    // showOpen sets it each time.
    for (const int field : {id::schoolName, id::newPassword, id::confirmation})
        newPage.setEditText(field, {});
    openPage.setEditText(id::password, {});
    window.showPage(serverTitle);
}
