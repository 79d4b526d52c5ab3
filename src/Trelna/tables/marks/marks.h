#pragma once

#include "Trelna/tables/classes.h"
#include "Trelna/tables/common/edit_clash.h"
#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/common/results.h"
#include "Trelna/tables/marks/papers.h"

#include <set>

/// The marks of one student for one course in one term and class.
class CMarks {
public:
    using paper = MarkedPaper;

    /// Papers beyond this number are not stored.
    static constexpr std::size_t maxPapers = 16;

    struct courseMarks {
        std::wstring courseName;
        std::wstring courseID;
        std::vector<paper> papers;

        bool operator==(const courseMarks&) const = default;
    };

    struct mark {
        std::wstring MarkID; ///< From makeMarkId.
        std::wstring TermID;
        std::wstring StudentID;
        std::wstring ClassID;
        std::wstring Comments;
        std::wstring CreatedBy;
        std::wstring DateCreated;
        std::wstring ModifiedBy;
        std::wstring DateModified;
        std::wstring EffortRating; ///< A number of stars, or empty.
        courseMarks course;

        bool operator==(const mark&) const = default;
    };

    /// One student's figures over a term; see term_figures.h.
    struct termSummary {
        int coursesCounted = 0; ///< those with marks
        int coursesPassed = 0;
        double averagePercentage = 0;

        bool operator==(const termSummary&) const = default;
    };

    /// What the marks of one course in a class and term look like after one of them changed.
    struct courseOfClass {
        std::set<std::wstring> markedStudentIDs;
        std::vector<CClass::studentCourse> studentCourses; ///< Of the class, by the students' IDs alone.
        mark shown;                                        ///< As readMark gives it; empty when the student has none.
    };

    // New marks are stored only while their term, class, course and student exist and the class lists the student,
    // checked as they are stored; otherwise nothing is stored, and the error names the one that is gone. A mark whose
    // key is stored already is refused: "The mark already exists in the database".

    /// The row also keeps the year, stream, name and programme that the class has now, so the class must exist.
    static bool insertMarks(const mark& record, const Progress& progress, std::wstring& error);

    /// The same with the class as the caller has just read it, in one request. With `storedMeanwhile`, for a form that
    /// found no mark as it opened: it tells whether the mark was refused because another user stored it meanwhile,
    /// which the error then says. Only while the parents `besides` exist too, such as the class's courses as the form
    /// read them (see CClass::readCoursesAsParent).
    static bool insertMarksOfClass(const mark& record, const CClass::classDetails& ofClass, const Progress& progress,
                                   std::wstring& error, bool* storedMeanwhile = nullptr, const Parents& besides = {});

    /// Stores all or none, in two requests.
    static bool insertAllMarks(const std::vector<mark>& records, std::wstring& error);

    /// Stores those of the marks whose keys no row holds yet, in one transaction, and leaves the others as they are
    /// stored: `storedMeanwhile` gives those. Two requests; nothing is stored where one of them cannot be, or where
    /// one of the parents `besides` is gone.
    static bool insertMissingMarks(const std::vector<mark>& records, std::vector<mark>& storedMeanwhile,
                                   std::wstring& error, const Parents& besides = {});

    /// Adds the statement that stores, within a transaction, marks that move with their student to the class, whatever
    /// their terms and courses have become: so that marks that an earlier release left under a term or a course that
    /// has gone since move with them. That the class exists is for the transaction to make sure of (see
    /// CClass::readClassKept).
    static bool movingMarks(const std::vector<mark>& records, const CClass::classDetails& ofClass, WritesAsRead& writes,
                            std::wstring& error);

    /// Adds the statement that deletes the marks within a transaction.
    static void deletingMarks(const std::vector<std::wstring>& markIDs, WritesAsRead& writes);

    /// Writes the comment, the effort rating, the modification stamp and each complete paper's mark, in one statement.
    /// The row is read first, to find the slots in which those papers lie; without one nothing is written.
    static bool updateMarks(const mark& record, const Progress& progress, std::wstring& error);

    /// The same, telling whether there was a row to write.
    static bool updateMarksIfStored(const mark& record, const Progress& progress, Presence& stored,
                                    std::wstring& error);

