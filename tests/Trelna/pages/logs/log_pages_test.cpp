/*
 * Drives the instructor log pages through a scripted window against a test server, and compares
 * what the pages show with what the tables hold. A test seeds logs with keep(), reaches them
 * through openLog(), and reads the outcome back through listed() and stored(), which go past the
 * pages. Many tests play a second user: they change rows by SQL or table functions after a form
 * has opened, or hook the change to the very statement that the page sends. Others stop the
 * server, lose its reply or move the client's clock. A refused save has to leave the form as typed
 * and the tables as they were, so that a later Save can still succeed.
 */
#include "Trelna/core/texts.h"
#include "Trelna/pages/logs/logs.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/courses.h"
#include "Trelna/tables/students.h"
#include "Trelna/tables/terms.h"
#include "Trelna/tables/users.h"
#include "platform/system/files.h"
#include "platform/system/text.h"
#include "support/client/client_test.h"
#include "support/documents/documents.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <ctime>
#include <optional>

using namespace testing;

namespace {

using Texts = WindowDriver::Texts;

/// Two classes of three students, and a term "Now" around today. The Instructor teaches Mathematics in both and leads
/// the first, whose logs these are; "linguist" teaches English in both and leads the second.
class LogPagesTest : public ClientTest {
protected:
    // Six students at three to a class give the two classes. The term that the logs belong to is
    // inserted in the body below.
    LogPagesTest() : ClientTest{{.students = 6, .studentsPerClass = 3, .termsWithMarks = 0}}
    {
        // The term reaches from 20 days back to 10 days ahead, so that yesterday's lesson, and a
        // day shifted by another time zone, still lie inside it. The members today and termID have
        // their values already, since member initialisers run before this body.
        CTerm::term now{termID, school.year, L"Now", dateToText(addDays(today, -20)), dateToText(addDays(today, 10))};
        require(CTerm::insertTerm(now, error), error);
        require(CUser::insertUser(L"linguist", password, L"Instructor", L"T-02", error), error);
    }

    /// The Log page on today's Mathematics lessons of the first class.
    WindowDriver& openLog(const Date& day = localTimeNow().date)
    {
        // Each choice narrows the next, so the order runs from the year down to the course. Nobody
        // is signed in here: a test that needs the rights of a certain account calls signIn first.
        // The default day is evaluated at each call and so follows the time zone in force then,
        // unlike the member today.
        return user.click("Instructors")
            .click("Log")
            .choose("Year", toNarrow(school.year))
            .choose("Term", toNarrow(termID))
            .choose("Class", classID())
            .pickDate("Lesson Date", day)
            .choose("Course", mathematics);
    }

    // The narrow form serves both the choices on the page and the SQL text that tests put
    // together.
    std::string classID() const { return toNarrow(school.classIDs.front()); }

    /// Stores a log of the first class's Mathematics, as the pages would.
    CLog::log keep(const Date& day, std::vector<AttendanceEntry> attendance = {})
    {
        // Writing through the table function passes by the pages' checks of role and day, which is
        // how a test gets a log of yesterday that an Instructor could not add. LogID is left unset
        // here; the insert fills it in, and callers take it from the returned log.
        CLog::log log{.Year = school.year,
                      .TermID = termID,
                      .ClassID = school.classIDs.front(),
                      .CourseID = L"MATH",
                      .LessonTitle = L"Fractions",
                      .LessonDate = dateToText(day),
                      .LessonStartTime = L"08:00 AM",
                      .LessonEndTime = L"09:00 AM",
                      .attendance = std::move(attendance)};
        // The ratio is computed from log.attendance, because the parameter has been moved from by
        // now.
        log.AttendanceRatio = attendanceRatio(log.attendance);
        log.createdBy = log.modifiedBy = L"office";
        log.dateCreated = log.dateModified = L"08:00 Hrs, " + log.LessonDate;
        require(CLog::insertInstructorLog(log, {}, error), error);
        return log;
    }

    // Covers the first class's Mathematics on todayText and nothing else, so a log kept for
    // another day does not count here. Tests that use another day need a query of their own.
    std::vector<CLog::logSummary> listed()
    {
        std::vector<CLog::logSummary> logs;
        require(CLog::readInstructorLogList({school.year, termID, school.classIDs.front(), L"MATH", todayText}, logs,
                                            error),
                error);
        return logs;
    }

    // Reads the log anew on each call, so that a comparison sees the row as it is now and not a
    // copy taken before a save. The log must exist: tests of a deleted one count rows instead.
    CLog::log stored(const std::wstring& logID)
    {
        CLog::log log;
        require(CLog::readInstructorLog(logID, log, error), error);
        return log;
    }

    // The inner pair holds the presence and the reason for absence, and a present student has an
    // empty reason. Registers are compared as vectors, so the order of the entries counts as well
    // as their contents.
    static AttendanceEntry present(const std::wstring& id) { return {id, {true, {}}}; }
    static AttendanceEntry absent(const std::wstring& id, const std::wstring& reason = {})
    {
        return {id, {false, reason}};
    }

    /// The absent student's reason, through the Absence Reason page.
    void giveReason(const std::string& studentID, const std::string& reason)
    {
        // The student must be in the absent list already, with the Register tab in front. The Save
        // here belongs to the reason page and leads back to the form; the log itself is stored by
        // the form's own Save.
        user.select(studentID, absentList).rightClick(studentID, absentList).click("Reason");
        user.type("Reason", reason).click("Save");
    }

