/*
 * Works out a student's term results from records that are already in memory. prepare runs first
 * and stores the courses that pass the filter, with their instructors' emails and grading schemes.
 * computeStudent then grades the marks, adds rows for courses without marks, orders and numbers
 * the rows, fills in the personal details and sums up. It changes nothing in the object, so
 * students can be computed in any order.
 */
#include "Trelna/reports/results/class_calculation.h"

#include "Trelna/core/texts.h"
#include "Trelna/reports/results/figure_texts.h"
#include "Trelna/reports/results/ranking.h"
#include "platform/system/failure.h"
#include "platform/system/numbers.h"
#include "platform/system/text.h"

#include <cmath>

namespace {

using Student = CTermReportEngine::student;
using Row = CTermReportEngine::studentCourse;

/// An empty ID names nothing, and has an empty text; any other must have a record.
bool lookUp(const TermRecords::ById<std::wstring>& texts, const std::wstring& id, std::wstring& text,
            std::wstring& error)
{
    const auto found = texts.find(id);
    // Nothing is written to text here, so callers pass a string that is still empty.
    if (found == texts.end())
        return id.empty() || fail(error, unexpectedResults);
    text = found->second;
    return true;
}

bool takes(const classCourse& course, const std::wstring& studentID)
{
    return course.studentIDs.empty() || course.studentIDs.contains(studentID);
}

} // namespace

bool ReportRules::includes(const std::wstring& courseID) const
{
    // An empty filter lets every course through.
    return courseFilter.empty() || std::ranges::count(courseFilter, courseID) > 0;
}

// The grader is declared before the reference members and so is built first; it can rely on the
// parameters, which these names mean here, but not on the members. The scheme of the class's
// stream becomes its default.
ClassCalculation::ClassCalculation(const TermRecords& records, const CClass::classInfo& classInfo,
                                   const ReportRules& rules)
    : grader{records.basis.schemes, records.schemeOfStream(classInfo.stream)}, records{records}, classInfo{classInfo},
      rules{rules}
{
}

// Appends to includedCourses without clearing it, so a second call would list the courses twice.
bool ClassCalculation::prepare(std::wstring& error)
{
    // Class courses are added with no students, which takes() reads as the whole class.
    for (const auto& course : classInfo.courses)
        if (!addCourse(course, {}, error))
            return false;
    for (const auto& [course, students] : classInfo.studentCourses)
        if (!addCourse(course, students, error))
            return false;
    return lookUp(records.instructorEmails, classInfo.classInstructor.instructorID, instructorEmail, error);
}

bool ClassCalculation::addCourse(const CClass::course& course, const std::vector<CClass::student>& students,
                                 std::wstring& error)
{
    classCourse added{course.courseText, course.instructor.shortName};
    for (const auto& student : students)
        added.studentIDs.insert(student.studentID);
    const std::wstring courseID = textInParentheses(course.courseText);
    // Looked up before the filter is applied, so a missing record fails the class even when the
    // course would be left out of the report.
    if (!lookUp(records.instructorEmails, course.instructor.instructorID, added.instructorEmail, error) ||
        !lookUp(records.ownSchemes, courseID, added.gradingScheme, error))
        return false;
    if (rules.includes(courseID))
        includedCourses.push_back(std::move(added));
    return true;
}

bool ClassCalculation::computeStudent(const std::wstring& studentID, const std::wstring& studentLabel, Student& result,
                                      const Progress& progress, std::wstring& error) const
{
    const auto& entries = records.entriesOf(classInfo.classID, studentID);
    result = {.studentLabel = studentLabel,
              .classInstructorComments = entries.classInstructorComments,
              .schoolHeadComments = entries.schoolHeadComments};

    // Marks of a course that the class has given up still count, but not once it has no course at all.
    if (!includedCourses.empty() && !addMarkedRows(entries.marks, result.courses, progress, error))
        return false;
    addUnmarkedRows(studentID, result);
    // Courses with a scheme of their own go last, and both groups keep their order. Marks of 90
    // (own scheme), 80 and 70 become 80, 70, 90 and are then numbered 1, 2, 3, so the numbering
    // must come after this.
    std::ranges::stable_partition(result.courses, [](const Row& row) { return row.gradingScheme.empty(); });
    for (int number = 0; Row & row : result.courses)
        row.rowNumber = ++number;
    return addDetails(studentID, result, error) && sumUp(result, error);
}

Row ClassCalculation::blankRow(const std::wstring& course) const
{
    const auto listed = std::ranges::find(includedCourses, course, &classCourse::course);
    // A course that the class no longer lists has just its name. Its empty scheme makes it count
    // as a course without one of its own.
    if (listed == includedCourses.end())
        return {.course = course};
    return {.course = course,
            .instructor = listed->instructor,
            .instructorEmail = listed->instructorEmail,
            .gradingScheme = listed->gradingScheme};
}

