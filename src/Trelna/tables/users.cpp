/*
 * Keeps the login accounts in one table: creates, deletes, finds and counts them, and stores and
 * checks passwords as digests. Reads go through userTable and leave the digest column out; a
 * password check lets the database compare digests and looks just at the number of matches. The
 * operations ending in As carry their conditions inside the write statement, so a change by
 * another user cannot slip in between a check and the write. Counts taken in the same transaction
 * then tell why a write stored nothing.
 */
#include "Trelna/tables/users.h"

#include "Trelna/core/executor.h"
#include "Trelna/core/texts.h"
#include "Trelna/tables/common/table.h"
#include "Trelna/tables/instructors.h"
#include "platform/system/digests.h"

namespace {

// One row as it is stored. The inserts below fill it by position, so the order of the members
// matters: swapping position and digest would compile and store each in the other's column.
struct Account {
    std::wstring userID;
    std::wstring position;
    std::wstring digest;
    std::wstring userInstructorID;
};

// A missing table is an error unless a call passes MissingTable::isEmpty, as the lists and counts
// below do. The credential check and the search for one account keep the error.
const Table<Account> userTable{"User",
                               "02",
                               {
                                   key("UserID", &Account::userID),
                                   required("Position", &Account::position),
                                   required("Password", &Account::digest),
                                   optional("UserInstructorID", &Account::userInstructorID),
                                   spares("UserInfo", 1, 7),
                               },
                               MissingTable::isError};

// The columns that reads ask for. An Account read with them has an empty digest, so it must not be
// used to compare passwords or be written back whole.
const std::vector<std::string> withoutPassword{"UserID", "Position", "UserInstructorID"};

// Storing and checking both go through here, so they must keep giving the same text for the same
// password; otherwise accounts stored earlier would no longer match.
std::wstring digestOf(const std::wstring& password)
{
    return toWide(passwordDigest(password));
}

// An ID without a row is a success that leaves the account empty; false means that the read itself
// failed.
bool findAccount(const std::wstring& userID, std::optional<Account>& account, std::wstring& error)
{
    return userTable.find(userTable.withKey(userID), account, error, {withoutPassword});
}

// Reads one text of the account, picked by member pointer. An ID without an account gives an empty
// text and true, so callers that must tell the two apart have to treat empty as gone.
// Account::digest would be empty here, as it is not read.
bool readAccountText(const std::wstring& userID, std::wstring Account::*member, std::wstring& text, std::wstring& error)
{
    std::optional<Account> account;
    if (!findAccount(userID, account, error))
        return false;
    text = account.value_or(Account{}).*member;
    return true;
}

// The list is cleared first, so a failed read leaves it empty rather than holding earlier users.
bool readUsers(const Where& where, std::vector<CUser::user>& users, std::wstring& error)
{
    users.clear();
    std::vector<Account> accounts;
    if (!userTable.select(where, accounts, error, {withoutPassword, MissingTable::isEmpty}))
        return false;
    for (const Account& account : accounts)
        users.push_back({account.userID, account.position, account.userInstructorID});
    return true;
}

/// Stores the new password's digest in one statement, only while the account's row meets the guard, and fails where
/// it stored nothing: because the account is gone, or, with a guard, because another user changed what it guards. A
/// missing table is no table made, as for the other operations. One request.
bool storePassword(const std::wstring& userID, const std::wstring& newPassword, const Where& guard, std::wstring& error)
{
    std::string update, reason;
    if (!buildUpdateSql(reason, userTable.name(), {"UserID", userID}, {{"Password", digestOf(newPassword)}}, update,
                        guard))
        return fail(error, toWide(reason));
    // Value0 is the number of rows the update changed and Value1 the number of rows with this ID.
    // Both are asked for in the transaction of the update, so they describe the same moment.
    const std::string found =
        buildValuesSql({Computed::changes(), Computed::rowCount(userTable.name(), userTable.withKey(userID))});
    Rows rows;
    if (!executeTransaction(rows, reason, {update, found}))
        return fail(error, toWide(reason));
    if (rows.size() != 1)
        return fail(error, unexpectedResults);
    // With a guard on the old digest, 1 is success; 0 changes with 1 row means that the password
    // was changed meanwhile, and 0 changes with 0 rows that the account is gone.
    if (valueOf(rows.front(), "Value0") == L"1")
        return true;
    const Parent account{&userTable, userID, L"The User " + userID};
    return fail(error,
                valueOf(rows.front(), "Value1") == L"0" ? goneText(account) : changedMeanwhileText(account.name));
}

/// The administrator's own account, while it is still an Administrator's.
Where administratorsAccount(const std::wstring& administrator)
{
    // Both conditions must hold, so the count of these rows is 1 while the account stands and 0
    // once it is deleted or given another position.
    return {{"UserID", administrator}, {"Position", positionName(userPosition::administrator)}};
}

/// Runs the write, and then counts what it changed and the rows that the counts pick, in one transaction, kept only
/// while the parents exist (see runUnder). The counts are "Value0" (the changes) onwards.
bool writeAndCount(const std::string& write, const std::vector<Where>& counts, Row& found, std::wstring& error,
                   const Parents& parents = {})
{
    // The changes come first and the counts follow in the order given: with {named, own}, Value1
    // counts named and Value2 counts own. Callers read the values by these names, so reordering
    // their list changes what they test.
    std::vector<Computed> values{Computed::changes()};
    for (const Where& where : counts)
        values.push_back(Computed::rowCount(userTable.name(), where));
    Rows rows;
    if (!runUnder(parents, {&userTable}, {write, buildValuesSql(values)}, rows, error))
        return false;
    if (rows.size() != 1)
        return fail(error, unexpectedResults);
    found = std::move(rows.front());
    return true;
}

// Counts the rows that have both this ID and this digest. An unknown user and a wrong password
// both give 0 and so the same text, while a failed query is reported separately with its own
// error.
CUser::credentials compareCredentials(const std::wstring& userID, const std::wstring& password,
                                      const wchar_t* mismatchText, std::wstring& error)
{
    int matches = 0;
    if (!userTable.count({{"UserID", userID}, {"Password", digestOf(password)}}, matches, error))
        return CUser::credentials::queryFailed;
    if (matches == 1)
        return CUser::credentials::match;
    error = mismatchText;
    return CUser::credentials::mismatch;
}

} // namespace

