#pragma once

#include "Trelna/tables/common/results.h"
#include "Trelna/tables/terms.h"

#include <map>
#include <string>
#include <vector>

struct WritesAsRead; // see Trelna/tables/common/raw_table.h

/// The classes of all years: who is in each, which courses it takes and who teaches them.
///
/// A missing table is an empty one, and an empty year, stream or ID matches nothing. Lists are emptied first and come
/// in stored order. No operation's number of requests grows with the number of classes or students.
class CClass {
public:
    /// Every text is empty where there is no instructor.
    struct instructor {
        std::wstring title;
        std::wstring instructorID;
        std::wstring name;
        std::wstring surname;
        std::wstring fullName;  ///< "Mr. John Banda (T1)"
        std::wstring shortName; ///< "Mr. J. Banda"

        bool operator==(const instructor&) const = default;
    };

    struct student {
        std::wstring studentID;
        std::wstring name; ///< the first names
        std::wstring surname;

        bool operator==(const student&) const = default;
    };

    struct course {
        std::wstring courseText; ///< "Mathematics (MATH)"
        CClass::instructor instructor;

        bool operator==(const course&) const = default;
    };

    /// A course that only some students of the class take.
    struct studentCourse {
        CClass::course course;
        std::vector<student> students;

        bool operator==(const studentCourse&) const = default;
    };

    /// Storing needs only the IDs of instructors and students; reading fills in their names.
    struct classInfo {
        std::wstring classID;
        std::wstring classYear;
        std::wstring stream;
        std::wstring className;
        std::wstring programme; ///< "name (ID)"
        instructor classInstructor;
        std::vector<student> students;
        std::vector<course> courses; ///< taken by every student
        std::vector<studentCourse> studentCourses;

        bool operator==(const classInfo&) const = default;
    };

    /// What a row of marks copies from its class.
    struct classDetails {
        std::wstring programme;
        std::wstring year;
        std::wstring stream;
        std::wstring className;
    };

    using DetailsById = std::map<std::wstring, classDetails>;

    static classDetails detailsOf(const classInfo& record)
    {
        return {record.programme, record.classYear, record.stream, record.className};
    }

    struct instructorClass {
        std::wstring classID;
        bool isClassInstructor = false;
        bool takesCourse = false;

        bool operator==(const instructorClass&) const = default;
    };

    enum class courseType { classCourse, studentCourse };

    struct courseUse {
        std::wstring classID;
        std::wstring classYear;
        std::wstring instructorShortName;
        std::wstring instructorID;
        courseType type = courseType::classCourse;

        bool operator==(const courseUse&) const = default;
    };

    using Texts = std::vector<std::wstring>;

    // The table's schema texts.

    /// "Class06"
    static std::string getClassTableName();
    static std::string buildCreateClassTableSql();
    /// The name of the column at that index, counted from 0; empty for any other index.
    static std::string classColumnName(int index);

    // The StudentCourses column. Loading changes the list only on success, and fails for an empty text.

    static bool saveStudentCourses(const std::vector<studentCourse>& studentCourses, std::wstring& columnText,
                                   std::wstring& error);
    static bool loadStudentCourses(std::vector<studentCourse>& studentCourses, const std::wstring& columnText,
                                   std::wstring& error);

    /// Stores the class only while each student whom it lists exists, in one step. A class of that year, stream and
    /// name that is stored already fails with "A Class ... exists already", and `exists` set where asked.
    static bool insertClass(const classInfo& record, std::wstring& error, bool* exists = nullptr);

    /// As above; with `excludePlaced`, only while no other class of the year lists one of its students, as it is
    /// stored. Where another user put one there meanwhile, it stores nothing and names the student and that class.
    static bool insertClass(const classInfo& record, bool excludePlaced, std::wstring& error, bool* exists = nullptr);

    struct saveRules;

    /// As above, under the rules; the leader is not looked at.
    static bool insertClass(const classInfo& record, const saveRules& rules, std::wstring& error,
                            bool* exists = nullptr);

    /// "the Class Acacia of Form 1 in 2026"
    static std::wstring nameOf(const classDetails& details);

