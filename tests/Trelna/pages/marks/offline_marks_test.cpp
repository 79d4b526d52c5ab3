/*
 * Exports a template for the marks of a class in one course, fills it in as text and imports it
 * again, then checks what the user is told and which rows are stored. The fixture starts without
 * marks and exports the template for the first term and class, so each test has a blank file to
 * fill in. Several tests let something happen between the import's reading and its writing, such
 * as another user's change, a lost reply or a stopped server. An import is refused as a whole or
 * passes over marks that are already stored; it does not replace them.
 */
#include "Trelna/tables/courses.h"
#include "Trelna/tables/student_move.h"
#include "marks_test.h"
#include "support/scratch.h"

namespace {

class OfflineMarksTest : public MarksTest {
protected:
    OfflineMarksTest() : MarksTest{0}
    {
        chooseMaths(1).click("Click to export a template for capturing marks offline");
        // Read while the page is still asking for a file, since the next call answers that
        // request.
        suggestedName = user.suggestedFile();
        // The member file is initialised before this body runs, although it is declared further
        // down, so the export can use it.
        user.chooseFile(file);
    }

    // Writes the contents to a scratch file, picks it and answers the question that follows with
    // Yes. The outcome is left to the caller: a plain success ends in a notification, while a
    // failure or a partial import opens a message.
    WindowDriver& importFile(const std::string& contents)
    {
        return user.click("Click to import marks that were captured offline")
            .chooseFile(scratchFile(L"Dvořák.csv", contents))
            .click("Yes");
    }

    std::string filledIn(const std::string& contents, const std::string& studentID, const std::string& marks) const
    {
        // Both commas after the ID are replaced, so marks must bring its own: "ST-0001,," with
        // "40,50" becomes "ST-0001,40,50". Contents without such a blank row come back unchanged.
        return replaceAll(contents, studentID + ",,", studentID + "," + marks);
    }