    // Taken once as the fixture is built, so that the term's dates, the seeded logs and listed()
    // speak of the same day throughout a test, even where the test changes the time zone
    // afterwards.
    const Date today = localTimeNow().date;
    // Must stay declared after today, since members are initialised in the order of their
    // declaration.
    const std::wstring todayText = dateToText(today);
    // Built from the school of the base class, which is complete before the members of this class
    // are initialised.
    const std::wstring termID = school.year + L" Now";
    const std::string mathematics = "Mathematics (MATH)";
    // Lists are addressed by a column heading. The absent list is known by its Reason column,
    // which the rows of the present list lack, so the present list goes by Name and an index.
    const Target presentList{"Name", 0};
    const Target absentList{"Reason"};
};

// Follows one log through its whole life, and each stage relies on the one before it: the ID found
// after the first save is used up to the delete. The three sign-ins matter, as the Instructor
// writes the log, a colleague must not reach its course, and the Registrar may delete it.
TEST_F(LogPagesTest, AnInstructorAddsEditsPrintsPreviewsAndExportsALogThatTheRegistrarDeletes)
{
    signIn(SampleSchool::instructor);
    openLog();
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    user.click("Click to add a new log");
    ASSERT_EQ(user.page(), "Add Log") << user.screen();
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    EXPECT_EQ(user.text("Course"), mathematics);
    EXPECT_TRUE(user.shows("40 left") && user.shows("1000 left"));
    user.type("Lesson Title", "Equations")
        .type("Location", "Room 4")
        .type("Lesson Description", "Balancing both sides");
    // The end goes to 11:00 first, which leaves room for the start at 10:15. An end of 09:00 would
    // then lie before the start, so the form holds it at 10:15, and the stored log below has 10:15
    // AM for both.
    user.pickTime("End Time:", 11, 0).pickTime("Start Time:", 10, 15).pickTime("End Time:", 9, 0);
    EXPECT_EQ(user.text("End Time:"), user.text("Start Time:")) << "The end does not come before the start";

    user.click("Register").toggle("Enable Register", true);
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    // Switching the register on lists the whole class as present; absences are then made by moving
    // students across.
    EXPECT_TRUE(user.shows("3 Students present") && user.shows("0 Students absent"));
    user.selectRows({"ST-0001", "ST-0003"}).click("Move to absent list");
    EXPECT_TRUE(user.shows("1 Student present") && user.shows("2 Students absent"));
    giveReason("ST-0001", "Dentist");
    giveReason("ST-0003", "Sick");
    EXPECT_EQ(user.page(), "Add Log");
    user.click("Save");
    EXPECT_EQ(user.notifications().back().title, "Log Saved");
    EXPECT_EQ(user.page(), "Log");

    auto logs = listed();
    ASSERT_EQ(logs.size(), 1U);
    // The ID is given out as the log is stored, so it has to be read back before the test can name
    // the log.
    const std::wstring logID = logs.front().LogID;
    EXPECT_THAT(user.notifications().back().text, HasSubstr(toNarrow(logID)));
    auto log = stored(logID);
    EXPECT_EQ(log.LessonTitle, L"Equations");
    EXPECT_EQ(log.LessonStartTime, L"10:15 AM");
    EXPECT_EQ(log.LessonEndTime, L"10:15 AM");
    // Present students are stored first and absent ones after them, whatever their order in the
    // class: ST-0002 stayed, while ST-0001 and ST-0003 were moved.
    EXPECT_EQ(log.attendance,
              (std::vector{present(L"ST-0002"), absent(L"ST-0001", L"Dentist"), absent(L"ST-0003", L"Sick")}));
    // One of three students is present: 1/3, kept as text with six decimals.
    EXPECT_EQ(log.AttendanceRatio, L"0.333333");
    EXPECT_THAT(log.createdBy, HasSubstr(L"(T-01)"));
    EXPECT_EQ(log.Year, school.year);

    user.select(toNarrow(logID));
    EXPECT_EQ(user.text("Lesson Title"), "Equations");
    user.click("Register");
    EXPECT_TRUE(user.shows("Register enabled") && user.shows("2 Students absent"));
    EXPECT_THAT(user.column("Reason", absentList), ElementsAre("Dentist", "Sick"));

    user.click("Click to edit the selected log");
    ASSERT_EQ(user.page(), "Edit Log") << user.lastMessage().text;
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    EXPECT_EQ(user.text("Log ID"), toNarrow(logID));
    // The student must be selected in the absent list, since the button acts on the selection made
    // there.
    user.type("Lesson Title", "Equations again").click("Register").select("ST-0001", absentList);
    user.click("Move to present list").click("Save");
    EXPECT_EQ(user.notifications().back().title, "Update Successful");
    EXPECT_EQ(user.page(), "Log");
    EXPECT_TRUE(user.shows("2 Students present")) << "The Log page shows the log as saved";
    log = stored(logID);
    // A student moved back joins the end of the present list, so ST-0001 now follows ST-0002, and
    // the reason "Dentist" is gone. Two of three are present, which gives 0.666667 in the next
    // check.
    EXPECT_EQ(log.attendance, (std::vector{present(L"ST-0002"), present(L"ST-0001"), absent(L"ST-0003", L"Sick")}));
    EXPECT_EQ(log.AttendanceRatio, L"0.666667");

    const auto printed = scratchPath(L"printed.pdf");
    // The answer is set up before Print is clicked, so that it is there when the dialog asks.
    answerPrintDialog(printed);
    user.rightClick(toNarrow(logID)).click("Print");
    // The file can exist before the page has finished with the print, so the wait also asks for a
    // button that is enabled again. Going on sooner could meet a page that is still busy.
    user.waitUntil([&] { return isRegularFile(printed) && user.enabled("Click to add a new log"); });
    EXPECT_FALSE(user.messageOpen());
    EXPECT_THAT(pdfLines(printed), Contains(HasSubstr("Equations again")));

    user.rightClick(toNarrow(logID)).click("Preview Log");
    EXPECT_EQ(user.page(), "Instructor Log - Print Preview");
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    EXPECT_TRUE(user.shows("1 of 1"));
    user.click("Go to previous page");
    EXPECT_EQ(user.page(), "Log") << "The preview's back arrow works";

    const auto exported = scratchPath(L"log.pdf");
    user.rightClick(toNarrow(logID)).click("Export to PDF");
    EXPECT_EQ(user.suggestedFile(), toNarrow(logID));
    EXPECT_EQ(user.chooseFile(exported).lastMessage().title, "Export Successful");
    // The success box ends in a question; No answers it and leaves the page free for the steps
    // that follow.
    user.click("No");
    const auto lines = pdfLines(exported);
    EXPECT_THAT(lines, Contains(HasSubstr("Instructor Log")));
    EXPECT_THAT(lines, Contains(HasSubstr("Balancing both sides")));
    // The word is echoed only if qpdf exits with 0, and qpdf's own output is thrown away so that
    // the comparison can be exact.
    EXPECT_EQ(outputOf("qpdf --check " + shellWord(exported) + " >/dev/null && echo fine"), "fine\n");

    // The colleague teaches English in this class, so year, term and class are open to her, and
    // the difference shows at the course list.
    signIn(L"linguist").click("Instructors").click("Log").choose("Year", toNarrow(school.year));
    user.choose("Term", toNarrow(termID)).choose("Class", classID());
    EXPECT_THAT(user.choices("Course"), ElementsAre("English Language (ENG)")) << "No way to another's course";

    signIn(SampleSchool::registrar);
    // openLog() is run again because the new sign-in starts without the earlier choices.
    openLog().select(toNarrow(logID)).click("Click to delete the selected log(s)");
    EXPECT_EQ(user.lastMessage().text, "Are you sure you would like to delete the Log?");
    user.click("Yes");
    EXPECT_EQ(user.lastMessage().title, "Log Deleted");
    EXPECT_TRUE(listed().empty());
    EXPECT_THAT(user.column("Log ID"), IsEmpty());
}

// Two rules meet here. The lesson day decides whether an Instructor may add or edit: yesterday's
// log is refused and today's opens. The rename comes after the logs were stored, and must not cut
// him off from a log that refers to its course by ID.
TEST_F(LogPagesTest, AnInstructorEditsOnlyOnTheLessonDayButStillAfterTheCourseIsRenamed)
{
    const auto earlier = keep(addDays(today, -1));
    const auto current = keep(today, {present(L"ST-0001")});
    // This local hides the fixture's stored() for the rest of the test.
    CCourse::course stored;
    ASSERT_OK(CCourse::readCourse(L"MATH", stored, error));
    // The update takes the record as it was read along with the record to store, so the change is
    // made on a copy.
    CCourse::course course = stored;
    course.courseName = L"Maths";
    ASSERT_OK(CCourse::updateCourse(
        stored, course, [](int) {}, error));

    signIn(SampleSchool::instructor);
    // openLog() still chooses "Mathematics (MATH)" after the rename, so the page has to go on
    // offering the course under that text.
    openLog(addDays(today, -1)).select(toNarrow(earlier.LogID)).click("Click to edit the selected log");
    EXPECT_THAT(user.lastMessage(), isMessage("Reading Log Failed", "This log is now locked for your clearance level"));
    EXPECT_EQ(user.page(), "Log");

    // The page still stands on yesterday, so adding is refused by the same rule as editing. The
    // message ends in a date, which the substring leaves out.
    user.click("Click to add a new log");
    EXPECT_THAT(user.lastMessage(), isMessage("Adding Log Failed", HasSubstr("only permits capturing logs for ")));

    user.pickDate("Lesson Date", today).select(toNarrow(current.LogID)).click("Click to edit the selected log");
    EXPECT_EQ(user.page(), "Edit Log") << user.lastMessage().text;
    // The stored log has a line in its register, and that is enough for the form to open with the
    // register switched on.
    EXPECT_TRUE(user.click("Register").isOn("Enable Register"));
    user.click("Log").type("Lesson Title", "Fractions again").click("Save");
    EXPECT_EQ(user.page(), "Log") << user.lastMessage().text;
    // The class name is needed because the local course record named stored hides the method.
    EXPECT_EQ(LogPagesTest::stored(current.LogID).LessonTitle, L"Fractions again");
}

TEST_F(LogPagesTest, ASaveWithTheServerGoneKeepsTheFormAndSucceedsOnceItIsBack)
{
    openLog().click("Click to add a new log").type("Lesson Title", "Graphs");
    // The server goes after the form has opened and been filled in, so the Save is the first step
    // to notice it.
    server.stop();
    // The address is compared up to the colon, so the port may differ from run to run.
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Log Failed", HasSubstr("Trelna cannot reach the server at 127.0.0.1:")));
    EXPECT_EQ(user.page(), "Add Log");
    EXPECT_EQ(user.text("Lesson Title"), "Graphs");
    server.start();
    user.click("Save");
    EXPECT_EQ(user.notifications().back().title, "Log Saved");
    // One log and not two: the failed attempt left nothing behind that the second Save could
    // double.
    EXPECT_EQ(listed().size(), 1U);
}

// The server goes as the Log page reads its list again after the store: the log is told as saved.
TEST_F(LogPagesTest, ALogStoredWhoseListCannotBeReadAgainIsToldAsSaved)
{
    openLog().click("Click to add a new log").type("Lesson Title", "Graphs");
    // Hooked to the query of the list and not to the insert, so the log is in the table before the
    // server goes. It is set after openLog(), whose own reading of the list could match the same
    // text.
    beforeTheRequestWith("from InstructorLog02 WHERE Year", [&] { server.stop(); });
    user.click("Save");
    // The title tells of success although the message carries an error. Calling this a failed save
    // would lead the user to enter the lesson a second time.
    EXPECT_THAT(user.lastMessage(),
                isMessage("Log Saved", AllOf(HasSubstr("has been added successfully to the database!\n\nThe page "
                                                       "could not read it back to show it, though: "),
                                             HasSubstr("Trelna cannot reach the server"))));
    EXPECT_EQ(user.page(), "Log");
    // The server has to be back first, as listed() and stored() read through it too.
    server.start();
    ASSERT_EQ(listed().size(), 1U);
    EXPECT_EQ(stored(listed().front().LogID).LessonTitle, L"Graphs");
}

/// Logs do not keep their term: an administrator may delete it while a log of it is edited, as may another user the
/// log.
TEST_F(LogPagesTest, AnEditIsNotReportedAsSavedOnceItsTermOrTheLogItselfHasGone)
{
    const auto log = keep(today);
    // Read while the term still exists, so that the same record can be put back after the first
    // refusal.
    CTerm::term now;
    ASSERT_OK(CTerm::readTerm(termID, now, error));
    openLog().select(toNarrow(log.LogID)).click("Click to edit the selected log");
    ASSERT_EQ(user.page(), "Edit Log") << user.lastMessage().text;
    user.type("Lesson Title", "Fractions again");
    // Success is told by a notification, so an unchanged count at the end shows that neither
    // refused save was reported as done.
    const auto notified = user.notifications().size();
    // What a refusal has to leave behind, whatever its cause: the message, the open form and the
    // title as typed.
    const auto refused = [&](const std::string& text) {
        EXPECT_THAT(user.click("Save").lastMessage(), isMessage("Saving Log Failed", text));
        EXPECT_EQ(user.page(), "Edit Log");
        EXPECT_EQ(user.text("Lesson Title"), "Fractions again");
    };

    server.sql("DELETE FROM Term03 WHERE TermID = '" + toNarrow(termID) + "'");
    refused("The Term/Semester " + toNarrow(termID) + " no longer exists");
    EXPECT_EQ(stored(log.LogID).LessonTitle, L"Fractions");
    // With the term back in place, the missing log is the one reason left for the second refusal.
    ASSERT_OK(CTerm::insertTerm(now, error));
    ASSERT_OK(CLog::deleteInstructorLog(log.LogID, error));
    refused("The Log " + toNarrow(log.LogID) + " no longer exists");
    // Counts the whole table, so an edit that put the deleted log back as a new row would show
    // here.
    EXPECT_EQ(rowCount("InstructorLog02"), 0);
    EXPECT_EQ(user.notifications().size(), notified);
}

/// Another user saves the log while it is edited here.
TEST_F(LogPagesTest, AnEditKeepsWhatAnotherUserSavedMeanwhileAndNamesTheFieldThatBothChanged)
{
    // Two rounds on one log. In the first the users change different fields, and both changes
    // last; in the second both change the title, and the save stops to ask.
    const auto log = keep(today);
    const auto edit = [&] { user.select(toNarrow(log.LogID)).click("Click to edit the selected log"); };
    openLog();
    edit();
    user.type("Lesson Title", "Fractions again");
    // The statement needs no WHERE, as the table holds just this one log.
    server.sql("UPDATE InstructorLog02 SET Description = 'Halves and quarters'");
    user.click("Save");
    ASSERT_EQ(user.page(), "Log") << user.lastMessage().text;
    EXPECT_EQ(stored(log.LogID).LessonTitle + L", " + stored(log.LogID).Description,
              L"Fractions again, Halves and quarters");

    edit();
    user.type("Lesson Title", "Decimals");
    // The title collides with what is typed in the form, while the location was left alone there.
    // The refusal therefore names the title and says nothing of the location.
    server.sql("UPDATE InstructorLog02 SET LessonTitle = 'Percentages', LessonLocation = 'Hall'");
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Log Failed", "The Lesson Title of the Log " + toNarrow(log.LogID) +
                                                   " was changed by another user meanwhile to \"Percentages\". "
                                                   "Nothing is saved: Save again to store what you typed."));
    EXPECT_EQ(user.page(), "Edit Log");
    EXPECT_EQ(user.text("Lesson Title"), "Decimals");
    EXPECT_EQ(stored(log.LogID).LessonTitle, L"Percentages");
    // The user has been told of "Percentages" by now, so this Save may replace it. "Hall" stays,
    // because the form never changed the location: the second Save still writes by field and does
    // not put back the whole log.
    user.click("Save");
    ASSERT_EQ(user.page(), "Log") << user.lastMessage().text;
    EXPECT_EQ(stored(log.LogID).LessonTitle + L", " + stored(log.LogID).LessonLocation, L"Decimals, Hall");
}

