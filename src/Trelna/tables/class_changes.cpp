#include "Trelna/tables/class_changes.h"

#include "Trelna/core/texts.h"
#include "Trelna/tables/common/distinct.h"
#include "Trelna/tables/common/raw_table.h"
#include "platform/system/failure.h"
#include "platform/system/text.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

using Class = CClass::classInfo;
using Texts = std::vector<std::wstring>;

std::wstring idOf(const CClass::course& course)
{
    return textInParentheses(course.courseText);
}

std::wstring idOfStudentCourse(const CClass::studentCourse& studentCourse)
{
    return idOf(studentCourse.course);
}

template <class Record>
auto* classCourseOf(Record& record, const std::wstring& courseID)
{
    const auto found = std::ranges::find(record.courses, courseID, idOf);
    return found == record.courses.end() ? nullptr : &*found;
}

template <class Record>
auto* studentCourseOf(Record& record, const std::wstring& courseID)
{
    const auto found = std::ranges::find(record.studentCourses, courseID, idOfStudentCourse);
    return found == record.studentCourses.end() ? nullptr : &*found;
}

/// How a class lists a course, by what it stores of it.
struct Listing {
    std::wstring courseText;
    std::wstring instructorID;

    bool operator==(const Listing&) const = default;
};

std::optional<Listing> listingOf(const CClass::course* course)
{
    if (!course)
        return std::nullopt;
    return Listing{course->courseText, course->instructor.instructorID};
}

/// A course's two entries in a class: for the whole class, and for some of its students, whom the students' own
/// entries tell.
struct CourseEntries {
    std::optional<Listing> forAll;
    std::optional<Listing> forSome;

    bool operator==(const CourseEntries&) const = default;
};

CourseEntries entriesOf(const Class& record, const std::wstring& courseID)
{
    const auto* forSome = studentCourseOf(record, courseID);
    return {listingOf(classCourseOf(record, courseID)), listingOf(forSome ? &forSome->course : nullptr)};
}

bool takes(const Class& record, const std::wstring& studentID, const std::wstring& courseID)
{
    const auto* studentCourse = studentCourseOf(record, courseID);
    return studentCourse && hasStudent(studentCourse->students, studentID);
}

/// What a save does with one entry that a form may have changed: leave it as it is stored, take the user's, or refuse
/// because another user changed it meanwhile to something else.
enum class Merge { keep, take, clash };

template <class Entry>
Merge mergeOf(const Entry& opened, const Entry& edited, const Entry& stored)
{
    if (opened == edited || stored == edited)
        return Merge::keep;
    return stored == opened ? Merge::take : Merge::clash;
}

Texts courseIdsOf(const Class& opened, const Class& edited)
{
    DistinctTexts courseIDs;
    for (const Class* record : {&opened, &edited})
        for (const auto& course : allCoursesOf(*record))
            courseIDs.add(idOf(course));
    return courseIDs.list();
}

Texts studentIdsOf(const Class& opened, const Class& edited)
{
    DistinctTexts studentIDs;
    studentIDs.addAll(studentIdsOf(opened.students));
    studentIDs.addAll(studentIdsOf(edited.students));
    return studentIDs.list();
}

/// Who takes which student course, in one of the two: each student and course ID once.
std::vector<std::pair<std::wstring, std::wstring>> placesInStudentCourses(const Class& opened, const Class& edited)
{
    std::vector<std::pair<std::wstring, std::wstring>> places;
    for (const Class* record : {&opened, &edited})
        for (const auto& [course, students] : record->studentCourses)
            for (const auto& student : students)
                if (!std::ranges::count(places, std::pair{student.studentID, idOf(course)}))
                    places.emplace_back(student.studentID, idOf(course));
    return places;
}

/// What the refusals call the entries.
class EntryNames {
public:
    EntryNames(const Class& opened, const Class& edited) : opened{opened}, edited{edited} {}

    std::wstring place(const std::wstring& studentID) const
    {
        return L"The place of " + student(studentID) + L" in the Class " + edited.classID;
    }

