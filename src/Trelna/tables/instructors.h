#pragma once

#include "Trelna/tables/classes.h"
#include "Trelna/tables/common/edit_clash.h"
#include "Trelna/tables/common/results.h"

#include <filesystem>
#include <string>
#include <vector>

/// The school's instructors and their photos. Before the first one is stored, every reader finds an empty table.
struct Parent; // see Trelna/tables/common/raw_table.h

class CInstructor {
public:
    struct instructor {
        std::wstring instructorID;
        std::wstring title;
        std::wstring name;
        std::wstring surname;
        std::wstring nationalID;
        std::wstring cellNumber;
        std::wstring phoneNumber;
        std::wstring email;
        std::wstring instrInfo1; ///< Additional information.
        bool archived = false;   ///< Changed only by setInstructorArchived.

        std::wstring displayName() const; ///< "Mr. John Smith (T1)"
        std::wstring shortName() const;   ///< "Mr. J. Smith"

        bool operator==(const instructor&) const = default;
    };

    struct userCounts {
        int total = 0;
        int withUsers = 0;
        int withoutUsers = 0;

        bool operator==(const userCounts&) const = default;
    };

    struct taughtCourse {
        std::wstring courseID;
        std::wstring courseText;

        bool operator==(const taughtCourse&) const = default;
    };

    struct userAccount {
        std::wstring userID;
        std::wstring position;

        bool operator==(const userAccount&) const = default;
    };

    struct analyticInfo {
        std::wstring shortName;
        std::wstring instructorID;
        std::vector<taughtCourse> courses; ///< With every course of the classes that the instructor leads.
        std::vector<CClass::instructorClass> classes;
        std::vector<userAccount> users;
        bool archived = false;

        bool operator==(const analyticInfo&) const = default;
    };

    /// The display name of an ID that has no row.
    static std::wstring unknownDisplayName(const std::wstring& instructorID);

    // A photo file that is absent or empty means no photo.

    /// An instructor sent again (see Sending) whose row is stored as sent counts as stored now, and the photo is
    /// stored with it: the first try, whose reply was lost, had stored the row alone.
    static Inserted insertInstructor(const instructor& record, const std::filesystem::path& photoFile,
                                     std::wstring& error, Sending sending = Sending::first);
    /// Writes what the user changed from `opened`, the instructor as the form read it, to `edited` into the row as it
    /// is stored, and keeps what another client wrote meanwhile to the rest; see Table::saveChanges. An instructor whom
    /// another client has deleted meanwhile, or whose field that this user changed another client has changed too, is
    /// not written, nor is the photo, and the update fails, saying so. The photo is stored after the row, in a request
    /// of its own. A field changed by both fills `clash`, where given. Only while the `clearance` exists too, such as
    /// an Instructor's account that still belongs to this instructor.
    static bool updateInstructor(const instructor& opened, const instructor& edited, bool photoChanged,
                                 const std::filesystem::path& photoFile, const Progress& progress, std::wstring& error,
                                 EditClash<instructor>* clash = nullptr);
    static bool updateInstructor(const instructor& opened, const instructor& edited, bool photoChanged,
                                 const std::filesystem::path& photoFile, const Progress& progress, std::wstring& error,
                                 EditClash<instructor>* clash, const std::vector<Parent>& clearance);

    /// The photo stays.
    static bool deleteInstructor(const std::wstring& instructorID, std::wstring& error);

    /// The instructor as whom a class names.
    static Parent asParent(const std::wstring& instructorID);

    /// The instructor while he is not archived, beside asParent, which tells first where he is gone: what a new account
    /// is linked to ("The Instructor T1 was archived by another user meanwhile ...").
    static Parent asActiveParent(const std::wstring& instructorID);

    /// What keeps an instructor from being deleted.
    struct uses {
        int users = 0;   ///< accounts with his credentials
        int courses = 0; ///< distinct courses that he teaches
        int classes = 0; ///< classes that he leads
        bool any() const { return users + courses + classes > 0; }
    };

    /// Deletes the instructor unless he has uses, as counted last. A use that another client stores meanwhile keeps
    /// him too; see RawTable::removeAsCounted.
    static bool deleteUnusedInstructor(const std::wstring& instructorID, uses& used, std::wstring& error);
    static bool setInstructorArchived(const std::wstring& instructorID, bool archived, std::wstring& error);

    /// Fails also when the instructor has no photo.
    static bool fetchPhoto(const std::wstring& instructorID, const std::filesystem::path& targetFile,
                           std::wstring& error);

    /// An ID without a row fails. An empty ID or a missing table succeeds and leaves the record as it was.
    static bool readInstructor(const std::wstring& instructorID, instructor& record, std::wstring& error);

    /// Those of the IDs that have a row, in one request and in the table's order.
    static bool readInstructors(const std::vector<std::wstring>& instructorIDs, std::vector<instructor>& instructors,
                                std::wstring& error);

    static bool readActiveInstructors(std::vector<instructor>& instructors, std::wstring& error);
    static bool readArchivedInstructors(std::vector<instructor>& instructors, std::wstring& error);
    /// Every instructor's ID, archived or not; none before the first instructor is stored.
    static bool readInstructorIDs(std::vector<std::wstring>& instructorIDs, std::wstring& error);

    /// Archived instructors are found too.
    static bool searchInstructors(const std::wstring& text, std::vector<instructor>& instructors, std::wstring& error);

    /// The text is empty for an empty ID or a missing table.
    static bool makeInstructorDisplayName(const std::wstring& instructorID, std::wstring& displayName,
                                          std::wstring& error);
    /// The same for the instructor whose account it is, as that account's link gives the ID; one request.
    static bool makeDisplayNameOfUser(const std::wstring& userID, std::wstring& displayName, std::wstring& error);
    static bool readActiveInstructorDisplayNames(std::vector<std::wstring>& displayNames, std::wstring& error);

    static bool probeInstructor(const std::wstring& instructorID, Presence& presence, std::wstring& error);
    static bool countInstructorsWithUsers(userCounts& counts, std::wstring& error);
    static bool readInstructorAnalytics(const std::wstring& instructorID, analyticInfo& info, std::wstring& error);
};
