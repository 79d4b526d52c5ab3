/*
 * Runs CClass against a test server: the stored form of a class, its readers, searches and counts,
 * and what a save does when another user writes first. Shared constants describe three classes and
 * their people. ClassTableTest starts without classes, while ClassesTest stores all three with
 * their term, instructors and students. Classes go in with people's IDs alone, so the names that a
 * test reads back must have been looked up. The tests of concurrent saves hook an action in front
 * of a chosen request, then check both the message and the row that is left.
 */
#include "Trelna/tables/class_changes.h"
#include "Trelna/tables/courses.h"
#include "Trelna/tables/instructors.h"
#include "Trelna/tables/students.h"
#include "parents_fixture.h"
#include "platform/system/text.h"
#include "support/server/server_test.h"

using namespace std::string_literals;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using Class = CClass::classInfo;
using Texts = CClass::Texts;
using enum CClass::courseType;

// A course text ends with its ID in brackets. The dollar signs in `money` are there because the
// stored course list also uses that sign, between a course and its instructor.
const std::wstring junior = L"Junior (J)";
const std::wstring maths = L"Maths (M)";
const std::wstring money = L"US$ (E$1)";
const std::wstring art = L"Art (A)";

// The first name is in lower case on purpose: the full name keeps it as it is, while the short
// name takes a capital initial.
const CClass::instructor banda{L"Mr.", L"T1", L"john", L"Banda", L"Mr. john Banda (T1)", L"Mr. J. Banda"};
// This ID contains the sign that separates course and instructor, and the initial Š is not ASCII,
// so cutting the name by bytes would break the short name.
const CClass::instructor cerna{L"Ms.", L"T$2", L"Šárka", L"Černá", L"Ms. Šárka Černá (T$2)", L"Ms. Š. Černá"};
const CClass::instructor obi{L"Dr.", L"T3", L"Ada", L"Obi", L"Dr. Ada Obi (T3)", L"Dr. A. Obi"};

// S1 is the beginning of S10, so a search that compared parts of IDs would mix up Ann and Bob.
const CClass::student ann{L"S1", L"Ann Mary", L"O'Neil"};
const CClass::student bob{L"S10", L"Bob Mary", L"Ray"};
const CClass::student cyril{L"S2", L"Cyril Mary", L"Dvořák"};

// The programme is the same for all classes, and the ID is built from year, stream and name, as in
// "2026 Form 1 West". A test that changes the year of a copy therefore has to make its ID again.
Class makeClass(const std::wstring& year, const std::wstring& stream, const std::wstring& name,
                const CClass::instructor& classInstructor, std::vector<CClass::student> students,
                std::vector<CClass::course> courses, std::vector<CClass::studentCourse> studentCourses = {})
{
    return {makeClassId(year, stream, name),
            year,
            stream,
            name,
            junior,
            classInstructor,
            students,
            courses,
            studentCourses};
}

// Constants in one source file are initialised from top to bottom, so the classes must stay below
// the people and courses that they copy. The students are deliberately not in the order of their
// IDs, which lets the tests see that the stored order is kept.
const Class west = makeClass(L"2026", L"Form 1", L"West", banda, {cyril, bob, ann}, {{maths, cerna}, {money, cerna}},
                             {{{art, obi}, {ann, bob}}});
// East has no instructor and no students, and holds Art both as a course of the class and as a
// student course that nobody takes.
const Class east = makeClass(L"2026", L"Form 1", L"East", {}, {}, {{art, banda}}, {{{art, obi}, {}}});
// Its course has the ID M, like Maths in West, but another name, which shows where courses are
// matched by ID and where by their whole text.
const Class former = makeClass(L"2024", L"Form 2", L"North", cerna, {bob}, {{L"Old maths (M)", banda}});

/// The record as a form hands it over: people by their IDs alone.
Class withoutNames(Class record)
{
    // The designated initialiser resets the fields that it does not name, so title, names, full
    // name and short name become empty.
    const auto stripInstructor = [](CClass::instructor& one) { one = {.instructorID = one.instructorID}; };
    const auto stripStudents = [](std::vector<CClass::student>& students) {
        for (auto& student : students)
            student = {student.studentID};
    };
    stripInstructor(record.classInstructor);
    stripStudents(record.students);
    for (auto& course : record.courses)
        stripInstructor(course.instructor);
    // The people of the student courses are separate copies of those in the class and need
    // stripping as well.
    for (auto& [course, students] : record.studentCourses) {
        stripInstructor(course.instructor);
        stripStudents(students);
    }
    return record;
}

// Stores no classes itself, so its tests can look at a missing table or write rows of their own.
class ClassTableTest : public ServerTest {
protected:
    /// What a reader gives, as in `textsOf(CClass::readClassIds, L"2026")`.
    Texts textsOf(auto reader, const auto&... keys)
    {
        // The list is not empty at the start, so a reader that added to its output without
        // clearing it would fail.
        Texts texts{L"left over"};
        // Works for readers that take their keys first and then the output and the error, however
        // many keys there are.
        EXPECT_TRUE(reader(keys..., texts, error)) << error;
        return texts;
    }

    int countOf(auto counter, const std::wstring& key)
    {
        // Minus one is no possible count, so a zero must have been written by the counter.
        int count = -1;
        EXPECT_TRUE(counter(key, count, error)) << error;
        return count;
    }

    int classesOfCourse(const std::wstring& courseText)
    {
        return countOf([](auto&... arguments) { return CClass::countClassesOfCourse(arguments...); }, courseText);
    }