    /// Saves an edit of a mark from `opened`, read with the row's `slots` as readMarkWithSlots gave them, to `edited`:
    /// writes the comment, the effort rating and the papers' marks that the user changed, with the modification stamp,
    /// into the row as it is stored at that moment, so that what the user left alone keeps what another user wrote
    /// meanwhile. One request, unless another user wrote the row meanwhile. Refused, naming it, where another user
    /// deleted the mark meanwhile ("The Mark of S1 in Music (MUS) no longer exists"), or changed one of the same
    /// values, or the papers, to another. Where it is one of the same values, `clash` tells which, and gives back
    /// `opened` with what is stored there now; see EditClash. Only while the parents `besides` exist too, such as the
    /// student's place in the class and an Instructor's clearance.
    static bool saveMarkChanges(const mark& opened, const mark& edited, const std::vector<MarkedPaper>& slots,
                                const Progress& progress, std::wstring& error, EditClash<mark>* clash = nullptr,
                                const Parents& besides = {});

    static bool deleteMarks(const std::wstring& markID, std::wstring& error);

    /// The stored rows of the marks by their keys, as a question about deleting them shows them; a key without a mark
    /// is left out, and one stored twice has two rows.
    static bool readMarksAsShown(const std::vector<std::wstring>& markIDs, std::map<std::wstring, Rows>& shown,
                                 std::wstring& error);

    /// Deletes the mark only while it holds just what was read as `shown`, in one transaction with a read of what
    /// stays: `kept` tells that a mark is stored under the key after it, one that another user changed or stored
    /// meanwhile. A mark that is gone already is no failure. Only while the parents exist, such as an Instructor's
    /// clearance.
    static bool deleteMarkAsShown(const std::wstring& markID, const Rows& shown, bool& kept, std::wstring& error,
                                  const Parents& parents = {});

    /// One statement: all go, or none.
    static bool deleteAllMarks(const std::vector<std::wstring>& markIDs, std::wstring& error);

    /// A key without a row succeeds with an emptied record; a missing table is an error. Papers come as soundPapers
    /// gives them, and numbers in the database's form: "50" reads back as "50.0".
    static bool readMark(const std::wstring& markID, mark& record, std::wstring& error);

    /// The same, with every slot of the stored row as it stands; none without a row.
    static bool readMarkWithSlots(const std::wstring& markID, mark& record, std::vector<MarkedPaper>& slots,
                                  std::wstring& error);

    /// With `kept`, for writes that are made only while the student's marks in the class are still those read; see
    /// writeAsRead.
    static bool readMarksOfStudentInClass(const std::wstring& studentID, const std::wstring& classID,
                                          std::vector<mark>& records, std::wstring& error,
                                          WritesAsRead* kept = nullptr);

    /// The marks of whole classes in one request; with a course text, only that course's. The records lack the four
    /// stamps. They hold every named paper with its weight as stored, which is what term reports go by.
    static bool readMarksOfTerm(const std::wstring& termID, const std::vector<std::wstring>& classIDs,
                                std::vector<mark>& records, std::wstring& error, const std::wstring& courseText = {});

    /// One request; the class must exist, and so must the table. An empty student ID leaves `shown` empty.
    static bool readCourseOfClass(const std::wstring& termID, const std::wstring& classID,
                                  const std::wstring& courseText, const std::wstring& shownStudentID,
                                  courseOfClass& course, std::wstring& error);

    static bool checkMarkExists(const std::wstring& markID, Presence& presence, std::wstring& error);
    static bool countMarksOfClass(const std::wstring& classID, int& count, std::wstring& error);
    static bool countMarksOfTerm(const std::wstring& termID, int& count, std::wstring& error);

    /// The marks as what keeps a class or a term from being deleted.
    static RowsOf marksOfClass(const std::wstring& classID);
    static RowsOf marksOfTerm(const std::wstring& termID);

    static bool detectOldMarksTable(Presence& presence, std::wstring& error);

    /// Upgrades the oldest table that is there. Should there be another, it waits for the next call.
    static bool upgradeOldMarksTable(const Progress& progress, std::wstring& error);
};

/// The course text is "name (identifier)", as a class lists its courses.
std::wstring makeMarkId(const std::wstring& termID, const std::wstring& courseText, const std::wstring& studentID,
                        const std::wstring& classID);

/// The complete papers, after clearUnsoundWeights.
std::vector<MarkedPaper> soundPapers(std::vector<MarkedPaper> papers);
