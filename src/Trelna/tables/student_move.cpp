#include "Trelna/tables/student_move.h"

#include "Trelna/core/texts.h"
#include "Trelna/tables/marks/marks.h"
#include "Trelna/tables/marks/term_comments.h"
#include "platform/system/failure.h"

#include <algorithm>

namespace {

/// The share of the progress that the two classes have, where each mark and comment has one step.
constexpr std::size_t classSteps = 14;

// The two tables whose rows go with the student.

struct MarksTable {
    using Record = CMarks::mark;
    static constexpr auto read = CMarks::readMarksOfStudentInClass;
    static constexpr auto insertAll = CMarks::moveAllMarks;
    static constexpr auto update = CMarks::updateMarks;
    static constexpr auto deleteAll = CMarks::deleteAllMarks;

    static std::wstring keyOf(const Record& mark)
    {
        return makeMarkId(mark.TermID, nameWithId(mark.course.courseName, mark.course.courseID), mark.StudentID,
                          mark.ClassID);
    }

    /// An update leaves a row's creation stamp as it is.
    static bool isCopy(Record stored, const Record& mark)
    {
        stored.CreatedBy = mark.CreatedBy;
        stored.DateCreated = mark.DateCreated;
        return stored == mark;
    }
};

struct CommentsTable {
    using Record = CStudentTermMarkComments::termComments;
    static constexpr auto read = CStudentTermMarkComments::readTermCommentsOfStudentInClass;
    static constexpr auto insertAll = CStudentTermMarkComments::moveAllTermComments;
    static constexpr auto update = CStudentTermMarkComments::updateTermComments;
    static constexpr auto deleteAll = CStudentTermMarkComments::deleteAllTermComments;

    static std::wstring keyOf(const Record& row) { return makeTermCommentsId(row.TermID, row.StudentID, row.ClassID); }
    static bool isCopy(const Record& stored, const Record& row) { return stored == row; }
};

/// The student's rows of one table, on their way from the old class to the new.
template <class Table>
class MovingRows {
public:
    bool read(const StudentMove& move, std::wstring& error)
    {
        std::vector<Record> rows, there;
        if (!Table::read(move.studentID, move.fromClassID, rows, error) ||
            !Table::read(move.studentID, move.toClassID, there, error))
            return false;
        for (Record& row : rows) {
            oldKeys.push_back(row.MarkID);
            row.ClassID = move.toClassID;
            row.MarkID = Table::keyOf(row);
            const auto stored = std::ranges::find(there, row.MarkID, &Record::MarkID);
            if (stored == there.end())
                toInsert.push_back(row);
            else if (!Table::isCopy(*stored, row))
                toUpdate.push_back(row);
        }
        return true;
    }

    std::size_t count() const { return oldKeys.size(); }
    bool areCopied() const { return toInsert.empty() && toUpdate.empty(); }

    bool copy(std::wstring& error) const
    {
        return (toInsert.empty() || Table::insertAll(toInsert, error)) &&
               std::ranges::all_of(toUpdate, [&](const Record& row) { return Table::update(row, {}, error); });
    }

    bool deleteOld(std::wstring& error) const { return Table::deleteAll(oldKeys, error); }

private:
    using Record = typename Table::Record;

    std::vector<std::wstring> oldKeys;
    std::vector<Record> toInsert;
    std::vector<Record> toUpdate;
};

bool takesAsClass(const CClass::classInfo& record, const CClass::course& course)
{
    return std::ranges::count(record.courses, course.courseText, &CClass::course::courseText) > 0;
}

CClass::studentCourse* findStudentCourse(CClass::classInfo& record, const CClass::course& course)
{
    const auto found = std::ranges::find(record.studentCourses, course.courseText,
                                         [](const auto& studentCourse) { return studentCourse.course.courseText; });
    return found == record.studentCourses.end() ? nullptr : &*found;
}

void joinStudentCourse(CClass::classInfo& record, const CClass::course& course, const std::wstring& studentID)
{
    auto* studentCourse = findStudentCourse(record, course);
    if (!studentCourse)
        record.studentCourses.push_back({course, {{studentID}}});
    else if (!hasStudent(studentCourse->students, studentID))
        studentCourse->students.push_back({studentID});
}

} // namespace

void transferStudent(const std::wstring& studentID, CClass::classInfo& from, CClass::classInfo& to)
{
    to.students.push_back({studentID});
    for (const auto& course : from.courses)
        if (!takesAsClass(to, course))
            joinStudentCourse(to, course, studentID);
    for (const auto& [course, students] : from.studentCourses)
        if (hasStudent(students, studentID) && (findStudentCourse(to, course) || !takesAsClass(to, course)))
            joinStudentCourse(to, course, studentID);
    removeStudents(from, {studentID});
}

bool moveStudent(const StudentMove& move, const Progress& progress, std::wstring& error)
{
    CClass::classInfo from, to;
    MovingRows<MarksTable> marks;
    MovingRows<CommentsTable> comments;
    if (!CClass::readClass(move.fromClassID, from, error) || !CClass::readClass(move.toClassID, to, error) ||
        !marks.read(move, error) || !comments.read(move, error))
        return false;

    const std::size_t rows = marks.count() + comments.count();
    const bool inOldClass = hasStudent(from.students, move.studentID);
    const bool inNewClass = hasStudent(to.students, move.studentID);
    // A move that was cut off at its end has left old rows behind, and each has its exact copy in the new class.
    const bool onlyOldRowsRemain = inNewClass && !inOldClass && rows > 0 && marks.areCopied() && comments.areCopied();
    if (inNewClass && !onlyOldRowsRemain)
        return fail(error, L"The Student is already listed in the destination Class");
    if (!inNewClass && !inOldClass)
        return fail(error, L"The Student is not listed in the current Class");

    std::size_t done = 0;
    const auto advance = [&](std::size_t steps) {
        reportSteps(progress, done + 1, done + steps, 1 + rows + classSteps);
        done += steps;
    };
    advance(1);
    if (inOldClass) {
        if (!marks.copy(error) || !comments.copy(error))
            return false;
        advance(rows);
        transferStudent(move.studentID, from, to);
        if (!CClass::updateClasses({to, from}, error))
            return false;
    }
    advance(inOldClass ? classSteps : rows + classSteps);
    return marks.deleteOld(error) && comments.deleteOld(error);
}