// Stores the account without asking who creates it; insertUserAs is the variant tied to an
// administrator's account.
bool CUser::insertUser(const std::wstring& userID, const std::wstring& password, const std::wstring& position,
                       const std::wstring& userInstructorID, std::wstring& error)
{
    return userTable.insert({userID, position, digestOf(password), userInstructorID}, error);
}

// Creates an account just while the table has no rows at all, whatever their names, so of two
// clients that try at once one is refused. The flag refused is set in that case alone, which lets
// the caller tell it from a failed query.
bool CUser::insertFirstAdministrator(const std::wstring& userID, const std::wstring& password, Sending sending,
                                     bool& refused, std::wstring& error)
{
    refused = false;
    const std::wstring administrator = positionName(userPosition::administrator);
    // Includes the digest, so a repeated try is recognised by ID, position and password together,
    // not by the name alone.
    const Where same{{"UserID", userID}, {"Position", administrator}, {"Password", digestOf(password)}};
    std::string insert;
    Row found;
    if (!userTable.inserting({userID, administrator, digestOf(password), {}}, {}, Where::noneIn(userTable.name(), {}),
                             insert, error) ||
        !writeAndCount(insert, {same}, found, error))
        return false;
    // A try sent again after its reply was lost finds the account that the first one stored.
    if (valueOf(found, "Value0") == L"1" || (sending == Sending::again && valueOf(found, "Value1") == L"1"))
        return true;
    refused = true;
    return fail(error, L"Another user created the first user account of this school meanwhile, so this one is not "
                       L"created. Please log in with an account that your Administrator gives you.");
}

bool CUser::deleteUser(const std::wstring& userID, std::wstring& error)
{
    return userTable.remove(userID, error);
}

// An empty ID or the administrator's own ID succeeds without sending anything, so nobody deletes
// the account they act with here.
bool CUser::deleteUserAs(const std::wstring& administrator, const std::wstring& userID, std::wstring& error)
{
    if (userID.empty() || userID == administrator)
        return true;
    const Where own = administratorsAccount(administrator);
    Row found;
    // The delete takes effect only while the administrator's row is still there as such. That row
    // is counted after the delete, which cannot have removed it, since the two IDs differ.
    if (!writeAndCount(
            buildDeleteSql(userTable.name(), userTable.withKey(userID) && Where::rowsIn(userTable.name(), own, 1)),
            {own}, found, error))
        return false;
    // No row deleted while the own account still counts 1 means that the user was gone already,
    // which is success. Both values 0 means that the administrator's account no longer qualifies.
    return valueOf(found, "Value0") == L"1" || valueOf(found, "Value1") == L"1" ||
           fail(error, ownAccountChangedText(administrator));
}

