#pragma once

#include "Trelna/reports/results/report_basis.h"
#include "Trelna/tables/common/results.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

/// Computes a term's figures for a student, a class or a stream from the stored marks.
///
/// Each collection reads what it needs once, in the same few requests whatever its size, and keeps nothing. Its result
/// is a plain value that holds the texts to show beside the numbers, so that no page or document computes a figure:
/// - a student label is "Mary Ann Smith (S1)", and a course text "Mathematics (MATH)";
/// - a percentage text has five decimals ("67.50000"), or is "-" for a course without marks, which counts as 0;
/// - a position text is "3 of 41". Equal values get consecutive positions, never a shared one;
/// - rates run from 0 to 100.
class CTermReportEngine {
public:
    /// One course of one student. The class and stream figures are set only within a class or stream result.
    struct studentCourse {
        int rowNumber = 0; ///< from 1
        int classPosition = 0;
        int streamPosition = 0;
        std::wstring course;
        std::wstring instructor; ///< "Mr. J. Banda"
        std::wstring instructorEmail;
        std::wstring percentage; ///< Rounded to one decimal, written with five.
        std::wstring grade;      ///< "-" without marks
        std::wstring points;     ///< "-" without marks; empty when the scheme uses no points
        std::wstring comments;
        std::wstring classAverage;
        std::wstring classGrade;
        std::wstring streamAverage;
        std::wstring streamGrade;
        std::wstring classPositionText;
        std::wstring streamPositionText;
        std::wstring gradingScheme; ///< The course's own, if any. It is then left out of averages unless forced in.
        int effort = 0;             ///< 0 when not rated

        bool operator==(const studentCourse&) const = default;
    };

    struct student {
        double average = 0;
        std::wstring grade;       ///< "-" without any marks; empty when `forcedCourses` is above 0
        std::wstring pointsTotal; ///< Empty when no counted course has points.
        int streamPosition = 0;
        int classPosition = 0;
        std::wstring streamPositionText;
        std::wstring classPositionText;
        std::wstring studentLabel;
        std::wstring dateOfBirth;
        std::wstring gender;
        std::wstring address;
        std::wstring programme;
        std::wstring programmeStart;
        std::wstring classID;
        std::wstring classInstructor;
        std::wstring classInstructorEmail;
        std::wstring term;
        std::vector<studentCourse> courses; ///< Best first, then those without marks; those with their own scheme last.
        std::vector<std::wstring> coursesWithoutMarks;
        std::wstring classInstructorComments;
        std::wstring schoolHeadComments;
        std::wstring gradingScheme; ///< That of the class's stream.
        int averageEffort = 0;
        int forcedCourses = 0; ///< Courses with their own scheme that forced averaging has counted.

        bool operator==(const student&) const = default;
    };

    /// What a class, a stream and a course all tell about their students.
    struct groupFigures {
        int studentCount = 0;
        int maleStudents = 0;
        int femaleStudents = 0;
        double malePassRate = 0;
        double femalePassRate = 0;
        double passRate = 0;
        double average = 0;
        std::wstring grade; ///< Empty for a class or stream whose `forcedCourses` is above 0.

        bool operator==(const groupFigures&) const = default;
    };

    struct courseStudent {
        int classPosition = 0;
        int streamPosition = 0; ///< 0 in a class result
        std::wstring studentLabel;
        std::wstring percentage;
        std::wstring grade;
        std::wstring classID;

        bool operator==(const courseStudent&) const = default;
    };

    /// One course over the students who take it, with or without marks.
    struct courseResult : groupFigures {
        std::wstring course;
        int classPosition = 0;           ///< The course's place in a class result; 0 in a stream result.
        int streamPosition = 0;          ///< The course's place in a stream result; 0 in a class result.
        std::vector<courseStudent> rows; ///< Best first.

        bool operator==(const courseResult&) const = default;
    };

    /// Its `average` is the mean of the students' averages.
    struct classResult : groupFigures {
        int streamPosition = 0; ///< 0 outside a stream result
        std::wstring classID;
        std::wstring classInstructor;
        std::wstring classInstructorEmail;
        std::wstring term;
        std::vector<student> students;     ///< Best first.
        std::vector<courseResult> courses; ///< Best first.
        int forcedCourses = 0;

        bool operator==(const classResult&) const = default;
    };

    /// Its `average` is the mean of all counted course rows of all students. Each student is held once, in his or her
    /// class; rankedStudents lists them all.
    struct streamResult : groupFigures {
        int classCount = 0;
        std::wstring stream;
        std::wstring term;
        std::wstring termName;
        std::vector<classResult> classes;  ///< Best first. Their students carry the stream figures too.
        std::vector<courseResult> courses; ///< Best first.
        int forcedCourses = 0;

        bool operator==(const streamResult&) const = default;
    };

    /// A student's result, or why there is none.
    struct studentOutcome {
        std::optional<student> result;
        std::wstring error;
    };

    /// The IDs of the courses to which a collection is limited. Empty means every course.
    using CourseFilter = std::vector<std::wstring>;

    /// With `forceAveraging`, courses with their own grading scheme count in the averages too.
    explicit CTermReportEngine(bool forceAveraging) : forceAveraging{forceAveraging} {}

    // A failed collection leaves its result empty. A successful one gives what it read of the school and its schemes to
    // `basis`, where one is given, for the documents that are made of the result.

    bool CollectStudent(const std::wstring& studentLabel, const std::wstring& classID, const std::wstring& term,
                        student& result, const Progress& progress, std::wstring& error,
                        ReportBasis* basis = nullptr) const;

    /// One outcome for each label, in their order, from one reading. A student's failure does not stop the others.
    std::vector<studentOutcome> CollectStudents(const std::vector<std::wstring>& studentLabels,
                                                const std::wstring& classID, const std::wstring& term,
                                                ReportBasis* basis = nullptr) const;

    /// The students are those who are enrolled in the class's programme for the whole term.
    bool CollectClass(const std::wstring& classID, const std::wstring& term, const CourseFilter& courseFilter,
                      classResult& result, const Progress& progress, std::wstring& error,
                      ReportBasis* basis = nullptr) const;

    /// The stream's classes in the term's year.
    bool CollectStream(const std::wstring& stream, const std::wstring& term, const CourseFilter& courseFilter,
                       streamResult& result, const Progress& progress, std::wstring& error,
                       ReportBasis* basis = nullptr) const;

private:
    bool forceAveraging;
};

/// A result's students, best first. They stay in the result, which must outlive the list.
using RankedStudents = std::vector<std::reference_wrapper<const CTermReportEngine::student>>;

RankedStudents rankedStudents(const CTermReportEngine::classResult& result);
RankedStudents rankedStudents(const CTermReportEngine::streamResult& result);
