/*
 * Moves a student from one class to another together with the marks and term comments kept under
 * the old class. The class is part of a row's key, so rows are not edited in place: each is copied
 * under a new key and the old one deleted. moveStudent gathers the row changes and both classes'
 * student lists in one WritesAsRead, which it fills inside the function given to writeAsRead.
 * MovingRows does the row work for either table, and transferStudent changes the two class records
 * in memory. The same function also recognises a move that is already done or half done.
 */
#include "Trelna/tables/student_move.h"

#include "Trelna/core/texts.h"
#include "Trelna/tables/common/raw_table.h"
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
    static constexpr auto deleting = CMarks::deletingMarks;

    static bool inserting(const std::vector<Record>& rows, const CClass::classInfo& to, WritesAsRead& writes,
                          std::wstring& error)
    {
        return CMarks::movingMarks(rows, CClass::detailsOf(to), writes, error);
    }

    // Built from the mark's current ClassID, so MovingRows::read sets the new class before it asks
    // for the key.
    static std::wstring keyOf(const Record& mark)
    {
        return makeMarkId(mark.TermID, nameWithId(mark.course.courseName, mark.course.courseID), mark.StudentID,
                          mark.ClassID);
    }

    /// A row that takes the place of another keeps its creation stamp, as an update would.
    static Record replacing(const Record& stored, Record mark)
    {
        // With the stored stamp taken over, a mark that differs from the stored one only in its
        // creation stamp compares equal in MovingRows::read and is not written again.
        mark.CreatedBy = stored.CreatedBy;
        mark.DateCreated = stored.DateCreated;
        return mark;
    }
};

struct CommentsTable {
    using Record = CStudentTermMarkComments::termComments;
    static constexpr auto read = CStudentTermMarkComments::readTermCommentsOfStudentInClass;
    static constexpr auto deleting = CStudentTermMarkComments::deletingTermComments;

    // The class is not used here; the parameter is there so that MovingRows can call both tables
    // alike.
    static bool inserting(const std::vector<Record>& rows, const CClass::classInfo&, WritesAsRead& writes,
                          std::wstring& error)
    {
        return CStudentTermMarkComments::movingTermComments(rows, writes, error);
    }

    static std::wstring keyOf(const Record& row) { return makeTermCommentsId(row.TermID, row.StudentID, row.ClassID); }
    static Record replacing(const Record&, const Record& row) { return row; }
};

/// The student's rows of one table, on their way from the old class to the new, as they are stored.
template <class Table>
class MovingRows {
public:
    // Notes every old key for deletion, then compares each row, rekeyed to the new class, with
    // what that class holds. No row under the key: it is copied. A different row: that one is
    // replaced. An equal row: nothing is copied. So three old rows, one of each sort, give three
    // old keys, two copies and one replaced key.
    bool read(const StudentMove& move, WritesAsRead& writes, std::wstring& error)
    {
        std::vector<Record> rows, there;
        if (!Table::read(move.studentID, move.fromClassID, rows, error, &writes) ||
            !Table::read(move.studentID, move.toClassID, there, error, &writes))
            return false;
        for (Record& row : rows) {
            oldKeys.push_back(row.MarkID);
            row.ClassID = move.toClassID;
            row.MarkID = Table::keyOf(row);
            const auto stored = std::ranges::find(there, row.MarkID, &Record::MarkID);
            if (stored == there.end()) {
                copies.push_back(row);
            } else if (const Record copy = Table::replacing(*stored, row); copy != *stored) {
                replaced.push_back(stored->MarkID);
                copies.push_back(copy);
            }
        }
        return true;
    }

    std::size_t count() const { return oldKeys.size(); }
    // Also true where the old class had no rows at all, so moveStudent tests the row count beside
    // it.
    bool areCopied() const { return copies.empty(); }

    /// A row that the new class holds already under the same key gives way to the one that comes.
    bool copying(const CClass::classInfo& to, WritesAsRead& writes, std::wstring& error) const
    {
        // The deletions go in ahead of the inserts because a replaced row and its copy have the
        // same key.
        Table::deleting(replaced, writes);
        return copies.empty() || Table::inserting(copies, to, writes, error);
    }

    void deletingOld(WritesAsRead& writes) const { Table::deleting(oldKeys, writes); }

private:
    using Record = typename Table::Record;

    std::vector<std::wstring> oldKeys;
    std::vector<Record> copies;
    std::vector<std::wstring> replaced;
};

bool takesAsClass(const CClass::classInfo& record, const CClass::course& course)
{
    return std::ranges::count(record.courses, course.courseText, &CClass::course::courseText) > 0;
}

// The pointer leads into record.studentCourses and holds only until that vector grows; null means
// no entry for the course.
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

// Expects the student in `from` and not yet in `to`, as he is appended unchecked. Courses that the
// old class takes as a whole and the new one does not become his own: from Maths and Physics to a
// class with Maths only, he joins Physics as a student course. A course he took on his own is
// carried over too, unless the new class takes it as a whole and keeps no student list for it.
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
    std::size_t rows = 0, done = 0;
    bool finishing = false;
    const auto advance = [&](std::size_t steps) {
        reportSteps(progress, done + 1, done + steps, 1 + rows + classSteps);
        done += steps;
    };
    const auto moveAsStored = [&](WritesAsRead& writes, std::wstring& refusal) {
        // Local to each run, since MovingRows::read appends to its lists; rows, done and finishing
        // live outside because the progress after the write needs them.
        CClass::classInfo from, to;
        MovingRows<MarksTable> marks;
        MovingRows<CommentsTable> comments;
        if (!CClass::readClassKept(move.fromClassID, from, writes, refusal) ||
            !CClass::readClassKept(move.toClassID, to, writes, refusal) || !marks.read(move, writes, refusal) ||
            !comments.read(move, writes, refusal))
            return false;

        rows = marks.count() + comments.count();
        const bool inOldClass = hasStudent(from.students, move.studentID);
        const bool inNewClass = hasStudent(to.students, move.studentID);
        // A move that an earlier release cut off at its end has left old rows behind, each with its exact copy in the
        // new class.
        finishing = inNewClass && !inOldClass && rows > 0 && marks.areCopied() && comments.areCopied();
        // A move sent again after its reply was lost finds the student where its first try put him.
        const bool movedBefore = move.sending == Sending::again && inNewClass && !inOldClass && rows == 0;
        // Past these two refusals, a student who is not in the new class is surely in the old one,
        // which is what transferStudent relies on.
        if (inNewClass && !finishing && !movedBefore)
            return fail(refusal, L"The Student is already listed in the destination Class");
        if (!inNewClass && !inOldClass)
            return fail(refusal, L"The Student is not listed in the current Class");
        // Counts the reading step once, even if this function is run again.
        if (done == 0)
            advance(1);
        if (movedBefore)
            return true;

        if (!finishing) {
            transferStudent(move.studentID, from, to);
            if (!marks.copying(to, writes, refusal) || !comments.copying(to, writes, refusal) ||
                !CClass::writingStudents(to, writes, refusal) || !CClass::writingStudents(from, writes, refusal))
                return false;
        }
        // Runs for a finishing move too, where these deletions are all that is left to do.
        marks.deletingOld(writes);
        comments.deletingOld(writes);
        return true;
    };
    if (!writeAsRead(moveAsStored, error))
        return false;
    if (!finishing)
        advance(rows);
    // Either way the steps add up to the total: with 20 rows it is 35, made of 1 for reading, 20
    // for the rows and 14 for the classes.
    advance(finishing ? rows + classSteps : classSteps);
    return true;
}
