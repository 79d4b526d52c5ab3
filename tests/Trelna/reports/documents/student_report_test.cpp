/*
 * Checks a student's term report as a saved PDF, in print and as a preview. The fixture collects
 * the figures of a stream, copies one class and one student out of them, and hands all three to
 * the report. A test changes these copies or the stored school, creates the file again and reads
 * back its text, properties or pictures. The create() helpers use a new report object each time,
 * so they pick up a changed letterhead, while the batch tests keep one object to count its
 * requests to the server.
 */
#include "Trelna/reports/documents/product_texts.h"
#include "Trelna/reports/documents/student_report/layout.h"
#include "Trelna/reports/documents/student_report/student_report.h"
#include "platform/system/text.h"
#include "support/documents/documents.h"
#include "support/scratch.h"
#include "support/server/server_test.h"
#include "support/worked_example/worked_example.h"

using namespace workedExample;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

using Engine = CTermReportEngine;

/// Ann's report, with the figures of her class and her stream.
class StudentReportTest : public ServerTest {
protected:
    StudentReportTest()
    {
        store();
        collect(false);
    }

    void collect(bool forceAveraging)
    {
        // The stream must be collected first, as the class and the student are copied from it. A
        // later change to student therefore leaves ofClass and ofStream as they were, and
        // collecting again discards it. Ann has to be in the class at index 1, because the result
        // of find is used unchecked.
        require(Engine{forceAveraging}.CollectStream(stream, term, {}, ofStream, {}, error), error);
        ofClass = ofStream.classes.at(1);
        student = *std::ranges::find(ofClass.students, ann, &Engine::student::studentLabel);
    }

    void storeLetterhead(const std::filesystem::path& logo)
    {
        CSchool::school school;
        // Starts from the stored school, so that the fields not set here, such as its name, are
        // kept.
        ASSERT_OK(CSchool::readSchoolInformation(school, error));
        school.address = L"1 Hill Road, Plzeň";
        school.email = L"office@school.example";
        school.phone2 = L"555 0102";
        ASSERT_OK(CSchool::saveSchoolInformation(school, true, logo, {}, error));
    }

    /// Fills the report up with copies of its first course. Music stays the last.
    void extendTo(std::size_t courses)
    {
        // The wanted number must not be below the present one, as the unsigned difference would
        // wrap round to a huge count. With 4 courses, extendTo(18) inserts 14 in front.
        student.courses.insert(student.courses.begin(), courses - student.courses.size(), student.courses.front());
    }

    bool create() { return create(&ofClass, &ofStream); }

    // Either pointer may be null, and the report then goes without those figures.
    bool create(const Engine::classResult* classFigures, const Engine::streamResult* streamFigures)
    {
        return CPDFStudentStreamReport{}.Create(file, student, classFigures, streamFigures, error);
    }

    /// In the order in which it was drawn, as one line.
    std::string text(int page = 0) const { return join(pdfLines(file, page), " "); }

    // Runs of blanks are squeezed to one, so expectations need not match the column widths of
    // pdfinfo.
    std::string info(const std::string& options = {}) const
    {
        return outputOf("pdfinfo " + options + " " + shellWord(file) + " | tr -s ' '");
    }

    // Skips the two heading lines of pdfimages, so a PDF without pictures gives an empty text.
    std::string images() const { return outputOf("pdfimages -list " + shellWord(file) + " | tail -n +3 | tr -s ' '"); }

    const std::filesystem::path file = scratchPath(L"report.pdf");
    Engine::streamResult ofStream;
    Engine::classResult ofClass;
    Engine::student student;
};

