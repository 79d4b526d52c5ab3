/*
 * Drives the New Class and Edit Class forms through the client's windows, then compares what the
 * form shows with what the database holds. Many tests play a second user: they open the form,
 * change the stored record directly with store, server.sql or a table function, and only then
 * press Save. That order is the point of them, since the form must still hold what it read before
 * the change. beforeTheRequestWith puts the change later still, just ahead of the write itself.
 * After a refusal the tests check that the typed values are still on the form and that nothing of
 * them was stored, and several then save again.
 */
#include "Trelna/pages/common/settings.h"
#include "Trelna/tables/school.h"
#include "Trelna/tables/student_move.h"
#include "classes_test.h"

#include <set>

using namespace testing;

namespace {

// Adds the steps and readings that these tests share; the sample classes, the driver and the
// server are used from ClassesTest.
class ClassFormTest : public ClassesTest {
protected:
    /// On Class Course or Student Course.
    WindowDriver& chooseCourse(const std::string& courseID, const std::string& instructorID)
    {
        // Each picker is a page of its own, and selecting leads back to the course page. The
        // driver is returned so that the caller can go on with "Add" for a Class Course or
        // "Enroll" for a Student Course.
        user.click("Click to select a Course").rightClick(courseID).click("Select Course");
        return user.click("Click to select an Instructor").rightClick(instructorID).click("Select Instructor");
    }

