#pragma once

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

    /// The row gets a new TestID; the record's own is not used.
    static bool insertMarkJournalTest(const journalTest& test, std::wstring& error);

    /// Writes the name, description, type, date and papers.
    static bool updateMarkJournalTest(const journalTest& test, const Progress& progress, std::wstring& error);

    /// An empty ID or a missing table succeeds and leaves the record as it was.
    static bool readMarkJournalTest(const std::wstring& testID, journalTest& test, std::wstring& error);

    /// None when any of the four is empty.
    static bool readMarkJournalTests(const std::wstring& termID, const std::wstring& intervalID,
                                     const std::wstring& classID, const std::wstring& courseID,
                                     std::vector<journalTest>& tests, std::wstring& error);
};
