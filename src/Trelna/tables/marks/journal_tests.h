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

    /// Reads the test, and gives it as what a new mark in it is stored under: only while its papers are those read, so
    /// that no mark is stored above a total that another user lowered meanwhile. Where another user changed them, the
    /// store is refused: "The Papers of the Test ... were changed by another user meanwhile ...". A test that is not
    /// there fails, naming it.
    static bool readMarkJournalTestAsParent(const std::wstring& testID, journalTest& test, Parent& papers,
                                            std::wstring& error);

    /// Stores the test under `testID`, the key that its form made (a new one when it is empty), in the interval of its
    /// term that has the name: the first of that name in the term's list. The record's own key and interval are not
    /// used. A test that a Save whose reply was lost stored under that key already is not stored again: it takes the
    /// record's name, description, type, date and papers, as an update would. The interval is an entry of the term's
    /// list, so the test is stored only while that list is as it was read, in the same step; where another user changed
    /// it meanwhile, it is read anew, and where it has no interval of the name, or the test's date lies outside the
    /// interval's days as they are stored, the test is refused, naming it. Two
    /// requests. Without a name, one request, and the test belongs to no interval. Only while the parents `besides`
    /// exist too, such as an Instructor's clearance.
    static bool insertMarkJournalTest(const journalTest& test, const std::wstring& intervalName,
                                      const std::wstring& testID, std::wstring& error, const Parents& besides = {});

    /// Saves the Edit Test form, which opened on `opened`: writes those of the name, description, type, date and papers
    /// that its user changed into the test as it is stored at that moment, so that what another user changed of the
    /// rest meanwhile stays; see Table::saveChanges. Refused where another user changed one of the same meanwhile, and,
    /// naming it, where the test, its term, its class or its course has gone. A field changed by both fills `clash`.
    /// The date that the test has after it, the user's or, where the user left it, the one stored, lies in the test's
    /// interval as the term holds it at that moment; where it does not, nothing is written, and the refusal gives the
    /// interval's days as stored. Only while the parents `besides` exist too, such as an Instructor's clearance.
    static bool updateMarkJournalTest(const journalTest& opened, const journalTest& edited, const Progress& progress,
                                      std::wstring& error, EditClash<journalTest>* clash = nullptr,
                                      const Parents& besides = {});

    /// An empty ID or a missing table succeeds and leaves the record as it was.
    static bool readMarkJournalTest(const std::wstring& testID, journalTest& test, std::wstring& error);

    /// None when any of the four is empty.
    static bool readMarkJournalTests(const std::wstring& termID, const std::wstring& intervalID,
                                     const std::wstring& classID, const std::wstring& courseID,
                                     std::vector<journalTest>& tests, std::wstring& error);
};