    std::wstring course(const std::wstring& courseID) const
    {
        return L"The Course " + courseText(courseID) + L" of the Class " + edited.classID;
    }

    std::wstring classInstructor() const { return L"The Class Instructor of the Class " + edited.classID; }

private:
    std::wstring courseText(const std::wstring& courseID) const
    {
        for (const Class* record : {&edited, &opened})
            for (const auto& course : allCoursesOf(*record))
                if (idOf(course) == courseID)
                    return course.courseText;
        return courseID;
    }

    std::wstring student(const std::wstring& studentID) const
    {
        for (const Class* record : {&edited, &opened})
            for (const auto& student : record->students)
                if (student.studentID == studentID && !student.name.empty())
                    return student.name + L" " + student.surname + L" (" + studentID + L")";
        return studentID;
    }

    const Class& opened;
    const Class& edited;
};

std::wstring goneText(const std::wstring& name)
{
    return goneText(Parent{nullptr, {}, name});
}

/// Gives the course the entries that the user made of it: for the whole class, for some of its students, or none. A
/// student course that goes must not take with it anybody whom another user has enrolled in it meanwhile.
bool relistCourse(Class& result, const std::wstring& courseID, const Class& opened, const Class& edited,
                  const EntryNames& names, bool userWins, std::wstring& refusal)
{
    if (const auto* course = classCourseOf(edited, courseID)) {
        if (auto* listed = classCourseOf(result, courseID))
            *listed = *course;
        else
            result.courses.push_back(*course);
    } else {
        std::erase_if(result.courses, [&](const auto& listed) { return idOf(listed) == courseID; });
    }

    if (const auto* studentCourse = studentCourseOf(edited, courseID)) {
        if (auto* listed = studentCourseOf(result, courseID))
            listed->course = studentCourse->course;
        else
            result.studentCourses.push_back({studentCourse->course, {}}); // whom it has comes next
        return true;
    }
    if (const auto* listed = studentCourseOf(result, courseID); listed && !userWins) {
        const auto* before = studentCourseOf(opened, courseID);
        for (const auto& student : listed->students)
            if (!before || !hasStudent(before->students, student.studentID))
                return fail(refusal, changedMeanwhileText(names.course(courseID)));
    }
    std::erase_if(result.studentCourses, [&](const auto& listed) { return idOfStudentCourse(listed) == courseID; });
    return true;
}

/// Enrols the student in the student course, or takes the student out of it, as the user did.
bool placeInStudentCourse(Class& result, const std::wstring& studentID, const std::wstring& courseID, bool takesIt,
                          const EntryNames& names, bool userWins, std::wstring& refusal)
{
    auto* listed = studentCourseOf(result, courseID);
    if (!takesIt) {
        if (listed)
            std::erase_if(listed->students, [&](const auto& student) { return student.studentID == studentID; });
        return true;
    }
    if (listed) {
        if (!hasStudent(listed->students, studentID))
            listed->students.push_back({studentID});
        return true;
    }
    // Another user has taken the course off the class meanwhile, or given it to all.
    return userWins || fail(refusal, classCourseOf(result, courseID) ? changedMeanwhileText(names.course(courseID))
                                                                     : goneText(names.course(courseID)));
}

/// A student who takes a student course but whom the class no longer lists: where the user listed the student, another
/// user has taken the student's place away meanwhile; where the user took the student off, another user has enrolled
/// the student meanwhile.
bool checkPlaces(const Class& result, const Class& opened, const Class& edited, const EntryNames& names,
                 std::wstring& refusal)
{
    for (const auto& [course, students] : result.studentCourses)
        for (const auto& student : students)
            if (!hasStudent(result.students, student.studentID)) {
                if (hasStudent(edited.students, student.studentID))
                    return fail(refusal, goneText(names.place(student.studentID)));
                if (hasStudent(opened.students, student.studentID))
                    return fail(refusal, changedMeanwhileText(names.place(student.studentID)));
            }
    return true;
}

