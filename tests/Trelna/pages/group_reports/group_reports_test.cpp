/*
 * Drives the group report pages as a user would and compares what they show with what they print
 * and export, for a class, a stream, a streaming over picked courses and a class schedule. The
 * tests work through the inherited user and server on one small set of students and marks.
 * printed() and exported() need a page that offers the named report; they delete the last result,
 * press the buttons and return the text of the new file. Other tests take away a choice, a right,
 * the server, a writable folder or the printer and check what the user is told.
 */
#include "../student_reports/student_reports_test.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/terms.h"
#include "platform/system/files.h"
#include "platform/tovpub/printer.h"

using namespace testing;

namespace {

using Texts = WindowDriver::Texts;
using Rows = std::vector<Texts>;

const std::string east = "2026 Form 1 East";
const std::string west = "2026 Form 1 West";
const std::string refusal = "Your clearance level does not permit access to this feature";

class GroupReportsTest : public StudentReportsTest {
protected:
    /// The proposed name, the sheet's name and its rows, as another program reads them.
    Texts exported(const std::string& report)
    {
        const auto book = scratchPath(L"report.xlsx");
        // A workbook left by an earlier call must go first, or its rows could pass for those of an
        // export that wrote nothing.
        removeQuietly(book);
        const std::string name = user.click("Export " + report + " to a Microsoft Excel Workbook").suggestedFile();
        EXPECT_EQ(user.chooseFile(book).lastMessage().title, "Export Successful");
        // Declines the offer to open the workbook, so that the page is free for the next step.
        user.click("No");
        // Prints the sheet's title and then each row with its cells joined by a bar. An empty cell
        // comes out as None, and a number without the rounding of the screen. The utf8 option
        // keeps names such as Dvořák intact whatever the locale.
        const auto script = scratchFile(L"read.py", "import sys, openpyxl\n"
                                                    "sheet = openpyxl.load_workbook(sys.argv[1]).active\n"
                                                    "print(sheet.title)\n"
                                                    "for row in sheet.values: print(*row, sep='|')\n");
        Texts lines = split(
            name + "\n" + outputOf("/usr/bin/python3 -X utf8 " + shellWord(script) + " " + shellWord(book)), '\n');
        // Without empty lines the front is the proposed name and the back is the last row of the
        // sheet, which the callers rely on.
        std::erase(lines, "");
        return lines;
    }

    /// The text of every report that one print command sent to the print dialog's PDF file.
    std::string printed(const std::string& report, const std::string& button = {})
    {
        removeQuietly(pdf);
        // The answer has to be arranged before the click that opens the dialog.
        answerPrintDialog(pdf);
        user.click(button.empty() ? "Print " + report : button);
        // The file can exist while it is still being written, so the wait also needs the report's
        // print button to be enabled again. That holds for the Print button of a preview too: the
        // button waited for is the one that carries the report's name.
        user.waitUntil([&] { return isRegularFile(pdf) && user.enabled("Print " + report); });
        return textOf(pdf);
    }

    WindowDriver& openPicker(const std::string& tile)
    {
        return user.click("Reports").click(tile).choose("Year", "2026").choose("Term", "2026 Term 1");
    }

