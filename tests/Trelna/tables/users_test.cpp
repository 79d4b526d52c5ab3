/*
 * Exercises user accounts against a test server: listing and counting them, signing in, changing
 * passwords and managing accounts as an Administrator. addUsers gives several tests the same four
 * accounts, which share the password "secret". The later tests set a hook that alters the tables
 * just before a request runs, so a condition that held when the call began no longer does. The
 * call then has to refuse, say what changed and store nothing, which is checked by signing in,
 * looking the account up or counting the rows.
 */
#include "Trelna/tables/instructors.h"
#include "Trelna/tables/users.h"
#include "platform/system/digests.h"
#include "support/scratch.h"
#include "support/server/server_test.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class UsersTest : public ServerTest {
protected:
    // The accounts go in in this order and readUserList is expected to return it, although by name
    // amy would come first.
    void addUsers()
    {
        for (const auto& user : {admin, head, deputy, miscased})
            ASSERT_OK(CUser::insertUser(user.userID, L"secret", user.position, user.userInstructorID, error));
    }

    const CUser::user admin{L"o'Dvořák", L"Administrator", L""};
    const CUser::user head{L"zed", L"Head", L"T1"};
    const CUser::user deputy{L"amy", L"Head", L"T1"};
    // The position is written in small letters, so this user counts in the total but not among the
    // heads: 4 users, 1 administrator and 2 heads.
    const CUser::user miscased{L"bob", L"head", L"T2"};
    std::vector<CUser::user> users;
    // A value that no count can have: it shows whether a call has set the number or left it alone.
    int count = -1;
};

} // namespace

TEST_F(UsersTest, AreListedCountedAndDeleted)
{
    addUsers();
    EXPECT_FAILS_WITH(CUser::insertUser(L"zed", L"other", L"Registrar", L"", error), L"UNIQUE");
    ASSERT_OK(CUser::readUserList(users, error));
    EXPECT_THAT(users, ElementsAre(admin, head, deputy, miscased));

    ASSERT_OK(CUser::readUsersOfInstructor(L"T1", users, error));
    EXPECT_THAT(users, ElementsAre(head, deputy));
    ASSERT_OK(CUser::countUsersOfInstructor(L"T1", count, error));
    EXPECT_EQ(count, 2);

    // The administrator belongs to no instructor, not to the one with the empty ID.
    ASSERT_OK(CUser::readUsersOfInstructor(L"", users, error));
    EXPECT_THAT(users, IsEmpty());
    ASSERT_OK(CUser::countUsersOfInstructor(L"", count, error));
    EXPECT_EQ(count, 0);

    CUser::positionCounts counts;
    ASSERT_OK(CUser::countUsersByPosition(counts, error));
    EXPECT_EQ(counts, (CUser::positionCounts{.total = 4, .administrators = 1, .heads = 2}));

    std::wstring position, instructorID;
    ASSERT_OK(CUser::checkUserExists(L"zed", error));
    ASSERT_OK(CUser::readUserPosition(L"zed", position, error));
    ASSERT_OK(CUser::readUserInstructorId(L"zed", instructorID, error));
    EXPECT_EQ(position + L" " + instructorID, L"Head T1");

    ASSERT_OK(CUser::deleteUser(L"zed", error));
    EXPECT_FAILS_WITH(CUser::checkUserExists(L"zed", error), L"User does not exist");
    // For an account that is gone this call succeeds and empties the position, which held Head
    // until now. A caller who needs to know whether the account exists has to ask checkUserExists.
    ASSERT_OK(CUser::readUserPosition(L"zed", position, error));
    EXPECT_EQ(position, L"");
    ASSERT_OK(CUser::countUsers(count, error));
    EXPECT_EQ(count, 3);
}

