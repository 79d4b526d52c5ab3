/*
 * Computes the students of each class, then ranks students and courses and works out averages,
 * pass rates and grades, first within the class and, for a stream, again across its classes.
 * computeClass does this for one class; computeStreamResult runs it for each class and then adds
 * the finished students to a group of its own. A group holds pointers to the students and their
 * course rows and writes positions through them, so the student lists must not be reordered or
 * grown while it is still in use. A Level tells it whether the class or the stream fields take the
 * outcome.
 */
#include "Trelna/reports/results/group_calculation.h"

#include "Trelna/core/texts.h"
#include "Trelna/reports/results/figure_texts.h"
#include "Trelna/reports/results/ranking.h"
#include "platform/system/numbers.h"

#include <cmath>

namespace {

using Student = CTermReportEngine::student;
using Row = CTermReportEngine::studentCourse;
using CourseResult = CTermReportEngine::courseResult;
using ClassResult = CTermReportEngine::classResult;

/// A class and a stream are ranked alike, and differ in the fields that take the outcome.
struct Level {
    int Student::*position;
    std::wstring Student::*positionText;
    int Row::*rowPosition;
    std::wstring Row::*rowPositionText;
    // The average of the course over the class or stream, repeated in each taker's row beside the
    // student's own percentage.
    std::wstring Row::*rowAverage;
    std::wstring Row::*rowGrade;
    int CourseResult::*coursePosition;
};

constexpr Level classLevel{&Student::classPosition,     &Student::classPositionText, &Row::classPosition,
                           &Row::classPositionText,     &Row::classAverage,          &Row::classGrade,
                           &CourseResult::classPosition};
constexpr Level streamLevel{&Student::streamPosition,     &Student::streamPositionText, &Row::streamPosition,
                            &Row::streamPositionText,     &Row::streamAverage,          &Row::streamGrade,
                            &CourseResult::streamPosition};

/// Counts students, and how many of them pass.
class PassCount {
public:
    explicit PassCount(int passMark) : passMark{passMark} {}

    /// Passing goes by the figure that is shown: 49.97 reads 50.0, and reaches a pass mark of 50.
    void add(const Student& student, double shownFigure)
    {
        // Scores of 100 and 0 make the mean a pass rate in percent: three passes among four
        // students give 75.
        const double outcome = shownFigure >= passMark ? 100 : 0;
        all.add(outcome);
        // A student with another gender text counts in the overall figures alone, so the male and
        // female counts may add up to less than studentCount.
        if (student.gender == L"Male")
            male.add(outcome);
        else if (student.gender == L"Female")
            female.add(outcome);
    }

    void writeTo(CTermReportEngine::groupFigures& figures) const
    {
        figures.studentCount = all.count();
        figures.maleStudents = male.count();
        figures.femaleStudents = female.count();
        figures.passRate = all.value();
        figures.malePassRate = male.value();
        figures.femalePassRate = female.value();
    }

private:
    int passMark;
    Mean all, male, female;
};

/// The students of a class or of a stream, compared with each other. It writes into their results.
class Group {
public:
    // Keeps references to the level and the grader, so both must outlive the group.
    Group(const Level& level, const Grader& grader, int passMark) : level{level}, grader{grader}, passMark{passMark} {}

    /// The courses come before the students. A course that is listed again counts once.
    void addCourses(const std::vector<classCourse>& listed)
    {
        // The index is taken before the push and so points at the entry about to be added. A
        // repeated course keeps the scheme it was first listed with.
        for (const auto& course : listed)
            if (indexOfCourse.try_emplace(course.course, courses.size()).second)
                courses.push_back({course.course, course.gradingScheme});
    }

    /// Where values are equal, whoever was added first ranks higher.
    void addStudents(std::vector<Student>& added)
    {
        for (Student& student : added) {
            students.push_back(&student);
            // A row whose course was not added enters no course result, though its student still
            // takes a position in the group.
            for (Row& row : student.courses)
                if (const auto index = indexOfCourse.find(row.course); index != indexOfCourse.end())
                    courses[index->second].takers.push_back({&student, &row, toDouble(row.percentage)});
        }
    }