// The user changes the title and the register; another user changes both meanwhile. One refusal names both, the
// register as the page counts it, and the second Save stores what the form shows.
TEST_F(LogPagesTest, AnEditNamesEveryFieldThatAnotherUserChangedMeanwhileAtOnce)
{
    // The user's register will have two present and one absent, the other user's one present and
    // two absent, so the counts in the message show whose register it quotes.
    const auto log = keep(today, {present(L"ST-0001"), present(L"ST-0002"), present(L"ST-0003")});
    openLog().select(toNarrow(log.LogID)).click("Click to edit the selected log").type("Lesson Title", "Decimals");
    ASSERT_EQ(user.page(), "Edit Log") << user.lastMessage().text;
    user.click("Register").select("ST-0001", presentList).click("Move to absent list");
    // The change lands as the page's own update goes out, so whatever the page read before then
    // cannot reveal it. The clash has to be found at the write itself.
    beforeTheRequestWith("UPDATE InstructorLog02", [&] {
        CLog::log theirs = log;
        theirs.LessonTitle = L"Percentages";
        theirs.attendance = {present(L"ST-0001"), absent(L"ST-0002"), absent(L"ST-0003")};
        theirs.AttendanceRatio = attendanceRatio(theirs.attendance);
        // Passes the log as first stored for the state before the change. That is still true at
        // this moment, so the other user's save goes through without a clash of its own.
        require(CLog::updateInstructorLog(log, theirs, {}, error), error);
    });
    const std::string name = "the Log " + toNarrow(log.LogID);
    // One line for each field that clashed, the title before the register. The register is quoted
    // by its counts and not student by student.
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Log Failed",
                          "The Lesson Title of " + name +
                              " was changed by another user meanwhile to \"Percentages\". Nothing is saved: Save "
                              "again to store what you typed.\nThe Register of " +
                              name +
                              " was changed by another user meanwhile to \"1 Student present, 2 Students absent\". "
                              "Nothing is saved: Save again to store what you typed."));
    EXPECT_EQ(user.page(), "Edit Log");
    ASSERT_EQ(user.click("Save").page(), "Log") << user.lastMessage().text;
    EXPECT_EQ(stored(log.LogID).LessonTitle, L"Decimals");
    // The register counts as one field and is not merged line by line: ST-0002 and ST-0003, whom
    // the other user marked absent, are present again, as the form shows them.
    EXPECT_EQ(stored(log.LogID).attendance,
              (std::vector{present(L"ST-0002"), present(L"ST-0003"), absent(L"ST-0001")}));
}