    // Both read the lists on the open form, which may differ from the stored class until Save.
    WindowDriver::Texts listedStudents() { return user.column("Student ID", "Student ID"); }
    WindowDriver::Texts listedCourses() { return user.column("Course", "Course"); }
};

TEST_F(ClassFormTest, BuildsAClassFromNothing)
{
    openClasses().click("Click to add a new class");
    // Presses Save anew at each call. The form names one missing field at a time, in the order
    // year, stream, name, programme, so filling one in brings up the next.
    const auto refusal = [&] { return user.click("Save").lastMessage(); };
    EXPECT_THAT(refusal(), isMessage("Saving Class Failed", "Please select the Class Year"));
    user.choose("Year", year);
    EXPECT_EQ(refusal().text, "Please select the Class Stream");
    user.choose("Stream", "Form 1");
    EXPECT_EQ(refusal().text, "Please enter the Class Name");
    // The brackets do not reach the database: the class is stored as "Fig", as the query below
    // shows.
    user.type("Class Name", "F(i)g");
    EXPECT_EQ(refusal().text, "Please enter the Class Programme");
    // The student list depends on the programme, so it cannot be opened before one is chosen.
    EXPECT_THAT(user.click("Click to add a Student to the Class").lastMessage(),
                isMessage("Reading Students Failed", "Please select the Class Programme"));
    user.choose("Programme", programme);

    user.click("Click to add the Class Instructor").select("T-03");
    EXPECT_EQ(user.text("Email"), "staff03@hillcrest.example");
    user.rightClick("T-03").click("Select Instructor");

    // With the exclusion on, nobody is left to offer. Turning it off brings up the students of
    // other classes, two of whom are taken below.
    EXPECT_THAT(user.click("Click to add a Student to the Class").rows(), IsEmpty());
    user.click("Go to previous page").click("Exclude students in other classes");
    // The toggle outlives the page, because it is written to the client's settings as text.
    EXPECT_EQ(ClientSettings::plain().text(L"NewClassFilterStudents"), L"false");
    user.click("Click to add a Student to the Class");
    EXPECT_FALSE(user.selectRows({"ST-0002", "ST-0005"}).messageOpen());
    // Viewing works on one student only, and two rows are selected here. The right-click that
    // follows keeps both rows selected, which is why both students end up in the class.
    EXPECT_THAT(user.rightClick("ST-0005").click("View Student").lastMessage().text, HasSubstr("a single Student"));
    user.rightClick("ST-0005").click("Select Student");
    EXPECT_THAT(user.click("Click to add a Student to the Class").rows(), SizeIs(10));

    user.click("Go to previous page").click("Click to add a Course to the Class");
    EXPECT_THAT(user.click("Add").lastMessage(), isMessage("Adding Class Course Failed", "Please select a Course"));
    // MATH becomes a course of the whole class, so the list opened for enrolling ST-0005 alone
    // must no longer offer it.
    chooseCourse("MATH", "T-01").click("Add").rightClick("ST-0005").click("Enroll to Course");
    EXPECT_THAT(user.click("Click to select a Course").column("Course ID"), Not(Contains("MATH")));
    user.click("Go to previous page");
    chooseCourse("ART", "T-02").click("Enroll");

    // The failed Save must leave the form complete, since the same form is saved as soon as the
    // server is back, with nothing typed again.
    server.stop();
    EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Class Failed");
    server.start();
    EXPECT_EQ(user.click("Save").lastMessage().title, "Class Added");
    // Students are stored one ID to a line, and a course as its text, a "$" and the ID of its
    // instructor. ART is missing here because it belongs to one student and is read through
    // studentCourses below.
    EXPECT_EQ(
        scalar("SELECT ClassID || '|' || Programme || '|' || ClassInstructor || '|' || Students || '|' || Courses "
               "FROM Class06 WHERE ClassName = 'Fig'"),
        year + " Form 1 Fig|" + programme + "|T-03|ST-0002\nST-0005|Mathematics (MATH)$T-01");
    const auto [course, students] = stored(year + " Form 1 Fig").studentCourses.at(0);
    EXPECT_EQ(course.courseText + course.instructor.instructorID, L"Art and Design (ART)T-02");
    EXPECT_THAT(studentIdsOf(students), ElementsAre(L"ST-0005"));
    EXPECT_TRUE(user.click("Go to previous page").shows("4 classes"));

    // The form keeps its class, until another programme takes the students away.
    user.click("Click to add a new class");
    EXPECT_EQ(user.text("Programme"), programme);
    EXPECT_THAT(listedStudents(), SizeIs(2));
    // The students were chosen for the old programme and are dropped with it, while the courses of
    // the class stay.
    user.choose("Programme", "Advanced Level (AL)");
    EXPECT_THAT(listedStudents(), IsEmpty());
    EXPECT_THAT(listedCourses(), ElementsAre("Mathematics (MATH)"));
}

TEST_F(ClassFormTest, DeletedEntriesGoOnlyWhenTheClassIsSaved)
{
    edit(acacia).click("Click to delete the selected Course(s)");
    EXPECT_THAT(user.lastMessage(),
                isMessage("Reading Course Failed", "Check to make sure at least one entry is selected in the list"));
    // Leaving by the back button drops the deletion, although it was confirmed with "Yes": the
    // reopened form lists four students again.
    user.rightClick("ST-0002").click("Delete Entry").click("Yes").click("Go to previous page");
    user.click("Click to edit the selected class");
    EXPECT_THAT(listedStudents(), SizeIs(4));

    // ST-0001 and ST-0003 are the two students enrolled in French. With both gone that course has
    // nobody left, so it must vanish as well, though it is never deleted by hand; the check on the
    // course column below counts on this.
    user.selectRows({"ST-0001", "ST-0003"}).click("Click to delete the selected Student(s)");
    EXPECT_THAT(user.lastMessage().text, HasSubstr("delete the entries?"));
    user.click("Yes").rightClick("Biology (BIO)").click("Delete Entry").click("Yes");
    user.rightClick("Physics (PHY)").click("Delete Entry").click("No").click("Click to delete the Class Instructor");

    server.stop();
    // The deletions are still pending after the failure, and the next Save carries them out.
    EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Class Failed");
    server.start();
    user.click("Save");
    EXPECT_THAT(user.notifications().back(),
                isMessage("Update Successful", "The Class " + acacia + " has been updated successfully!"));
    // A successful update returns to the list with the class selected, so the columns read next
    // show what was stored.
    EXPECT_EQ(user.page(), "Manage Classes");
    EXPECT_THAT(user.column("Student ID", "2 Students"), ElementsAre("ST-0002", "ST-0004"));
    EXPECT_THAT(user.column("Course", "8 Courses"), Each(Not(AnyOf("Biology (BIO)", "French (FRE)"))));
    EXPECT_EQ(user.text("Class Instructor"), "");
}

TEST_F(ClassFormTest, AClassDeletedWhileItWasEditedIsNotReportedAsSaved)
{
    edit(cedar).rightClick("ST-0009").click("Delete Entry").click("Yes");
    // The row goes while the form still holds the class, so the update finds nothing to change.
    server.sql("DELETE FROM Class06 WHERE ClassID = '" + cedar + "'"); // by another client, as it has no marks
    // Taken before Save, to prove that the refusal comes without a notice of success.
    const auto notified = user.notifications().size();
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Class Failed", "The Class " + cedar + " no longer exists"));
    EXPECT_EQ(user.notifications().size(), notified);
    // Save must not bring the class back by inserting it again.
    EXPECT_EQ(rowCount("Class06 WHERE ClassID = '" + cedar + "'"), 0);
}

TEST_F(ClassFormTest, SavesItsOwnChangesToTheClassAsAnotherUserHasLeftItMeanwhile)
{
    // Moves a student from Acacia to Baobab straight in the tables, past the open form, and stops
    // the test if that fails.
    const auto moveOut = [&](const wchar_t* studentID) {
        require(moveStudent({studentID, toWide(acacia), toWide(baobab)}, {}, error), error);
    };
    const auto studentsOf = [&](const std::string& classID) { return studentIdsOf(stored(classID).students); };

    // Another registrar moves students out while the form is open: saved as it was, or with its own changes, the form
    // brings none of them back.
    edit(acacia);
    moveOut(L"ST-0001");
    // Nothing was changed on the form, which still lists ST-0001. Writing its list as it stands
    // would put the student back into Acacia.
    user.click("Save");
    EXPECT_THAT(studentsOf(acacia), ElementsAre(L"ST-0002", L"ST-0003", L"ST-0004"));
    // The form is opened on ST-0002, ST-0003 and ST-0004 and deletes the last, while the other
    // user moves ST-0003 out. Both removals must hold, which leaves ST-0002 alone.
    user.rightClick(acacia).click("Edit Class").rightClick("ST-0004").click("Delete Entry").click("Yes");
    moveOut(L"ST-0003");
    user.click("Save");
    EXPECT_THAT(studentsOf(acacia), ElementsAre(L"ST-0002"));

    // One whom the form enrols, moved meanwhile, keeps it from being saved; it stays as it was typed.
    const auto student = stored(acacia).students.at(0);
    user.rightClick(acacia).click("Edit Class").rightClick("ST-0002").click("Enroll to Course");
    chooseCourse("FRE", "T-01").click("Enroll");
    // The new French enrollment depends on ST-0002 being in the class, so this move cannot simply
    // be merged as the earlier ones were.
    moveOut(L"ST-0002");
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Class Failed", "The place of " + toNarrow(student.name + L" " + student.surname) +
                                                     " (ST-0002) in the Class " + acacia + " no longer exists"));
    EXPECT_EQ(user.page(), "Edit Class");
    EXPECT_THAT(listedCourses(), Contains("French (FRE)"));
    // The form and the table now differ on purpose: the form still lists the student, while the
    // stored class is empty.
    EXPECT_THAT(listedStudents(), ElementsAre("ST-0002"));
    EXPECT_THAT(studentsOf(acacia), IsEmpty());
    // Baobab had students of its own, so only the three who were moved in are looked for.
    EXPECT_THAT(studentsOf(baobab), IsSupersetOf({L"ST-0001", L"ST-0002", L"ST-0003"}));
}