TEST_F(UsersTest, HaveTheirStoredForm)
{
    // A SHA-512 digest has 512 bits, or 128 hex digits, so the last check takes that many
    // characters of the output of sha512sum and leaves off what follows them.
    ASSERT_OK(CUser::insertUser(L"amy", L"Dvořak", L"Head", L"", error));
    EXPECT_EQ(createTextOf("User02"),
              "CREATE TABLE User02(UserID text primary key not null, Position text not null, Password text not null, "
              "UserInstructorID text, UserInfo1 text, UserInfo2 text, UserInfo3 text, UserInfo4 text, UserInfo5 text, "
              "UserInfo6 text, UserInfo7 text)");
    // The low byte of "ř" is "Y".
    EXPECT_EQ(scalar("SELECT Password FROM User02"), outputOf("printf DvoYak | sha512sum").substr(0, 128));
}

TEST_F(UsersTest, SignInOnlyWithTheirExactNameAndPassword)
{
    ASSERT_OK(CUser::insertUser(admin.userID, L"secret", admin.position, L"", error));
    ASSERT_OK(CUser::checkCredentials(admin.userID, L"secret", error));
    // Names and passwords are matched with their case, and one message serves a wrong name and a
    // wrong password alike. The last name holds SQL, which has to be compared as text: run as part
    // of the query, its condition would be true for any account.
    const std::pair<std::wstring, std::wstring> wrong[] = {{admin.userID, L"Secret"},
                                                           {admin.userID, L""},
                                                           {L"O'Dvořák", L"secret"},
                                                           {L"", L"secret"},
                                                           {L"' OR 1=1 --", L""}};
    for (const auto& [name, password] : wrong)
        EXPECT_FAILS_WITH(CUser::checkCredentials(name, password, error), L"Username or password incorrect");
}

TEST_F(UsersTest, ChangeTheirPasswordOnlyWithTheOldOne)
{
    addUsers();
    EXPECT_FAILS_WITH(CUser::changePassword(L"amy", L"guess", L"new", error), L"Username or password incorrect");
    ASSERT_OK(CUser::changePassword(L"amy", L"secret", L"new", error));
    EXPECT_FALSE(CUser::checkCredentials(L"amy", L"secret", error));
    ASSERT_OK(CUser::checkCredentials(L"amy", L"new", error));
    // zed had the same password as amy, so this shows that the change reached her row alone.
    ASSERT_OK(CUser::checkCredentials(L"zed", L"secret", error));
}

/// An Administrator sets Amy's password, or deletes her account, between the check of her old password and the store of
/// her new one; or before setting it himself.
TEST_F(UsersTest, AChangeOfOnesPasswordKeepsWhatAnAdministratorDidMeanwhile)
{
    addUsers();
    const std::string reset = "UPDATE User02 SET Password = '" + passwordDigest(L"reset") + "' WHERE UserID = 'amy'";
    beforeTheRequestWith("UPDATE User02", [&] { server.sql(reset); });
    // The old password was right when it was checked, but the stored digest is another one by the
    // time of the UPDATE, so the store is refused and the reset password stands.
    EXPECT_FAILS_WITH(CUser::changePassword(L"amy", L"secret", L"new", error),
                      L"The User amy was changed by another user meanwhile. Nothing is saved");
    ASSERT_OK(CUser::checkCredentials(L"amy", L"reset", error));

    beforeTheRequestWith("UPDATE User02", [&] { server.sql("DELETE FROM User02 WHERE UserID = 'amy'"); });
    EXPECT_FAILS_WITH(CUser::changePassword(L"amy", L"reset", L"new", error), L"The User amy no longer exists");
    EXPECT_FAILS_WITH(CUser::setPassword(L"amy", L"new", error), L"The User amy no longer exists");
    EXPECT_EQ(rowCount("User02"), 3);
    ASSERT_OK(CUser::setPassword(L"zed", L"new", error));
    ASSERT_OK(CUser::checkCredentials(L"zed", L"new", error));
}

