/*
 * Checks a teaching log as a saved PDF, in print and as a preview. The fixture holds one lesson
 * and one output path. A test changes the lesson, creates the file again and reads it back through
 * command line tools, which show its text, its protection and its attachments. Failures are
 * checked by their error text.
 */
#include "Trelna/reports/documents/paged_document.h"
#include "Trelna/reports/documents/teaching_log/log_document.h"
#include "platform/system/text.h"
#include "support/documents/documents.h"
#include "support/scratch.h"
#include "support/server/server_test.h"
#include "support/worked_example/worked_example.h"

using namespace workedExample;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

namespace {

/// A mathematics lesson of the worked example's East class, which Mr. J. Banda teaches.
class LogDocumentTest : public ServerTest {
protected:
    LogDocumentTest()
    {
        // The lesson holds IDs only, so the worked example must be stored before a PDF is created.
        // The name Mathematics, for instance, is not in the lesson, which knows the course as
        // MATH.
        store();
        lesson.TermID = term;
        lesson.ClassID = east;
        lesson.CourseID = L"MATH";
        lesson.LessonDate = L"12-Jan-2026";
        lesson.LessonTitle = L"Fractions – Zlomky";
        lesson.LessonStartTime = L"08:00 AM";
        lesson.LessonEndTime = L"08:40 AM";
        lesson.Description = L"Halves and quarters.";
        lesson.createdBy = L"Mr. J. Banda";
        lesson.dateCreated = L"08:45 Hrs, 12-Jan-2026";
        lesson.attachments = {{L"worksheet.txt", {'1', '/', '2'}}};
    }

    // Uses a new CPDFLog each time, so nothing is carried over from an earlier call but the file
    // itself.
    bool create() { return CPDFLog{}.Create(file, lesson, error); }

    // Page 0 stands for the whole document. Joining the lines lets an expected text run across a
    // line break.
    std::string text(int page = 0) const { return join(pdfLines(file, page), " "); }

    // Takes the number from the "Pages:" line of pdfinfo. If the file is missing there is no such
    // line, and stoi throws on the empty text.
    int pageCount() const { return std::stoi(outputOf("pdfinfo " + shellWord(file) + " | sed -n 's/^Pages: *//p'")); }