/// With "Exclude students in other classes" on, Baobab is offered ST-0004, whom another registrar puts into Cedar
/// before Baobab's Save.
TEST_F(ClassFormTest, AStudentWhomAnotherUserPlacedMeanwhileIsRefusedWhereTheFormExcludesThem)
{
    // ST-0004 is first taken out of Acacia, because the exclusion would otherwise keep him off the
    // list that Baobab is offered.
    auto record = stored(acacia);
    removeStudents(record, {L"ST-0004"});
    store(record);
    const auto cedarBefore = stored(cedar);
    edit(baobab).click("Click to add a Student to the Class").rightClick("ST-0004").click("Select Student");
    auto placed = cedarBefore;
    placed.students.push_back({L"ST-0004"});
    // Stored only after the form has taken ST-0004, so the list he was chosen from is out of date
    // by the time of Save.
    store(placed);

    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Class Failed",
                          AllOf(HasSubstr("(ST-0004) is in the Class Cedar of Form 1 in " + year),
                                HasSubstr("another user put the student there meanwhile. Nothing is saved"))));
    EXPECT_EQ(user.page(), "Edit Class");
    EXPECT_THAT(listedStudents(), Contains("ST-0004"));
    EXPECT_THAT(studentIdsOf(stored(baobab).students), Not(Contains(L"ST-0004")));

    // Turning the exclusion off lifts the objection, and the same form can be saved. ST-0004 is
    // then listed in both Cedar and Baobab.
    user.click("Exclude students in other classes").click("Save");
    EXPECT_EQ(user.notifications().back().title, "Update Successful");
    EXPECT_THAT(studentIdsOf(stored(baobab).students), Contains(L"ST-0004"));
}

/// The same on New Class: Dove is offered ST-0004, whom another registrar puts into Cedar as Dove is stored.
TEST_F(ClassFormTest, ANewClassRefusesAStudentWhomAnotherUserPlacedMeanwhile)
{
    // Frees ST-0004 from his class, so that the new class is offered him.
    auto record = stored(acacia);
    removeStudents(record, {L"ST-0004"});
    store(record);
    openClasses().click("Click to add a new class").choose("Year", year).choose("Stream", "Form 1");
    user.type("Class Name", "Dove").choose("Programme", programme);
    user.click("Click to add a Student to the Class").rightClick("ST-0004").click("Select Student");
    auto placed = stored(cedar);
    placed.students.push_back({L"ST-0004"});
    // Cedar takes him just before the insert is sent. Whatever the form read earlier still showed
    // him as free, so only a check made together with the write can refuse him.
    beforeTheRequestWith("INSERT INTO Class06", [&] { store(placed); });

    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Class Failed",
                          AllOf(HasSubstr("(ST-0004) is in the Class Cedar of Form 1 in " + year),
                                HasSubstr("another user put the student there meanwhile. Nothing is saved"))));
    EXPECT_EQ(user.page(), "New Class");
    EXPECT_EQ(user.text("Class Name"), "Dove");
    EXPECT_THAT(listedStudents(), ElementsAre("ST-0004"));
    // The refusal must undo the insert as a whole, not merely leave the student out.
    EXPECT_EQ(scalar("SELECT count(*) FROM Class06 WHERE ClassName = 'Dove'"), "0");

    // The form kept its name and student, so turning the exclusion off is enough to store it.
    user.click("Exclude students in other classes").click("Save");
    EXPECT_EQ(user.lastMessage().title, "Class Added");
    EXPECT_THAT(studentIdsOf(stored(year + " Form 1 Dove").students), ElementsAre(L"ST-0004"));
}