TEST_F(StudentReportTest, ShowsTheWorkedExample)
{
    storeLetterhead({});
    ASSERT_OK(create());

    const std::string shown = text();
    for (const char* expected : {
             "Hillcrest Academy 1 Hill Road, Plzeň office@school.example 555 0102 Student Term Report",
             "2026 Term 1 report for: Ann Mary O'Neil Female, Born 05-Mar-2012 Student ID S1 Address 12 Acacia Road",
             "Class 2026 Form 1 East (Mr. J. Banda) Programme Junior Certificate (JC), enrolled 05-Jan-2026",
             "Key to Grades 0-49 (F, 0 pts), 50-64 (C, 1 pts), 65-79 (B, 2 pts), 80-100 (A, 3 pts), Pass Mark = 50",
             "Key to Course Grades i. 0-39 (Try), 40-69 (Fair), 70-100 (Good), Pass Mark = 40",
             "Page 1 Tarnwick Trelna 1.2.2.1",
             "Stream Average Class Average Student Average Course Info 4 courses (showing 1-4)",
             "73.4 (B) 3 of 6 75.1 (B) 2 of 4 74.0 (B), 2 pts Effort ★★★★☆ 2 Mathematics, MATH (Mr. J. Banda) A strong",
             "63.0 (Fair) 2 of 2 63.0 (Fair) 2 of 2 46.0 (Fair) Effort ★☆☆☆☆ 4 Music, MUSi (Ms. Š. Černá)",
             "Note: Courses marked with footnotes are excluded from the averages",
             "Student Average 78.0 (B) Student Points 7 Average Effort ★★★★★",
             "Class Average 62.5 (C) Stream Average 62.9 (C) Class Position 1 of 4 Stream Position 2 of 6",
             "Class Instructor's Comments Ann has worked hard all term School Head's Comments A very good start",
         })
        EXPECT_THAT(shown, HasSubstr(expected));
    // A teacher without an e-mail address must not get a link that ends right after "mailto:".
    EXPECT_THAT(info("-url"), AllOf(HasSubstr("mailto:banda@school.example"), Not(HasSubstr("mailto:\n"))));
    // The figures are day, month and year, and the day is written without a leading zero.
    EXPECT_EQ(preparedOnText({1, 12, 2015}), L"Prepared on 1 December 2015");

    // Forced averaging counts Music too, although it has a grading scheme of its own. The three
    // other courses average 78.0, which makes 234, and with the 46 for Music the four give 280 / 4
    // = 70.0. No grade follows that average, and the note on excluded courses goes.
    collect(true);
    ASSERT_OK(create());
    EXPECT_THAT(text(), AllOf(HasSubstr("Student Average 70.0 Student"), HasSubstr("Stream Average 62.9 Class"),
                              HasSubstr("MUSi"), Not(HasSubstr("Note:"))));

    // Collected alone, Cyril comes without class or stream figures. He has no address, so the
    // class follows his ID directly, with no empty "Address" label between them.
    ASSERT_OK(Engine{false}.CollectStudent(cyril, east, term, student, {}, error) && create(nullptr, nullptr));
    EXPECT_THAT(text(), AllOf(HasSubstr("0.0 (-), - pts 3 English"), HasSubstr("Student ID S3 Class 2026")));
}

TEST_F(StudentReportTest, IsTitledByTheFiguresThatItShowsAndIsProtected)
{
    const std::string title = "Title: 2026 Term 1 - Ann Mary O'Neil (S1) Term Report";
    ASSERT_OK(create());
    EXPECT_THAT(info(), AllOf(HasSubstr(title + " (Stream)\n"), HasSubstr("Subject: Student Term Report\n"),
                              HasSubstr("Author: Tarnwick PL\n"), HasSubstr("Creator: Tarnwick Trelna 1.2.2.1\n"),
                              HasSubstr("Encrypted: yes (print:yes copy:no change:no addNotes:no")));

    ASSERT_OK(create(&ofClass, nullptr));
    // The line break belongs to the expected text, here and below: it shows that nothing follows
    // in the title.
    EXPECT_THAT(info(), HasSubstr(title + " (Class)\n"));
    EXPECT_THAT(text(), AllOf(HasSubstr("Class Position"), Not(HasSubstr("Stream"))));

    // A class result without figures takes the stream's figures with it, though ofStream is
    // passed: the title gets no suffix, and neither average is shown.
    const Engine::classResult noClass;
    ASSERT_OK(create(&noClass, &ofStream));
    EXPECT_THAT(info(), HasSubstr(title + "\n"));
    EXPECT_THAT(text(), AllOf(Not(HasSubstr("Class Average")), Not(HasSubstr("Stream"))));
}

