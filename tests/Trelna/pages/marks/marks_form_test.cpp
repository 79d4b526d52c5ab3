/*
 * Drives the form for new and edited marks, from the list of a class through typing and Save to
 * the stored row and the refreshed list. A new mark goes out as an INSERT and an edit as an
 * UPDATE, and the tests change the data just before either one, lose its reply or stop the server.
 * After a refusal they look for three things: a message that says what happened, the typed values
 * still in the form, and a table without the refused write. They then often save again from the
 * same form.
 */
#include "Trelna/tables/courses.h"
#include "Trelna/tables/marks/grading.h"
#include "Trelna/tables/student_move.h"
#include "marks_test.h"

namespace {

/// The school has no marks yet, nor a table for them.
class MarksFormTest : public MarksTest {
protected:
    MarksFormTest() : MarksTest{0} {}

    // Needs a class and a course chosen first. The form opens for the selected row, so the student
    // is selected before the button is clicked.
    WindowDriver& openNew(const std::string& studentID = "ST-0001") { return user.select(studentID).click(addMarks); }
    // Fits Mathematics, whose papers carry these two names. French and Art have papers of other
    // names, and their tests type into those directly.
    WindowDriver& typeMarks(const std::string& first, const std::string& second)
    {
        return user.type("Paper 1", first).type("Paper 2", second);
    }

    const std::string effort = "Select the student's effort rating for this Course";
};

TEST_F(MarksFormTest, EntersAndEditsMarksWithEffortAndComment)
{
    openAs(SampleSchool::instructor);
    chooseMaths(1);
    openNew();
    // The letter is dropped on typing, so "4x0" becomes 40. Paper 1 is out of 80 and weighs 40,
    // Paper 2 is out of 100 and weighs 60: 40 / 80 * 40 + 90 / 100 * 60 = 20 + 54 = 74.0.
    typeMarks("4x0", "90").rate(effort, 4).type("Comment", "Good");
    EXPECT_TRUE(user.shows("74.0% [Grade B, 4 Points]"));
    // The comment holds 60 characters, of which "Good" takes 4.
    EXPECT_TRUE(user.shows("56 left"));
    user.click("Save");
    EXPECT_THAT(lastNotification(), isMessage("Marks Saved", "The marks have been saved successfully!"));
    EXPECT_THAT(exists(), ElementsAre("yes", "no", "no"));
    EXPECT_TRUE(user.shows("74.0% [Grade B, 4 Points]"));
    const auto first = storedMaths(1, L"ST-0001");
    // Marks and totals are stored with one decimal, while the form shows the same mark as "40"
    // when it is opened again.
    EXPECT_EQ(first.course.papers.at(0), (MarkedPaper{L"Paper 1", L"40.0", L"80.0", L"40.0"}));
    EXPECT_EQ(first.CreatedBy, L"Mrs. Grace Moyo (T-01)");
    EXPECT_EQ(first.EffortRating, L"4");

    openAs(SampleSchool::administrator);
    chooseMaths(1).rightClick("ST-0001").click("Edit Mark");
    EXPECT_EQ(user.text("Paper 1"), "40");
    EXPECT_EQ(user.text("Comment"), "Good");
    EXPECT_TRUE(user.shows("74.0% [Grade B, 4 Points]"));
    // Paper 1 is left alone and still gives 20, and 45.5 / 100 * 60 = 27.3, so the new result is
    // 47.3.
    user.type("Paper 2", "45.5").toggle("Preset comment", true).choose("Comment", "An excellent result").click("Save");
    EXPECT_TRUE(user.shows("47.3% [Grade E, 1 Point]"));
    const auto second = storedMaths(1, L"ST-0001");
    EXPECT_EQ(second.Comments, L"An excellent result");
    EXPECT_EQ(second.EffortRating, L"4");
    // An edit by another user changes the modifier and keeps the creator.
    EXPECT_EQ(second.CreatedBy, first.CreatedBy);
    EXPECT_EQ(second.ModifiedBy, L"admin");
    EXPECT_FALSE(user.click(editMarks).isOn("Preset comment"));

    // No stars are stored as an empty rating, not as "0", and an emptied comment replaces the
    // stored one.
    user.rate(effort, 0).type("Comment", "").click("Save");
    EXPECT_EQ(storedMaths(1, L"ST-0001").EffortRating, L"");
    EXPECT_EQ(storedMaths(1, L"ST-0001").Comments, L"");
}

TEST_F(MarksFormTest, ASaveSendsItsWriteAndTheListsReadBackAlone)
{
    openAs(SampleSchool::instructor);
    chooseMaths(1);
    // Counts the requests from the click on Save until the page has settled, so the list's refresh
    // is part of the number.
    const auto requestsToSave = [&] {
        const auto before = requestCount();
        user.click("Save");
        return requestCount() - before;
    };
    openNew("ST-0001");
    // This first mark is saved outside the count, because the table of marks does not exist until
    // one is stored.
    typeMarks("40", "60").click("Save");
    openNew("ST-0003");
    typeMarks("40", "60");
    EXPECT_EQ(requestsToSave(), 2u); // the insert, as the table stands now, and the list's refresh
    user.click(editMarks).type("Paper 2", "80");
    EXPECT_EQ(requestsToSave(), 2u); // the update, into the slots that the form read, and the refresh

    const auto saved = storedMaths(1, L"ST-0003");
    EXPECT_EQ(saved.CreatedBy, L"Mrs. Grace Moyo (T-01)");
    EXPECT_EQ(saved.ModifiedBy, L"Mrs. Grace Moyo (T-01)");
    EXPECT_EQ(saved.course.papers.at(1).mark, L"80.0");
    // The row also carries the year and stream of its class. They have to be filled in by the
    // single insert, as there is no other request that could add them.
    EXPECT_EQ(scalar("SELECT ClassYear || '|' || ClassStream FROM Marks06 WHERE StudentID = 'ST-0003'"),
              year() + "|" + toNarrow(school.streams.at(0)));
}

// The papers of a stored mark can lie in any slots. Moved after the form opened, they take the marks where they lie.
TEST_F(MarksFormTest, AnEditOfPapersMovedMeanwhileIsStoredWhereTheyLieNow)
{
    chooseMaths(1);
    openNew();
    typeMarks("40", "60").click("Save").click(editMarks).type("Paper 2", "80");
    // SQL takes the right-hand sides from the row as it was, so slot 2 can be copied into slot 3
    // and blanked in one statement.
    server.sql("UPDATE Marks06 SET PaperName03 = PaperName02, PaperMark03 = PaperMark02, PaperTotal03 = PaperTotal02, "
               "PaperPerc03 = PaperPerc02, PaperName02 = '', PaperMark02 = '', PaperTotal02 = '', PaperPerc02 = ''");
    user.click("Save");
    EXPECT_EQ(user.page(), "Manage Marks");
    EXPECT_THAT(lastNotification(), isMessage("Marks Saved", "The marks have been saved successfully!"));
    // 40 / 80 * 40 + 80 / 100 * 60 = 20 + 48 = 68.0. Had the 80 gone into the slot read on
    // opening, it would have landed beside an empty paper name.
    EXPECT_TRUE(user.shows("68.0% [Grade C, 3 Points]"));
    EXPECT_EQ(scalar("SELECT PaperMark01 || '|' || PaperMark02 || '|' || PaperMark03 FROM Marks06"), "40.0||80.0");
}

// What the user leaves alone keeps what another user wrote while the form was open.
TEST_F(MarksFormTest, AnEditKeepsWhatAnotherUserWroteMeanwhileOrNamesTheMarkWhereItIsTheSame)
{
    chooseMaths(1);
    openNew();
    typeMarks("40", "60").type("Comment", "Mine").click("Save").click(editMarks).type("Paper 2", "80");
    // The user typed in Paper 2 alone, and these are two other values. The save may send just what
    // was changed in the form, or it would put back the old comment and the 40.
    server.sql("UPDATE Marks06 SET Comments = 'Theirs', PaperMark01 = 50");
    EXPECT_EQ(user.click("Save").page(), "Manage Marks");
    EXPECT_EQ(scalar("SELECT Comments || '|' || PaperMark01 || '|' || PaperMark02 FROM Marks06"), "Theirs|50.0|80.0");

    // The same mark: named, with theirs; a second Save stores what was typed, and their comment stays.
    user.click(editMarks).type("Paper 2", "70");
    // One value clashes and one does not. The clash stops the whole save, and the comment must
    // still be "Again" after the second Save, which shows that the untouched field is not written
    // then either.
    server.sql("UPDATE Marks06 SET PaperMark02 = 75, Comments = 'Again'");
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Updating Marks Failed",
                          "The Paper 2 mark of the Mark of ST-0001 in Mathematics (MATH) was changed by another user "
                          "meanwhile to \"75\". Nothing is saved: Save again to store what you typed."));
    EXPECT_EQ(user.text("Paper 2"), "70");
    EXPECT_EQ(scalar("SELECT PaperMark02 FROM Marks06"), "75.0");
    // The refusal has shown the 75 to the user, so this Save counts as a decision to replace it
    // and must not be refused for the same value again.
    EXPECT_EQ(user.click("Save").page(), "Manage Marks") << user.lastMessage().text;
    EXPECT_EQ(scalar("SELECT Comments || '|' || PaperMark02 FROM Marks06"), "Again|70.0");
}

