#pragma once

#include "Trelna/reports/results/report_basis.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/students.h"

#include <unordered_map>

/// Everything that the term results of some classes rest on. The results follow from it without another request.
struct TermRecords {
    template <class Value>
    using ById = std::unordered_map<std::wstring, Value>;

    /// What a report needs of a mark, which is a fifth of the whole record.
    struct courseMark {
        std::wstring course; ///< The course text.
        std::wstring comments;
        double percentage = 0;
        int effort = 0;
    };

    /// What was entered for one student in one class.
    struct Entries {
        std::vector<courseMark> marks;
        std::wstring classInstructorComments;
        std::wstring schoolHeadComments;
    };

    std::wstring termID;
    std::wstring termName; ///< Read only for a stream.
    std::vector<CClass::classInfo> classes;
    ReportBasis basis; ///< The school's streams, and the schemes that grade them.
    ById<CStudent::student> students;
    ById<std::wstring> instructorEmails;
    ById<std::wstring> ownSchemes; ///< By course ID. Empty for a course that has none.
    ById<ById<Entries>> entries;   ///< By class ID, then by student ID.

    const Entries& entriesOf(const std::wstring& classID, const std::wstring& studentID) const;

    /// Empty when the school does not list the stream.
    std::wstring schemeOfStream(const std::wstring& stream) const;
};

/// One class, for these students of it, whether or not they are enrolled for the term.
bool readRecordsOfStudents(const std::vector<std::wstring>& studentIDs, const std::wstring& classID,
                           const std::wstring& termID, TermRecords& records, std::wstring& error);

// In these two the classes hold only the students who are enrolled for the term.
bool readRecordsOfClass(const std::wstring& classID, const std::wstring& termID, TermRecords& records,
                        std::wstring& error);
bool readRecordsOfStream(const std::wstring& stream, const std::wstring& termID, TermRecords& records,
                         std::wstring& error);