TEST_F(UsersTest, ALostConnectionIsNeitherAWrongPasswordNorASchoolWithoutUsers)
{
    addUsers();
    EXPECT_EQ(CUser::checkUnlockCredentials(L"amy", L"secret", error), CUser::credentials::match);
    EXPECT_EQ(CUser::checkUnlockCredentials(L"amy", L"guess", error), CUser::credentials::mismatch);
    EXPECT_EQ(error, L"Username/Password mismatch");

    // Comes last, since the server answers nothing after it. A lost connection has a result of its
    // own, so a caller need not take it for a wrong password, and a failed count leaves -1 in
    // place and does not report 0.
    server.stop();
    EXPECT_EQ(CUser::checkUnlockCredentials(L"amy", L"secret", error), CUser::credentials::queryFailed);
    EXPECT_FALSE(CUser::countUsers(count, error));
    EXPECT_EQ(count, -1);
}

TEST_F(UsersTest, OnlyListsAndCountsTakeAMissingTableForAnEmptyOne)
{
    CUser::positionCounts counts;
    ASSERT_OK(CUser::countUsersByPosition(counts, error));
    ASSERT_OK(CUser::countUsersOfInstructor(L"T1", count, error));
    ASSERT_OK(CUser::readUserList(users, error));
    // An earlier count has already written to this variable, so without the reset the next check
    // could not tell whether countUsers set it.
    count = -1;
    ASSERT_OK(CUser::countUsers(count, error));
    EXPECT_EQ(count, 0);
    EXPECT_FAILS_WITH(CUser::checkCredentials(L"amy", L"secret", error), L"No such table");
    EXPECT_FAILS_WITH(CUser::checkUserExists(L"amy", error), L"No such table");
    EXPECT_FAILS_WITH(CUser::setPassword(L"amy", L"secret", error), L"No such table");
}

/// Two Administrators delete each other at once: the statement of the second finds its own account gone, and deletes
/// nothing. Nor does one whom another user makes a Head meanwhile delete, set a password or add an account.
TEST_F(UsersTest, OnlyAnAdministratorWhoseAccountStillIsOneManagesAccounts)
{
    addUsers();
    ASSERT_OK(CUser::insertUser(L"eve", L"secret", L"Administrator", L"", error));
    // eve deletes the other Administrator just before his deletion of her lands. His statement has
    // to look for his own account as it runs, or both would go and no Administrator would be left.
    beforeTheRequestWith("DELETE FROM User02", [&] { ASSERT_OK(CUser::deleteUserAs(L"eve", admin.userID, error)); });
    EXPECT_FAILS_WITH(CUser::deleteUserAs(admin.userID, L"eve", error),
                      L"Your own account o'Dvořák was deleted or changed by another user meanwhile");
    CUser::positionCounts counts;
    ASSERT_OK(CUser::countUsersByPosition(counts, error));
    EXPECT_EQ(counts.administrators, 1);
    ASSERT_OK(CUser::checkUserExists(L"eve", error));

    // Starts as true, to show that a refusal for a reason other than the name sets it to false.
    bool taken = true;
    const std::pair<std::string, std::function<bool()>> saves[] = {
        {"DELETE FROM User02", [&] { return CUser::deleteUserAs(L"eve", L"zed", error); }},
        {"UPDATE User02", [&] { return CUser::setPasswordAs(L"eve", L"zed", L"Head", L"new", error); }},
        {"INSERT INTO User02", [&] {
             return CUser::insertUserAs(L"eve", {L"new", L"Head", L""}, L"secret", taken, error);
         }}};
    for (const auto& [fragment, save] : saves) {
        SCOPED_TRACE(fragment);
        // The pass before has left eve a Head, so she is made an Administrator again before the
        // hook that demotes her is set.
        server.sql("UPDATE User02 SET Position = 'Administrator' WHERE UserID = 'eve'");
        beforeTheRequestWith(fragment, [&] { server.sql("UPDATE User02 SET Position = 'Head' WHERE UserID = 'eve'"); });
        EXPECT_FAILS_WITH(save(), L"Your own account eve was deleted or changed by another user meanwhile");
    }
    EXPECT_FALSE(taken);
    ASSERT_OK(CUser::checkCredentials(L"zed", L"secret", error));
    EXPECT_FAILS_WITH(CUser::checkUserExists(L"new", error), L"User does not exist");

    // An Administrator never deletes his own account, and one that is gone already is no failure.
    server.sql("UPDATE User02 SET Position = 'Administrator' WHERE UserID = 'eve'");
    // Success does not mean that a row was deleted: both of these calls return it and leave the
    // table as it is.
    ASSERT_OK(CUser::deleteUserAs(L"eve", L"eve", error));
    ASSERT_OK(CUser::deleteUserAs(L"eve", L"nobody", error));
    ASSERT_OK(CUser::checkUserExists(L"eve", error));
}