// The form has to know its log again after a lost reply by something other than its contents,
// since the title changes between the two saves. The log keeps its number and takes the later
// title.
TEST_F(LogPagesTest, ALogWhoseReplyIsLostIsStoredOnceWithItsFirstNumberAndTheValuesOfTheSaveAfterIt)
{
    // This log takes number 1, which leaves 2 for the one whose reply is lost.
    keep(today);
    openLog().click("Click to add a new log").type("Lesson Title", "Graphs");
    // The insert is carried out and its answer is dropped, so the page cannot tell whether the log
    // was stored.
    loseTheReplyTo("INSERT ON InstructorLog02",
                   [&] { EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Log: No Reply from the Server"); });
    EXPECT_EQ(user.page(), "Add Log");
    // Proves that the log is in the table already, before the user has pressed Save again.
    ASSERT_EQ(listed().size(), 2U);
    keep(today); // by another client, meanwhile

    user.type("Lesson Title", "Graphs and charts").click("Save");
    ASSERT_EQ(user.page(), "Log") << user.lastMessage().text;
    EXPECT_EQ(user.notifications().back().title, "Log Saved");
    const auto logs = listed();
    // The first log, the form's log and the other client's make three; a fourth would mean that
    // the second Save had inserted the log again.
    ASSERT_EQ(logs.size(), 3U);
    // The list runs in the order in which the logs were stored, so the form's log stands second,
    // between the two from keep().
    const CLog::log log = stored(logs[1].LogID);
    EXPECT_EQ(log.LogNumber, L"2");
    EXPECT_EQ(log.LessonTitle, L"Graphs and charts");
    EXPECT_EQ(user.notifications().back().text,
              "Log " + toNarrow(log.LogID) + " has been added successfully to the database!");
}

TEST_F(LogPagesTest, AnEditWhoseReplyIsLostIsToldAsPerhapsStoredAndASecondSaveAsSaved)
{
    const auto log = keep(today);
    openLog().select(toNarrow(log.LogID)).click("Click to edit the selected log").type("Lesson Title", "Ratios");
    ASSERT_EQ(user.page(), "Edit Log") << user.lastMessage().text;
    // The update has reached the table when its answer is lost, so the message speaks of pressing
    // the button again and not of a failure.
    loseTheReplyTo("UPDATE ON InstructorLog02", [&] {
        EXPECT_THAT(user.click("Save").lastMessage(),
                    isMessage("Saving Log: No Reply from the Server",
                              HasSubstr("press the same button again, and it is stored only once")));
    });
    EXPECT_EQ(user.page(), "Edit Log");
    // The row already holds "Ratios" at this point. The second Save must take that for its own
    // work and not for another user's change of the title.
    ASSERT_EQ(user.click("Save").page(), "Log") << user.lastMessage().text;
    EXPECT_EQ(user.notifications().back().title, "Update Successful");
    EXPECT_EQ(stored(log.LogID).LessonTitle, L"Ratios");
    EXPECT_EQ(listed().size(), 1U);
}

/// The Log page checked the day against the term as Add Log opened; another user moves the term's dates as the log goes
/// out. The form keeps what was typed, and stores it once the day lies in the term again.
TEST_F(LogPagesTest, ANewLogIsStoredOnlyWhileItsTermHoldsItsDayAsStoredThen)
{
    // Holds the term's dates as they were, both for the text of the refusal and to restore the end
    // later.
    CTerm::term now;
    require(CTerm::readTerm(termID, now, error), error);
    const std::string yesterday = toNarrow(dateToText(addDays(today, -1)));
    openLog().click("Click to add a new log").type("Lesson Title", "Graphs");
    // The term is cut to end yesterday just as the insert goes out, so today passed the check when
    // the form opened and fails it at the write.
    beforeTheRequestWith("INSERT INTO InstructorLog02",
                         [&] { server.sql("UPDATE Term03 SET TermEnd = '" + yesterday + "'"); });
    // The range pairs the old start with the new end, which shows that it comes from the term as
    // stored at that moment and not from the dates read earlier.
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Log Failed", "The selected date is outside the selected Term/Semester. Valid range "
                                               "is from " +
                                                   toNarrow(now.termStart) + " to " + yesterday));
    EXPECT_EQ(user.page(), "Add Log");
    EXPECT_EQ(user.text("Lesson Title"), "Graphs");
    EXPECT_THAT(listed(), IsEmpty());

    server.sql("UPDATE Term03 SET TermEnd = '" + toNarrow(now.termEnd) + "'");
    EXPECT_EQ(user.click("Save").page(), "Log") << user.lastMessage().text;
    EXPECT_EQ(listed().size(), 1U);
}

// The Administrator gives the Instructor's class and its courses to another instructor between the Instructor's
// opening of a form and its write, as he adds a log and as he edits one. Once the class is his again, Save stores.
TEST_F(LogPagesTest, AnInstructorStoresALogOnlyWhileHeStillTeachesTheCourseInTheClass)
{
    // Kept to give the class back to the Instructor after each refusal, with its lead and its
    // courses.
    CClass::classInfo first;
    require(CClass::readClass(school.classIDs.front(), first, error), error);
    // Takes away the lead of the class and its courses together, so that neither link is left to
    // let the Instructor's save through.
    const auto giveAway = [&] {
        server.sql("UPDATE Class06 SET ClassInstructor = 'T-99', Courses = '', StudentCourses = '' WHERE ClassID = '" +
                   classID() + "'");
    };
    // Both forms are held to the same text, so one matcher serves the new log and the edit.
    const auto refused =
        isMessage("Saving Log Failed", "Another user gave the Class " + classID() + " or its Course " + mathematics +
                                           " to another instructor meanwhile, and your clearance "
                                           "level does not permit you to keep its logs any more. "
                                           "Nothing is saved.");
    // The refusal speaks of the Instructor's clearance, so the test has to run under his account.
    signIn(SampleSchool::instructor);
    openLog().click("Click to add a new log").type("Lesson Title", "Graphs");
    beforeTheRequestWith("INSERT INTO InstructorLog02", giveAway);
    EXPECT_THAT(user.click("Save").lastMessage(), refused);
    EXPECT_EQ(user.page(), "Add Log");
    EXPECT_EQ(user.text("Lesson Title"), "Graphs");
    EXPECT_THAT(listed(), IsEmpty());
    // The form stays open while the class is handed back; the next Save is checked afresh and not
    // bound by the earlier refusal.
    ASSERT_OK(CClass::updateClass(first, {}, error));
    ASSERT_EQ(user.click("Save").page(), "Log") << user.lastMessage().text;
    ASSERT_EQ(listed().size(), 1U);

    const std::wstring logID = listed().front().LogID;
    user.select(toNarrow(logID)).click("Click to edit the selected log").type("Lesson Title", "Graphs again");
    ASSERT_EQ(user.page(), "Edit Log") << user.lastMessage().text;
    // Set once the form is open, so that opening it succeeds and the refusal can come from nothing
    // but the write.
    beforeTheRequestWith("UPDATE InstructorLog02", giveAway);
    EXPECT_THAT(user.click("Save").lastMessage(), refused);
    EXPECT_EQ(user.page(), "Edit Log");
    EXPECT_EQ(stored(logID).LessonTitle, L"Graphs");
    ASSERT_OK(CClass::updateClass(first, {}, error));
    ASSERT_EQ(user.click("Save").page(), "Log") << user.lastMessage().text;
    EXPECT_EQ(stored(logID).LessonTitle, L"Graphs again");
}