    // Several tests and their hooks share this object, and a later read overwrites it. A test that
    // needs the class as first read keeps a copy.
    Class read;
    std::vector<Class> classes;
};

/// The three classes, their people and a term that Bob joins a day late.
class ClassesTest : public ClassTableTest {
protected:
    // The people are stored before the classes that refer to them, and the classes in the order
    // West, East, North, which is the order that the lists below expect.
    void SetUp() override
    {
        ASSERT_OK(CTerm::insertTerm({L"T", L"2026", L"One", L"12-Jan-2026", L"10-Apr-2026"}, error));
        for (const auto& person : {banda, cerna, obi}) {
            const CInstructor::instructor instructor{person.instructorID, person.title, person.name, person.surname};
            ASSERT_OK(CInstructor::insertInstructor(instructor, {}, error) == Inserted::all);
        }
        std::vector<CStudent::student> students;
        for (const auto& person : {ann, bob, cyril}) {
            // The term begins on 12 January and Bob's enrolment on the 13th, so he is not enrolled
            // throughout it.
            const Enrolment enrolment{junior, person == bob ? L"13-Jan-2026" : L"12-Jan-2026", L"10-Apr-2026"};
            // The constants hold first and second name together, the records hold them apart: "Ann
            // Mary" is cut at the space to "Ann", and a read has to join the two again.
            students.push_back({.studentID = person.studentID,
                                .name = person.name.substr(0, person.name.find(L' ')),
                                .secondName = L"Mary",
                                .surname = person.surname,
                                .enrolmentSlots = {enrolment}});
        }
        ASSERT_OK(CStudent::insertStudents(students, error));
        for (const auto& record : {west, east, former}) {
            storeWhomItNames(record);
            // Leaves out the names, so a later read equal to the full constant proves that they
            // came from the records of the people.
            ASSERT_OK(CClass::insertClass(withoutNames(record), error));
        }
    }
};

} // namespace

TEST_F(ClassTableTest, HasItsStoredForm)
{
    Class record = west;
    // One letter for each field shows where it lands in the archive. The instructor is given as t,
    // i, n, s, f, h and stored as f, i, n, h, s, t, with the course after that.
    record.studentCourses = {{{L"c", {L"t", L"i", L"n", L"s", L"f", L"h"}}, {}}, {{L"d"}, {{L"1", L"ř", L"z"}}}};
    storeWhomItNames(record);
    ASSERT_OK(CClass::insertClass(record, error));

    EXPECT_EQ(createTextOf("Class06"),
              "CREATE TABLE Class06(ClassID text primary key not null, ClassYear text not null, Stream text not null, "
              "ClassName text not null, Programme text not null, ClassInstructor text not null, Students text, "
              "Courses text, StudentCourses text)");
    // Students are IDs on lines of their own, and a course line is the course, a dollar sign and
    // the instructor's ID. In "US$ (E$1)$T$2" neither the first nor the last dollar sign is the
    // separator, but the one after the closing bracket.
    EXPECT_EQ(scalar("SELECT ClassID || '|' || ClassInstructor || '|' || Students || '|' || Courses FROM Class06"),
              "2026 Form 1 West|T1|S2\nS10\nS1|Maths (M)$T$2\nUS$ (E$1)$T$2");
    // Unlike the two plain lists, the student courses are stored with the names of instructors and
    // students, not just their IDs.
    EXPECT_EQ(archiveOf("SELECT StudentCourses FROM Class06"),
              "0 0 2 0 0 0 0 0 0 0 1 f\0 1 i\0 1 n\0 1 h\0 1 s\0 1 t\0 1 c\0 0 0 0 0 "
              "0  0  0  0  0  0  1 d\0 1 0 0 0 1 1\0 1 \x59\x01 1 z\0"s);

    // Blank lines are passed over, and so is "$T1", an instructor without a course. "Art (A)" has
    // no separator and is read as a course without an instructor.
    server.sql("UPDATE Class06 SET Students = '\nS1\n\n', Courses = '\n$T1\nArt (A)\n', StudentCourses = ''");
    ASSERT_OK(CClass::readClass(west.classID, read, error));
    EXPECT_THAT(studentIdsOf(read.students), ElementsAre(L"S1"));
    EXPECT_THAT(allCoursesOf(read), ElementsAre(CClass::course{art}));

    server.sql("UPDATE Class06 SET StudentCourses = 'damaged'");
    EXPECT_FAILS_WITH(CClass::readClass(west.classID, read, error), L"zlib error");
    Texts texts;
    // The courses of an instructor include student courses, so an unreadable value fails this list
    // too instead of shortening it.
    EXPECT_FAILS_WITH(CClass::readCourseIdsOfInstructor(L"T1", texts, error), L"zlib error");
}

