/*
 * Keeps the instructors in one table and their photos in a store beside it, and combines them with
 * classes and user accounts for names, counts and analytics. Archiving is a flag in the
 * instructor's row, which inserts and ordinary edits do not take from the caller;
 * setInstructorArchived changes it. Writes that need an instructor to exist, or to be active,
 * describe that through asParent and asActiveParent. Where a display name is asked for by ID and
 * the table has no such row, the unknown name with that ID is given.
 */
#include "Trelna/tables/instructors.h"

#include "Trelna/core/texts.h"
#include "Trelna/tables/common/photo_store.h"
#include "Trelna/tables/common/search.h"
#include "Trelna/tables/common/table.h"
#include "Trelna/tables/users.h"

namespace {

using Instructor = CInstructor::instructor;

// The table's flag and the filters for active and archived instructors share these constants.
// Changing a text here would leave rows stored with the old one outside the list that looks for
// it.
constexpr const char* archivedColumn = "InstrInfo2";
constexpr const wchar_t* archivedText = L"1";
constexpr const wchar_t* activeText = L"";

const Table<Instructor> instructorTable{
    "Instructors",
    "01",
    {
        key("InstructorID", &Instructor::instructorID),
        required("Title", &Instructor::title),
        required("Name", &Instructor::name),
        required("Surname", &Instructor::surname),
        optional("NationalID", &Instructor::nationalID),
        optional("Email", &Instructor::email),
        optional("CellNumber", &Instructor::cellNumber),
        optional("PhoneNumber", &Instructor::phoneNumber),
        optional("InstrInfo1", &Instructor::instrInfo1),
        optional(archivedColumn, flag(&Instructor::archived, archivedText, activeText)),
        spares("InstrInfo", 3, 5),
    }};

// Title is in neither list, so a search does not look at it.
const SearchColumns searchColumns{
    .asTyped = {"InstructorID", "NationalID", "CellNumber", "PhoneNumber"},
    .anyCase = {"Name", "Surname", "Email"},
};

const PhotoStore photos{L"instr"};

} // namespace

std::wstring CInstructor::instructor::displayName() const
{
    return nameWithId(title + L" " + name + L" " + surname, instructorID);
}

std::wstring CInstructor::instructor::shortName() const
{
    // "Mr", "John" and "Smith" give "Mr J. Smith".
    return title + L" " + initialOf(name) + L". " + surname;
}

std::wstring CInstructor::unknownDisplayName(const std::wstring& instructorID)
{
    return nameWithId(L"Unknown Instructor", instructorID);
}

Inserted CInstructor::insertInstructor(const instructor& record, const std::filesystem::path& photoFile,
                                       std::wstring& error, Sending sending)
{
    // A new instructor starts active, whatever the record says. The check for an earlier send
    // compares this same copy, so it looks for what was really stored.
    instructor active = record;
    active.archived = false;
    // When the insert fails, storedBefore finds out whether an earlier send had already stored the
    // row. In both cases the photo follows, and only then, so none is stored for an instructor
    // without a row.
    return instructorTable.insert(active, error) || instructorTable.storedBefore(active, sending, error)
               ? photos.storeForNewRow(record.instructorID, photoFile, error)
               : Inserted::nothing;
}

bool CInstructor::readInstructorIDs(std::vector<std::wstring>& instructorIDs, std::wstring& error)
{
    // Archived instructors are included, and a missing table gives an empty list.
    return instructorTable.selectColumn("InstructorID", {}, instructorIDs, error, MissingTable::isEmpty);
}

bool CInstructor::updateInstructor(const instructor& opened, const instructor& edited, bool photoChanged,
                                   const std::filesystem::path& photoFile, const Progress& progress,
                                   std::wstring& error, EditClash<instructor>* clash)
{
    return updateInstructor(opened, edited, photoChanged, photoFile, progress, error, clash, {});
}

bool CInstructor::updateInstructor(const instructor& opened, const instructor& edited, bool photoChanged,
                                   const std::filesystem::path& photoFile, const Progress& progress,
                                   std::wstring& error, EditClash<instructor>* clash, const Parents& clearance)
{
    // The archived flag is left out, so saving a page opened before another user archived the
    // instructor does not undo that.
    const auto columns = instructorTable.dataColumnsExcept({archivedColumn});
    const Parent itself = asParent(edited.instructorID);
    // The instructor is a parent of its own update, next to whatever clearance the caller asks
    // for.
    Parents parents{itself};
    parents.insert(parents.end(), clearance.begin(), clearance.end());
    const auto write = [&] {
        return instructorTable.saveChanges(opened, edited, columns, {}, goneText(itself),
                                           changedMeanwhileText(itself.name), error, parents, clash);
    };
    // The row is saved first: if that fails, for instance on a clash with another user's edit, the
    // photo is not touched.
    return writeWithProgress(progress, columns.size(), write) &&
           (!photoChanged || photos.store(edited.instructorID, photoFile, error));
}