// Another user changes the same values as this user: one refusal names them all, as the form shows them, and a second
// Save stores what was typed.
TEST_F(MarksFormTest, AClashOfSeveralValuesNamesThemAllAsTheFormShowsThem)
{
    chooseMaths(1);
    openNew();
    typeMarks("40", "60").click("Save").click(editMarks);
    typeMarks("41", "61").rate(effort, 4).type("Comment", "Mine");
    // Changes all four values that the form has changed too, each to something other than what was
    // typed.
    server.sql("UPDATE Marks06 SET PaperMark01 = 50, PaperMark02 = 70, EffortRating = '2', Comments = 'Theirs'");
    const std::string told = user.click("Save").lastMessage().text;
    const std::string of = " of the Mark of ST-0001 in Mathematics (MATH) was changed by another user meanwhile to ";
    // Each clash has a full sentence up to "Nothing is saved", so the four are looked for one by
    // one, in no set order. A rating is told as the form shows it, "2 stars" and not the stored 2.
    for (const std::string& field : {"Paper 1 mark" + of + "\"50\"", "Paper 2 mark" + of + "\"70\"",
                                     "Effort rating" + of + "\"2 stars\"", "Comment" + of + "\"Theirs\""})
        EXPECT_THAT(told, HasSubstr("The " + field + ". Nothing is saved"));
    EXPECT_EQ(user.text("Paper 2"), "61");
    EXPECT_EQ(user.click("Save").page(), "Manage Marks") << user.lastMessage().text;
    const auto saved = storedMaths(1, L"ST-0001");
    // Joins the three values into one text, so that a single comparison shows which of them is
    // wrong.
    EXPECT_EQ(saved.course.papers.at(1).mark + L" " + saved.EffortRating + L" " + saved.Comments, L"61.0 4 Mine");
}