/// A student whom the form adds is enrolled in the class's programme for its year as the class is written: another user
/// (or this one, on the Students page) moves his enrollment to Advanced Level after the form took him.
TEST_F(ClassFormTest, AStudentWhoseEnrollmentNoLongerFitsTheClassIsRefusedAsTheClassIsWritten)
{
    // Both texts begin at the closing bracket, because the check below puts "(" and the student's
    // ID in front: "(ST-0005" and ") is not enrolled to the Programme ...".
    const std::string notEnrolled = ") is not enrolled to the Programme " + programme + " in " + year +
                                    ", so the Class cannot list the student. Nothing is saved";
    const std::string changed = ") was changed by another user meanwhile, or the student was deleted. Nothing is saved";
    // The wording depends on the moment of the change. Made before Save, the new enrollment is
    // read and found not to fit; made just before the write, it shows only as a record that has
    // changed since it was read.
    const struct {
        const char* form;
        const char* studentID;
        const char* write; ///< the request that the other user's change comes just before; none: before the Save
        std::string told;
    } cases[]{
        {"Edit Class", "ST-0005", nullptr, notEnrolled},
        {"Edit Class", "ST-0006", "UPDATE Class06", changed},
        {"New Class", "ST-0007", "INSERT INTO Class06", changed},
    };
    openClasses();
    // The toggle keeps its state between visits, so a second click would turn the exclusion back
    // on. insert(...).second is true at the first sight of a form: ST-0005 clicks it on Edit
    // Class, ST-0006 does not, and ST-0007 clicks it on New Class.
    std::set<std::string> showingAll; // the forms whose toggle shows the students of other classes
    for (const auto& save : cases) {
        SCOPED_TRACE(save.studentID);
        const bool isNew = save.form == std::string{"New Class"};
        if (isNew)
            user.click("Click to add a new class").choose("Year", year).choose("Stream", "Form 1");
        else
            user.rightClick(acacia).click("Edit Class");
        if (isNew)
            user.type("Class Name", "Dove").choose("Programme", programme);
        if (showingAll.insert(save.form).second)
            user.click("Exclude students in other classes");
        user.click("Click to add a Student to the Class").rightClick(save.studentID).click("Select Student");
        // Reads the student afresh and passes both the old and the new record to updateStudent.
        // Only the programme of the first enrollment changes, so he stays enrolled for the same
        // dates.
        const auto moveEnrolment = [&] {
            CStudent::student before;
            require(CStudent::readStudent(toWide(save.studentID), before, error), error);
            auto after = before;
            after.enrolmentSlots[0].programme = L"Advanced Level (AL)";
            require(CStudent::updateStudent(before, after, false, {}, {}, error), error);
        };
        // With a request named, the change waits until Save sends it; otherwise it is made at
        // once, before Save is pressed.
        if (save.write)
            beforeTheRequestWith(save.write, moveEnrolment);
        else
            moveEnrolment();
        EXPECT_THAT(user.click("Save").lastMessage(),
                    isMessage("Saving Class Failed", HasSubstr("(" + std::string{save.studentID} + save.told)));
        EXPECT_EQ(user.page(), save.form);
        EXPECT_THAT(listedStudents(), Contains(save.studentID)) << "what was typed stays";
        // The stored list is one text, hence the search by LIKE. A count of 2 would mean that the
        // refused class had been written after all.
        EXPECT_EQ(scalar("SELECT count(*) FROM Class06 WHERE Students LIKE '%" + std::string{save.studentID} + "%'"),
                  "1")
            << "only his own class lists him";
        // By now the changed enrollment is stored, so the message is the one about the programme
        // in all three cases, also where the first Save spoke of a change.
        EXPECT_THAT(user.click("Save").lastMessage().text, HasSubstr(notEnrolled)) << "a second Save reads him again";
        // Leaves the refused form without saving, so that the next case starts from the list of
        // classes.
        user.click("Go to previous page");
    }
    EXPECT_EQ(rowCount("Class06 WHERE ClassName = 'Dove'"), 0);
}

/// The stream and the programme that New Class offered are listed by the school as the class is stored: this user
/// deletes the stream on another page before the Save, another user the programme just before it is written.
TEST_F(ClassFormTest, ANewClassIsStoredOnlyUnderAStreamAndProgrammeThatTheSchoolStillLists)
{
    CSchool::school school;
    require(CSchool::readSchoolInformation(school, error), error);
    // Kept because the stream is added again below and needs a grading scheme for that.
    const std::wstring grading = school.streams.at(0).gradingScheme;
    openClasses().click("Click to add a new class").choose("Year", year).choose("Stream", "Form 1");
    user.type("Class Name", "Dove").choose("Programme", programme);

    // Gone before Save is pressed, while the form still shows the stream it was offered.
    require(CSchool::deleteStream(L"Form 1", error), error);
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Class Failed",
                          "The Stream Form 1 no longer exists: another user deleted it meanwhile. Nothing is saved."));
    // Puts the stream back, so that the next refusal can only be about the programme.
    require(CSchool::addStream(L"Form 1", grading, error), error);

    // Here the programme goes at the last moment, after anything that Save reads ahead of its
    // insert.
    beforeTheRequestWith("INSERT INTO Class06",
                         [&] { require(CSchool::deleteProgramme(toWide(programme), error), error); });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Class Failed", "The Programme " + programme +
                                                     " no longer exists: another user deleted it meanwhile. Nothing is "
                                                     "saved."));
    EXPECT_EQ(user.page(), "New Class");
    EXPECT_EQ(user.text("Class Name"), "Dove");
    EXPECT_EQ(rowCount("Class06 WHERE ClassName = 'Dove'"), 0);
}

/// The sample Instructor leads Acacia, and takes a student off it while the Administrator gives it to another.
TEST_F(ClassFormTest, AnInstructorsSaveIsRefusedOnceAnotherUserGaveTheClassToAnotherInstructor)
{
    signIn(SampleSchool::instructor);
    // The form is opened while this instructor still leads the class; the change of instructor
    // comes after that.
    edit(acacia).rightClick("ST-0004").click("Delete Entry").click("Yes");
    auto record = stored(acacia);
    // Only the ID is given, and the other members of the instructor keep their defaults.
    record.classInstructor = {.instructorID = L"T-03"};
    store(record);
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Class Failed",
                          StartsWith("Another user gave the Class " + acacia + " to another instructor meanwhile")));
    // The form keeps the deletion that was refused, while the stored class still has ST-0004.
    EXPECT_THAT(listedStudents(), ElementsAre("ST-0001", "ST-0002", "ST-0003"));
    EXPECT_THAT(studentIdsOf(stored(acacia).students), Contains(L"ST-0004"));
}