    // Finds a list by one of its column headings, for the pages that show the students of a course
    // below the list of courses.
    const Target lowerList{"Student ID"};
};

TEST_F(GroupReportsTest, AClassHasTheHandWorkedFiguresOnScreenOnPaperAndInTheWorkbook)
{
    // Ann and Dana both have 78.0 and still get positions 1 and 2. The average is (78 + 78 + 50 +
    // 44) / 4 = 62.5, and three passes among four students give 75.0.
    EXPECT_EQ(viewEast().rows(), (Rows{{"1", "Ann Mary O'Neil", "S1", "78.0", "B"},
                                       {"2", "Dana Zulu", "S4", "78.0", "B"},
                                       {"3", "Bob Ray", "S2", "50.0", "C"},
                                       {"4", "Cyril Dvořák", "S3", "44.0", "F"}}));
    EXPECT_EQ(user.text("Male Pass Rate (2 males)"), "50.0");
    EXPECT_EQ(user.text("Overall Pass Rate (4 students)"), "75.0");
    EXPECT_EQ(user.text("Average"), "62.5 (C)");

    EXPECT_THAT(printed("class term report"),
                AllOf(HasSubstr("Class Term Report"), HasSubstr("2026 Term 1 report for: 2026 Form 1 East"),
                      HasSubstr("2 Dana Zulu (S4) 78.0 B 3 Bob Ray (S2) 50.0 C"),
                      HasSubstr("Key Class Statistics Male Pass Rate (2 males) 50.0 Female Pass Rate (2 females) 100.0 "
                                "Overall Pass Rate (4 students) 75.0 Average Percentage 62.5 Average Grade C")));
    // The first two texts are the proposed file name and the sheet's name; the header and the rows
    // follow.
    EXPECT_THAT(exported("class term report"),
                ElementsAre("2026 Term 1 2026 Form 1 East - Students", "Term Report",
                            "Class Pos.|Student|Avg. %|Avg. Grade", "1|Ann Mary O'Neil (S1)|78|B",
                            "2|Dana Zulu (S4)|78|B", "3|Bob Ray (S2)|50|C", "4|Cyril Dvořák (S3)|44|F"));

    EXPECT_THAT(user.click("Course Reports").column("Course ID"), ElementsAre("MATH", "MUS", "SCI", "ENG"));
    // The workbook keeps the full figure: the marks 74, 88, 74 and 64.3 add up to 300.3, and a
    // quarter of that is 75.075.
    EXPECT_THAT(exported("class courses term report"), Contains("1|Mathematics (MATH)|75.075|B"));
    // Cyril has no grade in English: the screen shows 0.0 beside the dash, while the workbook has
    // a dash in both cells.
    EXPECT_EQ(user.select("ENG").rows(lowerList).back(), (Texts{"4", "Cyril Dvořák", "S3", "0.0", "-"}));
    EXPECT_TRUE(user.shows("Student marks for English (ENG) shown below:"));
    EXPECT_EQ(exported("class course term report").back(), "4|Cyril Dvořák (S3)|-|-");
    EXPECT_EQ(user.select("MUS").text("Male Pass Rate (1 male)"), "100.0");
    EXPECT_THAT(printed("class course term report"),
                AllOf(HasSubstr("East - Music (MUS)"), HasSubstr("Key Course Statistics"), HasSubstr("Grade Fair")));

    // Another class on the same page keeps the tab, and nothing of the course.
    user.click("Go to previous page").choose("Class", west).click("Generate");
    EXPECT_THAT(user.column("Course ID"), ElementsAre("MATH", "ENG", "GEO"));
    EXPECT_THAT(user.rows(lowerList), IsEmpty());
    EXPECT_FALSE(user.shows("Male Pass Rate (1 male)"));
}

TEST_F(GroupReportsTest, AStreamRanksItsStudentsClassesAndCourses)
{
    EXPECT_THAT(viewStream().column("Student ID"), ElementsAre("S6", "S1", "S4", "S2", "S7", "S3"));
    EXPECT_EQ(user.text("Male Pass Rate (3 males)"), "66.7");
    EXPECT_EQ(user.text("Average"), "62.9 (C)");
    // Grace's 49.966667 is printed as 50.0 but graded F, whereas Bob's 50.0 in his class is a C:
    // the grade follows the unrounded figure, and the workbook row below shows it.
    EXPECT_THAT(printed("stream term report"), HasSubstr("5 Grace Phiri (S7) 2 2026 Form 1 West 50.0 F"));
    EXPECT_THAT(exported("stream term report"), Contains("5|Grace Phiri (S7)|49.966667|F"));

    EXPECT_EQ(user.click("Class Reports").rows("Class"), (Rows{{"1", west, "67.5", "B"}, {"2", east, "62.5", "C"}}));
    EXPECT_THAT(user.select(west).column("Class Position"), ElementsAre("1", "2"));
    EXPECT_THAT(exported("stream class term report"),
                IsSupersetOf({"2026 Term 1 2026 Form 1 West - Students", "2|Grace Phiri (S7)|49.966667|F"}));

    user.click("Preview stream classes term report");
    EXPECT_EQ(user.page(), "Stream Classes Term Report - Print Preview");
    // Here the button pressed is the preview's own Print. The steps after it use the tabs of the
    // report page without going back first. The 83.3 stands for 5 of 6 students.
    EXPECT_THAT(printed("stream classes term report", "Print"),
                AllOf(HasSubstr("Form 1 (Classes)"), HasSubstr("1 2026 Form 1 West 67.5 B"),
                      HasSubstr("Key Stream Statistics"), HasSubstr("(6 students) 83.3")));

    user.click("Course Reports").select("MATH");
    EXPECT_EQ(user.rows(lowerList).front(), (Texts{"1", "Farai Moyo", "S6", "90.0", "A"}));
    // The stream's average covers both classes, so it differs from the 75.075 that East alone has
    // in this course.
    EXPECT_EQ(user.text("Average"), "73.4 (B)");
    EXPECT_EQ(user.rightClick("S7").click("View Student Stream Report").page(), "Student Stream Term Report");
}

TEST_F(GroupReportsTest, TheToolsOfACourseNeedItsSelection)
{
    viewEast().click("Course Reports");
    EXPECT_THAT(user.click("Print class course term report").lastMessage(),
                isMessage("Printing Report Failed", "Check to make sure at least one Course is selected in the list"));
    // With no course selected, printing is refused with a message, while the preview click opens
    // none and the chart still opens.
    EXPECT_FALSE(user.click("Preview class course term report").messageOpen());
    EXPECT_EQ(user.click("View class course term report as a bar chart").page(), "Class Term Report");

    const std::string single = "Check to make sure a single Course is selected in the list";
    // Selecting two courses is already answered with a message, because the student list below can
    // show just one. The preview needs a single course as well, but printing takes both into one
    // PDF.
    EXPECT_THAT(user.selectRows({"MATH", "SCI"}).lastMessage(), isMessage("Reading Course Failed", single));
    EXPECT_THAT(user.click("Preview class course term report").lastMessage(),
                isMessage("Print Preview Failed", single));
    EXPECT_THAT(printed("class course term report"),
                AllOf(HasSubstr("East - Mathematics (MATH)"), HasSubstr("East - Science (SCI)")));
}

TEST_F(GroupReportsTest, AnInstructorSeesEverythingAndIssuesOnlyHisOwn)
{
    signInAsInstructor(L"T2");
    EXPECT_FALSE(viewEast().enabled("Print class term report"));
    EXPECT_FALSE(user.enabled("Preview class term report"));
    // Exporting stays open to an instructor who may not print the class report. The seven texts
    // are the file name, the sheet's name, the header and four students.
    EXPECT_THAT(exported("class term report"), SizeIs(7));
    EXPECT_FALSE(user.click("Course Reports").enabled("Print class courses term report"));
    EXPECT_THAT(user.select("SCI").click("Print class course term report").lastMessage(),
                isMessage("Printing Report Failed", refusal));
    EXPECT_THAT(user.click("Preview class course term report").lastMessage(),
                isMessage("Print Preview Failed", refusal));
    // Selecting two rows raises the message about a single course; it is read here so that it does
    // not stand in the way of printing. Music is a course that T2 may print, while Science was
    // refused above.
    user.selectRows({"MUS", "SCI"}).lastMessage();
    EXPECT_THAT(printed("class course term report"), HasSubstr("East - Music (MUS)"));
    user.click("Go to previous page").choose("Class", west).click("Generate");
    EXPECT_TRUE(user.enabled("Print class courses term report"));

    signInAsInstructor(L"T1");
    EXPECT_FALSE(viewStream().enabled("Print stream term report"));
    EXPECT_FALSE(user.click("Class Reports").enabled("Preview stream classes term report"));
    // For a class in the stream the right depends on the class selected: T1 is refused West and
    // gets the preview of East, though the stream's own report stays closed to him.
    EXPECT_THAT(user.select(west).click("Preview stream class term report").lastMessage(),
                isMessage("Reading Class Failed", refusal));
    EXPECT_EQ(user.select(east).click("Preview stream class term report").page(), "Class Term Report - Print Preview");
    EXPECT_THAT(printed("stream class term report", "Print"), HasSubstr("Average Percentage 62.5"));
}

TEST_F(GroupReportsTest, GeneratingSaysWhatIsMissingAndSurvivesALostServer)
{
    // A term without marks, stored before the page is opened so that the picker can offer it.
    ASSERT_OK(CTerm::insertTerm({L"2026 Term 2", L"2026", L"Term 2", L"04-May-2026", L"31-Jul-2026"}, error));
    user.click("Reports").click("Term Reports").click("Class Term Reports");
    EXPECT_THAT(user.click("Generate").lastMessage(),
                isMessage("Generating Class Report Failed", "Please select the term"));
    EXPECT_THAT(user.choose("Year", "2025").lastMessage(), isMessage("Reading Classes Failed", StartsWith("There do")));

    user.click("Go to previous page").click("Stream Term Reports").choose("Year", "2026").choose("Term", "2026 Term 2");
    EXPECT_EQ(user.click("Generate").lastMessage().text, "Please select the Stream");
    EXPECT_THAT(user.choose("Stream", "Form 1").click("Generate").lastMessage(),
                isMessage("Generating Stream Report Failed", "No marks in database for the current selection"));

    // The choices have to survive the failure: after the restart Generate is pressed again with
    // nothing chosen anew, and the report opens.
    server.stop();
    EXPECT_EQ(user.choose("Term", "2026 Term 1").click("Generate").lastMessage().title,
              "Generating Stream Report Failed");
    server.start();
    EXPECT_EQ(user.click("Generate").page(), "Stream Term Report");
}

TEST_F(GroupReportsTest, APreviewOrAFileThatCannotBeMadeIsReported)
{
    viewEast().click("Export class term report to a Microsoft Excel Workbook");
    // No file can be created under /proc, whatever rights the tests run with, which makes it a
    // dependable place for a write to fail.
    EXPECT_EQ(user.chooseFile("/proc/report.xlsx").lastMessage().title, "Saving Workbook Failed");

    answerPrintDialog("/proc/report.pdf", 3);
    // The failure arrives some time after the click, hence the wait for the OK button. The check
    // that follows makes sure that it is reported only once.
    EXPECT_THAT(user.click("Print class term report").waitFor("OK").lastMessage(),
                isMessage("Printing Class Report Failed", Not("")));
    EXPECT_FALSE(user.messageOpen());

    // The preview needs the temporary folder, so a folder that cannot exist makes it fail. The old
    // value is put back at the end; the checks between are EXPECTs, which let the test run on to
    // that line.
    const auto tempFolder = std::exchange(state().tempFolder, "/proc/nowhere");
    EXPECT_EQ(user.click("Preview class term report").lastMessage().title, "Print Preview Failed");
    EXPECT_EQ(user.page(), "Class Term Report");
    state().tempFolder = tempFolder;
}

TEST_F(GroupReportsTest, WithoutAPrinterAReportIsPrintedToAPdfFile)
{
    // With a default printer the dialog would not start with printing to a file, so the
    // expectations below would not apply.
    if (Printer::systemDefault())
        GTEST_SKIP() << "This machine has a printer";
    viewEast().click("Print class term report");
    EXPECT_EQ(user.text("Name:"), "Print to File (PDF)");
    EXPECT_EQ(user.text("Output file:"), toNarrow(pathText(std::filesystem::path{std::getenv("HOME")} / "print.pdf")));
    user.type("Output file:", pdf.string()).click("Print");
    user.waitUntil([&] { return isRegularFile(pdf) && user.enabled("Print class term report"); });
    EXPECT_THAT(textOf(pdf), HasSubstr("2026 Term 1 report for: 2026 Form 1 East"));

    // Cancelling is not a failure and must not bring up a message.
    user.click("Print class term report").click("Cancel");
    EXPECT_FALSE(user.messageOpen());
}

TEST_F(GroupReportsTest, AWorkbookWithoutAProgramToOpenItIsSaidToBeWhereItIs)
{
    const auto book = scratchPath(L"class.xlsx");
    viewEast().uninstallPrograms().click("Export class term report to a Microsoft Excel Workbook");
    EXPECT_EQ(user.chooseFile(book).lastMessage().title, "Export Successful");
    // The export itself has worked, so the message has to tell the user where the workbook lies.
    EXPECT_THAT(user.click("Yes").lastMessage(),
                isMessage("Opening File Failed", EndsWith("The file is here:\n\n" + book.string())));
    EXPECT_THAT(user.opened(), IsEmpty());
}

TEST_F(GroupReportsTest, TheChartKeepsItsScaleAndIsSavedInTheFormatOfItsName)
{
    // The switch is turned off on one chart and read on another, which shows that the setting
    // outlives the page.
    viewEast().click("View class term report as a bar chart").toggle("Change scale mechanism", false);
    user.click("Go to previous page").click("Course Reports").click("View class courses term report as a bar chart");
    EXPECT_FALSE(user.isOn("Change scale mechanism"));

    // The extensions are in mixed case, so the format must be found without regard to case. The
    // first bytes prove the format actually written: a PNG file starts with the byte 0x89 and the
    // letters PNG, a bitmap with BM.
    for (const auto& [name, signature] : {std::pair{L"chart.PNG", "\x89PNG"}, {L"chart.Bmp", "BM"}}) {
        EXPECT_THAT(user.click("Export").suggestedFile(), StartsWith("2026 Term 1 2026 Form 1 East - Courses"));
        user.chooseFile(scratchPath(name)).click("Yes");
        EXPECT_THAT(contentsOf(scratchPath(name)).substr(0, 4), StartsWith(signature));
        EXPECT_THAT(user.opened().back(), EndsWith(toNarrow(name)));
    }
}

TEST_F(GroupReportsTest, StreamingRanksOverThePickedCourses)
{
    user.click("Reports").click("Streaming Report");
    EXPECT_THAT(user.click("Generate").lastMessage(),
                isMessage("Generating Streaming Report Failed", "Please select the year"));
    EXPECT_EQ(user.choose("Year", "2026").click("Generate").lastMessage().text, "Please select the Term");
    user.choose("Term", "2026 Term 1").choose("Stream", "Form 1");
    EXPECT_THAT(user.column("Course ID"), ElementsAre("MATH", "ENG", "SCI"));
    EXPECT_EQ(user.click("Generate").lastMessage().text, "Select at least one Course in the list");

    // GEO is not in the list read above; it can be selected only after this click.
    user.click("Student Courses NOT Included").selectRows({"ENG", "GEO"}).click("Generate");
    EXPECT_THAT(user.column("Student ID"), ElementsAre("S4", "S6", "S1", "S2", "S7", "S3"));
    EXPECT_EQ(user.select("S7").rows("Course"),
              (Rows{{"1", "Geography", "GEO", "50.0", "C"}, {"2", "English", "ENG", "49.9", "F"}}));
    // Grace's row adds 49.9 and 50 to 99.9 and halves it to 49.95, an F. Cyril's dash stands in a
    // course of his class, English, and his empty cell, read as None, in Geography, which East
    // does not have.
    EXPECT_THAT(exported("Streaming Report"),
                IsSupersetOf({"Streaming Report - 2026 Term 1 Form 1", "Streaming Report",
                              "#|Student|Eng|Geo|Total|Avg. %|Avg. Grade", "5|Grace Phiri (S7)|49.9|50|99.9|49.95|F",
                              "6|Cyril Dvořák (S3)|-|None|0|0|-"}));

    // The other class takes none of the picked courses, and its students keep their names.
    user.click("Go to previous page").select("SCI").click("Generate");
    EXPECT_THAT(user.rows().back(), ElementsAre("6", "Grace Phiri", "S7", "0.0", "-"));
}

TEST_F(GroupReportsTest, TheClassScheduleEndsEachRowWithThePosition)
{
    openPicker("Class Schedule Report").choose("Class", east).selectRows({"MATH", "SCI"}).click("Generate");
    EXPECT_TRUE(user.shows("2026 Term 1 Class Schedule report for:"));
    // Positions count the picked courses alone: Cyril has (74 + 58) / 2 = 66 and is third of four
    // here, although he is last in the class term report.
    EXPECT_THAT(exported("Class Schedule Report"),
                ElementsAre("Class Schedule Report - 2026 Term 1 2026 Form 1 East", "Class Schedule Report",
                            "Student|Mat|Sci|Total|Avg. %|Avg. Grade|Position",
                            "Ann Mary O'Neil (S1)|74|90|164|82|A|1/4", "Dana Zulu (S4)|88|60|148|74|B|2/4",
                            "Cyril Dvořák (S3)|74|58|132|66|B|3/4", "Bob Ray (S2)|64.3|21.6|85.9|42.95|F|4/4"));

    EXPECT_THAT(user.click("Go to previous page").choose("Year", "2025").rows(), IsEmpty());
}

TEST_F(GroupReportsTest, ANameWithASeparatorIsProposedAsOneFile)
{
    CClass::classInfo record;
    ASSERT_OK(CClass::readClass(workedExample::east, record, error));
    // The rest of the record is copied from East, so the ID has to be built again from the new
    // name to be one of its own.
    record.className = L"../A/B";
    record.classID = makeClassId(record.classYear, record.stream, record.className);
    ASSERT_OK(CClass::insertClass(record, error));

    openTerm("class").choose("Class", toNarrow(record.classID)).click("Generate");
    // Each slash becomes an underscore, so ../A/B is proposed as .._A_B and cannot point into
    // another folder.
    EXPECT_EQ(exported("class term report").front(), "2026 Term 1 2026 Form 1 .._A_B - Students");
    EXPECT_EQ(user.click("Preview class term report").page(), "Class Term Report - Print Preview");
}

} // namespace
