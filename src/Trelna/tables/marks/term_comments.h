#pragma once

#include "Trelna/tables/common/edit_clash.h"
#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/common/results.h"

#include <string>
#include <vector>

/// What the class instructor and the school head write on one student's report for a term and class.
class CStudentTermMarkComments {
public:
    struct termComments {
        std::wstring MarkID; ///< From makeTermCommentsId of the next three.
        std::wstring TermID;
        std::wstring StudentID;
        std::wstring ClassID;
        std::wstring ClassInstructorComments;
        std::wstring ClassInstructorCreatedBy;
        std::wstring ClassInstructorDateCreated;
        std::wstring ClassInstructorModifiedBy;
        std::wstring ClassInstructorDateModified;
        std::wstring SchoolHeadComments;
        std::wstring SchoolHeadCreatedBy;
        std::wstring SchoolHeadDateCreated;
        std::wstring SchoolHeadModifiedBy;
        std::wstring SchoolHeadDateModified;

        bool operator==(const termComments&) const = default;
    };

    /// Whose comment: each writes only his or her own, with its stamps.
    enum class Writer { classInstructor, schoolHead };

    /// Puts the writer's comment into the record with who wrote it and when, and with the stamps of the first writing
    /// where the record has none yet.
    static void writeComment(termComments& record, Writer writer, const std::wstring& comment,
                             const std::wstring& author, const std::wstring& timeStamp);

    // Comments are stored only while their term and their class exist, checked as they are stored; otherwise nothing
    // is stored, and the error names the one that is gone.

    /// Saves the comment that the writer typed into a form that opened on `opened`, which was `stored` then or is the
    /// new record for the student. It writes that comment and its stamps alone, into the student's row as it is stored
    /// at that moment, so that the other writer's comment stays; without a row it stores one, or writes into the one
    /// that another user stored meanwhile. Refused, naming it, where the row that the form opened on has gone, or where
    /// another user changed the same comment meanwhile to another text. Only while the term, the class and the student
    /// exist, and a new row only while the class lists the student. `saved` becomes the record with the writer's
    /// comment as written. Where another user changed the same comment, the refusal says to what, and `clash` gives
    /// back `opened` with that comment as stored. Only while the parents `besides` exist too, such as the class
    /// while the writer still leads it (see CClass::ledAsParent).
    static bool saveComment(const termComments& opened, bool stored, Writer writer, const std::wstring& comment,
                            const std::wstring& author, termComments& saved, const Progress& progress,
                            std::wstring& error, EditClash<termComments>* clash = nullptr, const Parents& besides = {});

    static bool insertTermComments(const termComments& record, std::wstring& error);

    /// One transaction: all are stored, or none.
    static bool insertAllTermComments(const std::vector<termComments>& records, std::wstring& error);

    /// Adds the statement that stores, within a transaction, comments that move with their student to another class,
    /// whatever their terms have become. That the class exists is for the transaction to make sure of (see
    /// CClass::readClassKept).
    static bool movingTermComments(const std::vector<termComments>& records, WritesAsRead& writes, std::wstring& error);

    /// Adds the statement that deletes the comments within a transaction.
    static void deletingTermComments(const std::vector<std::wstring>& markIDs, WritesAsRead& writes);

    /// Writes both comments with their stamps, so read the row first.
    static bool updateTermComments(const termComments& record, const Progress& progress, std::wstring& error);

    /// Writes only the head's comment and its stamps into the changed rows, and stores the added rows: all in one
    /// transaction, only while the changed rows and what the added rows are stored under exist, and the class of each
    /// added row lists its student. An added row that another user stored meanwhile takes the head's comment as a
    /// changed one does; so does the first writing's stamp, only where a row has none yet.
    static bool storeSchoolHeadComments(const std::vector<termComments>& changed,
                                        const std::vector<termComments>& added, std::wstring& error);

    static bool deleteTermComments(const std::wstring& markID, std::wstring& error);

    /// One statement: all go, or none.
    static bool deleteAllTermComments(const std::vector<std::wstring>& markIDs, std::wstring& error);

    /// A key without a row succeeds with an emptied record; a missing table is an error.
    static bool readTermComments(const std::wstring& markID, termComments& record, std::wstring& error);

    /// With `kept`, for writes that are made only while the student's comments in the class are still those read; see
    /// writeAsRead.
    static bool readTermCommentsOfStudentInClass(const std::wstring& studentID, const std::wstring& classID,
                                                 std::vector<termComments>& records, std::wstring& error,
                                                 WritesAsRead* kept = nullptr);

    /// The comments of whole classes in one request.
    static bool readTermCommentsOfTerm(const std::wstring& termID, const std::vector<std::wstring>& classIDs,
                                       std::vector<termComments>& records, std::wstring& error);

    static bool checkTermCommentsExist(const std::wstring& markID, Presence& presence, std::wstring& error);
};

std::wstring makeTermCommentsId(const std::wstring& termID, const std::wstring& studentID, const std::wstring& classID);

bool probeStudentTermMarkComments01Table(Presence& presence, std::wstring& error);
bool upgradeTermMarkCommentsTable(const Progress& progress, std::wstring& error);