/// The client's clock in a zone of its own while it lives, such as one where today is a day after another zone's.
class ClockZone {
public:
    // TZ belongs to the whole process, so code anywhere in it that asks for local time sees the
    // new zone until this object is destroyed.
    explicit ClockZone(const char* zone)
    {
        // The value is copied into a string at once, because setenv may make the pointer from
        // getenv invalid. A null pointer means that TZ was not set, and leaves before empty.
        if (const char* was = std::getenv("TZ"))
            before = was;
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again; without it, some conversions could go on using the
        // old zone.
        tzset();
    }
    ~ClockZone()
    {
        // A variable that was not set is removed and not set to an empty string, since an empty TZ
        // has a meaning of its own: UTC.
        before ? setenv("TZ", before->c_str(), 1) : unsetenv("TZ");
        tzset();
    }
    // A copy would restore the old zone a second time, possibly after some other zone had been
    // set.
    ClockZone(const ClockZone&) = delete;
    ClockZone& operator=(const ClockZone&) = delete;

private:
    // Empty where TZ was not set at all, as distinct from set to an empty text.
    std::optional<std::string> before;
};

// An Instructor keeps a log only on its lesson day: a form opened on that day and saved once the day is over, by the
// clock of the client, is refused as its opening would be then, keeps what was typed, and stores nothing.
TEST_F(LogPagesTest, AnInstructorsSaveAfterTheLessonDayIsRefusedAsItsOpeningWouldBe)
{
    struct Case {
        bool editing;
        std::string refusal; // Today's date follows it where it ends in a blank.
    };
    const std::vector<Case> cases{{false, "Your current clearance level only permits capturing logs for "},
                                  {true, "This log is now locked for your clearance level"}};
    // POSIX zones count westwards, hence the minus for a zone ahead of UTC. The two lie 26 hours
    // apart, more than a day, so their dates differ at whatever hour the test runs: at 12:00 UTC
    // on the 5th it is 02:00 on the 6th in the first and 00:00 on the 5th in the second.
    constexpr const char* lessonZone = "AAA-14"; // Fourteen hours ahead of UTC.
    constexpr const char* laterZone = "BBB+12";  // Twelve hours behind: another day.
    // Built in place, as a ClockZone cannot be copied. The optional lets the test end one zone and
    // begin another, and restores the runner's own zone even where an ASSERT leaves the test
    // early.
    std::optional<ClockZone> zone{std::in_place, lessonZone};
    // Asked again under the new zone, because the fixture's today was taken in the runner's zone
    // and may be a day behind.
    const Date day = localTimeNow().date;
    // The log is stored under the school's year, so a lesson day that has already passed into the
    // next year would not fit it.
    if (day.year != today.year)
        GTEST_SKIP() << "The school's year has ended in the zone of the lesson";
    const auto log = keep(day);
    signIn(SampleSchool::instructor);
    openLog(day);
    // listed() asks for the fixture's today, which need not be the lesson day in this zone, so the
    // count uses the log's own date.
    const auto logsOfTheDay = [&] {
        std::vector<CLog::logSummary> logs;
        require(CLog::readInstructorLogList({school.year, termID, school.classIDs.front(), L"MATH", log.LessonDate},
                                            logs, error),
                error);
        return logs.size();
    };
    for (const auto& [editing, refusal] : cases) {
        SCOPED_TRACE(editing ? "Edit Log" : "Add Log");
        // emplace destroys a zone that is still held before it builds the new one, so TZ is back
        // to the runner's value when it is saved again. On the second pass the optional is already
        // empty.
        zone.emplace(lessonZone);
        if (editing)
            user.select(toNarrow(log.LogID)).click("Click to edit the selected log");
        else
            user.click("Click to add a new log");
        user.type("Lesson Title", "Graphs");
        ASSERT_EQ(user.page(), editing ? "Edit Log" : "Add Log") << user.lastMessage().text;
        zone.reset();
        zone.emplace(laterZone);
        // The refusal for a new log ends in a blank and takes today's date after it. That date is
        // worked out here, under the later zone, just as the page does it; the refusal for an edit
        // is compared as it stands.
        EXPECT_THAT(
            user.click("Save").lastMessage(),
            isMessage("Saving Log Failed", refusal.ends_with(" ") ? refusal + toNarrow(todayDateText()) : refusal));
        EXPECT_EQ(user.page(), editing ? "Edit Log" : "Add Log");
        EXPECT_EQ(user.text("Lesson Title"), "Graphs");
        EXPECT_EQ(logsOfTheDay(), 1U) << "Only the log stored before";
        EXPECT_EQ(stored(log.LogID).LessonTitle, L"Fractions");
        // Leaves the form without saving, so that the next case starts from the Log page again.
        user.click("Go to previous page");
        zone.reset();
    }
}

// The user moves the start, another user the end, each keeping them in order: together they are not. The refusal
// names what the other user stored, and a second Save stores the times that the form shows.
TEST_F(LogPagesTest, AnEditKeepsTheStartNoLaterThanTheEndAsTheyAreStoredTogether)
{
    const auto log = keep(today); // 08:00 AM to 09:00 AM
    openLog().select(toNarrow(log.LogID)).click("Click to edit the selected log");
    ASSERT_EQ(user.page(), "Edit Log") << user.lastMessage().text;
    // The form now holds 08:30 to 09:00, which is in order by itself.
    user.pickTime("Start Time:", 8, 30);
    // The row becomes 08:00 to 08:15, in order too. Taking the start from the form and the end
    // from the row would give 08:30 to 08:15, a lesson that ends before it begins.
    beforeTheRequestWith("UPDATE InstructorLog02",
                         [&] { server.sql("UPDATE InstructorLog02 SET LessonEndTime = '08:15 AM'"); });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Log Failed", "The End Time of the Log " + toNarrow(log.LogID) +
                                                   " was changed by another user meanwhile to 08:15, before the "
                                                   "Start Time 08:30 that you typed. Nothing is saved: Save again "
                                                   "to store what you typed."));
    EXPECT_EQ(user.page(), "Edit Log");
    // The refused save left the row as the other user had it, start and end alike.
    EXPECT_EQ(stored(log.LogID).LessonStartTime + L" " + stored(log.LogID).LessonEndTime, L"08:00 AM 08:15 AM");

    ASSERT_EQ(user.click("Save").page(), "Log") << user.lastMessage().text;
    // The end goes back to 09:00 although the user did not touch it: once told of the clash, the
    // user stores the pair of times that the form shows.
    EXPECT_EQ(stored(log.LogID).LessonStartTime + L" " + stored(log.LogID).LessonEndTime, L"08:30 AM 09:00 AM");

    // A change of the other time that keeps the order is kept as before.
    user.select(toNarrow(log.LogID)).click("Click to edit the selected log").pickTime("Start Time:", 8, 45);
    // The form starts at 08:45 and the new end is 10:00, so the two together are in order. The
    // save goes through at once and keeps the other user's end.
    server.sql("UPDATE InstructorLog02 SET LessonEndTime = '10:00 AM'");
    ASSERT_EQ(user.click("Save").page(), "Log") << user.lastMessage().text;
    EXPECT_EQ(stored(log.LogID).LessonStartTime + L" " + stored(log.LogID).LessonEndTime, L"08:45 AM 10:00 AM");
}