TEST_F(ClassTableTest, NamesItsSchemaAndCodesItsStudentCoursesAsItStoresThem)
{
    storeWhomItNames(west);
    ASSERT_OK(CClass::insertClass(west, error));
    EXPECT_EQ(CClass::getClassTableName(), "Class06");
    EXPECT_EQ(CClass::buildCreateClassTableSql(), createTextOf("Class06") + ";");
    // Columns count from 0 in the order of the table: ClassID is 0, ClassInstructor 5 and
    // StudentCourses 8. Positions outside that range, 9 and -1, have an empty name.
    const std::pair<int, const char*> columns[] = {
        {0, "ClassID"}, {5, "ClassInstructor"}, {8, "StudentCourses"}, {9, ""}, {-1, ""}};
    for (const auto& [index, name] : columns)
        EXPECT_EQ(CClass::classColumnName(index), name) << index;

    std::wstring text;
    ASSERT_OK(CClass::saveStudentCourses(west.studentCourses, text, error));
    // The text made by the public function must be the very text that the insert stores, or the
    // two would not be able to read each other's values.
    EXPECT_EQ(toNarrow(text), scalar("SELECT StudentCourses FROM Class06"));
    std::vector<CClass::studentCourse> loaded;
    ASSERT_OK(CClass::loadStudentCourses(loaded, text, error));
    EXPECT_EQ(loaded, west.studentCourses);

    for (const wchar_t* damaged : {L"", L"damaged", L"eJwDAAAAAAE="}) {
        // Cleared so that the error checked below must come from this round.
        error.clear();
        EXPECT_FALSE(CClass::loadStudentCourses(loaded, damaged, error)) << damaged;
        EXPECT_NE(error, L"") << damaged;
        // A failed load leaves the output as it was, so the courses loaded before the loop survive
        // each damaged text.
        EXPECT_EQ(loaded, west.studentCourses) << damaged;
    }
}

TEST_F(ClassTableTest, IsEmptyWhileItIsMissing)
{
    // A missing table counts as a table without rows for lists and counts, while asking for one
    // particular class is an error.
    EXPECT_THAT(textsOf(CClass::readClassIds, L"2026"), IsEmpty());
    EXPECT_THAT(textsOf(CClass::readStudentIdsOfInstructor, L"T1"), IsEmpty());
    EXPECT_EQ(countOf(CClass::countClassesOfStream, L"Form 1"), 0);
    EXPECT_FAILS_WITH(CClass::readClass(west.classID, read, error), L"The Class 2026 Form 1 West no longer exists");
}

TEST_F(ClassTableTest, TellsHowACourseIsUsedOverTheYears)
{
    for (const auto& person : {banda, obi}) {
        const CInstructor::instructor instructor{person.instructorID, person.title, person.name, person.surname};
        ASSERT_OK(CInstructor::insertInstructor(instructor, {}, error) == Inserted::all);
    }
    // Puts the three findings into one line, so a row of the table below can state the whole
    // expected result.
    const auto summary = [&] {
        CCourse::courseAnalytics analytics;
        EXPECT_TRUE(CCourse::analyseCourseUse(art, analytics, error)) << error;
        return analytics.yearsInUse + L"; " + analytics.courseType + L"; " + analytics.predominantInstructor;
    };
    EXPECT_EQ(summary(), L"Not used; Neutral; None");

    // The rows build on each other: each expected text describes all classes added so far. After
    // the third, Art is a student course twice and a class course once, and Obi teaches it twice
    // against Banda's once. The fourth makes both pairs equal, hence "Neutral" and "None". The
    // fifth has no instructor, so it tips the type but leaves the instructors tied.
    const std::tuple<const wchar_t*, CClass::courseType, CClass::instructor, const wchar_t*> addedInTurn[] = {
        {L"2020", classCourse, banda, L"1 year streak (2020-2020); Exclusively a Class Course; Mr. J. Banda (T1)"},
        {L"2022", studentCourse, obi, L"2 of 3 years (2020-2022); Neutral; None"},
        {L"2020", studentCourse, obi, L"2 of 3 years (2020-2022); Predominantly a Student Course; Dr. A. Obi (T3)"},
        {L"2021", classCourse, banda, L"3 year streak (2020-2022); Neutral; None"},
        {L"2021", classCourse, {}, L"3 year streak (2020-2022); Predominantly a Class Course; None"},
    };
    // The running number is the class name, which keeps the IDs apart where a year occurs twice.
    for (int number = 0; const auto& [year, type, instructor, expected] : addedInTurn) {
        // Each class also holds Maths under Obi, which must not count towards the use of Art.
        auto record = makeClass(year, L"Form 1", std::to_wstring(++number), {}, {}, {{maths, obi}});
        if (type == classCourse)
            record.courses.push_back({art, instructor});
        else
            record.studentCourses.push_back({{art, instructor}});
        storeWhomItNames(record);
        ASSERT_OK(CClass::insertClass(record, error));
        EXPECT_EQ(summary(), expected);
    }
    // Takes the class courses out of all rows, so only the two student courses of the second and
    // third class remain.
    server.sql("UPDATE Class06 SET Courses = ''");
    EXPECT_THAT(summary(), testing::HasSubstr(L"Exclusively a Student Course"));
}

TEST_F(ClassesTest, AreReadWithEverybodysNames)
{
    ASSERT_OK(CClass::readClass(west.classID, read, error));
    EXPECT_EQ(read, west);
    ASSERT_OK(CClass::readClassesOfStream(L"2026", L"Form 1", classes, error));
    // The classes come in the order in which they were stored, not by name, and the one of 2024
    // stays out.
    EXPECT_THAT(classes, ElementsAre(west, east));
}