    /// Writes the record's instructor, students and both kinds of course over what the class holds, only while the
    /// class and each student, course and instructor whom it names anew exist, in one step. Reports progress seven
    /// times.
    static bool updateClass(const classInfo& record, const Progress& progress, std::wstring& error);

    /// Saves a form's edit of the class: makes what its user changed from `opened`, the class as the form read it, to
    /// `edited` in the class as it is stored at that moment (see applyClassChanges), so that what another user changed
    /// meanwhile stays; and refuses, storing nothing, where another user changed the same entry. Only while the class
    /// and each student, course and instructor whom it names anew exist, in one step. With nothing changed, it only
    /// tells whether the class is there. Reports progress seven times.
    static bool saveClassChanges(const classInfo& opened, const classInfo& edited, const Progress& progress,
                                 std::wstring& error);

    /// What a save of a form's edit holds to besides, checked in the step that writes, on the class as it is stored.
    struct saveRules {
        /// A student whom the user adds must be in no other class of the year.
        bool excludePlaced = false;
        /// A student whom the user adds must be enrolled in the class's programme during its year, as his record is
        /// stored as the class is written; see CStudent::readEnrolledAsParents.
        bool enrolledOnly = false;
        /// A new class's stream and programme must be listed by the school as the class is stored.
        bool streamAndProgrammeListed = false;
        /// Where not empty, the class must still be led by this instructor: the clearance of an Instructor.
        std::wstring leader;
    };

    /// As above, under the rules. Where another user changed an entry that the user changed too, `storedNow` becomes
    /// the class as it is stored now, with everybody's names, and the text names the field and what it holds there.
    static bool saveClassChanges(const classInfo& opened, const classInfo& edited, const saveRules& rules,
                                 const Progress& progress, classInfo& storedNow, std::wstring& error);

    /// The class's lists, its details and its people's IDs as stored, for writes that are made only while they are
    /// still so; see writeAsRead. Fails unless the class exists.
    static bool readClassKept(const std::wstring& classID, classInfo& record, WritesAsRead& writes,
                              std::wstring& error);

    /// Adds the write of the students and the student courses of the record's class.
    static bool writingStudents(const classInfo& record, WritesAsRead& writes, std::wstring& error);

    static bool deleteClass(const std::wstring& classID, std::wstring& error);

    /// Deletes the class unless one of the uses has rows, in one step; see RawTable::removeUnused.
    static bool deleteUnusedClass(const std::wstring& classID, const std::vector<RowsOf>& uses,
                                  std::vector<int>& counts, std::wstring& error);

    /// The class as what records are stored under.
    static Parent asParent(const std::wstring& classID);

    /// The student's place in the class, as what new records of the student in the class are stored under: the
    /// student, only while the class lists him or her.
    static Parent placeOf(const std::wstring& studentID, const std::wstring& classID);

    /// The class's courses, for all and for some, as they are stored now: as what a new mark is stored under, where the
    /// form checked on them that the student takes its course. Where another user changed them since, the store is
    /// refused: "The Courses of the Class ... were changed by another user meanwhile".
    static bool readCoursesAsParent(const std::wstring& classID, Parent& courses, std::wstring& error);

    /// The class as what an Instructor's new mark of one of its courses is stored under: only while he still leads the
    /// class or teaches the course in it. A course that the class gives to some of its students holds its lists as
    /// they are stored now. Where another user gave the class or the course to another instructor since, the store is
    /// refused: "Another user gave the Class ... to another instructor meanwhile ...".
    static bool readCourseClearanceAsParent(const std::wstring& classID, const std::wstring& courseText,
                                            const std::wstring& instructorID, Parent& clearance, std::wstring& error);

    /// A class in which the instructor teaches the course, or which he leads and which takes it, as what his change of
    /// the course is made under: only while he still does, as readCourseClearanceAsParent. Fails with `noClearance`
    /// where no class gives him the course.
    static bool readCourseTeachingAsParent(const std::wstring& courseText, const std::wstring& instructorID,
                                           const std::wstring& noClearance, Parent& clearance, std::wstring& error);