    bool rankCourses(std::vector<CourseResult>& results, std::wstring& error)
    {
        for (const Course& course : courses)
            if (!rankCourse(course, results.emplace_back(), error))
                return false;
        // Averages that differ only by the error of adding up count as equal here, and then keep
        // the order in which the courses were added.
        sortBestFirst(results, [](const CourseResult& result) { return settled(result.average); });
        // Positions are not shared: averages of 70, 65 and 65 get 1, 2 and 3.
        for (int position = 0; CourseResult & result : results)
            result.*level.coursePosition = ++position;
        return true;
    }

    /// Gives the students their positions, and the figures their counts and pass rates.
    void rankStudents(CTermReportEngine::groupFigures& figures)
    {
        // Moves pointers only. The students stay in place, so the pointers held by the takers
        // remain good.
        sortBestFirst(students, &Student::average);
        PassCount passes{passMark};
        for (int position = 0; Student * student : students) {
            student->*level.position = ++position;
            student->*level.positionText = positionText(position, students.size());
            passes.add(*student, roundedAsShown(student->average));
        }
        passes.writeTo(figures);
    }

    double meanOfStudents() const
    {
        Mean mean;
        for (const Student* student : students)
            mean.add(student->average);
        return mean.value();
    }

    // Each row weighs the same here, so a student with eight courses counts twice as much as one
    // with four. Unless withOwnSchemes is set, courses with their own scheme are left out.
    double meanOfCourseRows(bool withOwnSchemes) const
    {
        Mean mean;
        for (const Course& course : courses)
            if (course.ownScheme.empty() || withOwnSchemes)
                for (const Taker& taker : course.takers)
                    mean.add(taker.percentage);
        return mean.value();
    }

    /// An average that mixes schemes has no grade.
    bool gradeAverage(CTermReportEngine::groupFigures& figures, int forcedCourses, std::wstring& error) const
    {
        // Grading runs even where the grade is then cleared, so a scheme that is not stored still
        // makes the calculation fail.
        const bool graded = grader.gradeAverage(figures.average, {}, figures.grade, error);
        if (forcedCourses > 0)
            figures.grade.clear();
        return graded;
    }

private:
    struct Taker {
        const Student* student;
        Row* row;
        double percentage;
    };

    struct Course {
        std::wstring text;
        std::wstring ownScheme;
        std::vector<Taker> takers;
    };

    bool rankCourse(const Course& course, CourseResult& result, std::wstring& error) const
    {
        Mean mean;
        PassCount passes{passMark};
        for (const Taker& taker : course.takers) {
            mean.add(taker.percentage);
            passes.add(*taker.student, taker.percentage);
        }
        passes.writeTo(result);
        result.course = course.text;
        result.average = mean.value();
        // The grade has to be there before placeTakers runs, as that copies it into every taker's
        // row.
        if (!grader.gradeAverage(result.average, course.ownScheme, result.grade, error))
            return false;

        placeTakers(course.takers, result);
        return true;
    }

    void placeTakers(const std::vector<Taker>& takers, CourseResult& result) const
    {
        auto ranked = takers;
        sortBestFirst(ranked, &Taker::percentage);
        result.rows.reserve(ranked.size());
        for (int position = 0; const auto& [student, row, percentage] : ranked) {
            // Set before the row is copied into the result. In a stream's results the class
            // positions are there as well, because each class was ranked earlier.
            row->*level.rowPosition = ++position;
            result.rows.push_back({row->classPosition, row->streamPosition, student->studentLabel, row->percentage,
                                   row->grade, student->classID});
        }

        // In the students' own order, which spares a large stream a second leap through memory for each row.
        const std::wstring averageText = percentageText(result.average);
        for (const auto& [student, row, percentage] : takers) {
            // The count is that of the course's takers, not of all students in the group.
            row->*level.rowPositionText = positionText(row->*level.rowPosition, takers.size());
            row->*level.rowAverage = averageText;
            row->*level.rowGrade = result.grade;
        }
    }