TEST_F(ClassesTest, OfATermHoldThoseEnrolledThroughoutIt)
{
    Class expected = west;
    // Bob leaves the list of the class but stays among the students of Art: the selection by
    // enrolment does not reach into the student courses.
    expected.students = {cyril, ann};
    ASSERT_OK(CClass::readClassForTerm(west.classID, L"T", read, error));
    EXPECT_EQ(read, expected);

    CTerm::term term;
    // The term is read before the requests are counted, so this read is not among the three.
    ASSERT_OK(CTerm::readTerm(L"T", term, error));
    const auto requestsBefore = requestCount();
    ASSERT_OK(CClass::readClassesOfStreamForTerm(term, L"Form 1", classes, error));
    EXPECT_EQ(requestCount() - requestsBefore, 3u);
    EXPECT_THAT(classes, ElementsAre(expected, east));

    EXPECT_FAILS_WITH(CClass::readClassForTerm(west.classID, L"gone", read, error),
                      L"The Term/Semester gone no longer exists");

    // The students are enrolled in the Junior programme. Once the class belongs to another
    // programme, none of them is enrolled in it, whatever their dates.
    server.sql("UPDATE Class06 SET Programme = 'Senior (S)'");
    ASSERT_OK(CClass::readClassForTerm(west.classID, L"T", read, error));
    EXPECT_THAT(read.students, IsEmpty());
}

TEST_F(ClassesTest, KeepTheIdsOfPeopleWhoHaveNoRecordAnyMore)
{
    // Deleting a person does not touch the classes, which go on holding the ID.
    ASSERT_OK(CInstructor::deleteInstructor(L"T1", error));
    ASSERT_OK(CStudent::deleteStudent(cyril.studentID, error));

    ASSERT_OK(CClass::readClass(west.classID, read, error));
    // The ID is kept and a placeholder with the ID in it stands in for the full name, while the
    // other names stay empty.
    EXPECT_EQ(read.classInstructor,
              (CClass::instructor{.instructorID = L"T1", .fullName = L"Unknown Instructor (T1)"}));
    // Cyril keeps his place in the list with nothing but his ID.
    EXPECT_THAT(read.students, ElementsAre(CClass::student{cyril.studentID}, bob, ann));
    ASSERT_OK(CClass::readClassForTerm(west.classID, L"T", read, error));
    // Cyril has no enrolment without a record and Bob joins late, so Ann alone is left.
    EXPECT_THAT(read.students, ElementsAre(ann));

    std::vector<CClass::course> ofStudent;
    // These readers report the instructor by name, and a missing record is an error for them
    // instead of a placeholder.
    EXPECT_FAILS_WITH(CClass::readClassInstructorsOfStudent(ann.studentID, ofStudent, error),
                      L"The Instructor T1 no longer exists");
    std::vector<CClass::courseUse> uses;
    EXPECT_FAILS_WITH(CClass::readClassCourseUse(maths, uses, error), L"The Instructor T1 no longer exists");
    EXPECT_THAT(textsOf(CClass::readVisibleInstructorIds, L"T1"), IsEmpty());
}

TEST_F(ClassesTest, AreChangedInOneRequestAfterTheReadOfWhomTheyListAndDeleted)
{
    Class changed = makeClass(L"2026", L"Form 1", L"West", obi, {bob}, {{art, banda}});
    // An update does not write the programme. The expectation at the end goes back to Junior to
    // show this.
    changed.programme = L"Never written (N)";
    std::vector<int> percentages;
    const Progress progress = [&](int percent) { percentages.push_back(percent); };
    const auto requestsBefore = requestCount();
    ASSERT_OK(CClass::updateClass(changed, progress, error));
    // One request reads the people whom the class lists, the other writes the class.
    EXPECT_EQ(requestCount() - requestsBefore, 2u);
    // Seven equal steps, rounded down: 100/7 is 14.28 and gives 14, 600/7 is 85.7 and gives 85.
    EXPECT_THAT(percentages, ElementsAre(14, 28, 42, 57, 71, 85, 100));

    percentages.clear();
    refuse("UPDATE ON Class06");
    EXPECT_FAILS_WITH(CClass::updateClass(west, progress, error), L"Refused");
    // Four of the seven steps are reported before the refused write ends the call, so the caller
    // never sees 100 for a save that failed.
    EXPECT_THAT(percentages, ElementsAre(14, 28, 42, 57));

    ASSERT_OK(CClass::deleteClass(east.classID, error));
    changed.programme = junior;
    ASSERT_OK(CClass::readClassesOfStream(L"2026", L"Form 1", classes, error));
    // Also shows that the refused update left West as the first one had made it.
    EXPECT_THAT(classes, ElementsAre(changed));
}