// An edit whose reply was lost may be stored: it says so, and the Save pressed again stores it, once.
TEST_F(MarksFormTest, AnEditSavedAgainAfterItsReplyWasLostIsStoredOnce)
{
    chooseMaths(1);
    openNew();
    typeMarks("40", "60").click("Save").click(editMarks).type("Paper 2", "80");
    // The user cannot know whether the write was made, so the title speaks of a missing reply and
    // not of a failure, and the form stays open.
    loseTheReplyTo("UPDATE ON Marks06", [&] {
        const auto told = user.click("Save").lastMessage();
        EXPECT_EQ(told.title, "Updating Marks: No Reply from the Server");
        EXPECT_THAT(told.text, HasSubstr("press the same button again, and it is stored only once"));
    });
    EXPECT_EQ(user.page(), "Edit Marks");
    // If the first write got through, the row already holds 80 although the form opened on 60.
    // That must pass as this user's own change and not as a clash with somebody else's.
    EXPECT_EQ(user.click("Save").page(), "Manage Marks") << user.lastMessage().text;
    EXPECT_EQ(scalar("SELECT PaperMark02 FROM Marks06"), "80.0");
    EXPECT_EQ(rowCount("Marks06"), 1);
}

// A server that has gone is told in plain words, and the form keeps what was typed for when it is back.
TEST_F(MarksFormTest, ASaveWithoutTheServerSaysWhatToCheckAndKeepsWhatWasTyped)
{
    chooseMaths(1);
    openNew();
    typeMarks("40", "60");
    // The form was opened while the server ran, so Save is the first step that meets the stopped
    // server.
    server.stop();
    const auto told = user.click("Save").lastMessage();
    EXPECT_EQ(told.title, "Capturing Marks Failed");
    // The check ends at the colon, so it does not depend on the port that the server listens on.
    EXPECT_THAT(told.text, StartsWith("Trelna cannot reach the server at 127.0.0.1:"));
    EXPECT_EQ(user.text("Paper 1"), "40");
    server.start();
    EXPECT_EQ(user.click("Save").page(), "Manage Marks") << user.lastMessage().text;
    EXPECT_EQ(storedMaths(1, L"ST-0001").course.papers.at(0).mark, L"40.0");
}

// Another user stores the student's mark between the form's opening and its Save: the form goes on as Edit Marks of
// their mark, with what this user typed, and a second Save stores that.
TEST_F(MarksFormTest, ANewMarkThatAnotherUserStoredMeanwhileGoesOnAsAnEditOfTheirs)
{
    openAs(SampleSchool::instructor);
    chooseMaths(1);
    openNew();
    typeMarks("40", "60").rate(effort, 4).type("Comment", "Mine");
    // Has the same term, course, student and class as the open form, and so the same id as the
    // mark that the form is about to insert.
    const CMarks::mark theirs{
        .MarkID = makeMarkId(toWide(term(1)), toWide(maths), L"ST-0001", school.classIDs[0]),
        .TermID = toWide(term(1)),
        .StudentID = L"ST-0001",
        .ClassID = school.classIDs[0],
        .Comments = L"Theirs",
        .CreatedBy = L"cy",
        .course = {L"Mathematics", L"MATH", {{L"Paper 1", L"10", L"80", L"40"}, {L"Paper 2", L"20", L"100", L"60"}}}};
    // insertMarks also makes the table, which is not there before the first mark is stored. Plain
    // SQL would fail at this point.
    beforeTheRequestWith("INSERT INTO Marks06", [&] { require(CMarks::insertMarks(theirs, {}, error), error); });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Capturing Marks Failed",
                          "The Mark of ST-0001 in Mathematics (MATH) was stored by another user meanwhile. Edit Marks "
                          "shows it with what you typed: Save to store your marks in its place."));
    // The form changes from a new mark to an edit without being reopened, so the typed marks,
    // rating and comment have to be carried over.
    EXPECT_EQ(user.page(), "Edit Marks");
    EXPECT_EQ(user.text("Paper 1"), "40");
    EXPECT_EQ(user.text("Comment"), "Mine");
    // The refused Save must not have written over the other user's comment. That takes the second
    // Save, which the message asks for.
    EXPECT_EQ(storedMaths(1, L"ST-0001").Comments, L"Theirs");

    EXPECT_EQ(user.click("Save").page(), "Manage Marks");
    EXPECT_THAT(lastNotification(), isMessage("Marks Saved", "The marks have been saved successfully!"));
    const auto saved = storedMaths(1, L"ST-0001");
    EXPECT_EQ(saved.Comments, L"Mine");
    EXPECT_EQ(saved.EffortRating, L"4");
    EXPECT_EQ(saved.course.papers.at(0).mark, L"40.0");
    // The second Save updates their row: the creator stays "cy" and this user becomes the
    // modifier.
    EXPECT_EQ(saved.CreatedBy, L"cy");
    EXPECT_EQ(saved.ModifiedBy, L"Mrs. Grace Moyo (T-01)");
}

TEST_F(MarksFormTest, NewMarksSavedAgainAfterTheReplyWasLostAreToldTheyWereSaved)
{
    // Of another student, so that the table is there for the slow write.
    require(CMarks::insertMarks({.MarkID = makeMarkId(toWide(term(1)), toWide(maths), L"ST-0003", school.classIDs[0]),
                                 .TermID = toWide(term(1)),
                                 .StudentID = L"ST-0003",
                                 .ClassID = school.classIDs[0],
                                 .course = {L"Mathematics", L"MATH", {{L"Paper 1", L"10", L"80", L"40"}}}},
                                {}, error),
            error);
    chooseMaths(1);
    openNew();
    typeMarks("40", "60").rate(effort, 4).type("Comment", "Mine");
    // The insert may have reached the server although the form hears nothing of it. A plain second
    // insert would then meet the form's own row.
    loseTheReplyTo("INSERT ON Marks06", [&] {
        EXPECT_EQ(user.click("Save").lastMessage().title, "Capturing Marks: No Reply from the Server");
    });
    // The stored row equals what this form sent, so it is taken as the form's own and told as
    // saved. Otherwise the user would be warned of another user who does not exist.
    EXPECT_EQ(user.click("Save").page(), "Manage Marks");
    EXPECT_THAT(lastNotification(), isMessage("Marks Saved", "The marks have been saved successfully!"));
    EXPECT_THAT(exists(), ElementsAre("yes", "no", "yes"));
    // One row is the third student's from the start of the test and one is the first student's, so
    // the repeated Save added none.
    EXPECT_EQ(rowCount("Marks06"), 2);
    EXPECT_EQ(storedMaths(1, L"ST-0001").Comments, L"Mine");

    // Where another user changed what the lost Save stored, it is theirs, and the form goes on as an edit of it.
    openNew("ST-0002");
    typeMarks("40", "60").rate(effort, 4).type("Comment", "Mine");
    loseTheReplyTo("INSERT ON Marks06", [&] { user.click("Save").lastMessage(); });
    // A single differing value is enough for the row to count as another user's, although the
    // marks and the comment are still those that were sent.
    server.sql("UPDATE Marks06 SET EffortRating = '2' WHERE StudentID = 'ST-0002'");
    EXPECT_THAT(user.click("Save").lastMessage().text,
                StartsWith("The Mark of ST-0002 in Mathematics (MATH) was stored by another user meanwhile."));
    EXPECT_EQ(user.page(), "Edit Marks");
    EXPECT_EQ(user.text("Comment"), "Mine");
}