    /// The class as what an Instructor's record of one of its students, such as a payment, is stored under: only
    /// while he still leads the class or teaches one of its courses, as readCourseClearanceAsParent for a single
    /// course. The refusal says that his clearance does not permit him `doing` ("take its payments") any more.
    static bool readTeachingClearanceAsParent(const std::wstring& classID, const std::wstring& instructorID,
                                              const std::wstring& doing, Parent& clearance, std::wstring& error);

    /// The student as what an Instructor's change of the student's profile is written under: only while a class lists
    /// the student and the instructor still leads it or teaches one of its courses for all, or a course that he teaches
    /// to some of its students still lists the student as it is stored now. Fails with `noClearance` where no class
    /// gives him the student.
    static bool readStudentClearanceAsParent(const std::wstring& studentID, const std::wstring& instructorID,
                                             const std::wstring& noClearance, Parent& clearance, std::wstring& error);

    /// The class as what its class instructor's records are stored under: only while he still leads it.
    static Parent ledAsParent(const std::wstring& classID, const std::wstring& instructorID);

    /// The class's row while another than the instructor leads it: as a use, what keeps an Instructor from deleting a
    /// class that another user has given to another instructor since he saw it.
    static RowsOf ledByAnother(const std::wstring& classID, const std::wstring& instructorID);

    /// The classes that list the student, as what keeps the student from being deleted; and those of a stream or a
    /// programme, for the stream or the programme.
    static RowsOf classesListing(const std::wstring& studentID);
    static RowsOf classesOfStream(const std::wstring& stream);
    static RowsOf classesOfProgramme(const std::wstring& programme);

    // Whole classes, with everybody's names. Whoever has no record any more keeps the ID.

    /// Fails unless the class exists.
    static bool readClass(const std::wstring& classID, classInfo& record, std::wstring& error);

    /// `students` holds only those enrolled in the class's programme for the whole term; the student courses keep all.
    static bool readClassForTerm(const std::wstring& classID, const std::wstring& termID, classInfo& record,
                                 std::wstring& error);

    static bool readClassesOfStream(const std::wstring& year, const std::wstring& stream,
                                    std::vector<classInfo>& classes, std::wstring& error);

    /// Each class of the term's year as readClassForTerm gives it.
    static bool readClassesOfStreamForTerm(const CTerm::term& term, const std::wstring& stream,
                                           std::vector<classInfo>& classes, std::wstring& error);

    /// The classes whose ID, name, stream, instructor ID or year is the text, in one of its usual letter cases. This
    /// one does not look up the names.
    static bool searchClasses(const std::wstring& text, std::vector<classInfo>& classes, std::wstring& error);

    // Details alone, in one request.

    static bool readAllClassDetails(DetailsById& details, std::wstring& error);

    /// An ID without a class has no details, nor has any while no class has ever been stored: what is stored under it
    /// is refused as it is stored.
    static bool readClassDetails(const Texts& classIDs, DetailsById& details, std::wstring& error);

    // Class IDs.

    static bool readClassIds(const std::wstring& year, Texts& classIDs, std::wstring& error);
    static bool readClassIdsOfStream(const std::wstring& year, const std::wstring& stream, Texts& classIDs,
                                     std::wstring& error);

    /// The classes with the record's year, stream and programme, itself among them.
    static bool readClassIdsOfStreamAndProgramme(const classInfo& record, Texts& classIDs, std::wstring& error);

    static bool readClassIdsOfClassInstructor(const std::wstring& year, const std::wstring& instructorID,
                                              Texts& classIDs, std::wstring& error);

    /// The classes that the instructor leads or teaches in: of one year, or of all.
    static bool readClassIdsOfInstructor(const std::wstring& year, const std::wstring& instructorID, Texts& classIDs,
                                         std::wstring& error);
    static bool readAllClassIdsOfInstructor(const std::wstring& instructorID, Texts& classIDs, std::wstring& error);

    // What an instructor has to do with; over all years unless a year or a class is named.

    static bool readClassRolesOfInstructor(const std::wstring& instructorID, std::vector<instructorClass>& roles,
                                           std::wstring& error);