/// Another user gives Acacia the instructor T-05 and takes ST-0004 off it while this user gives it T-03.
TEST_F(ClassFormTest, NamesAFieldThatAnotherUserChangedMeanwhileAndASecondSaveWritesWhatWasTyped)
{
    // T-03 is chosen on the form but not saved, so the stored class still has its first instructor
    // when the other user's change arrives.
    edit(acacia).click("Click to add the Class Instructor").rightClick("T-03").click("Select Instructor");
    auto theirs = stored(acacia);
    theirs.classInstructor = {.instructorID = L"T-05"};
    removeStudents(theirs, {L"ST-0004"});
    store(theirs);
    // Read back from the table, because theirs was given an ID alone and the message quotes the
    // short name.
    const auto now = stored(acacia).classInstructor;

    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Class Failed", "The Class Instructor of the Class " + acacia +
                                                     " was changed by another user meanwhile to \"" +
                                                     toNarrow(now.shortName) +
                                                     "\". Nothing is saved: Save again to store what you typed."));
    EXPECT_THAT(user.text("Class Instructor"), EndsWith("(T-03)"));
    // This user never touched ST-0004. The form has taken over the other user's removal, and only
    // the instructor, whom both changed, is left to decide.
    EXPECT_THAT(listedStudents(), ElementsAre("ST-0001", "ST-0002", "ST-0003"));

    // The user has now been told of T-05, so this Save may replace it with T-03. The removal of
    // ST-0004 must survive it.
    user.click("Save");
    EXPECT_EQ(user.notifications().back().title, "Update Successful");
    const auto record = stored(acacia);
    EXPECT_EQ(record.classInstructor.instructorID, L"T-03");
    EXPECT_THAT(studentIdsOf(record.students), ElementsAre(L"ST-0001", L"ST-0002", L"ST-0003"));
}

/// This user gives Acacia the instructor T-03 and its Biology T-12; another gives them T-05 and T-07 meanwhile.
TEST_F(ClassFormTest, NamesEveryFieldThatAnotherUserChangedMeanwhileInOneRefusal)
{
    edit(acacia).click("Click to add the Class Instructor").rightClick("T-03").click("Select Instructor");
    // Double-clicking opens the course entry on its own page. The Save at the end of this chain
    // closes that entry and puts T-12 on the class form; the class itself is not stored yet.
    user.doubleClick("Biology (BIO)").click("Click to select an Instructor").rightClick("T-12");
    user.click("Select Instructor").click("Save");
    auto theirs = stored(acacia);
    theirs.classInstructor = {.instructorID = L"T-05"};
    // Courses are matched by their text, since the position of Biology in the list is not
    // something to rely on.
    for (auto& course : theirs.courses)
        if (course.courseText == L"Biology (BIO)")
            course.instructor = {.instructorID = L"T-07"};
    store(theirs);
    const auto now = stored(acacia);
    const auto biology = std::ranges::find(now.courses, L"Biology (BIO)", &CClass::course::courseText);
    // Stops the test here if Biology is missing, because the iterator is dereferenced in the
    // expected message.
    ASSERT_NE(biology, now.courses.end());

    const std::string again = "\". Nothing is saved: Save again to store what you typed.";
    // Both conflicts stand in one message, divided by a line break. Told one at a time, they would
    // cost the user a refused Save for each.
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Class Failed",
                          "The Class Instructor of the Class " + acacia +
                              " was changed by another user meanwhile to \"" + toNarrow(now.classInstructor.shortName) +
                              again + "\nThe Course Instructor of the Course Biology (BIO) of the Class " + acacia +
                              " was changed by another user meanwhile to \"" + toNarrow(biology->instructor.shortName) +
                              again));
    EXPECT_THAT(user.text("Class Instructor"), EndsWith("(T-03)"));

    // One more Save is enough for both fields: T-03 replaces T-05 and T-12 replaces T-07.
    user.click("Save");
    EXPECT_EQ(user.notifications().back().title, "Update Successful");
    const auto record = stored(acacia);
    EXPECT_EQ(record.classInstructor.instructorID, L"T-03");
    EXPECT_EQ(std::ranges::find(record.courses, L"Biology (BIO)", &CClass::course::courseText)->instructor.instructorID,
              L"T-12");
}

/// A server that has gone is told in plain words, and a Save whose reply was lost, though the server stored it, is told
/// that it was saved when pressed again, and stores its change once.
TEST_F(ClassFormTest, EditClassTellsAGoneServerAndALostReplyPlainlyAndSavesOnce)
{
    // Two kinds of change, a removal and a new instructor, are made once and have to last through
    // both failures below.
    edit(acacia).rightClick("ST-0002").click("Delete Entry").click("Yes");
    user.click("Click to add the Class Instructor").rightClick("T-03").click("Select Instructor");
    server.stop();
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Class Failed", AllOf(HasSubstr("cannot reach the server"),
                                                       HasSubstr("Please check that Trelna Server is running"))));
    server.start();
    // The update is carried out, but the form does not hear of it, so the message may claim
    // neither success nor failure.
    loseTheReplyTo("UPDATE ON Class06", [&] {
        EXPECT_THAT(user.click("Save").lastMessage(),
                    isMessage("Saving Class: No Reply from the Server", HasSubstr("stored only once")));
    });
    EXPECT_EQ(user.page(), "Edit Class");
    // The stored class already has T-03 and lacks ST-0002. The form must recognise this as its own
    // work and not report it as another user's change.
    user.click("Save");
    EXPECT_THAT(user.notifications().back(),
                isMessage("Update Successful", "The Class " + acacia + " has been updated successfully!"));
    const auto record = stored(acacia);
    // The removal was applied once, and the three other students are untouched.
    EXPECT_THAT(studentIdsOf(record.students), ElementsAre(L"ST-0001", L"ST-0003", L"ST-0004"));
    EXPECT_EQ(record.classInstructor.instructorID, L"T-03");
}