TEST_F(MarksFormTest, ANewMarkOfAStudentMovedMeanwhileIsRefusedAndKeepsWhatWasTyped)
{
    chooseMaths(1);
    openNew();
    typeMarks("40", "60");
    beforeTheRequestWith("INSERT INTO Marks06", [&] {
        // The student leaves the class after the form has checked the list, so the insert itself
        // has to depend on the class still listing the student.
        require(moveStudent({L"ST-0001", school.classIDs[0], school.classIDs[1]}, {}, error), error);
    });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Capturing Marks Failed", "The Student ST-0001 is no longer listed in the Class " +
                                                        classID(1) +
                                                        ": another user moved or removed the student meanwhile"));
    EXPECT_EQ(user.page(), "New Marks");
    EXPECT_EQ(user.text("Paper 1"), "40");
    // The marks table keeps the term's id in the column Term, where the table of comments has
    // TermID.
    EXPECT_EQ(scalar("SELECT count(*) FROM Marks06 WHERE StudentID = 'ST-0001' AND Term = '" + term(1) + "'"), "0");
}

// Another user changes who takes the course between the form's check of it and its Save.
TEST_F(MarksFormTest, ANewMarkIsStoredOnlyWhileTheStudentTakesTheCourse)
{
    // Kept unchanged, so that the class can be put back as it was later in the test.
    CClass::classInfo asFound;
    ASSERT_OK(CClass::readClass(school.classIDs[0], asFound, error));
    auto forSome = asFound;
    const auto course = std::ranges::find(forSome.courses, toWide(maths), &CClass::course::courseText);
    ASSERT_NE(course, forSome.courses.end());
    // Moves Mathematics from the courses of the whole class to those taken by named students,
    // without the first one. The copy has to be made before the erase, which makes the iterator
    // invalid.
    forSome.studentCourses.push_back({*course, {{L"ST-0002"}, {L"ST-0003"}}});
    forSome.courses.erase(course);
    // The returned action refers to the record and does not copy it, so the record must live until
    // the hook has run. Both records last for the whole test.
    const auto store = [&](const CClass::classInfo& record) {
        return [&] { require(CClass::updateClass(record, {}, error), error); };
    };
    const std::string changed = "The Courses of the Class " + classID(1) + " were changed by another user meanwhile. ";

    chooseMaths(1);
    openNew();
    typeMarks("40", "60");
    beforeTheRequestWith("INSERT INTO Marks06", store(forSome));
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Capturing Marks Failed", changed + "The student is not enrolled to the selected course"));
    EXPECT_EQ(user.page(), "New Marks");
    EXPECT_EQ(user.text("Paper 1"), "40");
    EXPECT_EQ(scalar("SELECT count(*) FROM Marks06"), "0");

    // Given the course again, the student's marks are stored with a second Save.
    beforeTheRequestWith("INSERT INTO Marks06", store(asFound));
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Capturing Marks Failed",
                          changed + "The student still takes the course: Save again to store the marks."));
    EXPECT_EQ(user.click("Save").page(), "Manage Marks");
    EXPECT_EQ(storedMaths(1, L"ST-0001").course.papers.at(0).mark, L"40.0");
}