bool ClassCalculation::addMarkedRows(const std::vector<TermRecords::courseMark>& marks, Rows& rows,
                                     const Progress& progress, std::wstring& error) const
{
    rows.reserve(marks.size());
    for (double done = 0; const auto& mark : marks) {
        // The extra 1 keeps the figure below 100 while marks remain: four marks report 0, 20, 40
        // and 60. Marks that the filter skips are counted too.
        reportProgress(progress, {static_cast<int>(std::lround(100 * done++ / static_cast<double>(marks.size() + 1)))});
        if (!rules.includes(textInParentheses(mark.course)))
            continue;
        Row& row = rows.emplace_back(blankRow(mark.course));
        const auto* scheme = grader.scheme(row.gradingScheme, error);
        if (!scheme)
            return false;

        // The grade is taken from the rounded figure, so that it agrees with the percentage
        // printed beside it.
        const double percentage = roundedAsShown(mark.percentage);
        auto band = gradeBandOf(*scheme, percentage);
        row.percentage = percentageText(percentage);
        row.grade = std::move(band.grade);
        row.points = std::move(band.points);
        row.comments = mark.comments;
        row.effort = mark.effort;
    }
    sortBestFirst(rows, [](const Row& row) { return toDouble(row.percentage); });
    return true;
}

void ClassCalculation::addUnmarkedRows(const std::wstring& studentID, Student& result) const
{
    // A set, so a course listed twice gets one row, and the rows come in the order of their texts.
    std::set<std::wstring> unmarked;
    for (const auto& course : includedCourses) {
        const auto isOfCourse = [&](const Row& row) { return contains(row.course, course.course); };
        if (takes(course, studentID) && std::ranges::none_of(result.courses, isOfCourse))
            unmarked.insert(course.course);
    }
    for (const auto& course : unmarked) {
        Row& row = result.courses.emplace_back(blankRow(course));
        // The points text is set as well, so sumUp does not pass over these rows as having no
        // points.
        row.percentage = row.grade = row.points = noMarks;
        result.coursesWithoutMarks.push_back(course);
    }
}

bool ClassCalculation::addDetails(const std::wstring& studentID, Student& result, std::wstring& error) const
{
    const auto found = records.students.find(studentID);
    if (found == records.students.end())
        return fail(error, unexpectedResults);
    const CStudent::student& student = found->second;
    // A student without a record is a failure, but one without an enrolment in this programme
    // merely has no start date.
    const auto enrolment = std::ranges::find(student.enrolmentSlots, classInfo.programme, &Enrolment::programme);

    result.dateOfBirth = student.dob;
    result.gender = student.gender;
    result.address = student.residentialAd;
    result.programme = classInfo.programme;
    result.programmeStart = enrolment == student.enrolmentSlots.end() ? L"" : enrolment->startDate;
    result.classID = classInfo.classID;
    result.classInstructor = classInfo.classInstructor.shortName;
    result.classInstructorEmail = instructorEmail;
    result.term = records.termID;
    result.gradingScheme = grader.defaultScheme();
    return true;
}

bool ClassCalculation::sumUp(Student& result, std::wstring& error) const
{
    Mean percentage, effort;
    // Tells a class without any points, whose total is left blank, from a total of 0.
    std::optional<long long> points;
    for (const Row& row : result.courses) {
        // Courses with a scheme of their own stay out of the averages unless averaging is forced.
        if (!rules.averages(row.gradingScheme))
            continue;
        percentage.add(toDouble(row.percentage));
        // An effort of 0 or less is left out rather than pulling the mean down: 4, 0 and 5 give
        // 4.5, which rounds to 5.
        if (row.effort > 0)
            effort.add(row.effort);
        if (!row.points.empty())
            points = points.value_or(0) + toInt(row.points);
        // Rows with their own scheme get this far only when averaging is forced, so this counts
        // the ones that were forced in.
        result.forcedCourses += !row.gradingScheme.empty();
    }
    result.average = percentage.value();
    result.averageEffort = static_cast<int>(std::lround(effort.value()));
    result.pointsTotal = points ? std::to_wstring(*points) : L"";

    // Each unmarked row has one entry in coursesWithoutMarks, so equal sizes mean that no row has
    // a mark. That includes a student with no rows at all.
    if (result.courses.size() == result.coursesWithoutMarks.size())
        result.grade = noMarks;
    else if (!grader.gradeAverage(result.average, {}, result.grade, error))
        return false;
    // The average then mixes courses graded under different schemes, so it is shown without a
    // grade. This comes last because it also removes the noMarks text set above.
    if (result.forcedCourses > 0)
        result.grade.clear();
    return true;
}