/// A class of that year, stream and name that is stored already, and one that another user stores while the form
/// is open, are told in the page's words.
TEST_F(ClassFormTest, NewClassTellsAClassThatExistsAlreadyOrWasStoredMeanwhile)
{
    openClasses().click("Click to add a new class");
    user.choose("Year", year).choose("Stream", "Form 1").type("Class Name", "Acacia").choose("Programme", programme);
    // Acacia was there before the form was opened, so it is told as existing already. Dune below
    // appears while the form is open and gets another message.
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Class Failed", "A Class Acacia of Form 1 in " + year + " exists already"));

    user.type("Class Name", "Dune");
    // Cedar serves as a pattern for a valid record. Its ID and name are replaced and its students
    // cleared, so that none of them is listed in two classes.
    auto theirs = stored(cedar);
    theirs.classID = toWide(year) + L" Form 1 Dune";
    theirs.className = L"Dune";
    theirs.students.clear();
    theirs.studentCourses.clear();
    require(CClass::insertClass(theirs, error), error);
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Class Failed", "The Class Dune of Form 1 in " + year +
                                                     " was stored by another user meanwhile. Nothing is saved."));
    // The refused name stays in its field for the user to change, though the list of classes now
    // shows the other user's Dune.
    EXPECT_EQ(user.text("Class Name"), "Dune");
    EXPECT_THAT(user.click("Go to previous page").column("Class ID"), Contains(year + " Form 1 Dune"));

    // A Save whose reply was lost, though the server stored its class, is told that it was saved when pressed again.
    user.click("Click to add a new class").type("Class Name", "Elm");
    // Only the name is typed, because the form still has its year, stream and programme from
    // before. The class is stored here, but its reply does not arrive.
    loseTheReplyTo("INSERT ON Class06", [&] {
        EXPECT_THAT(user.click("Save").lastMessage(),
                    isMessage("Saving Class: No Reply from the Server",
                              AllOf(HasSubstr("did not answer in time"), HasSubstr("stored only once"))));
    });
    // The row found under this ID is the form's own, so it is told as added and not as a class
    // that exists already.
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Class Added", "The Class has been added successfully to the database!"));
    EXPECT_EQ(rowCount("Class06 WHERE ClassName = 'Elm'"), 1);
}

TEST_F(ClassFormTest, KnowsStudentsByTheirIdsWhateverTheirNamesHold)
{
    // The semicolons are there to trip up code that joins IDs or names with that character and
    // splits them again.
    server.sql("UPDATE Students03 SET StudentID = 'A;1', Surname = 'Lee; Jr' WHERE StudentID = 'ST-0002'");
    auto record = stored(acacia);
    // The class lists its students by ID, so the second one, formerly ST-0002, has to be renamed
    // here too.
    record.students[1].studentID = L"A;1";
    store(record);

    edit(acacia).click("Click to add a Course to the Class");
    // French is already a Student Course of Acacia, and it cannot be added as a Class Course
    // beside that.
    EXPECT_THAT(chooseCourse("FRE", "T-01").click("Add").lastMessage(),
                isMessage("Adding Class Course Failed", "The course has already been added to the Class"));

    // ST-0001 already takes French and A;1 does not, so one enrollment covers a student who is
    // there and one who is new.
    user.click("Go to previous page").selectRows({"ST-0001", "A;1"}).rightClick("A;1").click("Enroll to Course");
    chooseCourse("FRE", "T-01").click("Enroll").click("Save");
    const auto french = stored(acacia).studentCourses.at(0);
    // ST-0001 must not appear twice, and A;1 must come through as one ID, not as "A" and "1".
    EXPECT_THAT(studentIdsOf(french.students), ElementsAre(L"ST-0001", L"ST-0003", L"A;1"));
    // T-01 was chosen on the page, but the course exists already and keeps its instructor T-10.
    EXPECT_EQ(french.course.instructor.instructorID, L"T-10");
}

TEST_F(ClassFormTest, AddsANewStudentToAClassThatTheSearchHasFound)
{
    // The form is reached through the search and View Class, not from the list directly, which
    // decides where Save leads back to.
    user.type("Search", "Baobab").press("Enter").rightClick(baobab).click("View").click("Edit");
    user.click("Add a new Student to Database and Class").type("Student ID", "N1").choose("Gender", "Female");
    // An apostrophe and letters beyond ASCII have to pass unharmed through the form, the database
    // and the notification.
    user.type({"Name", 0}, "Zoë").type({"Surname", 0}, "O'Brien-Dvořák");
    user.click("Click to enroll the Student to a Programme").choose("Programme", programme);
    // Dates are given as day, month, year: 5 January to 4 December of the year of the class.
    user.pickDate("Start Date", {5, 1, std::stoi(year)}).pickDate("End Date", {4, 12, std::stoi(year)});
    // "Enroll" finishes the enrollment and "Save" stores the student; the class is saved
    // separately further down.
    user.click("Enroll").click("Save");
    EXPECT_THAT(user.notifications().back(),
                isMessage("Student Saved", "Zoë O'Brien-Dvořák (N1) has been added successfully to the database"));
    // The student is in the database by now, but the stored class still has its four until the
    // form is saved.
    EXPECT_THAT(stored(baobab).students, SizeIs(4));

    EXPECT_EQ(user.click("Save").page(), "View Class");
    EXPECT_THAT(user.rows("Student ID").back(), ElementsAre("5", "Zoë", "O'Brien-Dvořák", "N1"));
}