// Stores the account if its name is free and the administrator still is one, both tested within
// the insert. A failure with taken set concerns the name; other failures leave it false.
bool CUser::insertUserAs(const std::wstring& administrator, const user& account, const std::wstring& password,
                         bool& taken, std::wstring& error)
{
    taken = false;
    const Where own = administratorsAccount(administrator);
    const Where named = userTable.withKey(account.userID);
    // An instructor deleted meanwhile would leave the account linked to nobody; one archived meanwhile is no longer
    // one whom the form offers.
    Parents linked;
    if (!account.userInstructorID.empty())
        linked = {CInstructor::asParent(account.userInstructorID),
                  CInstructor::asActiveParent(account.userInstructorID)};
    std::string insert;
    Row found;
    if (!userTable.inserting({account.userID, account.position, digestOf(password), account.userInstructorID}, {},
                             Where::noneIn(userTable.name(), named) && Where::rowsIn(userTable.name(), own, 1), insert,
                             error) ||
        !writeAndCount(insert, {named, own}, found, error, linked))
        return false;
    if (valueOf(found, "Value0") == L"1")
        return true;
    // Nothing was inserted, so a row under this name belongs to an account stored before. If the
    // administrator's account has changed as well, the taken name is what gets reported.
    taken = valueOf(found, "Value1") != L"0";
    return fail(error,
                taken ? L"The user name " + account.userID + L" is taken" : ownAccountChangedText(administrator));
}

std::wstring CUser::ownAccountChangedText(const std::wstring& administrator)
{
    return L"Your own account " + administrator +
           L" was deleted or changed by another user meanwhile, and only an Administrator may manage the accounts. "
           L"Nothing is saved.";
}

// A wrong old password or an unknown user ends at the first check with its text. The guard on the
// old digest then covers the time between the two requests.
bool CUser::changePassword(const std::wstring& userID, const std::wstring& oldPassword, const std::wstring& newPassword,
                           std::wstring& error)
{
    // The old password is checked again as the new one is written, so that an Administrator who sets another one in
    // between keeps it.
    return checkCredentials(userID, oldPassword, error) &&
           storePassword(userID, newPassword, {{"Password", digestOf(oldPassword)}}, error);
}

// Needs no old password: the empty guard leaves the user ID as the sole condition.
bool CUser::setPassword(const std::wstring& userID, const std::wstring& newPassword, std::wstring& error)
{
    return storePassword(userID, newPassword, {}, error);
}

// Sets another password in the name of an administrator, under two conditions within the update:
// the administrator still is one, and the user still has the position given. The causes of a
// failure are tested in turn: own account, missing user, changed position.
bool CUser::setPasswordAs(const std::wstring& administrator, const std::wstring& userID, const std::wstring& position,
                          const std::wstring& newPassword, std::wstring& error, std::wstring* storedPosition)
{
    const Where own = administratorsAccount(administrator);
    // The password's strength was judged for this position: an account that another user made an Administrator's
    // meanwhile must not get a password that is weak for one.
    const Where asJudged{{"UserID", userID}, {"Position", position}};
    std::string update, reason;
    if (!buildUpdateSql(reason, userTable.name(), {"UserID", userID}, {{"Password", digestOf(newPassword)}}, update,
                        Where::rowsIn(userTable.name(), own, 1) && Where::rowsIn(userTable.name(), asJudged, 1)))
        return fail(error, toWide(reason));
    Row found;
    // Value1 counts the user's row whatever its position, and Value2 the administrator's. For
    // example 0, 1, 1 leaves the changed position as the cause.
    if (!writeAndCount(update, {userTable.withKey(userID), own}, found, error))
        return false;
    if (valueOf(found, "Value0") == L"1")
        return true;
    if (valueOf(found, "Value2") == L"0")
        return fail(error, ownAccountChangedText(administrator));
    const std::wstring name = L"The User " + userID;
    const std::wstring gone = goneText({&userTable, userID, name});
    if (valueOf(found, "Value1") == L"0")
        return fail(error, gone);
    std::wstring stored;
    // This is a further request after the transaction, so the account can disappear in between;
    // the empty position then stands for a deleted account.
    if (!readUserPosition(userID, stored, error))
        return false;
    if (stored.empty())
        return fail(error, gone);
    // Filled in this one case, so that the caller can judge the password for the stored position
    // before saving again. Null is allowed.
    if (storedPosition)
        *storedPosition = stored;
    return fail(error, L"The Position of the User " + userID + L" was changed by another user meanwhile to \"" +
                           stored +
                           L"\". Nothing is saved: Save again, and the password is checked for that "
                           L"position.");
}