bool CInstructor::deleteInstructor(const std::wstring& instructorID, std::wstring& error)
{
    // Does not look at accounts or classes; deleteUnusedInstructor counts them first.
    return instructorTable.remove(instructorID, error);
}

Parent CInstructor::asParent(const std::wstring& instructorID)
{
    return {&instructorTable, instructorID, L"The Instructor " + instructorID};
}

Parent CInstructor::asActiveParent(const std::wstring& instructorID)
{
    // Asks for more than asParent does: the row must exist and also hold the active text. That is
    // why it brings its own message, which speaks of archiving.
    return {.table = &instructorTable,
            .key = instructorID,
            .name = L"The Instructor " + instructorID,
            .gone = L"The Instructor " + instructorID +
                    L" was archived by another user meanwhile, and an account belongs only to an instructor who is "
                    L"not archived. Nothing is saved: please choose another one.",
            .holding = Where{{archivedColumn, activeText}}};
}

bool CInstructor::deleteUnusedInstructor(const std::wstring& instructorID, uses& used, std::wstring& error)
{
    bool any = false;
    // The callback counts the uses and lists the rows that the count rests on, and removeAsCounted
    // takes both into account for the removal. The caller reads from `used` what still refers to
    // the instructor.
    return instructorTable.removeAsCounted(
        instructorID,
        [&](bool& found, std::vector<RowsOf>& changed, std::wstring& error) {
            used = {};
            // The second, empty element must be there before the calls below, since the class
            // count fills it through changed.back().
            changed = {CUser::accountsOfInstructor(instructorID), {}};
            if (!CUser::countUsersOfInstructor(instructorID, used.users, error) ||
                !CClass::countInstructorClassesAndCourses(instructorID, used.courses, used.classes, error,
                                                          &changed.back()))
                return false;
            found = used.any();
            return true;
        },
        any, error);
}

bool CInstructor::setInstructorArchived(const std::wstring& instructorID, bool archived, std::wstring& error)
{
    // The record holds just the ID and the flag. Naming the one column to write keeps its empty
    // fields from replacing the stored name and contact details.
    return instructorID.empty() || instructorTable.updateUnder({.instructorID = instructorID, .archived = archived},
                                                               {archivedColumn}, {asParent(instructorID)}, error);
}

bool CInstructor::fetchPhoto(const std::wstring& instructorID, const std::filesystem::path& targetFile,
                             std::wstring& error)
{
    return photos.fetch(instructorID, targetFile, error);
}

bool CInstructor::readInstructor(const std::wstring& instructorID, instructor& record, std::wstring& error)
{
    // An empty ID succeeds and leaves the record as it was; an ID without a row fails with the
    // text that the instructor is gone.
    return instructorID.empty() || instructorTable.readOne(instructorTable.withKey(instructorID), record, error, {},
                                                           goneText(asParent(instructorID)));
}

bool CInstructor::readInstructors(const std::vector<std::wstring>& instructorIDs, std::vector<instructor>& instructors,
                                  std::wstring& error)
{
    instructors.clear();
    // IDs without a row are simply absent from the result, so it can be shorter than the list
    // asked for.
    return instructorIDs.empty() ||
           instructorTable.select(Where::in("InstructorID", instructorIDs), instructors, error);
}

bool CInstructor::readActiveInstructors(std::vector<instructor>& instructors, std::wstring& error)
{
    return instructorTable.select({{archivedColumn, activeText}}, instructors, error);
}

bool CInstructor::readArchivedInstructors(std::vector<instructor>& instructors, std::wstring& error)
{
    return instructorTable.select({{archivedColumn, archivedText}}, instructors, error);
}

bool CInstructor::searchInstructors(const std::wstring& text, std::vector<instructor>& instructors, std::wstring& error)
{
    instructors.clear();
    // An empty search text finds nobody, not everybody.
    return text.empty() || instructorTable.select(matchingSearch(text, searchColumns), instructors, error);
}

bool CInstructor::makeInstructorDisplayName(const std::wstring& instructorID, std::wstring& displayName,
                                            std::wstring& error)
{
    displayName.clear();
    if (instructorID.empty())
        return true;
    std::vector<instructor> found;
    // A missing table is asked for as an error so that it can be told from a table without the
    // row. The first succeeds with an empty name, the second gives the unknown name below.
    if (std::wstring reason; !instructorTable.select(instructorTable.withKey(instructorID), found, reason,
                                                     {.missingTable = MissingTable::isError}))
        return isMissingTableError(reason) || fail(error, reason);
    displayName = found.size() == 1 ? found.front().displayName() : unknownDisplayName(instructorID);
    return true;
}

