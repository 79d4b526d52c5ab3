#pragma once

#include "Trelna/tables/common/results.h"

#include <string>
#include <vector>

struct RowsOf; // see Trelna/tables/common/raw_table.h

/// The accounts with which people sign in. Only a password's digest is stored, and it is never read back.
/// Before the first account is stored, the lists and counts are empty and everything else fails with "No such table".
class CUser {
public:
    struct user {
        std::wstring userID;
        std::wstring position;         ///< A positionName.
        std::wstring userInstructorID; ///< Empty when the account belongs to no instructor.

        bool operator==(const user&) const = default;
    };

    struct positionCounts {
        int total = 0;
        int administrators = 0;
        int heads = 0;
        int registrars = 0;
        int instructors = 0;

        bool operator==(const positionCounts&) const = default;
    };

    enum class credentials { match, mismatch, queryFailed };

    static bool insertUser(const std::wstring& userID, const std::wstring& password, const std::wstring& position,
                           const std::wstring& userInstructorID, std::wstring& error);

    /// Stores the school's first account, an Administrator's, only while the school has no account at all, in the
    /// statement that stores it: so two clients of an empty school, or one whose page stayed open while accounts were
    /// made, never add a second Administrator by it. Where an account is stored already, it stores nothing and fails
    /// with `refused` set, saying that another user created the first one; sent again, it succeeds where that account
    /// has this name and password, which the first try stored. One request, or three for a new table.
    static bool insertFirstAdministrator(const std::wstring& userID, const std::wstring& password, Sending sending,
                                         bool& refused, std::wstring& error);

    /// As insertUser, but only while the administrator's own account is still an Administrator's, and the linked
    /// instructor, if any, exists, checked in the statement that stores it. A user name that is stored already fails
    /// with `taken` set, and with no text of the database's. One request, or three for a new table.
    static bool insertUserAs(const std::wstring& administrator, const user& account, const std::wstring& password,
                             bool& taken, std::wstring& error);

    /// What a save by the administrator tells where another user deleted or changed the administrator's own account
    /// meanwhile.
    static std::wstring ownAccountChangedText(const std::wstring& administrator);
    static bool deleteUser(const std::wstring& userID, std::wstring& error);

    /// Deletes the account only while the administrator's own account is still an Administrator's, and never that
    /// own account, in the statement that deletes: so two Administrators who delete each other at once leave one of
    /// them, and the school always keeps an Administrator. An account that is gone already is no failure. Where the
    /// own account was deleted or changed meanwhile, it deletes nothing and fails, saying so. One request.
    static bool deleteUserAs(const std::wstring& administrator, const std::wstring& userID, std::wstring& error);

    /// Stores the new password only while the old one is still the account's, in the statement that stores it: where
    /// another user, such as an Administrator, set another one since the old one was checked, it keeps that one and
    /// fails, saying so. Two requests.
    static bool changePassword(const std::wstring& userID, const std::wstring& oldPassword,
                               const std::wstring& newPassword, std::wstring& error);

    /// Asks for no proof of the old password. Fails, saying so, where another user has deleted the account meanwhile.
    static bool setPassword(const std::wstring& userID, const std::wstring& newPassword, std::wstring& error);

    /// As setPassword, but only while the administrator's own account is still an Administrator's, and the account
    /// still holds the `position` for which the new password was found strong enough, checked in the statement that
    /// stores it. Where another user gave the account another position meanwhile (deleted it and made it anew, say),
    /// it stores nothing and says so, and `storedPosition` tells the position as it is now.
    static bool setPasswordAs(const std::wstring& administrator, const std::wstring& userID,
                              const std::wstring& position, const std::wstring& newPassword, std::wstring& error,
                              std::wstring* storedPosition = nullptr);

    static bool checkCredentials(const std::wstring& userID, const std::wstring& password, std::wstring& error);

    /// Tells a wrong password from a failed query, so that a dropped connection signs nobody out.
    static credentials checkUnlockCredentials(const std::wstring& userID, const std::wstring& password,
                                              std::wstring& error);

    /// Fails with "User does not exist".
    static bool checkUserExists(const std::wstring& userID, std::wstring& error);

    /// An unknown user gives an empty text.
    static bool readUserInstructorId(const std::wstring& userID, std::wstring& userInstructorID, std::wstring& error);
    static bool readUserPosition(const std::wstring& userID, std::wstring& position, std::wstring& error);

    /// A select of the account's linked instructor ID, as one value, for a reader that joins it to its own rows.
    static std::string instructorIdOfUserSql(const std::wstring& userID);

    static bool readUserList(std::vector<user>& users, std::wstring& error);
    static bool readUsersOfInstructor(const std::wstring& instructorID, std::vector<user>& users, std::wstring& error);

    /// A failure leaves the count as it was: 0 would invite a first Administrator.
    static bool countUsers(int& count, std::wstring& error);
    static bool countUsersOfInstructor(const std::wstring& instructorID, int& count, std::wstring& error);

    /// The accounts with the instructor's credentials, as what keeps him from being deleted.
    static RowsOf accountsOfInstructor(const std::wstring& instructorID);
    static bool countUsersByPosition(positionCounts& counts, std::wstring& error);
};
