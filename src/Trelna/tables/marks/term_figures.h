#pragma once

#include "Trelna/tables/classes.h"
#include "Trelna/tables/marks/auto_fill_comments.h"
#include "Trelna/tables/marks/grading.h"
#include "Trelna/tables/marks/marks.h"

#include <map>

// How a student did over all courses of a term, and the head's comment that follows from it.

/// All that the term figures of one class's students rest on.
struct ClassTermRecords {
    CClass::classInfo classInfo;
    std::wstring termID;
    std::map<std::wstring, std::vector<MarkedPaper>> papersByMarkId;
    std::map<std::wstring, std::wstring> effortByMarkId;
    std::map<std::wstring, std::wstring> schemeByCourseId; ///< Empty for a course without a scheme of its own.
    std::vector<CGrading::gradingScheme> schoolSchemes;
    std::vector<CGrading::gradingScheme> courseSchemes;
};

/// Four requests.
bool readClassTermRecords(const CClass::classInfo& classInfo, const std::wstring& termID, ClassTermRecords& records,
                          std::wstring& error);

struct TermFigureRules {
    std::wstring gradingSchemeID; ///< The school scheme for courses without one of their own.
    bool forceAveraging = false;  ///< Courses with a scheme of their own count in the average too.
};

/// A course without marks counts as 0 in the average, and exactly the pass mark does not pass. Fails when a course of
/// the student, or the scheme of one with marks, does not exist. Sends nothing.
bool computeStudentTermSummary(const std::wstring& studentID, const ClassTermRecords& records,
                               const TermFigureRules& rules, CMarks::termSummary& summary, std::wstring& error);

/// Gives each student the head's comment that the stream's entry has for his or her figures; where it has none, nothing
/// is written. One student's failure does not stop the others: the result is then false, with the last error text.
/// Reads and writes once for all the students, and reports progress as each one's comment is chosen.
bool autoFillHeadComments(const std::vector<std::wstring>& studentIDs, const CClass::classInfo& classInfo,
                          const std::wstring& writer, const CStreamAutoFillComments::entry& entry,
                          const std::wstring& termID, const TermFigureRules& rules, const Progress& progress,
                          std::wstring& error);