    const Level& level;
    const Grader& grader;
    int passMark;
    std::vector<Student*> students;
    std::vector<Course> courses;
    // Leads from the course text to its place in courses; an index stays right while that vector
    // grows.
    std::unordered_map<std::wstring, std::size_t> indexOfCourse;
};

/// Each class takes an equal share of the progress, whatever its size.
int percentDone(double partOfClass, std::size_t classIndex, std::size_t classCount)
{
    // Half of the second class of four gives (1 + 0.5) * 100 / 4 = 37.5, which rounds to 38.
    return static_cast<int>(
        std::lround((static_cast<double>(classIndex) + partOfClass) * 100 / static_cast<double>(classCount)));
}

/// Also hands the class's courses to the group of its stream, if there is one.
bool computeClass(const TermRecords& records, std::size_t classIndex, const ReportRules& rules, ClassResult& result,
                  Group* stream, const Progress& progress, std::wstring& error)
{
    const CClass::classInfo& classInfo = records.classes[classIndex];
    ClassCalculation calculation{records, classInfo, rules};
    int passMark = 0;
    // Both can fail, so they come before any student is computed.
    if (!calculation.grader.findPassMark(passMark, error) || !calculation.prepare(error))
        return false;
    result.classID = classInfo.classID;
    result.classInstructor = classInfo.classInstructor.shortName;
    result.classInstructorEmail = calculation.classInstructorEmail();
    result.term = records.termID;

    result.students.reserve(classInfo.students.size());
    for (double done = 0; const auto& [studentID, name, surname] : classInfo.students) {
        Student& student = result.students.emplace_back();
        if (!calculation.computeStudent(studentID, nameWithId(name + L" " + surname, studentID), student, {}, error))
            return false;
        result.forcedCourses += student.forcedCourses;
        // Reaches 1 with the last student. An empty class does not enter the loop, so nothing is
        // divided by zero.
        const double partOfClass = ++done / static_cast<double>(classInfo.students.size());
        reportProgress(progress, {percentDone(partOfClass, classIndex, records.classes.size())});
    }
    // The group copies the course texts and schemes, so it does not depend on the calculation,
    // which ends with this call.
    if (stream)
        stream->addCourses(calculation.courses());

    Group group{classLevel, calculation.grader, passMark};
    group.addCourses(calculation.courses());
    group.addStudents(result.students);
    result.average = group.meanOfStudents();
    if (!group.rankCourses(result.courses, error) || !group.gradeAverage(result, result.forcedCourses, error))
        return false;
    group.rankStudents(result);
    // Comes last, because it moves the students and leaves the group's pointers stale. Both sorts
    // start from the same order and keep ties, so the list agrees with the positions just given.
    sortBestFirst(result.students, &Student::average);
    return true;
}

} // namespace

bool computeClassResult(const TermRecords& records, const ReportRules& rules, ClassResult& result,
                        const Progress& progress, std::wstring& error)
{
    return computeClass(records, 0, rules, result, nullptr, progress, error);
}

bool computeStreamResult(const std::wstring& stream, const TermRecords& records, const ReportRules& rules,
                         CTermReportEngine::streamResult& result, const Progress& progress, std::wstring& error)
{
    const Grader grader{records.basis.schemes, records.schemeOfStream(stream)};
    int passMark = 0;
    if (!grader.findPassMark(passMark, error))
        return false;
    result.stream = stream;
    result.term = records.termID;
    result.termName = records.termName;

    Group group{streamLevel, grader, passMark};
    for (std::size_t index = 0; index < records.classes.size(); ++index) {
        if (!computeClass(records, index, rules, result.classes.emplace_back(), &group, progress, error))
            return false;
        result.forcedCourses += result.classes.back().forcedCourses;
    }
    sortBestFirst(result.classes, &ClassResult::average);
    // Students join only now that the classes are sorted, so among equal averages the student of
    // the higher-placed class ranks first.
    for (ClassResult& classResult : result.classes) {
        classResult.streamPosition = ++result.classCount;
        group.addStudents(classResult.students);
    }

    // Taken over course rows, whereas a class's average is taken over its students. Courses with
    // their own scheme count only if there are forced courses, and in that case the grade is
    // cleared below.
    result.average = group.meanOfCourseRows(result.forcedCourses > 0);
    if (!group.rankCourses(result.courses, error) || !group.gradeAverage(result, result.forcedCourses, error))
        return false;
    group.rankStudents(result);
    return true;
}
