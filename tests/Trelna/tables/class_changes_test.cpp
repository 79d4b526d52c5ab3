// A form's edit of a class is made to the class as another user has left it meanwhile.

#include "Trelna/tables/class_changes.h"
#include "Trelna/tables/common/raw_table.h"

#include <gmock/gmock.h>

#include <functional>

using testing::ElementsAre;

namespace {

using Class = CClass::classInfo;
using Edit = std::function<void(Class&)>;

// The code in brackets is what a clash gives as its course ID: A for art, F for French.
const std::wstring east = L"2026 Form 1 East";
const std::wstring maths = L"Maths (M)";
const std::wstring art = L"Art (A)";
const std::wstring french = L"French (F)";

/// Ann, Bob, Cy and Dee, of whom Ann and Bob take French.
const Class opened{.classID = east,
                   .classInstructor = {.instructorID = L"T1"},
                   .students = {{L"ANN", L"Ann", L"Lee"}, {L"BOB"}, {L"CY"}, {L"DEE"}},
                   .courses = {{maths, {.instructorID = L"T1"}}, {art, {.instructorID = L"T2"}}},
                   .studentCourses = {{{french, {.instructorID = L"T3"}}, {{L"ANN"}, {L"BOB"}}}}};

// Looks through the courses of the whole class first, then those that only some students take. The
// pointer leads into the record's own vectors, so it must be used before courses are added or
// removed. Null where neither list has the course.
CClass::course* courseOf(Class& record, const std::wstring& courseText)
{
    for (auto& course : record.courses)
        if (course.courseText == courseText)
            return &course;
    for (auto& [course, students] : record.studentCourses)
        if (course.courseText == courseText)
            return &course;
    return nullptr;
}

// Replaces the whole instructor, so a name held beside the ID goes too. The course must be in the
// record when the edit runs, as the pointer is used unchecked.
Edit teach(const std::wstring& courseText, const std::wstring& instructorID)
{
    return [=](Class& record) { courseOf(record, courseText)->instructor = {.instructorID = instructorID}; };
}

// Joins the takers of a student course that is there already. Otherwise it adds the course with T4
// as instructor and this student as the one taker. The courses of the whole class are not looked
// at.
Edit enrol(const std::wstring& studentID, const std::wstring& courseText)
{
    return [=](Class& record) {
        for (auto& [course, students] : record.studentCourses)
            if (course.courseText == courseText)
                return students.push_back({studentID});
        record.studentCourses.push_back({{courseText, {.instructorID = L"T4"}}, {{studentID}}});
    };
}

Edit add(const std::wstring& studentID)
{
    return [=](Class& record) { record.students.push_back({studentID}); };
}

// Takes the student off the class and out of the student courses as well: after ANN goes, French
// is left with BOB. To end one enrolment alone, use leave.
Edit takeOff(const std::wstring& studentID)
{
    return [=](Class& record) { removeStudents(record, {studentID}); };
}

// The student stays in the class, and the course stays in the record even when its last taker has
// left.
Edit leave(const std::wstring& studentID, const std::wstring& courseText)
{
    return [=](Class& record) {
        for (auto& [course, students] : record.studentCourses)
            if (course.courseText == courseText)
                std::erase_if(students, [&](const auto& student) { return student.studentID == studentID; });
    };
}

// Clears the course from both lists, takers included, so a test need not know which one holds it.
Edit drop(const std::wstring& courseText)
{
    return [=](Class& record) {
        std::erase_if(record.courses, [&](const auto& course) { return course.courseText == courseText; });
        std::erase_if(record.studentCourses, [&](const auto& taken) { return taken.course.courseText == courseText; });
    };
}

Edit lead(const std::wstring& instructorID)
{
    return [=](Class& record) { record.classInstructor = {.instructorID = instructorID}; };
}

// The second edit sees what the first one made. French can thus be dropped as a student course and
// then added for the whole class. Both edits are copied into the result, so temporaries may be
// passed.
Edit both(Edit first, Edit second)
{
    return [=](Class& record) {
        first(record);
        second(record);
    };
}

// Leaves their class as it is. Unlike an empty Edit it can be called, which the second table
// needs, as it runs each outcome without a check.
Edit nothing = [](Class&) {};

std::wstring changed(const std::wstring& name)
{
    return changedMeanwhileText(name + L" of the Class " + east);
}

std::wstring gone(const std::wstring& name)
{
    return name + L" of the Class " + east + L" no longer exists";
}

TEST(ClassChanges, KeepWhatAnotherUserChangedAndRefuseWhereTheyChangedTheSameEntry)
{
    // Both edits start from the opened class, and the outcome is applied to theirs. For example,
    // French opens with ANN and BOB: mine takes out ANN, theirs takes BOB off the class, nobody is
    // left, and so the expected class has no French at all.
    const struct {
        const char* what;
        Edit mine;
        Edit theirs;
        Edit outcome; ///< What becomes of the class as they left it; nothing where refused.
        // Left empty where the edit must go through; the loop reads the expected success from
        // this.
        std::wstring refusal;
    } cases[]{
        {"students added by both", add(L"EVE"), add(L"FAY"), add(L"EVE")},
        {"a removal beside an add", takeOff(L"CY"), add(L"FAY"), takeOff(L"CY")},
        {"an instructor beside a move", teach(maths, L"T9"), takeOff(L"BOB"), teach(maths, L"T9")},
        {"a student removed by both", takeOff(L"BOB"), takeOff(L"BOB"), nothing},
        {"the same instructor given by both", teach(maths, L"T8"), both(teach(maths, L"T8"), add(L"FAY")), nothing},
        {"the class instructor beside an add", add(L"EVE"), lead(L"T6"), add(L"EVE")},
        {"one taken out of a course whose other taker they moved", leave(L"ANN", french), takeOff(L"BOB"),
         drop(french)},
        {"a student enrolled whom they moved",
         enrol(L"ANN", L"Drama (D)"),
         takeOff(L"ANN"),
         {},
         L"The place of Ann Lee (ANN) in the Class " + east + L" no longer exists"},
        {"a student removed whom they enrolled",
         takeOff(L"DEE"),
         enrol(L"DEE", french),
         {},
         changedMeanwhileText(L"The place of DEE in the Class " + east)},
        {"a course's instructor changed by both",
         teach(maths, L"T8"),
         teach(maths, L"T9"),
         {},
         changed(L"The Course " + maths)},
        {"a course removed whose instructor they changed",
         drop(art),
         teach(art, L"T9"),
         {},
         changed(L"The Course " + art)},
        {"a course added by both for different takers",
         enrol(L"CY", L"Music (MU)"),
         [](Class& record) { record.courses.push_back({L"Music (MU)"}); },
         {},
         changed(L"The Course Music (MU)")},
        {"an enrolment in a course that they removed",
         enrol(L"CY", french),
         drop(french),
         {},
         gone(L"The Course " + french)},
        {"an enrolment in a course that they gave to all",
         enrol(L"CY", french),
         both(drop(french), [](Class& record) { record.courses.push_back({french}); }),
         {},
         changed(L"The Course " + french)},
        {"a student course removed in which they enrolled another",
         drop(french),
         enrol(L"CY", french),
         {},
         changed(L"The Course " + french)},
        {"the class instructor changed by both", lead(L"T5"), lead(L"T6"), {}, changed(L"The Class Instructor")},
    };
    for (const auto& [what, mine, theirs, outcome, refusal] : cases) {
        SCOPED_TRACE(what);
        Class edited = opened, stored = opened;
        mine(edited);
        theirs(stored);
        // Copied before the call below, which makes the changes in stored itself.
        Class expected = stored;
        // Refused cases have an empty Edit here, and calling an empty std::function throws.
        if (outcome)
            outcome(expected);
        std::wstring error;
        EXPECT_EQ(applyClassChanges(opened, edited, stored, error), refusal.empty());
        EXPECT_EQ(error, refusal);
        // Compared after a refusal too: expected is then their class untouched, so a clash must
        // not leave half of the user's changes behind.
        EXPECT_EQ(storedPartOf(stored), storedPartOf(expected));
    }
}

/// Once the user has been told of a clash, the form holds the class as the other user left it with the user's changes,
/// the user's own where both changed the same entry.
TEST(ClassChanges, AreMadeAgainInTheClassAsStoredWithTheUsersChangeWhereBothChangedAnEntry)
{
    // In the first case the user sets T5 and adds EVE while the other sets T6 and adds FAY. The
    // result is led by T5 and holds both new students. The last case shows the limit: ANN has left
    // the class, so her enrolment in Drama is dropped and not forced back in.
    const struct {
        const char* what;
        Edit mine;
        Edit theirs;
        Edit outcome; ///< What becomes of the class as they left it.
    } cases[]{
        {"the class instructor", both(lead(L"T5"), add(L"EVE")), both(lead(L"T6"), add(L"FAY")),
         both(lead(L"T5"), add(L"EVE"))},
        {"a course's instructor", teach(maths, L"T8"), both(teach(maths, L"T9"), takeOff(L"BOB")), teach(maths, L"T8")},
        {"the class instructor and a course's instructor at once", both(lead(L"T5"), teach(maths, L"T8")),
         both(lead(L"T6"), teach(maths, L"T9")), both(lead(L"T5"), teach(maths, L"T8"))},
        {"a course removed whose instructor they changed", drop(art), teach(art, L"T9"), drop(art)},
        {"a student course removed in which they enrolled another", drop(french), enrol(L"CY", french), drop(french)},
        {"a student removed whom they enrolled", takeOff(L"DEE"), enrol(L"DEE", french), takeOff(L"DEE")},
        {"a student enrolled whom they moved", enrol(L"ANN", L"Drama (D)"), takeOff(L"ANN"), nothing},
    };
    for (const auto& [what, mine, theirs, outcome] : cases) {
        SCOPED_TRACE(what);
        Class edited = opened, stored = opened;
        mine(edited);
        theirs(stored);
        Class expected = stored;
        outcome(expected);
        std::erase_if(expected.studentCourses, [](const auto& taken) { return taken.students.empty(); });
        // The merged class comes back as the result here, with no refusal to report, whereas
        // applyClassChanges writes into stored.
        EXPECT_EQ(storedPartOf(rebasedClassChanges(opened, edited, stored)), storedPartOf(expected));
    }
}

TEST(ClassChanges, NameTheFieldThatAnotherUserChangedAndWhatItHoldsNow)
{
    // Runs two edits that must clash and gives the text shown to the user. The course ID stays
    // empty where the class instructor clashed, even if a course clashed in the same Save.
    const auto told = [](Edit mine, Edit theirs, const std::wstring& courseID = {}) {
        Class edited = opened, stored = opened;
        mine(edited);
        theirs(stored);
        std::wstring refusal;
        ClassClash clash;
        EXPECT_FALSE(applyClassChanges(opened, edited, stored, refusal, clash));
        EXPECT_EQ(clash.courseID, courseID);
        return clashText(clash, opened, edited, stored);
    };
    const std::wstring again = L". Nothing is saved: Save again to store what you typed.";
    // An emptied field has a wording of its own, as there is no new value to quote.
    EXPECT_EQ(told(lead(L"T5"), lead(L"")),
              L"The Class Instructor of the Class " + east + L" was emptied by another user meanwhile" + again);
    // The user removed the whole course, yet the text names the instructor, the one field of it
    // that the other user changed. The next check swaps the sides, and there the course itself is
    // reported as removed.
    EXPECT_EQ(told(drop(art), teach(art, L"T9"), L"A"), L"The Course Instructor of the Course Art (A) of the Class " +
                                                            east + L" was changed by another user meanwhile to \"T9\"" +
                                                            again);
    EXPECT_EQ(told(teach(art, L"T8"), drop(art), L"A"),
              L"The Course Art (A) of the Class " + east + L" was removed by another user meanwhile" + again);
    // Every field that clashed at once, one line each, so that one Save more stores what was typed.
    EXPECT_EQ(told(both(lead(L"T5"), teach(art, L"T8")), both(lead(L"T6"), teach(art, L"T9"))),
              L"The Class Instructor of the Class " + east + L" was changed by another user meanwhile to \"T6\"" +
                  again + L"\nThe Course Instructor of the Course Art (A) of the Class " + east +
                  L" was changed by another user meanwhile to \"T9\"" + again);
    // Takers are listed as the other user left them. ANN has a name in the record and is shown
    // with it; BOB and CY have only their IDs.
    EXPECT_EQ(told(drop(french), enrol(L"CY", french), L"F"),
              L"The Students of the Course French (F) of the Class " + east +
                  L" was changed by another user meanwhile to \"Ann Lee (ANN); BOB; CY\"" + again);
}

// With no other change in the way, the order of the entries must come out as the user left it,
// too.
TEST(ClassChanges, BecomeWhatTheUserMadeWhereNobodyElseChangedTheClass)
{
    Class edited = opened;
    // Taking ANN off and adding her again moves her to the end of the class, and she loses her
    // place in French.
    removeStudents(edited, {L"ANN"});
    edited.students.push_back({L"ANN", L"Ann", L"Lee"});
    std::erase_if(edited.courses, [](const auto& course) { return course.courseText == maths; });
    // Same text but a new instructor and a new position, so maths now follows art.
    edited.courses.push_back({maths, {.instructorID = L"T7"}});
    EXPECT_TRUE(changesClass(opened, edited));
    // Cutting a class down to its stored part does not count as a change.
    EXPECT_FALSE(changesClass(opened, storedPartOf(opened)));

    Class stored = storedPartOf(opened);
    std::wstring error;
    ASSERT_TRUE(applyClassChanges(opened, edited, stored, error)) << error;
    EXPECT_THAT(studentIdsOf(stored.students), ElementsAre(L"BOB", L"CY", L"DEE", L"ANN"));
    EXPECT_THAT(courseTextsOf(stored.courses), ElementsAre(art, maths));
    // Adding ANN to the class again does not enrol her again, so BOB is the only taker left.
    EXPECT_THAT(studentIdsOf(stored.studentCourses.at(0).students), ElementsAre(L"BOB"));
}

} // namespace