/// Makes the user's changes in `result`, the class as it is stored. Where another user changed the same entry, it
/// refuses and names it in `clash`; or, where the user wins, takes the user's.
bool merge(Class& result, const Class& opened, const Class& edited, bool userWins, ClassClash& clash,
           std::wstring& refusal)
{
    const EntryNames names{opened, edited};
    const Class stored = result;
    clash = {};
    // The class instructor and the courses are all looked at, so that one refusal names each of them that clashed.
    const auto clashes = [&](ClassClash found, const std::wstring& text) {
        if (clash.entry == ClassClash::Entry::none) {
            clash.entry = found.entry;
            clash.courseID = found.courseID;
            refusal = text;
        }
        if (found.entry == ClassClash::Entry::classInstructor)
            clash.classInstructor = true;
        else
            clash.courseIDs.push_back(found.courseID);
    };
    const auto winner = [&](Merge merge) { return merge == Merge::clash && userWins ? Merge::take : merge; };

    switch (winner(mergeOf(opened.classInstructor.instructorID, edited.classInstructor.instructorID,
                           stored.classInstructor.instructorID))) {
    case Merge::clash:
        clashes({ClassClash::Entry::classInstructor}, changedMeanwhileText(names.classInstructor()));
        break;
    case Merge::take: result.classInstructor = edited.classInstructor; break;
    case Merge::keep: break;
    }

    for (const auto& courseID : courseIdsOf(opened, edited))
        switch (
            winner(mergeOf(entriesOf(opened, courseID), entriesOf(edited, courseID), entriesOf(stored, courseID)))) {
        case Merge::clash:
            clashes({ClassClash::Entry::course, courseID}, changedMeanwhileText(names.course(courseID)));
            break;
        case Merge::take:
            if (!relistCourse(result, courseID, opened, edited, names, userWins, refusal)) {
                clash = {ClassClash::Entry::course, courseID};
                return false;
            }
            break;
        case Merge::keep: break;
        }
    if (clash.entry != ClassClash::Entry::none)
        return false;

    for (const auto& studentID : studentIdsOf(opened, edited)) {
        const bool listed = hasStudent(edited.students, studentID);
        if (mergeOf(hasStudent(opened.students, studentID), listed, hasStudent(stored.students, studentID)) !=
            Merge::take)
            continue;
        if (listed)
            result.students.push_back(*std::ranges::find(edited.students, studentID, &CClass::student::studentID));
        else
            std::erase_if(result.students, [&](const auto& student) { return student.studentID == studentID; });
    }

    for (const auto& [studentID, courseID] : placesInStudentCourses(opened, edited)) {
        const bool takesIt = takes(edited, studentID, courseID);
        if (mergeOf(takes(opened, studentID, courseID), takesIt, takes(stored, studentID, courseID)) == Merge::take &&
            !placeInStudentCourse(result, studentID, courseID, takesIt, names, userWins, refusal)) {
            clash = {ClassClash::Entry::place};
            return false;
        }
    }

    if (userWins) {
        // Nobody takes a student course whom the class does not list.
        for (auto& studentCourse : result.studentCourses)
            std::erase_if(studentCourse.students,
                          [&](const auto& student) { return !hasStudent(result.students, student.studentID); });
    } else if (!checkPlaces(result, opened, edited, names, refusal)) {
        clash = {ClassClash::Entry::place};
        return false;
    }
    // As on the form, a student course that nobody takes any more goes; one that was stored so stays as it was.
    std::erase_if(result.studentCourses, [&](const auto& studentCourse) {
        const auto* before = studentCourseOf(stored, idOfStudentCourse(studentCourse));
        return studentCourse.students.empty() && !(before && before->students.empty());
    });
    return true;
}

} // namespace

Class storedPartOf(const Class& record)
{
    const auto byId = [](CClass::instructor& instructor) { instructor = {.instructorID = instructor.instructorID}; };
    Class lists{.classInstructor = record.classInstructor,
                .students = record.students,
                .courses = record.courses,
                .studentCourses = record.studentCourses};
    byId(lists.classInstructor);
    for (auto& student : lists.students)
        student = {student.studentID};
    for (auto& course : lists.courses)
        byId(course.instructor);
    for (auto& [course, students] : lists.studentCourses) {
        byId(course.instructor);
        for (auto& student : students)
            student = {student.studentID};
    }
    return lists;
}