// A refusal for another user's change of a time names it as the time controls show it, on the 24-hour clock, whether
// the two times together break their order or both users changed the same one, and names every time that another
// user changed at once where both would break the order; a second Save stores the form's times.
TEST_F(LogPagesTest, ARefusalNamesATimeOfAnotherUserAsTheFormShowsIt)
{
    // theirs is the SET part of the other user's statement. Each {} in refusal stands for the ID
    // of the log, which is known once the logs are stored.
    struct Case {
        std::string theirs;
        std::string refusal;
    };
    // The form has the end at 14:30 in each case. A start of 15:00 alone breaks the order and is
    // told together with the typed time. An end of 16:45 collides with the same field, and its
    // value is told in quotes. With both changed, each has a line of its own.
    const std::vector<Case> cases{
        {"LessonStartTime = '03:00 PM'",
         "The Start Time of the Log {} was changed by another user meanwhile to 15:00, after the End Time 14:30 that "
         "you typed. Nothing is saved: Save again to store what you typed."},
        {"LessonEndTime = '04:45 PM'", "The End Time of the Log {} was changed by another user meanwhile to "
                                       "\"16:45\". Nothing is saved: Save again to store what you typed."},
        // Both times: the start, which the user left, would come after the end typed. Both are named at once.
        {"LessonStartTime = '03:00 PM', LessonEndTime = '04:45 PM'",
         "The Start Time of the Log {} was changed by another user meanwhile to \"15:00\". Nothing is saved: Save "
         "again to store what you typed.\nThe End Time of the Log {} was changed by another user meanwhile to "
         "\"16:45\". Nothing is saved: Save again to store what you typed."},
    };
    // Every case gets a log of its own, all stored before the page opens, so that the list shows
    // them and no case starts from the times another left behind.
    std::vector<CLog::log> logs;
    for (std::size_t i = 0; i < cases.size(); ++i)
        logs.push_back(keep(today)); // 08:00 AM to 09:00 AM
    openLog();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string logID = toNarrow(logs[i].LogID);
        SCOPED_TRACE(cases[i].theirs);
        user.select(logID).click("Click to edit the selected log").pickTime("End Time:", 14, 30);
        ASSERT_EQ(user.page(), "Edit Log") << user.lastMessage().text;
        server.sql("UPDATE InstructorLog02 SET " + cases[i].theirs + " WHERE LogID = '" + logID + "'");
        std::string refusal = cases[i].refusal;
        // Goes on until no {} is left, since the third text holds two of them.
        for (auto at = refusal.find("{}"); at != std::string::npos; at = refusal.find("{}"))
            refusal.replace(at, 2, logID);
        EXPECT_THAT(user.click("Save").lastMessage(), isMessage("Saving Log Failed", refusal));
        ASSERT_EQ(user.click("Save").page(), "Log") << user.lastMessage().text;
        // Equal for all cases, as the second Save stores the form's pair even where the other user
        // had moved the start. The form shows 14:30, while the table keeps 02:30 PM.
        EXPECT_EQ(stored(logs[i].LogID).LessonStartTime + L" " + stored(logs[i].LogID).LessonEndTime,
                  L"08:00 AM 02:30 PM");
    }
}

// An edit holds the log's day within its term as the term is stored: moved as the edit goes out, and before it opened.
TEST_F(LogPagesTest, AnEditIsStoredOnlyWhileItsTermHoldsItsDayAsStoredThen)
{
    CTerm::term now;
    require(CTerm::readTerm(termID, now, error), error);
    const auto log = keep(today);
    const std::string yesterday = toNarrow(dateToText(addDays(today, -1)));
    openLog().select(toNarrow(log.LogID)).click("Click to edit the selected log").type("Lesson Title", "Ratios");
    ASSERT_EQ(user.page(), "Edit Log") << user.lastMessage().text;
    // The form opened while the day lay in the term; the end moves to yesterday as the update goes
    // out.
    beforeTheRequestWith("UPDATE InstructorLog02",
                         [&] { server.sql("UPDATE Term03 SET TermEnd = '" + yesterday + "'"); });
    // The first refusal says just that the dates have moved since the form read them. The next
    // Save checks the lesson date against the new dates and can name the range.
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Log Failed", "Another user changed the dates of the Term/Semester " +
                                                   toNarrow(termID) +
                                                   " meanwhile. Nothing is saved: Save again to check the Lesson "
                                                   "Date against them."));
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Log Failed", "The Lesson Date " + toNarrow(todayText) + " of the Log " +
                                                   toNarrow(log.LogID) + " is outside its Term/Semester " +
                                                   toNarrow(termID) + " as it is stored now. Valid range is from " +
                                                   toNarrow(now.termStart) + " to " + yesterday +
                                                   ". Nothing is saved."));
    EXPECT_EQ(user.page(), "Edit Log");
    EXPECT_EQ(user.text("Lesson Title"), "Ratios");
    EXPECT_EQ(stored(log.LogID).LessonTitle, L"Fractions");

    // With the old end restored, the day lies in the term again, and the open form can be stored
    // without being filled in anew.
    server.sql("UPDATE Term03 SET TermEnd = '" + toNarrow(now.termEnd) + "'");
    ASSERT_EQ(user.click("Save").page(), "Log") << user.lastMessage().text;
    EXPECT_EQ(stored(log.LogID).LessonTitle, L"Ratios");
}

// Another user deletes the log that the list shows: each way to it names the log and what to do.
TEST_F(LogPagesTest, ALogThatAnotherUserDeletedIsNamedAsGoneWhereverItIsOpened)
{
    const auto log = keep(today);
    openLog().select(toNarrow(log.LogID));
    // Deleted after the page has selected it, so the list still offers a log that is no longer in
    // the table.
    ASSERT_OK(CLog::deleteInstructorLog(log.LogID, error));
    // Editing and previewing have to give the same explanation; only the title of the box tells
    // which of them failed.
    const std::string gone =
        "The Log " + toNarrow(log.LogID) +
        " no longer exists: it has been deleted. Please choose the lesson day again to see its logs "
        "as they are stored now.";
    user.click("Click to edit the selected log");
    EXPECT_THAT(user.lastMessage(), isMessage("Reading Log Failed", gone));
    EXPECT_EQ(user.page(), "Log");
    user.rightClick(toNarrow(log.LogID)).click("Preview Log");
    EXPECT_THAT(user.lastMessage(), isMessage("Printing Log Failed", gone));
}

// Another user deletes the log's course: the Log page shows the log with the course's ID, and Edit Log says why it
// cannot change it.
TEST_F(LogPagesTest, ALogWhoseCourseIsGoneIsShownAndNamesTheCourse)
{
    const auto log = keep(today);
    openLog();
    // Done after openLog(), which still needs the course in the list of choices. The log's own row
    // stays and goes on holding the ID MATH.
    server.sql("DELETE FROM Course02 WHERE CourseID = 'MATH'");
    user.select(toNarrow(log.LogID));
    EXPECT_FALSE(user.messageOpen()) << user.lastMessage().text;
    EXPECT_TRUE(user.shows("No course record any more (MATH)"));
    EXPECT_EQ(user.text("Lesson Title"), "Fractions");
    // The preview has to work without the course record, since a log that can no longer be changed
    // should still be readable.
    user.rightClick(toNarrow(log.LogID)).click("Preview Log");
    EXPECT_EQ(user.page(), "Instructor Log - Print Preview") << user.lastMessage().text;
    user.click("Go to previous page");
    user.click("Click to edit the selected log");
    EXPECT_THAT(user.lastMessage(),
                isMessage("Reading Log Failed", "The Course MATH of the Log " + toNarrow(log.LogID) +
                                                    " no longer exists: another user deleted it, so the log can no "
                                                    "longer be changed. The Log page still shows it."));
    EXPECT_EQ(user.page(), "Log");
}