// An Administrator gives the class, or the course in it, to another instructor between the form's opening and its Save.
TEST_F(MarksFormTest, AnInstructorsNewMarkIsStoredOnlyWhileHeLeadsTheClassOrTeachesTheCourse)
{
    const auto inClass = [&](int number) { return " WHERE ClassID = '" + classID(number) + "'"; };
    const std::string own = scalar("SELECT ClassInstructor FROM Class06" + inClass(1));
    const std::string other = scalar("SELECT ClassInstructor FROM Class06" + inClass(2));
    // With one instructor for both classes, giving the class away would change nothing and the
    // refusals below would prove nothing.
    ASSERT_NE(own, other);
    const auto refusal = [&](int number, const std::string& course) {
        return isMessage("Capturing Marks Failed",
                         "Another user gave the Class " + classID(number) + " or its Course " + course +
                             " to another instructor meanwhile, and your clearance level does not permit you to "
                             "store its marks any more. Nothing is saved.");
    };
    const auto marksOf = [&](const std::string& studentID) {
        return scalar("SELECT count(*) FROM Marks06 WHERE StudentID = '" + studentID + "'");
    };

    // He leads the first class, so he may mark its French, which another instructor teaches.
    openAs(SampleSchool::instructor);
    chooseClass(1).choose("Course", "French (FRE)");
    openNew().type("Written", "45").type("Oral", "15");
    // His right to this mark rests on leading the class, so changing the class instructor is
    // enough to take it away.
    beforeTheRequestWith("INSERT INTO Marks06",
                         [&] { server.sql("UPDATE Class06 SET ClassInstructor = '" + other + "'" + inClass(1)); });
    EXPECT_THAT(user.click("Save").lastMessage(), refusal(1, "French (FRE)"));
    EXPECT_EQ(user.page(), "New Marks");
    EXPECT_EQ(user.text("Written"), "45");
    EXPECT_EQ(marksOf("ST-0001"), "0");
    // With the class given back, the same form saves without being reopened, so a refusal does not
    // shut the user out for good.
    server.sql("UPDATE Class06 SET ClassInstructor = '" + own + "'" + inClass(1));
    EXPECT_EQ(user.click("Save").page(), "Manage Marks");
    EXPECT_EQ(marksOf("ST-0001"), "1");

    // In the second class he teaches Mathematics alone; once it is given away, no second Save stores it either.
    chooseClass(1, 2).choose("Course", maths);
    openNew("ST-0004");
    typeMarks("40", "60");
    beforeTheRequestWith("INSERT INTO Marks06", [&] {
        // The column holds a course's code and its instructor's id joined by "$". Replacing the
        // pair gives away Mathematics and leaves the other courses as they are.
        server.sql("UPDATE Class06 SET Courses = replace(Courses, '(MATH)$" + own + "', '(MATH)$" + other + "')" +
                   inClass(2));
    });
    EXPECT_THAT(user.click("Save").lastMessage(), refusal(2, maths));
    // A clash of values yields to a second Save, but a lost clearance does not.
    EXPECT_THAT(user.click("Save").lastMessage(), refusal(2, maths));
    EXPECT_EQ(user.text("Paper 1"), "40");
    EXPECT_EQ(marksOf("ST-0004"), "0");
}

// A New Marks that goes on as Edit Marks of the mark that another user stored meanwhile keeps the Instructor's
// clearance: once his course is given away, the edit is refused as one opened as an edit is.
TEST_F(MarksFormTest, ANewMarkThatGoesOnAsAnEditStillNeedsTheInstructorsClearance)
{
    const std::string inClass = " WHERE ClassID = '" + classID(2) + "'";
    const std::string own = scalar("SELECT ClassInstructor FROM Class06 WHERE ClassID = '" + classID(1) + "'");
    const std::string other = scalar("SELECT ClassInstructor FROM Class06" + inClass);
    ASSERT_NE(own, other);
    // The mark lies in the second class, where the instructor has just the one course, so a single
    // change is enough to end his clearance.
    const CMarks::mark theirs{
        .MarkID = makeMarkId(toWide(term(1)), toWide(maths), L"ST-0004", school.classIDs[1]),
        .TermID = toWide(term(1)),
        .StudentID = L"ST-0004",
        .ClassID = school.classIDs[1],
        .Comments = L"Theirs",
        .CreatedBy = L"cy",
        .course = {L"Mathematics", L"MATH", {{L"Paper 1", L"10", L"80", L"40"}, {L"Paper 2", L"20", L"100", L"60"}}}};

    // In the second class he teaches Mathematics alone.
    openAs(SampleSchool::instructor);
    chooseClass(1, 2).choose("Course", maths);
    openNew("ST-0004");
    typeMarks("40", "60").type("Comment", "Mine");
    // Turns the form into an edit first. The loss of clearance comes in a second step and has to
    // be noticed by the update.
    beforeTheRequestWith("INSERT INTO Marks06", [&] { require(CMarks::insertMarks(theirs, {}, error), error); });
    EXPECT_THAT(user.click("Save").lastMessage().text,
                StartsWith("The Mark of ST-0004 in Mathematics (MATH) was stored"));
    ASSERT_EQ(user.page(), "Edit Marks");
    // The hook now waits for the UPDATE: the form has become an edit and no longer sends an
    // insert. The title of the refusal changes with it.
    beforeTheRequestWith("UPDATE Marks06", [&] {
        server.sql("UPDATE Class06 SET Courses = replace(Courses, '(MATH)$" + own + "', '(MATH)$" + other + "')" +
                   inClass);
    });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Updating Marks Failed",
                          "Another user gave the Class " + classID(2) + " or its Course " + maths +
                              " to another instructor meanwhile, and your clearance level does not permit you to "
                              "store its marks any more. Nothing is saved."));
    EXPECT_EQ(user.text("Comment"), "Mine");
    // Both Saves were refused, so the row still holds what the other user stored.
    EXPECT_EQ(scalar("SELECT Comments FROM Marks06 WHERE StudentID = 'ST-0004'"), "Theirs");
}

// Another user lowers what a paper is out of between the form's opening and its Save: the form shows the papers as
// they are now, and holds the marks to them.
TEST_F(MarksFormTest, ANewMarkIsStoredOnlyUnderThePapersThatTheFormShows)
{
    chooseMaths(1);
    openNew();
    typeMarks("70", "60");
    // Lowers the total from 80 to 50. The 70 was valid when it was typed and is too much for the
    // paper as it now stands.
    beforeTheRequestWith("INSERT INTO Marks06",
                         [&] { server.sql("UPDATE Course02 SET PaperTotal01 = 50 WHERE CourseID = 'MATH'"); });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Capturing Marks Failed",
                          "The Papers of the Course Mathematics (MATH) were changed by another user meanwhile: Paper 1 "
                          "is out of 50, Paper 2 is out of 100. Nothing is saved: please check the marks and Save "
                          "again."));
    EXPECT_EQ(user.page(), "New Marks");
    EXPECT_EQ(user.text("Paper 1"), "70");
    EXPECT_EQ(rowCount("Marks06"), 0);
    // The form has taken over the new totals with the first refusal, so its own check now stops 70
    // out of 50.
    EXPECT_THAT(
        user.click("Save").lastMessage(),
        isMessage("Capturing Marks Failed", "At least one paper mark is greater than the maximum possible mark"));
    EXPECT_EQ(user.type("Paper 1", "45").click("Save").page(), "Manage Marks") << user.lastMessage().text;
    // The mark is stored with the total that was in force at the write, 50, and not with the 80
    // that the form opened with.
    EXPECT_EQ(storedMaths(1, L"ST-0001").course.papers.at(0), (MarkedPaper{L"Paper 1", L"45.0", L"50.0", L"40.0"}));
}