// False covers both a mismatch and a failed query; the error text tells them apart.
bool CUser::checkCredentials(const std::wstring& userID, const std::wstring& password, std::wstring& error)
{
    return compareCredentials(userID, password, L"Username or password incorrect", error) == credentials::match;
}

// Hands on all three outcomes, so that a caller can treat a failed query differently from a wrong
// password.
CUser::credentials CUser::checkUnlockCredentials(const std::wstring& userID, const std::wstring& password,
                                                 std::wstring& error)
{
    return compareCredentials(userID, password, L"Username/Password mismatch", error);
}

// Turns the successful search without a row into a failure with its own text.
bool CUser::checkUserExists(const std::wstring& userID, std::wstring& error)
{
    std::optional<Account> account;
    return findAccount(userID, account, error) && (account || fail(error, L"User does not exist"));
}

// Empty for an account without an instructor and also for an ID without an account.
bool CUser::readUserInstructorId(const std::wstring& userID, std::wstring& userInstructorID, std::wstring& error)
{
    return readAccountText(userID, &Account::userInstructorID, userInstructorID, error);
}

bool CUser::readUserPosition(const std::wstring& userID, std::wstring& position, std::wstring& error)
{
    return readAccountText(userID, &Account::position, position, error);
}

// Builds the text and sends nothing. The parentheses let the select stand as a value inside a
// larger statement, which then looks up the instructor at the moment it runs.
std::string CUser::instructorIdOfUserSql(const std::wstring& userID)
{
    return "(" + buildSelectSql(userTable.name(), userTable.withKey(userID), {"UserInstructorID"}) + ")";
}

bool CUser::readUserList(std::vector<user>& users, std::wstring& error)
{
    return readUsers({}, users, error);
}

// An empty ID gives an empty list without a query, so it never stands for the accounts that have
// no instructor.
bool CUser::readUsersOfInstructor(const std::wstring& instructorID, std::vector<user>& users, std::wstring& error)
{
    users.clear();
    return instructorID.empty() || readUsers({{"UserInstructorID", instructorID}}, users, error);
}

// The count is written on success alone; a failure leaves the caller's value as it was. A missing
// table counts as 0.
bool CUser::countUsers(int& count, std::wstring& error)
{
    int accounts = 0;
    if (!userTable.count({}, accounts, error, MissingTable::isEmpty))
        return false;
    count = accounts;
    return true;
}

bool CUser::countUsersOfInstructor(const std::wstring& instructorID, int& count, std::wstring& error)
{
    count = 0;
    return instructorID.empty() ||
           userTable.count({{"UserInstructorID", instructorID}}, count, error, MissingTable::isEmpty);
}

// Describes the rows without reading them. The pointer stays valid, as the table object lives as
// long as the program.
RowsOf CUser::accountsOfInstructor(const std::wstring& instructorID)
{
    return {&userTable, {{"UserInstructorID", instructorID}}};
}

// Reads all positions in one query and counts them here, so the numbers belong to the same moment.
// The total includes rows whose position is none of the four: five accounts with one such row give
// a total of 5 and parts adding up to 4.
bool CUser::countUsersByPosition(positionCounts& counts, std::wstring& error)
{
    counts = {};
    std::vector<std::wstring> positions;
    if (!userTable.selectColumn("Position", {}, positions, error, MissingTable::isEmpty))
        return false;
    const auto countOf = [&](userPosition position) {
        return static_cast<int>(std::ranges::count(positions, positionName(position)));
    };
    counts = {.total = static_cast<int>(positions.size()),
              .administrators = countOf(userPosition::administrator),
              .heads = countOf(userPosition::head),
              .registrars = countOf(userPosition::registrar),
              .instructors = countOf(userPosition::instructor)};
    return true;
}