TEST_F(ClassFormTest, ANewStudentWhoseSaveLostItsReplyJoinsTheClassWhenSavedAgain)
{
    edit(baobab).click("Add a new Student to Database and Class").type("Student ID", "N1").choose("Gender", "Female");
    user.type({"Name", 0}, "Zoë").type({"Surname", 0}, "O'Brien-Dvořák");
    user.click("Click to enroll the Student to a Programme").choose("Programme", programme);
    user.pickDate("Start Date", {5, 1, std::stoi(year)}).pickDate("End Date", {4, 12, std::stoi(year)});
    user.click("Enroll");
    // The student is stored although the dialog hears nothing, so the next Save meets an ID that
    // is already taken, by its own student.
    loseTheReplyTo("INSERT ON Students03", [&] {
        EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Student: No Reply from the Server");
    });
    user.click("Save");
    EXPECT_THAT(user.notifications().back(),
                isMessage("Student Saved", "Zoë O'Brien-Dvořák (N1) has been added successfully to the database"));
    // The student joins the list on the form only after the second Save has been confirmed, and
    // then once, as the fifth row.
    EXPECT_THAT(user.rows("Student ID").back(), ElementsAre("5", "Zoë", "O'Brien-Dvořák", "N1"));
    user.click("Save");
    EXPECT_EQ(stored(baobab).students.back().studentID, L"N1");
    // The repeated Save must not have stored a second student.
    EXPECT_EQ(rowCount("Students03 WHERE StudentID = 'N1'"), 1);
}

/// Another registrar stores a student of the ID typed in the dialog, as its Save is sent: the class may take that
/// student where he fits it, and no student is stored twice.
TEST_F(ClassFormTest, ANewStudentWhomAnotherUserStoredMeanwhileIsOfferedToTheClassNotRefusedForHisId)
{
    // N1 is accepted, N2 is declined, and N3 is enrolled in another programme, so the user is told
    // of him without a question to answer. That is why the last answer is null.
    const struct {
        const char* studentID;
        const wchar_t* theirProgramme;
        std::string told; ///< the start of what the user is told
        const char* answer;
        bool joins;
    } cases[]{
        {"N1", L"Ordinary Level (OL)", "The Student Ann Tembo (N1) was stored by another user meanwhile. Nothing",
         "Yes", true},
        {"N2", L"Ordinary Level (OL)", "The Student Ann Tembo (N2) was stored by another user meanwhile. Nothing", "No",
         false},
        {"N3", L"Advanced Level (AL)",
         "The Student Ann Tembo (N3) was stored by another user meanwhile, and is not "
         "enrolled to the Class Programme in " +
             year,
         nullptr, false},
    };
    edit(baobab);
    for (const auto& save : cases) {
        SCOPED_TRACE(save.studentID);
        user.click("Add a new Student to Database and Class").type("Student ID", save.studentID);
        user.choose("Gender", "Female").type({"Name", 0}, "Zoë").type({"Surname", 0}, "Phiri");
        user.click("Click to enroll the Student to a Programme").choose("Programme", programme);
        user.pickDate("Start Date", {5, 1, std::stoi(year)}).pickDate("End Date", {4, 12, std::stoi(year)});
        user.click("Enroll");
        // The other user's student is stored after the dialog has been filled in and just before
        // its own insert, so the ID was still free until then.
        beforeTheRequestWith("INSERT INTO Students03", [&] {
            const CStudent::student theirs{
                .studentID = toWide(save.studentID),
                .name = L"Ann",
                .surname = L"Tembo",
                .gender = L"Female",
                .enrolmentSlots = {Enrolment{save.theirProgramme, L"05-Jan-" + school.year, L"04-Dec-" + school.year}}};
            require(CStudent::insertStudent(theirs, {}, error) == Inserted::all, error);
        });
        // Counted before Save, so that the check at the end of the case can tell whether any
        // notification was added.
        const auto notified = user.notifications().size();
        EXPECT_THAT(user.click("Save").lastMessage().text, StartsWith(save.told));
        if (save.answer)
            user.click(save.answer);
        if (save.joins) {
            EXPECT_EQ(user.page(), "Edit Class");
            // The row shows Ann Tembo, the student who is stored, and not the Zoë Phiri who was
            // typed. It is number 5 because Baobab has four students and N1 is the only case that
            // joins.
            EXPECT_THAT(user.rows("Student ID").back(), ElementsAre("5", "Ann", "Tembo", save.studentID));
        } else {
            // The dialog stays open after a refusal, and has to be closed here before the next
            // case can open it again.
            EXPECT_EQ(user.title(), "New Class Student");
            EXPECT_EQ(user.text({"Name", 0}), "Zoë") << "what was typed stays";
            user.closeWindow();
            EXPECT_THAT(listedStudents(), Not(Contains(save.studentID)));
        }
        EXPECT_EQ(user.notifications().size(), notified) << "nothing told as saved by this user";
        // The other user's record must stand as it was stored, not overwritten with the typed
        // name.
        EXPECT_EQ(scalar(std::string{"SELECT Name FROM Students03 WHERE StudentID = '"} + save.studentID + "'"), "Ann");
    }
    // Only now is the class written, which shows that N2 was not kept anywhere behind the form
    // either.
    user.click("Save");
    EXPECT_THAT(studentIdsOf(stored(baobab).students), AllOf(Contains(L"N1"), Not(Contains(L"N2"))));
}