TEST_F(StudentReportTest, ContinuesOnFurtherPages)
{
    storeLetterhead({});
    extendTo(18);
    ASSERT_OK(create());
    EXPECT_THAT(text(1), HasSubstr("(showing 1-17)")) << "The last row would reach into the keys";

    // Without the address line there is room for the 18th row on page 1. The note and the summary
    // no longer fit, so they move to page 2, which has no course table.
    student.address.clear();
    ASSERT_OK(create());
    EXPECT_THAT(text(1), AllOf(HasSubstr("18 courses (showing 1-18)"), HasSubstr("09 Science"), Not(HasSubstr("Note:")),
                               Not(HasSubstr("Student Points"))));
    EXPECT_THAT(text(2), AllOf(HasSubstr("Note:"), HasSubstr("Student Points"), Not(HasSubstr("Course Info"))));

    // Page 1 keeps its 18 rows and the last two go to page 2. The letterhead and the keys are
    // repeated there, the student's personal details are not.
    extendTo(20);
    ASSERT_OK(create());
    EXPECT_THAT(info(), HasSubstr("Pages: 2\n"));
    EXPECT_THAT(text(2), AllOf(HasSubstr("Hillcrest"), HasSubstr("20 courses (showing 19-20)"), HasSubstr("20 Music"),
                               HasSubstr("Key to Course Grades"), HasSubstr("Page 2"), Not(HasSubstr("Born"))));
}

TEST_F(StudentReportTest, ShortensLongTextsButNeverAFigure)
{
    // These values are wider than usual but must be printed whole. The course name of 200 letters
    // is cut to end in dots instead, so that the 73.4 beside it stays readable.
    student.streamPositionText = L"1234 of 2000";
    student.grade = student.courses[0].classGrade = L"Distinction";
    student.courses[0].course = std::wstring(200, L'm') + L" (M)";
    ASSERT_OK(create());
    EXPECT_THAT(text(), AllOf(HasSubstr("Stream Position 1234 of 2000"), HasSubstr("78.0 (Distinction)"),
                              HasSubstr("57.4 (Distinction)"), HasSubstr("mmm... 73.4")));
}

TEST_F(StudentReportTest, TheKeysShowEveryGradeOfTheLargestScheme)
{
    CGrading::gradingScheme fine{L"Fine", L"50"};
    // Fills every band that a scheme can hold, with first values of 10, 16, 22 and so on.
    for (int number = 1; auto& band : fine.bands) {
        band = {4 + 6 * number, L"Level " + std::to_wstring(number), std::to_wstring(number)};
        ++number;
    }
    ASSERT_OK(CGrading::insertGrading(SchemeKind::school, fine, error) &&
              CGrading::insertGrading(SchemeKind::course, fine, error));
    // With the same full scheme for the student and for the last course, both keys have their
    // greatest length at once.
    student.gradingScheme = student.courses.back().gradingScheme = fine.id;
    ASSERT_OK(create());

    const std::string legend = toNarrow(gradingLegendOf(fine));
    EXPECT_THAT(text(), HasSubstr("Key to Grades " + legend + " Key to Course Grades i. " + legend));
}

TEST_F(StudentReportTest, ABatchAsksTheServerOnlyForItsFirstReport)
{
    storeLetterhead(scratchPicture(L"logo.png", 900, 600, rgb(0, 90, 160)));
    CPDFStudentStreamReport batch;
    ASSERT_OK(batch.Create(file, student, &ofClass, &ofStream, error));
    // Counted after the first report, which has fetched the school, the schemes and the logo. The
    // second must find them in the batch object.
    const auto requests = requestCount();
    ASSERT_OK(batch.Create(file, ofClass.students.back(), &ofClass, &ofStream, error));
    EXPECT_EQ(requestCount(), requests);
    EXPECT_THAT(text(), HasSubstr("Cyril Dvořák"));
    // The logo of 900 by 600 is embedded at a smaller size that keeps its shape of 3 to 2.
    EXPECT_THAT(images(), HasSubstr("image 240 160"));

    // A logo that cannot be read is left out, and the report is still created. This needs create()
    // with its new object, as the batch would go on using the logo it has.
    storeLetterhead(scratchFile(L"broken.png", "no picture"));
    ASSERT_OK(create());
    EXPECT_EQ(images(), "");
}