// Between the form's opening and its write, another user gives the class to another instructor, or takes the student
// out of the class: the edit, and the delete, are refused and change nothing.
TEST_F(MarksFormTest, AnEditOrADeleteIsMadeOnlyWhileTheInstructorAndTheStudentStillBelongToTheClass)
{
    const std::string inClass = " WHERE ClassID = '" + classID(1) + "'";
    const std::string own = scalar("SELECT ClassInstructor FROM Class06" + inClass);
    const std::string other = scalar("SELECT ClassInstructor FROM Class06 WHERE ClassID = '" + classID(2) + "'");
    // Gives back an action, to be passed to the hook or run at once as in lead(own)(). It keeps
    // its own copy of the instructor's id, while the rest is taken from the test by reference.
    const auto lead = [&](const std::string& instructor) {
        return [&, instructor] { server.sql("UPDATE Class06 SET ClassInstructor = '" + instructor + "'" + inClass); };
    };
    const std::string cleared = "Another user gave the Class " + classID(1) +
                                " or its Course French (FRE) to another instructor meanwhile, and your clearance "
                                "level does not permit you to store its marks any more. Nothing is saved.";
    const auto written = [&] { return scalar("SELECT PaperMark01 FROM Marks06 WHERE StudentID = 'ST-0001'"); };

    // He leads the first class, so he may mark its French, which another instructor teaches.
    openAs(SampleSchool::instructor);
    chooseClass(1).choose("Course", "French (FRE)");
    openNew().type("Written", "45").type("Oral", "15").click("Save");
    user.click(editMarks).type("Written", "40");
    // Between opening and writing he stops leading the class, and he does not teach its French
    // himself, so nothing is left that would permit the edit.
    beforeTheRequestWith("UPDATE Marks06", lead(other));
    EXPECT_THAT(user.click("Save").lastMessage(), isMessage("Updating Marks Failed", cleared));
    EXPECT_EQ(user.text("Written"), "40");
    EXPECT_EQ(written(), "45.0");
    lead(own)();
    EXPECT_EQ(user.click("Save").page(), "Manage Marks") << user.lastMessage().text;
    EXPECT_EQ(written(), "40.0");

    user.select("ST-0001").click(deleteMarks);
    // Set after the question is open and before "Yes", so the class changes hands between the
    // user's decision and the delete.
    beforeTheRequestWith("DELETE FROM Marks06", lead(other));
    EXPECT_THAT(user.click("Yes").lastMessage(), isMessage("Deleting Marks Failed", cleared));
    EXPECT_EQ(written(), "40.0");
    lead(own)();

    // Taken out of the class, the student's mark stays as it was stored.
    CClass::classInfo record;
    ASSERT_OK(CClass::readClass(school.classIDs[0], record, error));
    // Removes the student from the list of the class alone. The student's mark stays in the table,
    // which the last check relies on.
    std::erase_if(record.students, [](const CClass::student& student) { return student.studentID == L"ST-0001"; });
    user.select("ST-0001").click(editMarks).type("Written", "30");
    // The form was opened while the student was still listed, so this is caught at the write.
    beforeTheRequestWith("UPDATE Marks06", [&] { require(CClass::updateClass(record, {}, error), error); });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Updating Marks Failed", "The Student ST-0001 is no longer listed in the Class " +
                                                       classID(1) +
                                                       ": another user moved or removed the student meanwhile"));
    EXPECT_EQ(user.text("Written"), "30");
    EXPECT_EQ(written(), "40.0");
}

// Somebody who writes the mark between the Save's update and its refresh has the last word.
TEST_F(MarksFormTest, AWriteThatFollowsTheUpdateOfAnEditStands)
{
    chooseMaths(1);
    openNew();
    typeMarks("40", "60").click("Save").click(editMarks).type("Paper 2", "80");
    // Its row marks that the trigger has run. The trigger adds it before its own UPDATE of the
    // same table, so it acts once, on the first write.
    server.sql("CREATE TABLE Fired (Times INTEGER)");
    server.sql("CREATE TRIGGER later AFTER UPDATE ON Marks06 WHEN (SELECT count(*) FROM Fired) = 0 BEGIN "
               "INSERT INTO Fired VALUES (1); UPDATE Marks06 SET PaperMark02 = 70 WHERE MarkID = NEW.MarkID; END");
    user.click("Save");
    EXPECT_EQ(user.page(), "Manage Marks");
    // A Save that wrote the mark a second time, for example after its refresh, would find the
    // trigger spent and leave 80 here.
    EXPECT_EQ(scalar("SELECT PaperMark02 FROM Marks06"), "70.0");
}

TEST_F(MarksFormTest, StartsAfreshForEachStudentAndTabsInReadingOrder)
{
    chooseMaths(1);
    openNew();
    // The form opens with the first paper focused, and each Tab moves on by one control, down to
    // Save.
    for (const std::string& field : Texts{"Paper 1", "Paper 2", effort, "Comment", "Preset comment", "Save"}) {
        EXPECT_TRUE(user.focused(field)) << field;
        user.press("Tab");
    }
    typeMarks("1", "2").rate(effort, 3).type("Comment", "Poor").toggle("Preset comment", true).click("Save");

    openNew("ST-0002");
    EXPECT_TRUE(user.focused("Paper 1"));
    EXPECT_EQ(user.text("Paper 2"), "");
    // A new form starts with empty marks, but the preset switch stays as the last new mark left
    // it. An edit opens with it off.
    EXPECT_TRUE(user.isOn("Preset comment"));
    typeMarks("80", "0").toggle("Preset comment", false).click("Save");
    // Nothing of the first student's three stars or comment may slip into this mark, for which
    // neither was entered.
    EXPECT_EQ(storedMaths(1, L"ST-0002").Comments, L"");
    EXPECT_EQ(storedMaths(1, L"ST-0002").EffortRating, L"");
}