    /// Distinct course texts, not IDs: the courses taught, and every course of a class led.
    static bool readCourseIdsOfInstructor(const std::wstring& instructorID, Texts& courseTexts, std::wstring& error);
    static bool readCoursesOfClassForInstructor(const std::wstring& instructorID, const std::wstring& classID,
                                                Texts& courseTexts, std::wstring& error);

    /// Distinct IDs: all of a class led or taught as a whole, and those who take a student course taught.
    static bool readStudentIdsOfInstructor(const std::wstring& instructorID, Texts& studentIDs, std::wstring& error);
    static bool readStudentIdsOfInstructorInYear(const std::wstring& instructorID, const std::wstring& year,
                                                 Texts& studentIDs, std::wstring& error);

    /// The instructor, then whoever teaches in a class that he or she leads. Empty for an unknown instructor.
    static bool readVisibleInstructorIds(const std::wstring& instructorID, Texts& instructorIDs, std::wstring& error);

    /// The distinct courses taught, and the classes led. Leading a class adds no course here. Where asked,
    /// `changed` becomes the classes that another client stores or changes since, which the counts miss.
    static bool countInstructorClassesAndCourses(const std::wstring& instructorID, int& courses, int& classes,
                                                 std::wstring& error, RowsOf* changed = nullptr);

    // Students.

    /// Appends each class of the student: its ID as `courseText`, and its class instructor. Fails when that
    /// instructor has no record any more.
    static bool readClassInstructorsOfStudent(const std::wstring& studentID, std::vector<course>& classes,
                                              std::wstring& error);

    /// Keeps in the list only the students who are in no class of that year.
    static bool readStudentIdsOfYear(Texts& studentIDs, const std::wstring& year, std::wstring& error);

    static bool countClassesOfStudent(const std::wstring& studentID, int& count, std::wstring& error);

    // Courses, recognised by the ID in their text.

    /// One use for each class; where a class holds the course both ways, the student course. Fails for an empty text,
    /// and when an instructor has no record any more.
    static bool readClassCourseUse(const std::wstring& courseText, std::vector<courseUse>& uses, std::wstring& error);

    /// A class that holds the course both ways counts twice. Where asked, `changed` becomes the classes that
    /// another client stores or changes since, which the count misses.
    static bool countClassesOfCourse(const std::wstring& courseText, int& count, std::wstring& error,
                                     RowsOf* changed = nullptr);

    static bool countClassesOfProgramme(const std::wstring& programme, int& count, std::wstring& error);
    static bool countClassesOfStream(const std::wstring& stream, int& count, std::wstring& error);
};

// What follows from a class that has been read.

/// "2026 Form 1 East"
std::wstring makeClassId(const std::wstring& year, const std::wstring& stream, const std::wstring& className);

std::vector<std::wstring> studentIdsOf(const std::vector<CClass::student>& students);
bool hasStudent(const std::vector<CClass::student>& students, const std::wstring& studentID);

/// Takes the students off the class's list and out of its student courses. One that is left without students goes.
void removeStudents(CClass::classInfo& record, const std::vector<std::wstring>& studentIDs);

/// The class courses, then the student courses. A course that is held both ways comes twice.
std::vector<CClass::course> allCoursesOf(const CClass::classInfo& record);

/// Whether the student takes the course, by its text, as the marks go by it: a student course only those whom it lists,
/// and a course for the whole class every student.
bool takesCourse(const CClass::classInfo& record, const std::wstring& courseText, const std::wstring& studentID);

/// The class courses, then the student courses that list the student, once for each listing.
std::vector<CClass::course> coursesOfStudent(const CClass::classInfo& record, const std::wstring& studentID);

std::vector<std::wstring> courseTextsOf(const std::vector<CClass::course>& courses);

/// The distinct IDs of all the classes' courses of both kinds: what to ask of CCourse::readCourses.
std::vector<std::wstring> courseIdsOf(const std::vector<CClass::classInfo>& classes);

/// Those of the class's students who take the course, in the class's order: all, unless a student course with that
/// text lists some.
std::vector<CClass::student> studentsOfCourse(const CClass::classInfo& record, const std::wstring& courseText);