/// A form opened before another user's save makes its own user's changes to the class as it is stored by then.
TEST_F(ClassesTest, AreSavedFromAFormAsTheyAreStoredWhenTheEditIsWritten)
{
    ASSERT_OK(CClass::readClass(west.classID, read, error));
    // A separate copy, because `stored` below reads into `read` again in each case.
    const Class opened = read;
    const auto teach = [](const CClass::instructor& instructor) {
        // The capture copies the instructor, so the returned function may outlive the argument
        // that it was made from.
        return [=](Class& record) { record.courses.at(0).instructor = instructor; };
    };
    const auto takeOff = [](const CClass::student& student) {
        return [=](Class& record) { removeStudents(record, {student.studentID}); };
    };
    const auto both = [](auto first, auto second) {
        return [=](Class& record) {
            first(record);
            second(record);
        };
    };
    const struct {
        const char* what;
        std::function<void(Class&)> mine;
        std::function<void(Class&)> theirs; ///< Saved by another user between the read and the write.
        bool deletesTheirs;                 ///< Then they delete the student whom they took off.
        // The students, the courses and the students of Art, divided by bars.
        std::string stored;
        // Left empty where the save is expected to succeed.
        std::wstring refusal;
    } cases[]{
        {"a student taken off beside another", both(takeOff(cyril), teach(obi)), takeOff(ann), false,
         "S10|Maths (M)$T3\nUS$ (E$1)$T$2|S10"},
        {"the instructor whom another gives the course", teach(obi), teach(banda), false,
         "S2\nS10\nS1|Maths (M)$T1\nUS$ (E$1)$T$2|S1\nS10",
         L"The Course Instructor of the Course Maths (M) of the Class 2026 Form 1 West was changed by another user "
         L"meanwhile to \"Mr. J. Banda\". Nothing is saved: Save again to store what you typed."},
        {"a student whom another takes off and deletes", teach(obi), takeOff(cyril), true,
         "S10\nS1|Maths (M)$T3\nUS$ (E$1)$T$2|S1\nS10"},
    };
    const auto stored = [&] {
        require(CClass::readClass(west.classID, read, error), error);
        // Hides the course constant of the same name inside this lambda and collects the IDs of
        // the students who take Art.
        std::wstring art;
        for (const auto& student : read.studentCourses.at(0).students)
            art += (art.empty() ? L"" : L"\n") + student.studentID;
        return scalar("SELECT Students || '|' || Courses FROM Class06 WHERE ClassName = 'West'") + "|" + toNarrow(art);
    };
    // In the first case both users' removals are kept: Cyril and Ann are gone, and Ann is gone
    // from Art too. In the second both set the same field, so nothing of the later save is
    // written. The case that deletes Cyril's record has to stay last, because the reset of West at
    // the start of a round does not bring that record back.
    for (const auto& [what, mine, theirs, deletesTheirs, expected, refusal] : cases) {
        SCOPED_TRACE(what);
        ASSERT_OK(CClass::updateClass(withoutNames(west), {}, error));
        beforeTheRequestWith("UPDATE Class06", [&, &theirs = theirs, deletes = deletesTheirs] {
            // Starts from the class as first read, so the other user knows nothing of this user's
            // edit either.
            Class other = opened;
            theirs(other);
            require(CClass::updateClass(withoutNames(other), {}, error) &&
                        (!deletes || CStudent::deleteStudent(cyril.studentID, error)),
                    error);
        });
        Class edited = opened;
        mine(edited);
        // The error is compared after successful saves as well, so nothing may be left from
        // before.
        error.clear();
        EXPECT_EQ(CClass::saveClassChanges(opened, edited, {}, error), refusal.empty());
        EXPECT_EQ(error, refusal);
        EXPECT_EQ(stored(), expected);
    }

    // A form that has changed nothing stores nothing, but tells a class that has gone.
    server.sql("UPDATE Class06 SET Students = 'S2' WHERE ClassName = 'West'");
    ASSERT_OK(CClass::saveClassChanges(opened, opened, {}, error));
    // The list put in by hand stays. Writing the opened class back would have restored all three
    // students.
    EXPECT_EQ(scalar("SELECT Students FROM Class06 WHERE ClassName = 'West'"), "S2");
    server.sql("DELETE FROM Class06 WHERE ClassName = 'West'");
    EXPECT_FAILS_WITH(CClass::saveClassChanges(opened, opened, {}, error),
                      L"The Class 2026 Form 1 West no longer exists");
}

/// The same for a new class: another user puts Ann into West between the form's list and the store of South.
TEST_F(ClassesTest, ANewClassExcludesAStudentWhomAnotherUserPlacedMeanwhile)
{
    // Ann is in no class of 2026 at this point, so a list offered to the user could rightly
    // contain her.
    Class westWithoutAnn = withoutNames(west);
    removeStudents(westWithoutAnn, {ann.studentID});
    ASSERT_OK(CClass::updateClass(westWithoutAnn, {}, error));
    const Class south = makeClass(L"2026", L"Form 1", L"South", {}, {ann}, {});
    const auto southStored = [&] { return scalar("SELECT count(*) FROM Class06 WHERE ClassName = 'South'"); };

    // Ann returns to West just before South is inserted, so a check made earlier would have missed
    // her.
    beforeTheRequestWith("INSERT INTO Class06",
                         [&] { require(CClass::updateClass(withoutNames(west), {}, error), error); });
    EXPECT_FAILS_WITH(CClass::insertClass(south, true, error),
                      L"The Student Ann Mary O'Neil (S1) is in the Class West of Form 1 in 2026: another user put the "
                      L"student there meanwhile. Nothing is saved");
    EXPECT_EQ(southStored(), "0");

    // A class of another year is no obstacle, nor, without the option, one of the same year.
    Class later = south;
    later.classYear = L"2027";
    // The ID contains the year and has to follow it, or it would be that of South in 2026.
    later.classID = makeClassId(L"2027", L"Form 1", L"South");
    ASSERT_OK(CClass::insertClass(later, true, error));
    // Ann is in West and in this South at once: without the option that is allowed.
    ASSERT_OK(CClass::insertClass(south, false, error));
    EXPECT_EQ(southStored(), "2");

    // Sent again, it finds itself, and not another class, holding its students.
    ASSERT_OK(CClass::updateClass(westWithoutAnn, {}, error));
    bool exists = false;
    EXPECT_FAILS_WITH(CClass::insertClass(south, true, error, &exists), L"exists already");
    // The flag lets a caller tell an ID already in use from other failures without reading the
    // message.
    EXPECT_TRUE(exists);
}