TEST_F(ClassFormTest, AStudentDeletedWhileTheListWasOpenIsNamedAsHeIsSelected)
{
    // ST-0005 belongs to another class, so the exclusion has to be turned off before he is
    // offered.
    edit(acacia).click("Exclude students in other classes").click("Click to add a Student to the Class");
    user.rightClick("ST-0005");
    server.sql("DELETE FROM Students03 WHERE StudentID = 'ST-0005'"); // by another client
    // The row is still on the list that was read earlier. Selecting it has to look the student up
    // again, and the message gives his ID.
    EXPECT_THAT(user.click("Select Student").lastMessage(),
                isMessage("Reading Student Failed", "The Student ST-0005 no longer exists: another user deleted the "
                                                    "student meanwhile. Please choose again."));
    EXPECT_THAT(listedStudents(), Not(Contains("ST-0005")));
}

TEST_F(ClassFormTest, EachPickerLeadsToTheAnalyticInfoAndStillSelectsAfterwards)
{
    const char* back = "Go to previous page";
    edit(acacia).click("Click to add the Class Instructor").select("T-03");
    // The instructor is selected first, and the analytic page opens for that row. Coming back must
    // leave a picker that still passes its choice on to the class form.
    EXPECT_EQ(user.click("View Analytics").page(), "Instructor Analytic Info");
    user.click(back).rightClick("T-03").click("Select Instructor");
    EXPECT_THAT(user.text("Class Instructor"), EndsWith("(T-03)"));

    user.click("Click to add a Course to the Class").click("Click to select a Course").select("FRE");
    EXPECT_EQ(user.click("View Analytics").page(), "Course Analytic Info");
    EXPECT_EQ(user.click(back).rightClick("FRE").click("Select Course").text("Course"), "French (FRE)");

    const char* analytics = "Click to view analytic info for the student";
    user.click(back).click("Exclude students in other classes").click("Click to add a Student to the Class");
    // No student is selected yet, so the click leads nowhere and the picker stays open.
    EXPECT_EQ(user.click(analytics).page(), "Select Students");
    // Goes several pages deep, from the analytic info to the class's instructor, to show that the
    // way back still ends at the picker.
    user.select("ST-0005").click(analytics).rightClick(baobab).click("View Class Instructor");
    EXPECT_EQ(user.page(), "View Instructor");
    EXPECT_EQ(user.click(back).doubleClick(baobab).text("Class ID"), baobab);
    // Two steps back, from the class and from the analytic info, reach the picker again.
    user.click(back).click(back).rightClick("ST-0005").click("Select Student");
    // ST-0005 is added at the end of the form's list; the class is not saved in this test.
    EXPECT_THAT(listedStudents(), ElementsAre("ST-0001", "ST-0002", "ST-0003", "ST-0004", "ST-0005"));
}

TEST_F(ClassFormTest, EditsACourseEntry)
{
    const std::string zoe = "Zoë O'Brien (ST-0001)";
    // A Class Course is taken by the whole class, so single students cannot be removed from it.
    edit(acacia).doubleClick("Biology (BIO)").rightClick(zoe).click("Delete Entry");
    EXPECT_THAT(user.lastMessage(),
                isMessage("Deleting Student Failed", "This is a Class Course. Removing Students is not permitted."));
    // The instructor can be cleared on the page, but the entry cannot be saved without one.
    EXPECT_THAT(user.click("Click to delete the Instructor").click("Save").lastMessage(),
                isMessage("Saving changes to Class Course Failed", "Please select a Course Instructor"));
    user.click("Click to select an Instructor").rightClick("T-12").click("Select Instructor").click("Save");

    // The removal is abandoned by going back, so the entry opened next must show both of its
    // students again.
    user.doubleClick("French (FRE)").rightClick(zoe).click("Delete Entry").click("Go to previous page");
    EXPECT_THAT(user.rightClick("French (FRE)").click("Edit Entry").rows(), SizeIs(2));
    // The first deletion is allowed and leaves ST-0003 as row 1. Deleting that row too would empty
    // the course, which is refused.
    user.rightClick(zoe).click("Delete Entry").rightClick("1").click("Delete Entry");
    EXPECT_THAT(user.lastMessage().text, StartsWith("Removing all Students from a Student Course is not permitted"));
    // The first Save closes the course entry, and the second writes the class.
    user.click("Save").click("Save");

    const auto record = stored(acacia);
    EXPECT_EQ(record.courses.at(2).instructor.instructorID, L"T-12");
    EXPECT_THAT(studentIdsOf(record.studentCourses.at(0).students), ElementsAre(L"ST-0003"));
    // Zoë has left French only; she is still one of the four students of the class.
    EXPECT_THAT(record.students, SizeIs(4));
}

} // namespace