    // The low byte of "į" is "/".
    const std::filesystem::path file = scratchPath(L"įrašas.csv");
    std::string suggestedName;
};

TEST_F(OfflineMarksTest, ImportsAFilledInTemplateWithoutReplacingAnyMark)
{
    EXPECT_THAT(suggestedName, StartsWith(term(1) + " Form 1 Acacia Mathematics (MATH) Marks"));
    EXPECT_EQ(lastNotification().title, "Mark Template Saved");
    const std::string blank = contentsOf(file);
    EXPECT_THAT(blank, HasSubstr("#,Name,Surname,Student ID,Paper 1,Paper 2\r\n1,Zoë,O'Brien,ST-0001,,\r\n"
                                 "2,Łukasz,Dvořák,ST-0002,,\r\n"));
    importFile(blank);
    EXPECT_THAT(lastNotification(), isMessage("Marks Imported", "No marks to import"));

    // The added row names ST-0002 a second time with other marks. The first row counts and the
    // second is passed over: the page later shows 50.0%, from 40 / 80 * 40 + 50 / 100 * 60 = 20 +
    // 30, where marks of 1 and 1 would give 1.1%.
    importFile(filledIn(blank, "ST-0002", "40,50") + "2,Again,Later,ST-0002,1,1\r\n");
    EXPECT_EQ(lastNotification().text,
              "1 mark has been imported successfully! Comments, however, need to be added manually.");
    EXPECT_THAT(exists(), ElementsAre("no", "yes", "no"));

    // Fills in every blank row. ST-0002 already has a mark, so two of the three rows are stored,
    // and importing the same text once more finds nothing left to store.
    const std::string all = replaceAll(blank, ",,\r\n", ",8,9\r\n");
    user.selectRows({"ST-0001", "ST-0002"}).lastMessage();
    EXPECT_FALSE(importFile(all).messageOpen());
    EXPECT_THAT(lastNotification().text, StartsWith("2 marks have been"));
    importFile(all);
    EXPECT_EQ(lastNotification().text, "Marks already exist for current list");
    EXPECT_TRUE(user.select("ST-0002").shows("50.0% [Grade D, 2 Points]"));
    EXPECT_EQ(storedMaths(1, L"ST-0003").CreatedBy, L"admin");
}

TEST_F(OfflineMarksTest, ImportsNothingWhenAnythingFails)
{
    const std::string first = filledIn(contentsOf(file), "ST-0001", "1,2");
    const std::string both = filledIn(first, "ST-0003", "3,4");
    EXPECT_THAT(
        importFile(both.substr(0, both.rfind(','))).lastMessage(),
        isMessage("Importing Marks Failed", "Parsing error: Marks don't match the Course papers for Student ST-0003"));
    EXPECT_THAT(importFile(contentsOf("/bin/true")).lastMessage().text,
                StartsWith("Parsing error: invalid or corrupt"));
    EXPECT_THAT(importFile("").lastMessage().text, StartsWith("Parsing error: invalid or corrupt"));
    // The fixture stores no marks, and the table comes with the first one stored. An empty text
    // therefore shows that none of these files got as far as a write.
    EXPECT_EQ(createTextOf("Marks06"), "");

    // Storing one mark creates the table, which must exist before a refusal can be set on it.
    importFile(filledIn(contentsOf(file), "ST-0002", "5,6"));
    refuse("INSERT ON Marks06 WHEN new.StudentID = 'ST-0003'");
    EXPECT_THAT(importFile(both).lastMessage().text, HasSubstr("Refused by the test"));
    user.choose("Class", classID(2)).choose("Course", maths);
    // The file was exported for the first class, and the import compares that with the class now
    // chosen.
    EXPECT_EQ(importFile(both).lastMessage().text, "Parsing error: Class mis-match");
    // The row of ST-0002 alone is left: the mark of ST-0001 was in the same import as the refused
    // one and was not kept.
    EXPECT_EQ(rowCount("Marks06"), 1);
}

// Another user acts between the import's read of the marks and its write. The list is read again either way.
TEST_F(OfflineMarksTest, StoresTheOthersAndNamesTheMarksThatAnotherUserStoredMeanwhile)
{
    const std::string blank = contentsOf(file);
    // Has the same ID as the mark that the import is about to store for ST-0002, which is what
    // makes the two collide.
    CMarks::mark theirs{.MarkID = makeMarkId(toWide(term(1)), toWide(maths), L"ST-0002", school.classIDs[0]),
                        .TermID = toWide(term(1)),
                        .StudentID = L"ST-0002",
                        .ClassID = school.classIDs[0],
                        .Comments = L"Theirs",
                        .course = {L"Mathematics", L"MATH", {{L"Paper 1", L"1", L"80", L"40"}}}};
    // Stored after the import has found ST-0002 without a mark. The import must give way on that
    // row and still store the one of ST-0001, so it counts one mark and opens a message instead of
    // a plain notification.
    beforeTheRequestWith("INSERT INTO Marks06", [&] { require(CMarks::insertMarks(theirs, {}, error), error); });
    EXPECT_THAT(importFile(filledIn(filledIn(blank, "ST-0001", "40,50"), "ST-0002", "8,9")).lastMessage(),
                isMessage("Marks Imported",
                          "1 mark has been imported successfully! Comments, however, need to be added manually.\n\n"
                          "The mark of Łukasz Dvořák (ST-0002) was stored by another user meanwhile, and is left as "
                          "they stored it."));
    EXPECT_THAT(exists(), ElementsAre("yes", "yes", "no"));
    EXPECT_EQ(storedMaths(1, L"ST-0002").Comments, L"Theirs");
    EXPECT_EQ(storedMaths(1, L"ST-0001").course.papers.at(1).mark, L"50.0");

    // A student whom another user moves out of the class meanwhile: nothing is stored, and he leaves the list.
    beforeTheRequestWith("INSERT INTO Marks06", [&] {
        require(moveStudent({L"ST-0003", school.classIDs[0], school.classIDs[1]}, {}, error), error);
    });
    EXPECT_THAT(importFile(filledIn(blank, "ST-0003", "8,9")).lastMessage(),
                isMessage("Importing Marks Failed", "The Student ST-0003 is no longer listed in the Class " +
                                                        classID(1) +
                                                        ": another user moved or removed the student meanwhile"));
    EXPECT_THAT(exists(), ElementsAre("yes", "yes"));
    EXPECT_EQ(rowCount("Marks06"), 2);
}

// The import stores marks as New Marks does: only of students who take the course, and only while the course's papers,
// the class's courses and an Instructor's clearance are as the import found them.
TEST_F(OfflineMarksTest, ImportsMarksOnlyUnderTheRulesOfNewMarks)
{
    const std::string filled = filledIn(filledIn(contentsOf(file), "ST-0001", "40,50"), "ST-0002", "8,9");
    CClass::classInfo record;
    ASSERT_OK(CClass::readClass(school.classIDs[0], record, error));
    auto forSome = record;
    const auto course = std::ranges::find(forSome.courses, toWide(maths), &CClass::course::courseText);
    ASSERT_NE(course, forSome.courses.end());
    // Turns the course from one for the whole class into one for named students, without ST-0002.
    // The copy must be made before the erase, which invalidates the iterator.
    forSome.studentCourses.push_back({*course, {{L"ST-0001"}, {L"ST-0003"}}});
    forSome.courses.erase(course);
    // Gives back an action instead of storing at once, so that it can also serve as a change made
    // meanwhile. The inner lambda copies stored, because the parameter is gone by the time the
    // action runs.
    const auto store = [&](const CClass::classInfo& stored) {
        return [&, stored] { require(CClass::updateClass(stored, {}, error), error); };
    };

    // Here the course is restricted before the import starts, so the import is refused on what it
    // reads itself. The cases below make their change after that reading and get other messages,
    // even for this same record.
    store(forSome)();
    EXPECT_THAT(importFile(filled).lastMessage(),
                isMessage("Importing Marks Failed",
                          "The student ST-0002 is not enrolled to the selected course. "
                          "Nothing is imported: please leave out the marks of that student."));
    EXPECT_EQ(createTextOf("Marks06"), "");
    store(record)();

    const std::string inClass = " WHERE ClassID = '" + classID(1) + "'";
    const std::string own = scalar("SELECT ClassInstructor FROM Class06" + inClass);
    const std::string other = scalar("SELECT ClassInstructor FROM Class06 WHERE ClassID = '" + classID(2) + "'");
    // Holds who imports, what another user does just before the write, and the message that must
    // come of it.
    const struct {
        std::wstring signedIn;
        std::function<void()> meanwhile;
        std::string told;
    } cases[]{
        {SampleSchool::administrator,
         [&] { server.sql("UPDATE Course02 SET PaperTotal02 = 90 WHERE CourseID = 'MATH'"); },
         "The Papers of the Course Mathematics (MATH) were changed by another user meanwhile. Nothing is imported: "
         "please export the template again, and capture the marks in it."},
        {SampleSchool::administrator, store(forSome),
         "The Courses of the Class " + classID(1) +
             " were changed by another user meanwhile. Nothing is imported: please look at who takes the course, and "
             "import the file again."},
        {SampleSchool::instructor,
         [&] {
             // Both the class's instructor and the one after "(MATH)$" in its Courses are changed,
             // so that neither still names the former one for this course.
             server.sql("UPDATE Class06 SET ClassInstructor = '" + other + "', Courses = replace(Courses, '(MATH)$" +
                        own + "', '(MATH)$" + other + "')" + inClass);
         },
         "Another user gave the Class " + classID(1) + " or its Course " + maths +
             " to another instructor meanwhile, and your clearance level does not permit you to store its marks any "
             "more. Nothing is saved."},
    };
    for (const auto& [signedIn, meanwhile, told] : cases) {
        // Signing in anew makes the import start with the clearance of this case's user, before
        // the change takes place.
        openAs(signedIn);
        chooseMaths(1);
        beforeTheRequestWith("INSERT INTO Marks06", meanwhile);
        EXPECT_THAT(importFile(filled).lastMessage(), isMessage("Importing Marks Failed", told));
        EXPECT_EQ(rowCount("Marks06"), 0);
        // Puts the class back for the next case. The paper total stays at 90, which doesn't
        // disturb the later cases: their imports find it so from the start, and what counts is a
        // change in between.
        store(record)();
    }
}

TEST_F(OfflineMarksTest, AnImportSentAgainAfterItsReplyWasLostIsToldImportedAndStoresEachMarkOnce)
{
    // Of another student, so that the table is there for the slow write.
    ASSERT_OK(CMarks::insertMarks({.MarkID = makeMarkId(toWide(term(1)), toWide(maths), L"ST-0003", school.classIDs[0]),
                                   .TermID = toWide(term(1)),
                                   .StudentID = L"ST-0003",
                                   .ClassID = school.classIDs[0],
                                   .course = {L"Mathematics", L"MATH", {{L"Paper 1", L"10", L"80", L"40"}}}},
                                  {}, error));
    const std::string filled = filledIn(filledIn(contentsOf(file), "ST-0001", "40,50"), "ST-0002", "8,9");
    // The marks may be stored although no reply comes, so the page can report neither success nor
    // failure and says that there was no reply.
    loseTheReplyTo("INSERT ON Marks06", [&] {
        EXPECT_EQ(importFile(filled).lastMessage().title, "Importing Marks: No Reply from the Server");
    });
    // The same file again is answered as a success with 2 marks, and not with "Marks already exist
    // for current list", which an ordinary repeat gets.
    EXPECT_FALSE(importFile(filled).messageOpen());
    EXPECT_THAT(lastNotification(),
                isMessage("Marks Imported",
                          "2 marks have been imported successfully! Comments, however, need to be added manually."));
    // One mark from the setup and two from the file, so sending the import twice added no further
    // rows.
    EXPECT_EQ(rowCount("Marks06"), 3);
    EXPECT_EQ(storedMaths(1, L"ST-0002").course.papers.at(1).mark, L"9.0");
}

// The server goes right after the import's write, before the list is read again: the marks are stored, so the user
// is told that they were imported, and that the list could not be read again.
TEST_F(OfflineMarksTest, MarksImportedJustBeforeTheServerWentAreToldImported)
{
    // Of another student, so that the table is there for the write.
    ASSERT_OK(CMarks::insertMarks({.MarkID = makeMarkId(toWide(term(1)), toWide(maths), L"ST-0003", school.classIDs[0]),
                                   .TermID = toWide(term(1)),
                                   .StudentID = L"ST-0003",
                                   .ClassID = school.classIDs[0],
                                   .course = {L"Mathematics", L"MATH", {{L"Paper 1", L"10", L"80", L"40"}}}},
                                  {}, error));
    // Set after the setup has stored its own mark, so that it is the import's write that sets it
    // off.
    stopTheServerAfterTheRequestWith("INSERT INTO Marks06");
    const auto told =
        importFile(filledIn(filledIn(contentsOf(file), "ST-0001", "40,50"), "ST-0002", "8,9")).lastMessage();
    EXPECT_EQ(told.title, "Marks Imported");
    EXPECT_THAT(told.text, StartsWith("2 marks have been imported successfully! Comments, however, need to be added "
                                      "manually.\n\nThe page could not read it back"));
    server.start();
    // The mark from the setup and the two imported ones: the write was complete before the server
    // went.
    EXPECT_EQ(rowCount("Marks06"), 3);
}

TEST_F(OfflineMarksTest, QuotesANameWithACommaAndReadsItBackAsASpreadsheetSavesIt)
{
    CCourse::course stored;
    ASSERT_OK(CCourse::readCourse(L"MATH", stored, error));
    ASSERT_OK(CCourse::updateCourse(
        stored,
        {L"Mathematics", L"MATH", L"", false, {{L"Paper 1, written", L"80", L"40"}, {L"Paper 2", L"100", L"60"}}}, {},
        error));
    // The fixture's export dates from before the paper was renamed, so a second one is needed to
    // get the new heading.
    const auto again = scratchPath(L"again.csv");
    user.click("Click to export a template for capturing marks offline").chooseFile(again);
    const std::string blank = contentsOf(again);
    EXPECT_THAT(blank, HasSubstr("\r\n#,Name,Surname,Student ID,\"Paper 1, written\",Paper 2\r\n1,Zoë,O'Brien,"));

    // Puts a UTF-8 byte order mark in front and turns CR LF into bare line feeds. The import has
    // to accept both, though its own template has plain CR LF line ends.
    importFile("\xEF\xBB\xBF" + replaceAll(filledIn(blank, "ST-0001", "40,50"), "\r\n", "\n"));
    EXPECT_EQ(lastNotification().text,
              "1 mark has been imported successfully! Comments, however, need to be added manually.");
    // The name comes back with its comma and without the quotes that protect it in the file.
    EXPECT_EQ(storedMaths(1, L"ST-0001").course.papers.at(0).name, L"Paper 1, written");
}

} // namespace