/// A user name that is stored already is told in words of the product's own, and so is an account deleted meanwhile.
TEST_F(UsersTest, AnAccountIsAddedOnlyUnderANameThatIsFree)
{
    addUsers();
    bool taken = false;
    EXPECT_FAILS_WITH(CUser::insertUserAs(admin.userID, {L"zed", L"Registrar", L""}, L"other", taken, error),
                      L"The user name zed is taken");
    EXPECT_TRUE(taken);
    EXPECT_EQ(error.find(L"UNIQUE"), std::wstring::npos);
    ASSERT_OK(CUser::checkCredentials(L"zed", L"secret", error));

    beforeTheRequestWith("UPDATE User02", [&] { server.sql("DELETE FROM User02 WHERE UserID = 'amy'"); });
    EXPECT_FAILS_WITH(CUser::setPasswordAs(admin.userID, L"amy", L"Head", L"new", error),
                      L"The User amy no longer exists");
    // insertUserAs needs the instructor to be stored, whereas insertUser in addUsers took T1
    // without one. The name amy is free again after the deletion above.
    ASSERT_OK(CInstructor::insertInstructor({L"T1", L"Ms.", L"Ada", L"Banda"}, {}, error) == Inserted::all);
    ASSERT_OK(CUser::insertUserAs(admin.userID, {L"amy", L"Head", L"T1"}, L"new", taken, error));
    ASSERT_OK(CUser::checkCredentials(L"amy", L"new", error));
}

/// A password is judged strong enough for the account's position: where another user makes the account anew under
/// another position between that judgement and the store, or changes its position, nothing is stored and the position
/// as it is now is told.
TEST_F(UsersTest, APasswordIsSetOnlyWhileTheAccountHoldsThePositionItWasJudgedFor)
{
    addUsers();
    const std::pair<const char*, std::vector<std::string>> changes[] = {
        {"made anew",
         {"DELETE FROM User02 WHERE UserID = 'amy'",
          "INSERT INTO User02 (UserID, Position, Password) VALUES ('amy', 'Administrator', 'x')"}},
        {"changed", {"UPDATE User02 SET Position = 'Registrar' WHERE UserID = 'amy'"}},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        server.sql("DELETE FROM User02 WHERE UserID = 'amy'");
        ASSERT_OK(CUser::insertUser(L"amy", L"secret", L"Head", L"T1", error));
        beforeTheRequestWith("UPDATE User02", [&] {
            for (const std::string& statement : change)
                server.sql(statement);
        });
        // `storedPosition` receives the position as it is now, so a caller can judge the password
        // again: Administrator in the first pass, Registrar in the second.
        std::wstring storedPosition, now;
        EXPECT_FAILS_WITH(CUser::setPasswordAs(admin.userID, L"amy", L"Head", L"weakish", error, &storedPosition),
                          L"was changed by another user meanwhile to");
        ASSERT_OK(CUser::readUserPosition(L"amy", now, error));
        EXPECT_EQ(storedPosition, now);
        EXPECT_FALSE(CUser::checkCredentials(L"amy", L"weakish", error));
    }
    // The last pass left amy a Registrar, so the outdated Head is refused here without a hook.
    // This depends on "changed" being the last row. Given the position as stored, the same
    // password then goes in.
    std::wstring storedPosition;
    EXPECT_FAILS_WITH(CUser::setPasswordAs(admin.userID, L"amy", L"Head", L"weakish", error, &storedPosition),
                      L"The Position of the User amy was changed by another user meanwhile to \"Registrar\". Nothing "
                      L"is saved");
    EXPECT_EQ(storedPosition, L"Registrar");
    ASSERT_OK(CUser::setPasswordAs(admin.userID, L"amy", L"Registrar", L"weakish", error));
    ASSERT_OK(CUser::checkCredentials(L"amy", L"weakish", error));
}

