/*
 * Opens students' reports from the term, class and stream lists and compares the figures on the
 * page and in the exported PDF with those of the worked example. The base class leads from the
 * home page to each list, and the helpers here read a group of labelled values or check which
 * tools are enabled. Further tests sign in as different users to see who may issue a report.
 * Others delete a student or stop the server after a list or report is open, to see what still can
 * be printed.
 */
#include "Trelna/tables/students.h"
#include "student_reports_test.h"

using namespace testing;

namespace {

constexpr auto refused = "Your clearance level does not permit access to this feature";

class StudentViewTest : public StudentReportsTest {
protected:
    WindowDriver::Texts values(const WindowDriver::Texts& labels) const
    {
        WindowDriver::Texts texts;
        for (const auto& label : labels)
            texts.push_back(user.text(label));
        return texts;
    }

    // The order of the labels is the order of the expected values in every test that calls this. A
    // figure that the open kind of report does not give reads "-".
    WindowDriver::Texts summary() const
    {
        return values({"Class Average", "Stream Average", "Student Average", "Class Position", "Stream Position"});
    }

    // Printing, previewing, exporting to PDF and emailing follow the permission together. The
    // chart and the Excel export must stay enabled whether or not the user may issue the report.
    void expectIssuing(const std::string& report, bool allowed)
    {
        for (const auto& tool : {"Print " + report, "Preview " + report, "Export " + report + " to a PDF",
                                 "Email " + report + " to parent/guardian"})
            EXPECT_EQ(user.enabled(tool), allowed) << tool;
        EXPECT_TRUE(user.enabled("View " + report + " as a bar chart"));
        EXPECT_TRUE(user.enabled("Export " + report + " to a Microsoft Excel Workbook"));
    }
};

TEST_F(StudentViewTest, AsksForWhatIsMissing)
{
    // openTerm has already chosen a term of 2026. Changing the year drops that choice, which is
    // why Generate then asks for the term.
    openTerm("student").choose("Year", "2025");
    EXPECT_THAT(user.lastMessage(), isMessage("Reading Classes Failed", StartsWith("There doesn't seem to be any")));
    user.click("Generate");
    EXPECT_THAT(user.lastMessage(), isMessage("Generating Student Report Failed", "Please select the term"));
    user.choose("Year", "2026").choose("Class", "2026 Form 1 East");
    EXPECT_THAT(user.lastMessage(), isMessage("Reading Class Failed", "Please select the term"));

    // The class chosen before the term was refused, yet it is not chosen again: picking the term
    // is enough to list its students.
    user.choose("Term", "2026 Term 1");
    EXPECT_THAT(user.column("Student ID"), ElementsAre("S1", "S2", "S3", "S4")); // Eve has left.
    // Before a row is selected, Generate opens no message and stays on the list. With two rows
    // selected it asks for a single one.
    EXPECT_FALSE(user.click("Generate").messageOpen());
    user.selectRows({"S1", "S2"}).click("Generate");
    EXPECT_EQ(user.lastMessage().text, "Check to make sure a single Student is selected in the list");

    // The failed attempt must keep the list and its selection, since Generate is pressed again
    // after the restart without selecting S2 anew.
    server.stop();
    user.select("S2").click("Generate");
    EXPECT_EQ(user.lastMessage().title, "Generating Student Report Failed");
    server.start();
    EXPECT_EQ(user.click("Generate").text("Student Average"), "50.0 (C)");

    user.click("Go to previous page");
    EXPECT_EQ(useMenu({"S3"}, "View Student").page(), "View Student");
}

TEST_F(StudentViewTest, ShowsAndExportsTheHandWorkedFigures)
{
    listEast().doubleClick("S1");
    EXPECT_EQ(user.page(), "Student Term Report");
    EXPECT_TRUE(user.shows("2026 Term 1 report for:") && user.shows("Ann Mary O'Neil"));
    EXPECT_THAT(values({"Student ID", "DOB", "Gender", "Address", "Class Name", "Programme", "Enrolled"}),
                ElementsAre("S1", "05-Mar-2012", "Female", "12 Acacia Road", "2026 Form 1 East",
                            "Junior Certificate (JC)", "05-Jan-2026"));
    // The term report has no class or stream figures. 78.0 is (90.0 + 74.0 + 70.0) / 3, so the
    // 46.0 of Music is not counted.
    EXPECT_THAT(summary(), ElementsAre("-", "-", "78.0 (B)", "-", "-"));
    EXPECT_THAT(user.column("%"), ElementsAre("90.0", "74.0", "70.0", "46.0"));
    EXPECT_THAT(user.rows().back(), ElementsAre("4", "MUS", "Music", "Ms. Š. Černá", "46.0", "Fair", "-", "-"));

    user.click("Export student term report to a PDF");
    EXPECT_THAT(user.suggestedFile(), StartsWith("2026 Term 1 - Ann Mary O'Neil (S1) Term Report"));
    user.chooseFile(pdf).click("Yes");
    EXPECT_THAT(user.opened(), ElementsAre(EndsWith("report.pdf")));
    // The PDF must not give a position in the class either, as this kind of report has none.
    EXPECT_THAT(textOf(pdf), AllOf(HasSubstr("Student Average 78.0 (B) Student Points 7"), Not(HasSubstr("1 of 4"))));

    user.click("Go to previous page").doubleClick("S3");
    EXPECT_THAT(values({"Address", "Student Average"}), ElementsAre("", "44.0 (F)"));
    // A subject can be listed with a mark of 0.0 and no grade.
    EXPECT_THAT(user.rows().at(2), ElementsAre("3", "ENG", "English", _, "0.0", "-", _, _));

    // With this flag set all four marks count: (90.0 + 74.0 + 70.0 + 46.0) / 4 = 70.0. No grade
    // goes with that average, so the brackets stay empty.
    state().forceAveraging = true;
    EXPECT_EQ(user.click("Go to previous page").doubleClick("S1").text("Student Average"), "70.0 ()");
}

TEST_F(StudentViewTest, ShowsTheFiguresOfTheClassAndOfTheStream)
{
    viewEast().doubleClick("S4");
    EXPECT_EQ(user.page(), "Student Class Term Report");
    // 62.5 equals the mean of the averages of S1 to S4: (78.0 + 50.0 + 44.0 + 78.0) / 4. The
    // stream's figures stay "-" on a class report.
    EXPECT_THAT(summary(), ElementsAre("62.5 (C)", "-", "78.0 (B)", "2 of 4", "-"));
    user.click("Export student class term report to a Microsoft Excel Workbook");
    EXPECT_THAT(user.suggestedFile(), StartsWith("2026 Term 1 - Dana Zulu (S4) Class Report"));

    signIn(SampleSchool::head);
    viewStream().doubleClick("S7");
    EXPECT_THAT(summary(), ElementsAre("67.5 (B)", "62.9 (C)", "50.0 (F)", "2 of 2", "5 of 6"));
    user.click("Export student stream term report to a PDF");
    EXPECT_THAT(user.suggestedFile(), StartsWith("2026 Term 1 - Grace Phiri (S7) Stream Report"));
    // Answering "No" declines to open the file, but the file itself must have been written, as its
    // text is read next.
    user.chooseFile(pdf).click("No");
    EXPECT_THAT(user.opened(), IsEmpty());
    EXPECT_THAT(
        textOf(pdf),
        HasSubstr("Class Average 67.5 (B) Stream Average 62.9 (C) Class Position 2 of 2 Stream Position 5 of 6"));

    user.click("Go to previous page");
    // From the stream's list this item opens the plain term report, so the class and stream
    // figures are "-" again.
    useMenu({"S2"}, "View Student Report");
    EXPECT_THAT(summary(), ElementsAre("-", "-", "50.0 (C)", "-", "-"));
    EXPECT_THAT(user.rows().front(), ElementsAre("1", "MATH", _, _, "64.3", "C", "75.1", "73.4"));
    EXPECT_EQ(user.click("View student term report as a bar chart").page(), "Bar Chart");
}

TEST_F(StudentViewTest, OnlyTheClassInstructorIssuesReportsAndNoInstructorThoseOfAStream)
{
    // T2 teaches in East and is refused there, from the menu as well as on the report page, but
    // can still view the report. For a student of West the same user may issue it.
    signInAsInstructor(L"T2");
    listEast();
    EXPECT_THAT(useMenu({"S1"}, "Print Report").lastMessage(), isMessage("Generating Student Report Failed", refused));
    user.doubleClick("S1");
    expectIssuing("student term report", false);
    user.click("Go to previous page").choose("Class", "2026 Form 1 West").doubleClick("S6");
    expectIssuing("student term report", true);

    // userT2 is stored already, so this signs in directly: signInAsInstructor would try to insert
    // the user a second time.
    signIn(L"userT2");
    viewEast();
    for (const char* item : {"Print Student Class Report", "Email Student Class Report"})
        EXPECT_THAT(useMenu({"S1"}, item).lastMessage(), isMessage("Reading Student Failed", refused));

    signInAsInstructor(L"T1");
    // T1 leads East, the class of S1, and is refused all the same, because this report is that of
    // the stream.
    viewStream();
    EXPECT_EQ(useMenu({"S1"}, "Email Student Stream Report").lastMessage().text, refused);
    user.doubleClick("S1");
    expectIssuing("student stream term report", false);

    server.sql("UPDATE Class06 SET ClassInstructor = ''");
    signIn(SampleSchool::instructor); // Belongs to no instructor.
    listEast().doubleClick("S1");
    expectIssuing("student term report", false);
}

TEST_F(StudentViewTest, PrintsTheOthersWhenOneStudentFails)
{
    listEast();
    // A print dialog answered without a file ends the printing, and that must not be reported as
    // an error.
    answerPrintDialog({});
    EXPECT_FALSE(useMenu({"S1"}, "Print Report").messageOpen());

    // S2 is deleted while the open list still shows the row, so the batch meets a student who is
    // gone. S3 comes after S2 in the selection, so finding S3 in the PDF shows that the printing
    // went on.
    ASSERT_OK(CStudent::deleteStudent(L"S2", error));
    answerPrintDialog(pdf, 2);
    EXPECT_EQ(useMenu({"S1", "S2", "S3"}, "Print Report").waitFor("OK").lastMessage().title,
              "At Least One Report Failed");
    EXPECT_THAT(textOf(pdf), HasSubstr("Student ID S3"));

    signIn(SampleSchool::head);
    viewStream();
    // The deletion must come after viewStream, or S1 would not be in the list to select. The
    // report of S7 still gives the class average of 67.5 that the stream report shows elsewhere.
    ASSERT_OK(CStudent::deleteStudent(L"S1", error));
    answerPrintDialog(pdf);
    EXPECT_THAT(useMenu({"S1", "S7"}, "Print Student Stream Report").waitFor("OK").lastMessage(),
                isMessage("At Least One Report Failed",
                          "The Student S1 no longer exists: another user deleted the record "
                          "meanwhile, so the report is not made."));
    EXPECT_THAT(textOf(pdf), AllOf(HasSubstr("Student ID S7"), HasSubstr("Class Average 67.5 (B)")));

    server.stop();
    EXPECT_EQ(useMenu({"S7"}, "Print Student Stream Report").lastMessage().title, "At Least One Report Failed");
}

TEST_F(StudentViewTest, PreviewsWhatWasCollectedAndThenPrints)
{
    // The school and the grading schemes come with the figures, and a logo that cannot be had is left out.
    listEast().doubleClick("S2");
    // The server is stopped before the preview is asked for and started once its page is open, so
    // the preview has to be made from what the report page holds already.
    server.stop();
    user.click("Preview student term report");
    EXPECT_EQ(user.page(), "Student Term Report - Print Preview");
    server.start();
    EXPECT_TRUE(user.shows("1 of 1"));
    answerPrintDialog(pdf);
    // The print tool belongs to the report page, so its being enabled again tells that the preview
    // has closed. The PDF is read after that.
    user.click("Print").waitUntil([&] { return user.enabled("Print student term report"); });
    EXPECT_THAT(textOf(pdf), HasSubstr("Student Average 50.0 (C)"));
}

} // namespace