/// Many students added at once are checked under the option in one statement all the same, on Edit and New Class.
TEST_F(ClassesTest, ManyStudentsAreCheckedInOneStatement)
{
    std::vector<CStudent::student> students;
    ASSERT_OK(CClass::readClass(east.classID, read, error));
    const Class opened = read;
    // East has no students when opened, so all 1500 count as added by this edit.
    Class crowd = opened;
    for (int number = 0; number < 1500; ++number) {
        const std::wstring id = L"N" + std::to_wstring(number);
        students.push_back({.studentID = id,
                            .name = L"N",
                            .surname = id,
                            .enrolmentSlots = {Enrolment{junior, L"05-Jan-2026", L"04-Dec-2026"}}});
        // Names are left out, as IDs are all that a save needs to place a student.
        crowd.students.push_back({id});
    }
    ASSERT_OK(CStudent::insertStudents(students, error));
    Class storedNow;
    ASSERT_OK(
        CClass::saveClassChanges(opened, crowd, {.excludePlaced = true, .enrolledOnly = true}, {}, storedNow, error));
    ASSERT_OK(CClass::readClass(east.classID, read, error));
    EXPECT_EQ(read.students.size(), 1500U);

    Class hall = makeClass(L"2026", L"Form 1", L"Hall", {}, crowd.students, {});
    // All 1500 are in East by now, and the message names the first of them.
    EXPECT_FAILS_WITH(CClass::insertClass(hall, true, error), L"The Student N0 is in the Class East of Form 1 in 2026");
    hall.classYear = L"2027";
    hall.classID = makeClassId(L"2027", L"Form 1", L"Hall");
    // Nobody is placed in 2027, so the insert succeeds. It asks about places alone, as the
    // enrolments end in 2026.
    ASSERT_OK(CClass::insertClass(hall, true, error));
}
/// Each check that the form makes holds as the class is written: another user acts between the read and the write.
TEST_F(ClassesTest, AreSavedFromAFormOnlyUnderItsRulesAsTheClassIsStoredThen)
{
    Class westWithoutAnn = withoutNames(west);
    removeStudents(westWithoutAnn, {ann.studentID});
    // Leaves Ann without a class of 2026, so that adding her to East is allowed at the time the
    // form is opened.
    ASSERT_OK(CClass::updateClass(westWithoutAnn, {}, error));
    ASSERT_OK(CClass::readClass(east.classID, read, error));
    const Class opened = read;
    Class edited = opened;
    edited.students.push_back(ann);
    // The hook acts on West while the save writes East: the rule concerns other rows than the one
    // being saved.
    beforeTheRequestWith("UPDATE Class06", [&] { require(CClass::updateClass(withoutNames(west), {}, error), error); });
    Class storedNow;
    EXPECT_FAILS_WITH(CClass::saveClassChanges(opened, edited, {.excludePlaced = true}, {}, storedNow, error),
                      L"The Student Ann Mary O'Neil (S1) is in the Class West of Form 1 in 2026: another user put the "
                      L"student there meanwhile. Nothing is saved");
    ASSERT_OK(CClass::readClass(east.classID, read, error));
    EXPECT_THAT(read.students, IsEmpty());
    // Without the option, a student may be in two classes of the year.
    ASSERT_OK(CClass::saveClassChanges(opened, edited, {}, {}, storedNow, error));
    // Ann is now in East and West, both of 2026.
    EXPECT_EQ(scalar("SELECT Students FROM Class06 WHERE ClassName = 'East'"), "S1");

    // The administrator gives West to another instructor before the save of West's leader is written.
    ASSERT_OK(CClass::readClass(west.classID, read, error));
    Class mine = read;
    // This user changes only the students, so the two edits do not touch the same field. The
    // refusal below comes from the `leader` rule alone.
    removeStudents(mine, {cyril.studentID});
    beforeTheRequestWith("UPDATE Class06", [&] {
        // `read` still holds West as opened here, as nothing reads into it before the hook runs.
        Class other = withoutNames(read);
        other.classInstructor = {.instructorID = obi.instructorID};
        require(CClass::updateClass(other, {}, error), error);
    });
    EXPECT_FAILS_WITH(CClass::saveClassChanges(read, mine, {.leader = banda.instructorID}, {}, storedNow, error),
                      L"Another user gave the Class 2026 Form 1 West to another instructor meanwhile");
    // Cyril, S2, is still listed: the removal was refused as a whole.
    EXPECT_EQ(scalar("SELECT ClassInstructor || '|' || Students FROM Class06 WHERE ClassName = 'West'"),
              "T3|S2\nS10\nS1");
    // The leader now matches the stored instructor. The older base does no harm, because this edit
    // leaves the instructor alone.
    ASSERT_OK(CClass::saveClassChanges(read, mine, {.leader = obi.instructorID}, {}, storedNow, error));
}