bool CInstructor::makeDisplayNameOfUser(const std::wstring& userID, std::wstring& displayName, std::wstring& error)
{
    displayName.clear();
    // The account's link, with the row it leads to beside it: empty columns when it leads to none.
    const std::string linked = CUser::instructorIdOfUserSql(userID);
    Rows rows;
    // Joining from a one-row SELECT returns a row even where no instructor matches, so the link
    // itself still arrives. One request thus tells apart an account without a link, a link to no
    // row and a link to an instructor.
    if (std::string reason; !executeQuery(rows, reason,
                                          "SELECT " + linked + " AS LinkedInstructorID, " + instructorTable.name() +
                                              ".* from (SELECT 1) LEFT JOIN " + instructorTable.name() + " ON " +
                                              instructorTable.name() + ".InstructorID = " + linked)) {
        // Without one of the tables, each read has its own rule.
        std::wstring instructorID;
        // The fallback makes the two reads one after the other, and the name is looked up only if
        // the account could be read.
        return isMissingTableError(toWide(reason)) ? CUser::readUserInstructorId(userID, instructorID, error) &&
                                                         makeInstructorDisplayName(instructorID, displayName, error)
                                                   : fail(error, toWide(reason));
    }
    const std::wstring instructorID = rows.empty() ? L"" : valueOf(rows.front(), "LinkedInstructorID");
    if (instructorID.empty())
        return true;
    Instructor found;
    // The left join leaves the instructor's columns null where the link leads to no row, while
    // LinkedInstructorID still holds the ID to show.
    if (valueOf(rows.front(), "InstructorID").empty()) {
        displayName = unknownDisplayName(instructorID);
        return true;
    }
    if (!instructorTable.decode(rows.front(), found, error))
        return false;
    displayName = found.displayName();
    return true;
}

bool CInstructor::readActiveInstructorDisplayNames(std::vector<std::wstring>& displayNames, std::wstring& error)
{
    // Cleared before the read, so a failure leaves no names of an earlier call.
    displayNames.clear();
    std::vector<instructor> instructors;
    if (!readActiveInstructors(instructors, error))
        return false;
    for (const instructor& record : instructors)
        displayNames.push_back(record.displayName());
    return true;
}

bool CInstructor::probeInstructor(const std::wstring& instructorID, Presence& presence, std::wstring& error)
{
    return instructorTable.probeKey(instructorID, presence, error);
}

bool CInstructor::countInstructorsWithUsers(userCounts& counts, std::wstring& error)
{
    counts = {};
    std::vector<std::wstring> instructorIDs;
    std::vector<CUser::user> users;
    if (!instructorTable.selectColumn("InstructorID", {}, instructorIDs, error) || !CUser::readUserList(users, error))
        return false;
    for (const auto& id : instructorIDs) {
        // Accounts that belong to no instructor have an empty link, which a blank ID would match,
        // so a blank ID counts as without a user. An instructor with two accounts counts once:
        // three instructors, one with two accounts and two with none, give a total of 3, 1 with
        // and 2 without.
        const bool hasUser = !id.empty() && std::ranges::count(users, id, &CUser::user::userInstructorID) > 0;
        ++(hasUser ? counts.withUsers : counts.withoutUsers);
        ++counts.total;
    }
    return true;
}

bool CInstructor::readInstructorAnalytics(const std::wstring& instructorID, analyticInfo& info, std::wstring& error)
{
    info = {};
    instructor record;
    if (!readInstructor(instructorID, record, error))
        return false;
    // Replaces the whole of `info`, so it has to come before the classes, courses and users are
    // filled in. If a later read fails, `info` may hold only part of the answer.
    info = {.shortName = record.shortName(), .instructorID = record.instructorID, .archived = record.archived};

    std::vector<std::wstring> courseTexts;
    std::vector<CUser::user> users;
    if (!CClass::readCourseIdsOfInstructor(instructorID, courseTexts, error) ||
        !CClass::readClassRolesOfInstructor(instructorID, info.classes, error) ||
        !CUser::readUsersOfInstructor(instructorID, users, error))
        return false;
    for (const auto& courseText : courseTexts)
        info.courses.push_back({textInParentheses(courseText), courseText});
    for (const auto& user : users)
        info.users.push_back({user.userID, user.position});
    return true;
}
