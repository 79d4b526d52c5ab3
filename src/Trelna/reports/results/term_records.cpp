/*
 * Reads what the term results of one class or of a stream's classes rest on, and files it by ID.
 * Each public reader resets the records and gets the classes first, since the class, course and
 * instructor IDs for the other requests are drawn from them. completeRecords then makes those
 * requests and stops at the first that fails, which leaves the records partly filled. Later
 * lookups through entriesOf and schemeOfStream give an empty answer where nothing is on record.
 */
#include "Trelna/reports/results/term_records.h"

#include "Trelna/core/texts.h"
#include "Trelna/tables/common/distinct.h"
#include "Trelna/tables/courses.h"
#include "Trelna/tables/instructors.h"
#include "Trelna/tables/marks/marks.h"
#include "Trelna/tables/marks/term_comments.h"
#include "platform/system/failure.h"
#include "platform/system/numbers.h"

#include <algorithm>

namespace {

bool readSchool(TermRecords& records, std::wstring& error)
{
    auto& school = records.basis.school;
    // A school that comes back without an ID counts as not read.
    return (CSchool::readSchoolInformation(school, error) && !school.schoolID.empty()) ||
           fail(error, L"School information could not be acquired");
}

bool readStudents(const std::vector<std::wstring>& studentIDs, TermRecords& records, std::wstring& error)
{
    std::vector<CStudent::student> students;
    if (!CStudent::readStudentsForReports(studentIDs, students, error))
        return false;
    for (auto& student : students) {
        // The map copies the ID as its key before the student, ID included, is moved in.
        auto& place = records.students[student.studentID];
        place = std::move(student);
    }
    return true;
}

bool readInstructorEmails(TermRecords& records, std::wstring& error)
{
    // Gathers the instructors of the classes and of their courses into one list, so that a single
    // call reads the emails of all of them.
    DistinctTexts instructorIDs;
    for (const auto& classInfo : records.classes) {
        instructorIDs.add(classInfo.classInstructor.instructorID);
        for (const auto& course : allCoursesOf(classInfo))
            instructorIDs.add(course.instructor.instructorID);
    }
    std::vector<CInstructor::instructor> instructors;
    if (!CInstructor::readInstructors(instructorIDs.list(), instructors, error))
        return false;
    // An ID for which no instructor comes back gets no entry in the map.
    for (const auto& instructor : instructors)
        records.instructorEmails[instructor.instructorID] = instructor.email;
    return true;
}

bool readOwnSchemes(TermRecords& records, std::wstring& error)
{
    std::vector<CCourse::course> courses;
    if (!CCourse::readCourses(courseIdsOf(records.classes), courses, error))
        return false;
    // The key is the bare course ID, not the text of name and ID that the marks carry.
    for (const auto& course : courses)
        records.ownSchemes[course.courseID] = course.gradingScheme;
    return true;
}

bool readEntries(TermRecords& records, std::wstring& error)
{
    std::vector<std::wstring> classIDs;
    for (const auto& classInfo : records.classes)
        classIDs.push_back(classInfo.classID);
    std::vector<CMarks::mark> marks;
    std::vector<CStudentTermMarkComments::termComments> comments;
    if (!CMarks::readMarksOfTerm(records.termID, classIDs, marks, error) ||
        !CStudentTermMarkComments::readTermCommentsOfTerm(records.termID, classIDs, comments, error))
        return false;

    // Marks are appended in the order read. The papers are reduced to one percentage here and not
    // kept.
    for (const auto& mark : marks)
        records.entries[mark.ClassID][mark.StudentID].marks.push_back(
            {nameWithId(mark.course.courseName, mark.course.courseID), mark.Comments,
             coursePercentage(mark.course.papers), toInt(mark.EffortRating)});
    // A student with comments but no marks gets an entry too. A second row for the same class and
    // student would replace the comments, not add to them.
    for (auto& row : comments) {
        auto& entries = records.entries[row.ClassID][row.StudentID];
        entries.classInstructorComments = std::move(row.ClassInstructorComments);
        entries.schoolHeadComments = std::move(row.SchoolHeadComments);
    }
    return true;
}

/// All the rest, once the term and the classes are known.
bool completeRecords(const std::vector<std::wstring>& studentIDs, TermRecords& records, std::wstring& error)
{
    return readEntries(records, error) && readSchool(records, error) &&
           readGradingSchemes(records.basis.schemes, error) && readStudents(studentIDs, records, error) &&
           readInstructorEmails(records, error) && readOwnSchemes(records, error);
}

std::vector<std::wstring> studentIdsOfClasses(const std::vector<CClass::classInfo>& classes)
{
    // A student found in several classes is asked for once.
    DistinctTexts studentIDs;
    for (const auto& classInfo : classes)
        studentIDs.addAll(studentIdsOf(classInfo.students));
    return studentIDs.list();
}

} // namespace

const TermRecords::Entries& TermRecords::entriesOf(const std::wstring& classID, const std::wstring& studentID) const
{
    // Static, because a reference to it is returned and has to outlive the call.
    static const Entries none;
    const auto ofClass = entries.find(classID);
    if (ofClass == entries.end())
        return none;
    const auto ofStudent = ofClass->second.find(studentID);
    return ofStudent == ofClass->second.end() ? none : ofStudent->second;
}

std::wstring TermRecords::schemeOfStream(const std::wstring& stream) const
{
    const auto& streams = basis.school.streams;
    const auto found = std::ranges::find(streams, stream, &CSchool::stream::name);
    return found == streams.end() ? L"" : found->gradingScheme;
}

bool readRecordsOfStudents(const std::vector<std::wstring>& studentIDs, const std::wstring& classID,
                           const std::wstring& termID, TermRecords& records, std::wstring& error)
{
    // Sets all other members back to their defaults. Without this, a second read into the same
    // records would append its marks to the old ones.
    records = {termID};
    return CClass::readClass(classID, records.classes.emplace_back(), error) &&
           completeRecords(studentIDs, records, error);
}

bool readRecordsOfClass(const std::wstring& classID, const std::wstring& termID, TermRecords& records,
                        std::wstring& error)
{
    records = {termID};
    // The student IDs come from the class just read, so this order matters.
    return CClass::readClassForTerm(classID, termID, records.classes.emplace_back(), error) &&
           completeRecords(studentIdsOfClasses(records.classes), records, error);
}

bool readRecordsOfStream(const std::wstring& stream, const std::wstring& termID, TermRecords& records,
                         std::wstring& error)
{
    // The term is read before the records are reset, so they stay untouched if it fails.
    CTerm::term term;
    if (!CTerm::readTerm(termID, term, error))
        return false;
    records = {termID, term.termName};
    return CClass::readClassesOfStreamForTerm(term, stream, records.classes, error) &&
           completeRecords(studentIdsOfClasses(records.classes), records, error);
}