/// Another user gives the class another instructor and Maths another teacher; this user, who gave the class his own
/// instructor and took Cyril off, is told, and a second Save writes his instructor and keeps their teacher.
TEST_F(ClassesTest, ASecondSaveAfterBeingToldOfAFieldChangedMeanwhileWritesTheUsersValue)
{
    ASSERT_OK(CClass::readClass(west.classID, read, error));
    const Class opened = read;
    Class edited = opened;
    edited.classInstructor = obi;
    removeStudents(edited, {cyril.studentID});
    beforeTheRequestWith("UPDATE Class06", [&] {
        Class other = withoutNames(opened);
        other.classInstructor = {.instructorID = cerna.instructorID};
        // A second change in a field that this user has not touched, to see that it survives the
        // second save.
        other.courses.at(0).instructor = {.instructorID = banda.instructorID};
        require(CClass::updateClass(other, {}, error), error);
    });
    Class storedNow;
    EXPECT_FAILS_WITH(CClass::saveClassChanges(opened, edited, {}, {}, storedNow, error),
                      L"The Class Instructor of the Class 2026 Form 1 West was changed by another user meanwhile to "
                      L"\"Ms. Š. Černá\". Nothing is saved: Save again to store what you typed.");
    // The refused save hands back the class as it is stored, with names, as the base for the next
    // attempt.
    EXPECT_EQ(storedNow.classInstructor, cerna);
    // Cyril's removal clashed with nothing, yet it is held back together with the instructor.
    EXPECT_EQ(scalar("SELECT ClassInstructor || '|' || Students FROM Class06 WHERE ClassName = 'West'"),
              "T$2|S2\nS10\nS1");

    // Carries the user's own changes, Obi as instructor and Cyril taken off, over to the class as
    // stored now. Banda for Maths is not among them and comes from the stored class.
    const Class rebased = rebasedClassChanges(opened, edited, storedNow);
    // Uses the stored class as the base, so the instructor set by the other user no longer counts
    // as a change made meanwhile.
    ASSERT_OK(CClass::saveClassChanges(storedNow, withoutNames(rebased), {}, {}, storedNow, error));
    EXPECT_EQ(scalar("SELECT ClassInstructor || '|' || Students || '|' || Courses FROM Class06 WHERE ClassName = "
                     "'West'"),
              "T3|S10\nS1|Maths (M)$T1\nUS$ (E$1)$T$2");
}

TEST_F(ClassesTest, AreListedCountedAndSearched)
{
    EXPECT_THAT(textsOf(CClass::readClassIds, L"2026"), ElementsAre(west.classID, east.classID));
    EXPECT_THAT(textsOf(CClass::readClassIdsOfStream, L"2024", L"Form 2"), ElementsAre(former.classID));
    EXPECT_THAT(textsOf(CClass::readClassIdsOfStream, L"2026", L"Form 2"), IsEmpty());
    EXPECT_EQ(countOf(CClass::countClassesOfStream, L"Form 1"), 2);

    server.sql("UPDATE Class06 SET Programme = 'Senior (S)' WHERE ClassName = 'East'");
    // The class itself is the key: its stream and programme are matched, so East drops out once
    // its programme differs.
    EXPECT_THAT(textsOf(CClass::readClassIdsOfStreamAndProgramme, west), ElementsAre(west.classID));
    // West and North, so the count does not stop at one year or stream.
    EXPECT_EQ(countOf(CClass::countClassesOfProgramme, junior), 2);

    // A text must equal a whole value, in any case of letters: "form 1" finds two classes and
    // "Form" none. "t$2" finds North, which Černá leads, but not West, where she only teaches.
    const std::pair<const wchar_t*, std::size_t> hits[] = {
        {L"WEST", 1}, {L"form 1", 2}, {L"2024", 1}, {L"t$2", 1}, {L"2026 Form 1 East", 1}, {L"Form", 0}, {L"", 0}};
    for (const auto& [text, count] : hits) {
        ASSERT_OK(CClass::searchClasses(text, classes, error));
        EXPECT_EQ(classes.size(), count) << text;
    }
}

TEST_F(ClassesTest, ShowAnInstructorWhatTheyLeadAndTeach)
{
    EXPECT_THAT(textsOf(CClass::readClassIdsOfClassInstructor, L"2026", L"T1"), ElementsAre(west.classID));
    // Černá does not lead West, so teaching a course there is enough for this list, unlike the one
    // above.
    EXPECT_THAT(textsOf(CClass::readClassIdsOfInstructor, L"2026", L"T$2"), ElementsAre(west.classID));
    EXPECT_THAT(textsOf(CClass::readAllClassIdsOfInstructor, L"T$2"), ElementsAre(west.classID, former.classID));
    EXPECT_THAT(textsOf(CClass::readAllClassIdsOfInstructor, L"T3"), ElementsAre(west.classID, east.classID));

    // Banda leads West, so Maths and US$ count although Černá teaches them. "Old maths (M)" is
    // listed beside "Maths (M)" because the texts differ, even though the ID is the same.
    EXPECT_THAT(textsOf(CClass::readCourseIdsOfInstructor, L"T1"), ElementsAre(maths, money, art, L"Old maths (M)"));
    EXPECT_THAT(textsOf(CClass::readCoursesOfClassForInstructor, L"T$2", west.classID), ElementsAre(maths, money));

    // A course of the class is taken by all its students, so teaching Maths brings in all of West.
    // S10 is also in North, which she leads, but is listed once.
    EXPECT_THAT(textsOf(CClass::readStudentIdsOfInstructor, L"T$2"), ElementsAre(L"S2", L"S10", L"S1"));
    // Obi teaches only student courses, so he gets the students of those courses, not the whole
    // class.
    EXPECT_THAT(textsOf(CClass::readStudentIdsOfInstructor, L"T3"), ElementsAre(L"S1", L"S10"));
    EXPECT_THAT(textsOf(CClass::readStudentIdsOfInstructorInYear, L"T$2", L"2024"), ElementsAre(L"S10"));

    // Leading a class shows Banda those who teach in it. Obi teaches in West without leading it
    // and sees only himself.
    EXPECT_THAT(textsOf(CClass::readVisibleInstructorIds, L"T1"), ElementsAre(L"T1", L"T$2", L"T3"));
    EXPECT_THAT(textsOf(CClass::readVisibleInstructorIds, L"T3"), ElementsAre(L"T3"));

    using Role = CClass::instructorClass;
    std::vector<Role> roles;
    ASSERT_OK(CClass::readClassRolesOfInstructor(L"T1", roles, error));
    // The first flag means leading the class, the second teaching a course in it.
    EXPECT_THAT(roles, ElementsAre(Role{west.classID, true, false}, Role{east.classID, false, true},
                                   Role{former.classID, false, true}));

    int courseCount = 0, classCount = 0;
    ASSERT_OK(CClass::countInstructorClassesAndCourses(L"T1", courseCount, classCount, error));
    // Banda teaches Art in East and Old maths in North, which makes two courses, and leads West
    // alone, which makes one class.
    EXPECT_EQ(courseCount, 2);
    EXPECT_EQ(classCount, 1);
}