// Another user edits one of two logs while the Registrar is asked whether to delete them: that one stays, and is named.
TEST_F(LogPagesTest, ADeleteKeepsALogThatAnotherUserChangedWhileTheQuestionWasOpen)
{
    const auto first = keep(today), second = keep(today);
    signIn(SampleSchool::registrar);
    state().doubleClickForSettings = true; // selecting two logs shows neither
    openLog().selectRows({toNarrow(first.LogID), toNarrow(second.LogID)}).click("Click to delete the selected log(s)");
    // The change comes after the question has been answered and as the delete goes out, so the
    // page has to compare the log with what the user was shown at the delete itself.
    beforeTheRequestWith("DELETE FROM InstructorLog02", [&] {
        server.sql("UPDATE InstructorLog02 SET LessonTitle = 'Halves' WHERE LogID = '" + toNarrow(second.LogID) + "'");
    });
    // The logs are treated one by one: the changed one is kept and named, and the other is deleted
    // all the same, which the last sentence of the message tells.
    EXPECT_THAT(user.click("Yes").lastMessage(),
                isMessage("Deleting Log Failed", "The Log " + toNarrow(second.LogID) +
                                                     " was changed by another user while you were asked, so it is "
                                                     "kept: look at it again, and delete it then if you still "
                                                     "wish.\nThe other selected logs have been deleted."));
    ASSERT_EQ(listed().size(), 1U);
    EXPECT_EQ(stored(second.LogID).LessonTitle, L"Halves");
    EXPECT_THAT(user.column("Log ID"), ElementsAre(toNarrow(second.LogID)));
}

// Another user adds a log to the lesson day as the delete goes out: the deleted log is told as deleted all the same,
// and the list shows the day as it is stored then.
TEST_F(LogPagesTest, ADeleteIsToldWhereAnotherUserAddsALogToTheDayMeanwhile)
{
    const auto log = keep(today);
    signIn(SampleSchool::registrar);
    openLog().select(toNarrow(log.LogID)).click("Click to delete the selected log(s)");
    // Filled in by the hook below, when the delete is sent; it has no ID to compare before then.
    std::wstring added;
    beforeTheRequestWith("DELETE FROM InstructorLog02", [&] { added = keep(today).LogID; });
    EXPECT_THAT(user.click("Yes").lastMessage(), isMessage("Log Deleted", "The Log has been deleted successfully!"));
    ASSERT_EQ(listed().size(), 1U);
    EXPECT_EQ(listed().front().LogID, added);
    // The page shows the log that was added meanwhile, so it reads the day again after the delete
    // and does not merely drop the deleted line.
    EXPECT_THAT(user.column("Log ID"), ElementsAre(toNarrow(added)));
}

// Another user moves a student of the register out of the class as the log goes out.
TEST_F(LogPagesTest, ALogIsStoredOnlyWhileTheClassStillListsEachStudentThatItsRegisterReadFromIt)
{
    // Two versions of the class, with ST-0002 and without, are swapped during the test to move the
    // student out and back in.
    CClass::classInfo first;
    require(CClass::readClass(school.classIDs.front(), first, error), error);
    CClass::classInfo without = first;
    std::erase_if(without.students, [](const auto& student) { return student.studentID == L"ST-0002"; });
    openLog().click("Click to add a new log").type("Lesson Title", "Graphs");
    // This is the moment at which the form reads the students from the class; the save is later
    // checked against that reading.
    user.click("Register").toggle("Enable Register", true);
    ASSERT_TRUE(user.shows("3 Students present"));
    beforeTheRequestWith("INSERT INTO InstructorLog02",
                         [&] { require(CClass::updateClass(without, {}, error), error); });
    const std::string refusal = "The Student ST-0002 is no longer listed in the Class " + classID() +
                                ": another user moved or removed the student meanwhile. Nothing is saved: turn the "
                                "register off and on again to list the class as it is now.";
    EXPECT_THAT(user.click("Save").lastMessage(), isMessage("Saving Log Failed", refusal));
    EXPECT_EQ(user.page(), "Add Log");
    EXPECT_THAT(listed(), IsEmpty());

    // Off and on again reads the class anew, as the refusal advises, and now finds two students.
    user.toggle("Enable Register", false).toggle("Enable Register", true);
    ASSERT_EQ(user.click("Save").page(), "Log") << user.lastMessage().text;
    ASSERT_EQ(listed().size(), 1U);
    const std::wstring logID = listed().front().LogID;
    EXPECT_EQ(stored(logID).attendance, (std::vector{present(L"ST-0001"), present(L"ST-0003")}));

    // The same for an edit whose register is read from the class anew; the students that it listed may stay.
    require(CClass::updateClass(first, {}, error), error);
    // The class has three students again while the stored register still has two, so the register
    // must be switched off and on to take up ST-0002.
    user.select(toNarrow(logID)).click("Click to edit the selected log").click("Register");
    user.toggle("Enable Register", false).toggle("Enable Register", true);
    ASSERT_TRUE(user.shows("3 Students present"));
    // ST-0002 leaves the class once more as the edit goes out. The edit is refused with the same
    // text as the new log was, and the stored register keeps its two lines.
    beforeTheRequestWith("UPDATE InstructorLog02", [&] { require(CClass::updateClass(without, {}, error), error); });
    EXPECT_EQ(user.click("Save").lastMessage().text, refusal);
    EXPECT_EQ(user.page(), "Edit Log");
    EXPECT_EQ(stored(logID).attendance.size(), 2U);
    // With the student back in the class, the register already in the form is right again, so Save
    // succeeds without another reading.
    require(CClass::updateClass(first, {}, error), error);
    ASSERT_EQ(user.click("Save").page(), "Log") << user.lastMessage().text;
    EXPECT_EQ(stored(logID).attendance.size(), 3U);
}

TEST_F(LogPagesTest, ADeleteWhoseReplyIsLostIsToldAsDeletedWhenItIsAskedForAgain)
{
    const auto log = keep(today);
    signIn(SampleSchool::registrar);
    state().doubleClickForSettings = true; // a click selects and shows nothing
    openLog().select(toNarrow(log.LogID)).click("Click to delete the selected log(s)");
    // The row is deleted though the answer is lost. The page keeps showing the log, which is why
    // it can be selected again below.
    loseTheReplyTo("DELETE ON InstructorLog02",
                   [&] { EXPECT_EQ(user.click("Yes").lastMessage().title, "Deleting Log: No Reply from the Server"); });
    EXPECT_THAT(listed(), IsEmpty());
    user.select(toNarrow(log.LogID)).click("Click to delete the selected log(s)");
    // The second delete finds no row. Since the user's wish has been carried out, that is told as
    // success and not as a log that has gone missing.
    EXPECT_THAT(user.click("Yes").lastMessage(), isMessage("Log Deleted", "The Log has been deleted successfully!"));
    EXPECT_THAT(user.column("Log ID"), IsEmpty());
}

// The counterpart to the test of a lost reply: a form opened anew makes a new log, even where its
// lesson and contents equal those of one already stored.
TEST_F(LogPagesTest, TwoLogsOfOneLessonWithTheSameContentsAreTwoLogs)
{
    openLog();
    // Each round opens a form of its own, as a successful Save leads back to the Log page.
    for (int log = 0; log < 2; ++log)
        user.click("Click to add a new log").type("Lesson Title", "Graphs").click("Save");
    const auto logs = listed();
    ASSERT_EQ(logs.size(), 2U);
    EXPECT_EQ(stored(logs[0].LogID).LessonTitle, stored(logs[1].LogID).LessonTitle);
    EXPECT_EQ(stored(logs[1].LogID).LogNumber, L"2");
}

