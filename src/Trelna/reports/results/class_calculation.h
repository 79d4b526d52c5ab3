#pragma once

#include "Trelna/reports/results/grader.h"
#include "Trelna/reports/results/term_records.h"
#include "Trelna/reports/results/term_report_engine.h"

#include <set>

struct ReportRules {
    bool forceAveraging = false;
    CTermReportEngine::CourseFilter courseFilter;

    bool includes(const std::wstring& courseID) const;
    bool averages(const std::wstring& ownScheme) const { return ownScheme.empty() || forceAveraging; }
};

struct classCourse {
    std::wstring course;
    std::wstring instructor;
    std::wstring instructorEmail;
    std::wstring gradingScheme;        ///< Its own, if any.
    std::set<std::wstring> studentIDs; ///< Those who take it. Empty means the whole class.
};

/// Computes the results of the students of one class, each without regard to the others. Sends nothing.
class ClassCalculation {
public:
    /// All three must outlive it.
    ClassCalculation(const TermRecords& records, const CClass::classInfo& classInfo, const ReportRules& rules);

    /// Comes first. Fails when a course of the class or an instructor has no record.
    bool prepare(std::wstring& error);

    /// Reports progress before each of the student's marks.
    bool computeStudent(const std::wstring& studentID, const std::wstring& studentLabel,
                        CTermReportEngine::student& result, const Progress& progress, std::wstring& error) const;

    /// Those that pass the filter: the class courses, then the student courses.
    const std::vector<classCourse>& courses() const { return includedCourses; }
    const std::wstring& classInstructorEmail() const { return instructorEmail; }

    const Grader grader;

private:
    using Rows = std::vector<CTermReportEngine::studentCourse>;

    bool addCourse(const CClass::course& course, const std::vector<CClass::student>& students, std::wstring& error);
    CTermReportEngine::studentCourse blankRow(const std::wstring& course) const;
    bool addMarkedRows(const std::vector<TermRecords::courseMark>& marks, Rows& rows, const Progress& progress,
                       std::wstring& error) const;
    void addUnmarkedRows(const std::wstring& studentID, CTermReportEngine::student& result) const;
    bool addDetails(const std::wstring& studentID, CTermReportEngine::student& result, std::wstring& error) const;
    bool sumUp(CTermReportEngine::student& result, std::wstring& error) const;

    const TermRecords& records;
    const CClass::classInfo& classInfo;
    const ReportRules& rules;
    std::vector<classCourse> includedCourses;
    std::wstring instructorEmail;
};