TEST_F(ClassesTest, AnEmptyKeyMatchesNothingNotEvenAClassWithoutAnInstructor)
{
    const auto requestsBefore = requestCount();
    EXPECT_THAT(textsOf(CClass::readClassIds, L""), IsEmpty());
    // East is stored without an instructor, so an empty key passed on to the database could match
    // it.
    EXPECT_THAT(textsOf(CClass::readClassIdsOfClassInstructor, L"2026", L""), IsEmpty());
    EXPECT_THAT(textsOf(CClass::readClassIdsOfInstructor, L"2026", L""), IsEmpty());
    EXPECT_THAT(textsOf(CClass::readStudentIdsOfInstructorInYear, L"T1", L""), IsEmpty());
    EXPECT_THAT(textsOf(CClass::readCoursesOfClassForInstructor, L"T1", L""), IsEmpty());
    EXPECT_EQ(countOf(CClass::countClassesOfStudent, L""), 0);
    std::vector<CClass::courseUse> uses;
    // This reader reports a failure for an empty course instead of an empty list.
    EXPECT_FALSE(CClass::readClassCourseUse(L"", uses, error));
    // The empty keys are answered without a single request to the server.
    EXPECT_EQ(requestCount(), requestsBefore);
}

TEST_F(ClassesTest, KnowTheirStudentsByWholeIds)
{
    EXPECT_EQ(countOf(CClass::countClassesOfStudent, L"S10"), 2);
    // S1 is not found inside S10, and the line below shows that the case of letters matters.
    EXPECT_EQ(countOf(CClass::countClassesOfStudent, L"S1"), 1);
    EXPECT_EQ(countOf(CClass::countClassesOfStudent, L"s1"), 0);

    std::vector<CClass::course> ofStudent;
    ASSERT_OK(CClass::readClassInstructorsOfStudent(L"S10", ofStudent, error));
    // The course type is reused for pairs here: the class ID stands where the course would, beside
    // the instructor of that class.
    EXPECT_THAT(ofStudent, ElementsAre(CClass::course{west.classID, banda}, CClass::course{former.classID, cerna}));

    Texts unplaced{L"S2", L"S10", L"S1"};
    // The list is input and output: students who are in a class of that year are taken out. Bob
    // was in North in 2024, so S10 goes and the others keep their order.
    ASSERT_OK(CClass::readStudentIdsOfYear(unplaced, L"2024", error));
    EXPECT_THAT(unplaced, ElementsAre(L"S2", L"S1"));
}

TEST_F(ClassesTest, KnowTheirCoursesByIdWhicheverWayTheyHoldThem)
{
    // The ID in the brackets decides, so an unknown name still finds "Maths (M)" in West and "Old
    // maths (M)" in North.
    EXPECT_EQ(classesOfCourse(L"Renamed (M)"), 2);
    // East counts twice, because it holds Art as a course of the class and as a student course.
    EXPECT_EQ(classesOfCourse(art), 3);

    CCourse::courseAnalytics analytics;
    ASSERT_OK(CCourse::analyseCourseUse(art, analytics, error));
    // Here East appears once, with its student course under Obi. Its class course under Banda is
    // not listed, so Banda is missing from the instructors below as well.
    EXPECT_THAT(analytics.uses,
                ElementsAre(CClass::courseUse{west.classID, L"2026", obi.shortName, L"T3", studentCourse},
                            CClass::courseUse{east.classID, L"2026", obi.shortName, L"T3", studentCourse}));
    EXPECT_THAT(analytics.instructors, ElementsAre(testing::Pair(L"T3", obi.shortName)));

    EXPECT_THAT(textsOf(CCourse::readCourseIdsOfStream, L"2026", L"Form 1", true), ElementsAre(maths, money, art));
    // East also held Art as a class course and would hide the effect of the flag. With West alone,
    // false leaves out Art, which is a student course there.
    ASSERT_OK(CClass::deleteClass(east.classID, error));
    EXPECT_THAT(textsOf(CCourse::readCourseIdsOfStream, L"2026", L"Form 1", false), ElementsAre(maths, money));
}

TEST(ClassContents, TellWhoTakesWhichCourse)
{
    // Courses of the class go to all its students. Art is added for S1, who is listed for it, and
    // not for S2.
    EXPECT_THAT(courseTextsOf(coursesOfStudent(west, L"S1")), ElementsAre(maths, money, art));
    EXPECT_THAT(courseTextsOf(coursesOfStudent(west, L"S2")), ElementsAre(maths, money));
    EXPECT_THAT(studentsOfCourse(west, maths), ElementsAre(cyril, bob, ann));
    // The order is that of the student course itself, not of the class, where Bob comes before
    // Ann.
    EXPECT_THAT(studentsOfCourse(west, art), ElementsAre(bob, ann));
    // M occurs in both classes and is given once, at its first place. The ID is the text in the
    // brackets, so "US$ (E$1)" gives "E$1".
    EXPECT_THAT(courseIdsOf({former, west}), ElementsAre(L"M", L"E$1", L"A"));
}