TEST_F(StudentReportTest, ABatchThatHasTheCollectedSchoolAndSchemesAsksOnlyForTheLogo)
{
    storeLetterhead(scratchPicture(L"logo.png", 900, 600, rgb(0, 90, 160)));
    ReportBasis basis;
    ASSERT_OK(CSchool::readSchoolInformation(basis.school, error) && readGradingSchemes(basis.schemes, error));
    // Differs from the stored address, so the text below shows which of the two was used.
    basis.school.address = L"As collected";
    CPDFStudentStreamReport batch;
    // Must come before the first Create, which would otherwise ask the server for the school and
    // the schemes.
    batch.adopt(basis);
    const auto requests = requestCount();
    ASSERT_OK(batch.Create(file, student, &ofClass, &ofStream, error));
    // The basis brings no logo, so that is the one thing left to ask for.
    EXPECT_EQ(requestCount() - requests, 1u);
    EXPECT_THAT(text(), AllOf(HasSubstr("As collected"), HasSubstr("Key to Grades")));
    EXPECT_THAT(images(), HasSubstr("image 240 160"));
}

TEST_F(StudentReportTest, LooksTheSameInPrintAndInThePreview)
{
    storeLetterhead(scratchPicture(L"logo.png", 300, 300, rgb(0, 90, 160)));
    // Enough courses for two pages, so that the comparison also covers a continued page and the
    // numbering of the previews.
    extendTo(20);
    // The term becomes part of the preview's file names, where its slash must turn into an
    // underscore. Otherwise the pictures would land outside the folder.
    student.term = L"../2026";
    ASSERT_OK(create());

    CPrintStudentStreamReport report;
    const auto printed = scratchPath(L"printed.pdf");
    const TempFolder folder{L"Preview_"};
    std::vector<std::filesystem::path> pages;
    ASSERT_OK(report.Print(Printer::toPdfFile(printed), student, &ofClass, &ofStream, error));
    ASSERT_OK(report.Preview(folder.path(), pages, student, &ofClass, &ofStream, error));

    const std::string name = ".._2026 - Ann Mary O'Neil (S1) Term Report (Stream)_p";
    ASSERT_THAT(pages, ElementsAre(folder.path() / (name + "1"), folder.path() / (name + "2")));
    for (const int page : {1, 2}) {
        const auto saved = PagePicture::ofPdf(file, page);
        // The pages are compared as pictures, and a small difference is allowed for. The saved PDF
        // is the reference for both the print and the preview.
        EXPECT_LT(saved.differenceFrom(PagePicture::ofPdf(printed, page)), 60);
        EXPECT_LT(saved.differenceFrom(PagePicture{pages[page - 1]}), 60);
    }
}

TEST_F(StudentReportTest, WritesNoFileAfterAFailure)
{
    // No stored scheme has this ID, so no key can be made for the grades.
    student.gradingScheme = L"Deleted since";
    EXPECT_FAILS_WITH(create(), unexpectedResults);

    // So many keys leave room for no row, or for a row but not for the summary.
    const Letterhead letterhead;
    for (const std::size_t keys : {80, 68}) {
        StudentReportContent content{student};
        // The added keys are blank but still take up room. The layout is used directly here, as
        // stored figures would hardly give so many.
        content.courseKeys.resize(keys);
        StudentReportLayout layout{letterhead, content};
        EXPECT_FAILS_WITH(writeProtectedPdf(layout, {}, file, error), pageTooSmall);
    }

    struct Throwing : PagedDocument {
        bool writePage(Drawing&, int, bool&, std::wstring&) override { throw std::runtime_error{"Out of ink"}; }
    } throwing;
    EXPECT_FAILS_WITH(writeProtectedPdf(throwing, {}, file, error), L"Out of ink");

    // Has to come last, since the report needs the server for the school and the schemes.
    server.stop();
    EXPECT_FALSE(create());
    // One check serves each failure above, as they were all given the same path.
    EXPECT_FALSE(exists(file));
}

} // namespace