TEST_F(MarksFormTest, GradesUnderTheCoursesOwnSchemeAsTheTabDoes)
{
    // Art has one paper and its own grades. The result must be the same in the new form, on the
    // tab after the save and in the edit form, so none of them may fall back on the school's
    // scheme.
    const std::string result = "70.0% [Grade Merit, 4 Points]";
    chooseClass(1).choose("Course", "Art and Design (ART)");
    EXPECT_TRUE(openNew().type("Portfolio", "70").shows(result));
    EXPECT_TRUE(user.click("Save").shows(result));
    EXPECT_TRUE(user.click(editMarks).shows(result));
}

TEST_F(MarksFormTest, OpensOnlyWhereItMakesSense)
{
    // No student is selected yet, so the button does nothing, not even show a message.
    chooseClass(1).choose("Course", "French (FRE)").click(addMarks);
    EXPECT_FALSE(user.messageOpen());
    // The second student takes no French. The check comes on opening, before anything can be
    // typed.
    EXPECT_THAT(openNew("ST-0002").lastMessage(),
                isMessage("Capturing Marks Failed", "The student is not enrolled to the selected course"));
    EXPECT_THAT(user.click(editMarks).lastMessage(),
                isMessage("Editing Marks Failed", "There are no marks in the database for the current selection"));
    // The first student gets a mark, so that adding another one is refused instead of opening a
    // form on top of it.
    openNew().type("Written", "1").type("Oral", "1").click("Save");
    EXPECT_EQ(user.click(addMarks).lastMessage().text, "The mark already exists in the database");
    user.selectRows({"ST-0001", "ST-0003"}).lastMessage();
    EXPECT_EQ(user.click(editMarks).lastMessage().text, singleStudent);
}

TEST_F(MarksFormTest, ASaveRewritesOnlyTheExistsCellsOfMarksThatChangedAndShowsTheSavedMark)
{
    const std::string french = "French (FRE)";
    // French papers have no percentages, so the third value after the name is empty.
    const auto frenchMarkOf = [&](const std::wstring& studentID) {
        const std::wstring termID = toWide(term(1));
        return CMarks::mark{
            .MarkID = makeMarkId(termID, toWide(french), studentID, school.classIDs[0]),
            .TermID = termID,
            .StudentID = studentID,
            .ClassID = school.classIDs[0],
            .course = {L"French", L"FRE", {{L"Written", L"30", L"60", L""}, {L"Oral", L"15", L"30", L""}}}};
    };
    // Drops the last column, which is the one that a save may change, so that the rest can be
    // compared before and after.
    const auto withoutExists = [&] {
        auto rows = user.rows();
        for (auto& row : rows)
            row.pop_back();
        return rows;
    };

    chooseClass(1).choose("Course", french);
    // An empty cell means that the student does not take the course, while "no" means that a mark
    // is still to come.
    EXPECT_THAT(exists(), ElementsAre("no", "", "no"));
    const auto listed = withoutExists();

    // Meanwhile another client stores a mark for the third student, and somebody renames the first.
    ASSERT_OK(CMarks::insertMarks(frenchMarkOf(L"ST-0003"), {}, error));
    // The new name must not appear after the save: the save brings the Exists cells up to date and
    // leaves the rest of the list as it was read.
    server.sql("UPDATE Students03 SET Name = 'Renamed' WHERE StudentID = 'ST-0001'");
    openNew().type("Written", "45").type("Oral", "15").click("Save");
    EXPECT_THAT(exists(), ElementsAre("yes", "", "yes"));
    EXPECT_EQ(withoutExists(), listed);
    EXPECT_THAT(user.column("Student ID", "Student ID"), ElementsAre("ST-0001", "ST-0002", "ST-0003"));
    EXPECT_TRUE(user.shows(listed[0][1] + " " + listed[0][2] + " (ST-0001)"));
    // Without percentages the papers count by their totals: (45 + 15) / (60 + 30) = 66.7. With 30
    // in the oral it becomes 75 / 90 = 83.3.
    EXPECT_THAT(user.screen(), HasSubstr("66.7% [Grade"));

    // The student who takes no French keeps an empty cell although a mark is stored for her.
    ASSERT_OK(CMarks::insertMarks(frenchMarkOf(L"ST-0002"), {}, error));
    // Takes the third student's mark away again, so the cell has to go back from "yes" to "no" as
    // well.
    ASSERT_OK(CMarks::deleteMarks(frenchMarkOf(L"ST-0003").MarkID, error));
    user.click(editMarks).type("Oral", "30").click("Save");
    EXPECT_THAT(exists(), ElementsAre("yes", "", "no"));
    EXPECT_EQ(withoutExists(), listed);
    EXPECT_THAT(user.screen(), HasSubstr("83.3% [Grade"));
}