/// Another user deletes the instructor between the form's list and the store: no account is left linked to nobody.
TEST_F(UsersTest, AnAccountIsLinkedOnlyToAnInstructorWhoStillExists)
{
    addUsers();
    ASSERT_OK(CInstructor::insertInstructor({L"T9", L"Mr.", L"Ben", L"Phiri"}, {}, error) == Inserted::all);
    // T9 exists when the call is made and is gone when its INSERT runs, so a check made only
    // beforehand would let the account through.
    beforeTheRequestWith("INSERT INTO User02", [&] { ASSERT_OK(CInstructor::deleteInstructor(L"T9", error)); });
    bool taken = true;
    EXPECT_FAILS_WITH(CUser::insertUserAs(admin.userID, {L"ben", L"Instructor", L"T9"}, L"secret", taken, error),
                      L"The Instructor T9 no longer exists");
    EXPECT_FALSE(taken);
    EXPECT_FAILS_WITH(CUser::checkUserExists(L"ben", error), L"User does not exist");
}

/// The first account is an Administrator's, stored only while the school has none: two clients of an empty school at
/// once make one, and only a try sent again after its reply was lost takes the account that it finds for its own.
TEST_F(UsersTest, OnlyOneFirstAdministratorIsStored)
{
    bool refused = false;
    // Both clients start without any account, and eve's lands first. adam's INSERT has to notice
    // as it runs that the school is no longer empty.
    beforeTheRequestWith("INSERT INTO User02", [&] {
        ASSERT_OK(CUser::insertFirstAdministrator(L"eve", L"secret", Sending::first, refused, error));
    });
    EXPECT_FAILS_WITH(CUser::insertFirstAdministrator(L"adam", L"secret", Sending::first, refused, error),
                      L"Another user created the first user account of this school meanwhile");
    EXPECT_TRUE(refused);
    ASSERT_OK(CUser::readUserList(users, error));
    EXPECT_THAT(users, ElementsAre(CUser::user{L"eve", L"Administrator", L""}));

    // The last column is the expected result. A repeated sending succeeds if the name, with its
    // case, and the password match the stored account, since its first try may have arrived. A
    // first sending with the same values is refused, as that account must be someone else's.
    const std::tuple<const wchar_t*, const wchar_t*, Sending, bool> tries[] = {
        {L"eve", L"secret", Sending::first, false}, // the same values, by another client
        {L"eve", L"other", Sending::again, false},
        {L"Eve", L"secret", Sending::again, false},
        {L"eve", L"secret", Sending::again, true},
    };
    for (const auto& [name, password, sending, stored] : tries) {
        SCOPED_TRACE(testing::PrintToString(std::wstring{name} + L"/" + password));
        refused = false;
        EXPECT_EQ(CUser::insertFirstAdministrator(name, password, sending, refused, error), stored);
        EXPECT_EQ(refused, !stored);
    }
    // The try that succeeded took the stored account for its own and added no second one.
    ASSERT_OK(CUser::countUsers(count, error));
    EXPECT_EQ(count, 1);
}