bool changesClass(const Class& opened, const Class& edited)
{
    return storedPartOf(opened) != storedPartOf(edited);
}

bool applyClassChanges(const Class& opened, const Class& edited, Class& stored, std::wstring& refusal)
{
    ClassClash clash;
    return applyClassChanges(opened, edited, stored, refusal, clash);
}

bool applyClassChanges(const Class& opened, const Class& edited, Class& stored, std::wstring& refusal,
                       ClassClash& clash)
{
    // Where nobody else has changed the class, it becomes what the user made of it, in the order that the form shows.
    if (storedPartOf(stored) == storedPartOf(opened)) {
        stored = edited;
        return true;
    }
    Class result = stored;
    if (!merge(result, opened, edited, false, clash, refusal))
        return false;
    stored = std::move(result);
    return true;
}

Class rebasedClassChanges(const Class& opened, const Class& edited, const Class& stored)
{
    Class result = stored;
    ClassClash clash;
    std::wstring ignored;
    if (storedPartOf(stored) == storedPartOf(opened))
        return edited;
    merge(result, opened, edited, true, clash, ignored);
    return result;
}

namespace {

std::wstring shownName(const CClass::instructor& instructor)
{
    return instructor.shortName.empty() ? instructor.instructorID : instructor.shortName;
}

/// The line of a course that another user changed meanwhile.
std::wstring courseClashText(const std::wstring& courseID, const Class& opened, const Class& edited,
                             const Class& stored)
{
    const auto nameOf = shownName;
    const EntryNames names{stored, edited};
    const std::wstring course = names.course(courseID);
    const auto* forAll = classCourseOf(stored, courseID);
    const auto* forSome = studentCourseOf(stored, courseID);
    if (!forAll && !forSome)
        return course + L" was removed by another user meanwhile. Nothing is saved: Save again to store what you "
                        L"typed.";
    // Their entry is told by what tells it from the user's, or, where the user removed the course, from the opened one.
    const Class& other = entriesOf(edited, courseID) == CourseEntries{} ? opened : edited;
    const auto* mine = classCourseOf(other, courseID);
    const auto* mineForSome = studentCourseOf(other, courseID);
    const CClass::course& theirs = forAll ? *forAll : forSome->course;
    const CClass::course* ours = mine ? mine : mineForSome ? &mineForSome->course : nullptr;
    if (!ours || ours->instructor.instructorID != theirs.instructor.instructorID)
        return fieldChangedMeanwhileText(L"Course Instructor", course, nameOf(theirs.instructor));
    Texts takers;
    if (forSome)
        for (const auto& student : forSome->students) {
            const auto* listed = &student;
            if (const auto found = std::ranges::find(stored.students, student.studentID, &CClass::student::studentID);
                found != stored.students.end())
                listed = &*found;
            takers.push_back(listed->name.empty()
                                 ? listed->studentID
                                 : listed->name + L" " + listed->surname + L" (" + listed->studentID + L")");
        }
    return fieldChangedMeanwhileText(L"Students", course, forAll ? L"the whole class" : join(takers, L"; "));
}

} // namespace

std::wstring clashText(const ClassClash& clash, const Class& opened, const Class& edited, const Class& stored)
{
    using enum ClassClash::Entry;
    if (clash.entry != classInstructor && clash.entry != course)
        return {};
    Texts lines;
    if (clash.classInstructor || (clash.entry == classInstructor && clash.courseIDs.empty()))
        lines.push_back(fieldChangedMeanwhileText(L"Class Instructor", L"The Class " + edited.classID,
                                                  shownName(stored.classInstructor)));
    Texts courseIDs = clash.courseIDs;
    if (courseIDs.empty() && clash.entry == course)
        courseIDs.push_back(clash.courseID);
    for (const auto& courseID : courseIDs)
        lines.push_back(courseClashText(courseID, opened, edited, stored));
    return join(lines, L"\n");
}