// Goes through three openings of the same log: shown on the Log page, opened for editing, and
// shown again after the save. Each has to tell of the missing students exactly once.
TEST_F(LogPagesTest, StudentsWhoseRecordsAreGoneKeepTheirLinesAndAreToldOfOncePerOpening)
{
    const auto log = keep(today, {present(L"ST-0001"), present(L"ST-0002"), absent(L"ST-0003", L"Moved")});
    // Removes the records behind the register's back: one student who was present and one who was
    // absent, so that both lists have a line without a name.
    server.sql("DELETE FROM Students03 WHERE StudentID IN ('ST-0002', 'ST-0003')");
    // Both students must share one box; a box for each would leave a further one open after the
    // first.
    const auto toldOnce = [&](const std::string& where) {
        EXPECT_THAT(user.lastMessage(),
                    isMessage("Students Without a Record",
                              "The register of this log lists ST-0002 and ST-0003, who have no student record any "
                              "more: another user deleted them. The register shows them by Student ID alone, and the "
                              "log keeps their lines when it is saved."))
            << where;
        EXPECT_FALSE(user.messageOpen()) << where << ": one box for both students";
    };
    // The cells for the name stay empty and the ID remains. ST-0002 is second of the two present;
    // ST-0003 is the one absent, with the reason "Moved" still in place.
    const auto listsEveryone = [&](const std::string& where) {
        user.click("Register");
        EXPECT_TRUE(user.shows("2 Students present") && user.shows("1 Student absent")) << where;
        EXPECT_EQ(user.rows(presentList).back(), (Texts{"2", "", "", "ST-0002"})) << where;
        EXPECT_EQ(user.rows(absentList).front(), (Texts{"1", "", "", "Moved", "ST-0003"})) << where;
    };

    openLog().select(toNarrow(log.LogID));
    toldOnce("Log");
    listsEveryone("Log");
    user.click("Click to edit the selected log");
    toldOnce("Edit Log");
    ASSERT_EQ(user.page(), "Edit Log");
    listsEveryone("Edit Log");
    user.click("Log").type("Lesson Title", "Fractions again").click("Save");
    EXPECT_EQ(user.notifications().back().title, "Update Successful");
    EXPECT_EQ(stored(log.LogID).LessonTitle, L"Fractions again");
    // Compared with the whole register as first stored: the save may neither drop the lines of the
    // deleted students nor lose a reason.
    EXPECT_EQ(stored(log.LogID).attendance, log.attendance);
    toldOnce("Log, showing the saved log");
    EXPECT_EQ(user.page(), "Log");
}

TEST_F(LogPagesTest, ALongDescriptionRunsOntoFurtherPagesOfThePreview)
{
    // The record as stored is kept beside the changed copy, as the update below takes both. The
    // name hides the fixture's stored() in this test.
    const auto stored = keep(today);
    auto log = stored;
    std::wstring description;
    // 120 lines come to 4450 characters, more than one page holds. They are written by the table
    // function and not typed into the form.
    for (int line = 0; line < 120; ++line)
        description += L"Line " + std::to_wstring(line) + L" of the lesson's description.\n";
    log.Description = description;
    ASSERT_OK(CLog::updateInstructorLog(
        stored, log, [](int) {}, error));
    openLog().rightClick(toNarrow(log.LogID)).click("Preview Log");
    // How many lines fit on a page depends on the fonts and the layout, so two pages and three are
    // both accepted.
    EXPECT_TRUE(user.shows("1 of 3") || user.shows("1 of 2")) << user.screen();
    user.click("Next Page");
    EXPECT_FALSE(user.shows("1 of 2") || user.shows("1 of 3"));
    user.click("Cancel");
    EXPECT_EQ(user.page(), "Log");
}

class LogAttachmentsTest : public LogPagesTest {
protected:
    // Set as the fixture is built, before a test opens a page, so that the pages come up with the
    // attachments shown.
    LogAttachmentsTest() { state().logAttachmentsSwitch = true; }
};

TEST_F(LogAttachmentsTest, AreAddedOneAtATimeOpenedAndKeptBySaves)
{
    const auto sheet = scratchFile(L"worksheet.txt", "x = 4");
    openLog().click("Click to add a new log");
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    user.click("Click to add an attachment").chooseFile(sheet);
    EXPECT_THAT(user.column("File Name"), ElementsAre("worksheet.txt"));
    // A second file is turned away by the limit of one; the attachment chosen first stays and is
    // the one stored.
    user.click("Click to add an attachment").chooseFile(sheet);
    EXPECT_EQ(user.lastMessage().text, "A maximum of 1 (one) attachment is currently permitted");
    user.click("Save");
    const auto logs = listed();
    ASSERT_EQ(logs.size(), 1U);
    EXPECT_EQ(stored(logs.front().LogID).attachments.size(), 1U);

    user.select(toNarrow(logs.front().LogID)).doubleClick("worksheet.txt");
    ASSERT_FALSE(user.opened().empty());
    // Only the end of the path is compared, as the file need not be opened from where it was
    // chosen.
    EXPECT_THAT(user.opened().back(), EndsWith("worksheet.txt"));

    user.click("Click to edit the selected log").select("worksheet.txt");
    // Yes confirms the removal on the form; the stored log is read after the Save that follows.
    user.click("Click to remove the selected attachment(s)").click("Yes").click("Save");
    EXPECT_TRUE(stored(logs.front().LogID).attachments.empty());
}

TEST_F(LogPagesTest, FitsTheSmallestWindowAndAMaximisedOne)
{
    // One student in each list, so that both lists have a row to lay out.
    const auto log = keep(today, {present(L"ST-0001"), absent(L"ST-0002", L"Sick")});
    openLog().select(toNarrow(log.LogID));
    // The first element names the type std::pair, which lets the plain braces of the second one
    // follow it.
    for (const auto& [width, height] : {std::pair{1000, 600}, {1920, 1080}}) {
        // Goes back to the Log tab after resizing, so that both sizes are checked from the same
        // starting point.
        user.resize(width, height).click("Log");
        EXPECT_THAT(user.layoutProblems(), IsEmpty()) << width;
        user.click("Register");
        EXPECT_THAT(user.layoutProblems(), IsEmpty()) << width;
        user.click("Click to edit the selected log");
        EXPECT_THAT(user.layoutProblems(), IsEmpty()) << width;
        user.click("Register");
        EXPECT_THAT(user.layoutProblems(), IsEmpty()) << width;
        // Leaves the edit without a change, so the log is the same for the next size.
        user.click("Go to previous page").click("Click to add a new log");
        EXPECT_THAT(user.layoutProblems(), IsEmpty()) << width;
        user.click("Register").toggle("Enable Register", true);
        EXPECT_THAT(user.layoutProblems(), IsEmpty()) << width;
        user.click("Go to previous page");
    }
}

TEST_F(LogPagesTest, TabMovesThroughTheFormInReadingOrder)
{
    openLog().click("Click to add a new log");
    user.click("Lesson Title");
    ASSERT_TRUE(user.focused("Lesson Title")) << user.screen();
    // Row by row: the description stands level with the title. Within a time, Tab moves from the hour on.
    EXPECT_TRUE(user.press("Tab").focused("Lesson Description"));
    EXPECT_TRUE(user.press("Tab").focused("Start Time:"));
    user.click("Location");
    // Backwards from Location comes the end time, so Location follows the times in the order of
    // the form.
    EXPECT_TRUE(user.press("Shift+Tab").focused("End Time:"));
}

} // namespace