TEST_F(MarksFormTest, KeepsWhatWasTypedUntilItIsSaved)
{
    chooseMaths(1);
    openNew();
    // The first round runs on the new form and the second on the edit form, which the end of the
    // first round opens. The titles differ and the rules are the same.
    for (const char* title : {"Capturing Marks Failed", "Updating Marks Failed"}) {
        EXPECT_THAT(typeMarks("80", "").click("Save").lastMessage(),
                    isMessage(title, "One or more paper marks are missing"));
        // Half a mark above the total of 80 is already too much, while the 100 of Paper 2 lies on
        // its limit and is allowed.
        EXPECT_THAT(typeMarks("80.5", "100").click("Save").lastMessage(),
                    isMessage(title, "At least one paper mark is greater than the maximum possible mark"));
        EXPECT_EQ(user.text("Paper 1"), "80.5");
        // Marks that cannot be saved are not graded either.
        EXPECT_THAT(user.screen(), testing::Not(HasSubstr("[Grade")));

        server.stop();
        EXPECT_EQ(user.type("Paper 1", "80").type("Comment", title).click("Save").lastMessage().title, title);
        server.start();
        // Saves what the stopped server could not take, then opens the mark as an edit for the
        // next round or for the check after the loop.
        user.click("Save").click(editMarks);
        EXPECT_EQ(storedMaths(1, L"ST-0001").Comments, toWide(title));
    }

    // The edit form is still open from the last round when its mark is deleted. Save must say so
    // and not store the mark anew.
    server.sql("DELETE FROM Marks06");
    EXPECT_EQ(user.click("Save").lastMessage().text, "The Mark of ST-0001 in Mathematics (MATH) no longer exists");
}

TEST_F(MarksFormTest, MarksAreNotStoredUnderATermOrAClassThatWentWhileTheyWereTyped)
{
    const struct {
        std::string table;
        std::string rows;
        std::string gone;
    } cases[]{
        {"Term03", "TermID = '" + term(1) + "'", "The Term/Semester " + term(1) + " no longer exists"},
        {"Class06", "ClassID = '" + classID(1) + "'", "The Class " + classID(1) + " no longer exists"},
    };
    for (const auto& [table, rows, gone] : cases) {
        chooseMaths(1);
        openNew().type("Paper 1", "40").type("Paper 2", "60").type("Comment", gone);
        // Remembered to show that the refused Save announces no success.
        const auto notified = user.notifications().size();
        // Another client deletes it meanwhile, as nothing is stored under it yet.
        server.sql("CREATE TABLE Kept AS SELECT * FROM " + table + " WHERE " + rows);
        server.sql("DELETE FROM " + table + " WHERE " + rows);
        EXPECT_THAT(user.click("Save").lastMessage(), isMessage("Capturing Marks Failed", gone));
        EXPECT_EQ(rowCount("Marks06"), 0);
        EXPECT_EQ(user.text("Paper 1"), "40");
        EXPECT_EQ(user.text("Comment"), gone);
        EXPECT_EQ(user.notifications().size(), notified);

        // Where it comes back, the same form stores the marks.
        server.sql("INSERT INTO " + table + " SELECT * FROM Kept");
        server.sql("DROP TABLE Kept");
        EXPECT_THAT(user.click("Save").notifications().back(),
                    isMessage("Marks Saved", "The marks have been saved successfully!"));
        EXPECT_EQ(storedMaths(1, L"ST-0001").Comments, toWide(gone));
        // Each round must start without marks, as it counts them after the refused Save and opens
        // a new mark for the same student.
        server.sql("DELETE FROM Marks06");
    }
}

// The marks are stored, so the user is told so, and that the list could not be read again; no form is left open whose
// second Save would store them as another user's.
TEST_F(MarksFormTest, MarksStoredButNotReadBackAreToldSaved)
{
    chooseMaths(1);
    openNew();
    typeMarks("40", "60");
    const auto notified = user.notifications().size();
    // The hook waits for a request that is sent after the insert. The mark is stored by then, and
    // just the reading of the list fails.
    beforeTheRequestWith("AS ClassStudentCourses", [&] { breakTable("Class06"); }); // the list's refresh
    const auto told = user.click("Save").lastMessage();
    EXPECT_EQ(told.title, "Marks Saved");
    EXPECT_THAT(told.text, StartsWith("The marks have been saved successfully!\n\nThe page could not read it back"));
    // The page tells that the list could not be read, and keeps the database's own wording from
    // the user.
    EXPECT_THAT(told.text, testing::Not(HasSubstr("no such column")));
    EXPECT_EQ(user.page(), "Manage Marks");
    // Success and the failed reading are told together in one message, so no separate notification
    // may appear.
    EXPECT_EQ(user.notifications().size(), notified);
    EXPECT_EQ(storedMaths(1, L"ST-0001").course.papers.at(0).mark, L"40.0");
}

TEST_F(MarksFormTest, CopesWithAPaperOutOfNothingAndWithoutAScheme)
{
    CCourse::course stored;
    ASSERT_OK(CCourse::readCourse(L"MATH", stored, error));
    // Passes the course as it was read along with its new form, in which Paper 1 is out of 0 and
    // still weighs 40.
    ASSERT_OK(CCourse::updateCourse(
        stored, {L"Mathematics", L"MATH", {}, false, {{L"Paper 1", L"0", L"40"}, {L"Paper 2", L"100", L"60"}}}, {},
        error));
    chooseMaths(1);
    openNew();
    // A paper out of nothing adds nothing and must not divide by zero: 0 + 100 / 100 * 60 = 60.0.
    EXPECT_TRUE(typeMarks("0", "100").shows("60.0% [Grade C, 3 Points]"));

    ASSERT_OK(CGrading::deleteGrading(SchemeKind::school, L"Standard", error));
    // Leaves the form unsaved and opens it again, so that it is built without the deleted scheme.
    user.click("Go to previous page").click(addMarks);
    EXPECT_THAT(typeMarks("0", "100").screen(), testing::Not(HasSubstr("[Grade")));
    // The mark itself is stored, as the list shows with "yes". What fails is the grading of the
    // student's result afterwards.
    EXPECT_EQ(user.click("Save").lastMessage().title, "Reading Marks Failed");
    EXPECT_THAT(exists(), ElementsAre("yes", "no", "no"));
}

} // namespace
