#pragma once

#include "Trelna/tables/common/edit_clash.h"
#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/common/results.h"
#include "Trelna/tables/marks/papers.h"

/// The marks of one student in one mark-journal test. Every reader applies clearUnsoundWeights, by isHundred.
class CMarkJournalMarks {
public:
    using paper = MarkedPaper;

    struct test {
        std::wstring testID;
        std::vector<paper> papers;

        bool operator==(const test&) const = default;
    };

    struct journalMark {
        std::wstring MarkID; ///< From makeMarkJournalMarkId.
        std::wstring Term;
        std::wstring StudentID;
        std::wstring ClassID;
        std::wstring Course; ///< The course's identifier alone.
        std::wstring Comments;
        std::wstring CreatedBy;
        std::wstring DateCreated;
        std::wstring ModifiedBy;
        std::wstring DateModified;
        std::wstring EffortRating;
        CMarkJournalMarks::test test;

        bool operator==(const journalMark&) const = default;
    };

    /// The row also keeps the year, stream, name and programme that the class has now, so the class must exist. Stored
    /// only while its term, class, course, student and test exist and the class lists the student, checked as it is
    /// stored. A mark whose key is stored already is refused, "The mark already exists in the database"; with
    /// `storedMeanwhile`, for a form that found no mark as it opened, that another user stored it meanwhile, and it
    /// tells whether that was why.
    /// Only while the parents `besides` exist too, such as the class's courses as the form read them.
    static bool insertMarkJournalMark(const journalMark& record, const Progress& progress, std::wstring& error,
                                      bool* storedMeanwhile = nullptr, const Parents& besides = {});

    /// Saves an edit of the mark from `opened`, as its form read it, to `edited`: writes the comment, the effort
    /// rating, the modification stamp and the papers into the row as it is stored at that moment. Refused where another
    /// user changed the papers meanwhile to others, and, naming it, where the mark, its term, its class, its course or
    /// its student has gone. Where only the marks differ, `clash` gives back `opened` with the papers as stored.
    /// Only while the parents `besides` exist too, such as the student's place in the class and an Instructor's
    /// clearance.
    static bool updateMarkJournalMark(const journalMark& opened, const journalMark& edited, const Progress& progress,
                                      std::wstring& error, EditClash<journalMark>* clash = nullptr,
                                      const Parents& besides = {});

    static bool deleteMarkJournalMark(const std::wstring& markID, std::wstring& error);

    /// As CMarks::readMarksAsShown and CMarks::deleteMarkAsShown, for the marks of a test.
    static bool readMarkJournalMarksAsShown(const std::vector<std::wstring>& markIDs,
                                            std::map<std::wstring, Rows>& shown, std::wstring& error);
    static bool deleteMarkJournalMarkAsShown(const std::wstring& markID, const Rows& shown, bool& kept,
                                             std::wstring& error, const Parents& parents = {});

    /// A key without a row succeeds with an emptied record; a missing table is an error.
    static bool readMarkJournalMark(const std::wstring& markID, journalMark& record, std::wstring& error);

    static bool checkMarkJournalMarkExists(const std::wstring& markID, Presence& presence, std::wstring& error);

    /// The probe and the read in one request.
    static bool findMarkJournalMark(const std::wstring& markID, Presence& presence, journalMark& record,
                                    std::wstring& error);

    /// Every student's marks in the tests, in one request.
    static bool readMarkJournalMarksOfTests(const std::vector<std::wstring>& testIDs, std::vector<journalMark>& records,
                                            std::wstring& error);
};

/// The course text is "name (identifier)".
std::wstring makeMarkJournalMarkId(const std::wstring& termID, const std::wstring& courseText,
                                   const std::wstring& studentID, const std::wstring& classID,
                                   const std::wstring& testID);
