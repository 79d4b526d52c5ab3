#pragma once

#include "Trelna/tables/common/edit_clash.h"
#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/common/results.h"

#include <string>
#include <vector>

/// The small assessments of the mark journal. Each belongs to one interval of a term, one class and one course.
class CMarkJournalTests {
public:
    struct paper {
        std::wstring name;
        std::wstring total;
        std::wstring percentage;

        bool operator==(const paper&) const = default;
    };

    struct journalTest {
        std::wstring TestID;
        std::wstring TermID;
        std::wstring Year;
        std::wstring MarkJournalIntervalID;
        std::wstring ClassID;
        std::wstring StreamID;
        std::wstring CourseID;
        std::wstring Date;
        std::wstring Name;
        std::wstring Type;
        std::wstring Description;
        std::vector<paper> papers;

        bool operator==(const journalTest&) const = default;
    };

    /// "MJT-" and ten characters: the key of a new test, which its form makes once as it opens.
    static std::wstring makeMarkJournalTestId();

    /// The test as what its marks are stored under.
    static Parent asParent(const std::wstring& testID);

    /// Stores the test under `testID`, the key that its form made (a new one when it is empty), in the interval of its
    /// term that has the name: the first of that name in the term's list. The record's own key and interval are not
    /// used. A test that a Save whose reply was lost stored under that key already is not stored again: it takes the
    /// record's name, description, type, date and papers, as an update would. The interval is an entry of the term's
    /// list, so the test is stored only while that list is as it was read, in the same step; where another user changed
    /// it meanwhile, it is read anew, and where it has no interval of the name, or the test's date lies outside the
    /// interval's days as they are stored, the test is refused, naming it. Two
    /// requests. Without a name, one request, and the test belongs to no interval.
    static bool insertMarkJournalTest(const journalTest& test, const std::wstring& intervalName,
                                      const std::wstring& testID, std::wstring& error);

    /// Saves the Edit Test form, which opened on `opened`: writes those of the name, description, type, date and papers
    /// that its user changed into the test as it is stored at that moment, so that what another user changed of the
    /// rest meanwhile stays; see Table::saveChanges. Refused where another user changed one of the same meanwhile, and,
    /// naming it, where the test, its term, its class or its course has gone. A field changed by both fills `clash`.
    static bool updateMarkJournalTest(const journalTest& opened, const journalTest& edited, const Progress& progress,
                                      std::wstring& error, EditClash<journalTest>* clash = nullptr);

    /// An empty ID or a missing table succeeds and leaves the record as it was.
    static bool readMarkJournalTest(const std::wstring& testID, journalTest& test, std::wstring& error);

    /// None when any of the four is empty.
    static bool readMarkJournalTests(const std::wstring& termID, const std::wstring& intervalID,
                                     const std::wstring& classID, const std::wstring& courseID,
                                     std::vector<journalTest>& tests, std::wstring& error);
};
