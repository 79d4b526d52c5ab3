/*
 * Carries out a registrar's work with students and classes by driving the client's forms. Public
 * steps open a page, fill in its form through the helpers here, save, and wait for the client to
 * confirm. Most then go back to the home page, where the next step starts; showClass stays on the
 * class so that others can go on from it.
 */
#include "people_steps.h"

#include "support/scratch.h"

namespace steps {
namespace {

/// A form for a new record still lists what the last one had.
void emptyList(WindowDriver& user, const std::string& column, const Target& deleteTool)
{
    // With an empty list there is nothing to select and no question to answer with Yes, so all of
    // it is skipped.
    if (const auto keys = user.column(column, column); !keys.empty())
        user.selectRows(keys, column).click(deleteTool).click("Yes");
}

void saveStudent(WindowDriver& user, const Student& student)
{
    user.type("Student ID", student.id).type({"Name", 0}, student.name).type({"Surname", 0}, student.surname);
    // Email number 1 is the guardian's. The student's own is number 0 and stays as it is.
    user.choose("Gender", student.gender).type({"Email", 1}, student.guardianEmail);
    // The picture is made on the spot: a header for 8 by 8 grey pixels, then 64 bytes of the same
    // value.
    if (student.withPhoto)
        user.click("Click to change the image")
            .chooseFile(scratchFile(L"photo.png", "P5 8 8 255\n" + std::string(8 * 8, 'x')));

    // Enrolments left from the last student have to go before the new ones are added, or this
    // student would get both.
    emptyList(user, "Programme", "Click to delete the selected Enrollment(s)");
    for (const auto& [programme, start, end] : student.enrolments) {
        user.click("Click to enroll the Student to a Programme").choose("Programme", programme);
        user.pickDate("Start Date", start).pickDate("End Date", end).click("Enroll");
    }
    clickAndBeNotified(user, "Save", "Student Saved");
}

void addCourseToForm(WindowDriver& user, const Class::Course& course)
{
    // A course without students goes to the whole class through the class's course tool. With S1
    // and S2 given, their rows are selected and the menu is opened on the last of them. An empty
    // list never gets to back(), which needs at least one element.
    const bool forAll = course.studentIDs.empty();
    if (forAll)
        user.click("Click to add a Course to the Class");
    else
        user.selectRows(course.studentIDs).rightClick(course.studentIDs.back()).click("Enroll to Course");
    user.click("Click to select a Course").rightClick(course.id).click("Select Course");
    user.click("Click to select an Instructor").rightClick(course.instructorID).click("Select Instructor");
    // The two ways end in forms whose buttons have different names.
    user.click(forAll ? "Add" : "Enroll");
}

void saveNewClass(WindowDriver& user)
{
    acknowledge(user.click("Save"), "Class Added");
    goHome(user);
}

WindowDriver& openClasses(WindowDriver& user)
{
    return user.click("Classes").click("Manage Classes");
}

WindowDriver& editClass(WindowDriver& user, const std::string& classID)
{
    return showClass(user, classID).click("Click to edit the selected class");
}

} // namespace

void addStudent(WindowDriver& user, const Student& student)
{
    saveStudent(user.click("Students").click("Click to add a new student"), student);
    goHome(user);
}

void addClass(WindowDriver& user, const Class& schoolClass)
{
    openClasses(user).click("Click to add a new class");
    emptyList(user, "Course", "Click to delete the selected Course(s)");
    emptyList(user, "Student ID", "Click to delete the selected Student(s)");

    user.choose("Year", std::to_string(schoolClass.year)).choose("Stream", schoolClass.stream);
    user.type("Class Name", schoolClass.name).choose("Programme", schoolClass.programme);
    user.click("Click to add the Class Instructor").rightClick(schoolClass.instructorID).click("Select Instructor");
    for (const auto& studentID : schoolClass.studentIDs)
        user.click("Click to add a Student to the Class").rightClick(studentID).click("Select Student");
    // Courses come after the students, because a course for some of them selects their rows in
    // this form.
    for (const auto& course : schoolClass.courses)
        addCourseToForm(user, course);
    saveNewClass(user);
}

void addStudentToClass(WindowDriver& user, const std::string& classID, const Student& student)
{
    // Two saves are needed: saveStudent stores the student, and the class's own form has to be
    // saved after it.
    saveStudent(editClass(user, classID).click("Add a new Student to Database and Class"), student);
    clickAndBeNotified(user, "Save", "Update Successful");
    goHome(user);
}

void upgradeClass(WindowDriver& user, const std::string& classID, const std::string& stream)
{
    // The form comes filled in from the old class, and just the stream is chosen. It is saved like
    // a new class, so the old one stays.
    saveNewClass(showClass(user, classID).click("Click to upgrade the selected class").choose("Stream", stream));
}

void moveStudent(WindowDriver& user, const std::string& studentID, const std::string& fromClassID,
                 const std::string& toClassID)
{
    editClass(user, fromClassID).rightClick(studentID).click("Move Student to Another Class");
    // Move brings up a question, and the notification comes after its Yes.
    clickAndBeNotified(user.choose("Move To:", toClassID).click("Move"), "Yes", "Move Successful");
    goHome(user);
}

WindowDriver& showClass(WindowDriver& user, const std::string& classID)
{
    // The year is what stands before the first space: "2026 Form 1 East" gives "2026". The page
    // must be set to that year before the class can be selected.
    const std::string year = classID.substr(0, classID.find(' '));
    return openClasses(user).choose("Year", year).select(classID, "Class ID");
}

} // namespace steps