    const std::filesystem::path file = scratchPath(L"log.pdf");
    CLog::log lesson;
};

TEST_F(LogDocumentTest, ShowsTheLessonAndEmbedsItsAttachments)
{
    ASSERT_OK(create());
    // Nobody has modified this lesson, so "Modified by" is followed by just the comma between an
    // empty name and an empty date.
    EXPECT_THAT(text(),
                AllOf(HasSubstr("Instructor Log"), HasSubstr("2026 Term 1, 12-Jan-2026 log for:"),
                      HasSubstr("2026 Form 1 East, Mathematics (MATH)"), HasSubstr("Lesson Title Fractions – Zlomky"),
                      HasSubstr("Start Time 08:00 AM"), HasSubstr("End Time 08:40 AM"),
                      HasSubstr("Instructor Mr. J. Banda"), HasSubstr("Lesson Description Halves and quarters."),
                      HasSubstr("Note: This Log has 1 attachment Created by"),
                      HasSubstr("Mr. J. Banda, 08:45 Hrs, 12-Jan-2026 Modified by ,"), HasSubstr("Page 1")));
    // An empty location leaves out its heading too. It appears below, once the lesson has one.
    EXPECT_THAT(text(), Not(HasSubstr("Location")));

    const std::string info = outputOf("pdfinfo " + shellWord(file));
    EXPECT_THAT(info, AllOf(HasSubstr("2026 Term 1, 12-Jan-2026, 2026 Form 1 East, MATH"), HasSubstr("Instructor Log"),
                            HasSubstr("yes (print:yes copy:no change:no")));
    EXPECT_THAT(outputOf("pdfdetach -list " + shellWord(file)), HasSubstr("1: worksheet.txt"));
    // The word is echoed only if qpdf exits with 0, so a damaged structure gives an empty text.
    EXPECT_EQ(outputOf("qpdf --check " + shellWord(file) + " >/dev/null && echo fine"), "fine\n");

    lesson.attachments.push_back(lesson.attachments.front());
    lesson.attachments.back().fileName = L"second.txt";
    lesson.LessonLocation = L"Room 4";
    ASSERT_OK(create());
    EXPECT_THAT(text(), AllOf(HasSubstr("Location Room 4"), HasSubstr("Note: This Log has 2 attachments")));
}

TEST_F(LogDocumentTest, ALongDescriptionGoesOnUnderItsHeadingOnTheNextPages)
{
    std::wstring description;
    for (int line = 1; line <= 200; ++line)
        description += L"Line " + std::to_wstring(line) + L" of the lesson.\n";
    lesson.Description = description;
    ASSERT_OK(create());
    ASSERT_GE(pageCount(), 3);
    // The title and the description's heading are repeated on page 2, but the block that names the
    // class is not.
    EXPECT_THAT(text(2), AllOf(HasSubstr("Instructor Log"), HasSubstr("Lesson Description"), Not(HasSubstr("log for:")),
                               HasSubstr("Page 2")));
    EXPECT_THAT(text(), AllOf(HasSubstr("Line 1 of the lesson."), HasSubstr("Line 200 of the lesson."),
                              HasSubstr("Created by")));
    // Counting whole lines shows that a page break neither drops a line nor draws it twice.
    for (const int line : {1, 77, 200})
        EXPECT_EQ(std::ranges::count(pdfLines(file), "Line " + std::to_string(line) + " of the lesson."), 1);
}

TEST_F(LogDocumentTest, PrintsAndPreviewsTheSameLayout)
{
    const auto printed = scratchPath(L"printed.pdf");
    ASSERT_OK(CPrintLog{}.Print(Printer::toPdfFile(printed), lesson, error));
    // Must come before the term is changed below, or the saved and the printed pages would show
    // different lessons.
    ASSERT_OK(create());
    const TempFolder folder{L"Preview_"};
    std::vector<std::filesystem::path> pages;
    lesson.TermID = L"../" + term; // The title names the preview's files, which stay in their folder.
    ASSERT_OK(CPrintLog{}.Preview(folder.path(), pages, lesson, error));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages.front().parent_path(), folder.path());
    EXPECT_LT(PagePicture::ofPdf(file).differenceFrom(PagePicture::ofPdf(printed)), 60);
}

TEST_F(LogDocumentTest, FailsWithoutAFileWhenAnAttachmentCannotBeNamedOrNothingFits)
{
    // In turn: no name, the parent folder, a path that ends without a file name, and a character
    // that Windows forbids in names. These cases come before the first successful create(), which
    // would leave a file and upset the check that none exists.
    for (const auto* name : {L"", L"..", L"notes/", L"what?.txt"}) {
        SCOPED_TRACE(toNarrow(name));
        lesson.attachments.front().fileName = name;
        EXPECT_FAILS_WITH(create(), L"The attachment's file name cannot be used");
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    // A full Windows path is accepted, and its last part alone becomes the attachment's name.
    lesson.attachments.front().fileName = L"C:\\Users\\ann\\worksheet.txt";
    ASSERT_OK(create());
    EXPECT_THAT(outputOf("pdfdetach -list " + shellWord(file)), HasSubstr("1: worksheet.txt"));

    // A page with no room for the block of names never takes it.
    const auto printed = scratchPath(L"tiny.pdf");
    EXPECT_FAILS_WITH(CPrintLog{}.Print(Printer::toPdfFile(printed, 300, 120), lesson, error), pageTooSmall);

    // The attachment is valid again by now, so the unknown class is what makes this fail.
    lesson.ClassID = L"Gone";
    EXPECT_FAILS_WITH(create(), L"The Class Gone no longer exists");
}

} // namespace
