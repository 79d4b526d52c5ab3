/*
 * Searches a school's records through the client's window and checks what is listed, what a
 * failure leaves on the page and how an entry is opened. The fixture stores a course, a student
 * and an instructor that share one word, and each test starts on the home page and reads the rows
 * back through the window driver. To make one kind of record unreadable, a test changes its table
 * directly on the server, and then looks at the message as well as at the rows that were still
 * found.
 */
#include "Trelna/tables/courses.h"
#include "Trelna/tables/instructors.h"
#include "platform/system/text.h"
#include "sample_school/people.h"
#include "support/client/client_test.h"

using namespace testing;

namespace {

class SearchPageTest : public ClientTest {
protected:
    /// A course, a student, an instructor and a class that are all found by "Acacia".
    SearchPageTest() : ClientTest{{.students = 2, .termsWithMarks = 0}}
    {
        auto student = sampleStudent(9, 2020, 13, L"Ordinary Level (OL)");
        student.studentID = L"S9";
        student.name = L"Mary";
        student.secondName = L"Ann";
        student.surname = L"Acacia";
        auto instructor = sampleInstructor(0);
        instructor.instructorID = L"T9";
        instructor.name = L"Acacia";
        instructor.surname = L"Moyo";
        // The chain stops at the first insert that fails, so no later insert can overwrite the
        // error that is reported.
        require(CCourse::insertCourse({L"Acacia", L"ACA", L"", false, {{L"Paper 1", L"10", L"100"}}}, error) &&
                    CStudent::insertStudents({student}, error) &&
                    CInstructor::insertInstructor(instructor, {}, error) == Inserted::all,
                error);
    }

    WindowDriver& search(const std::string& text) { return user.type("Search", text).press("Enter"); }
};

TEST_F(SearchPageTest, ListsAllFourKindsAndReplacesEarlierResults)
{
    EXPECT_EQ(user.click("Click to search the database").page(), "Tarnwick Trelna");

    // The lower-case text finds records stored with a capital. The student matches by surname and
    // the instructor by first name.
    EXPECT_THAT(search("acacia").rows(), ElementsAre(ElementsAre("1", "Acacia (ACA)", "Course"),
                                                     ElementsAre("2", "Mary Ann Acacia (S9)", "Student"),
                                                     ElementsAre("3", "Acacia Moyo (T9)", "Instructor"),
                                                     ElementsAre("4", toNarrow(school.classIDs[0]), "Class")));
    EXPECT_TRUE(user.shows("4 results for 'acacia'"));

    // An apostrophe ends a text literal in SQL, so it must reach the query as data. The four
    // earlier rows must also be gone.
    EXPECT_THAT(search("O'Nobody").rows(), IsEmpty());
    EXPECT_TRUE(user.shows("0 results for 'O'Nobody'"));
}

TEST_F(SearchPageTest, AFailedSearchShowsWhatWasFoundAndThenTheError)
{
    server.sql("DROP TABLE Students03");
    EXPECT_FALSE(search("Acacia").messageOpen()) << "A school without students has no such table";

    // This table exists but lacks the columns that the search reads, so the read fails, where a
    // missing table merely counted as no students. Class comes after Student in the list, so its
    // row shows that the search goes on past the failure.
    server.sql("CREATE TABLE Students03 (Damaged)");
    EXPECT_THAT(search("Acacia").lastMessage(), isMessage("Search Failed", Not(IsEmpty())));
    EXPECT_THAT(user.column("Type"), ElementsAre("Course", "Instructor", "Class"));
    EXPECT_TRUE(user.enabled("Click to search the database"));
}

TEST_F(SearchPageTest, OpensOneEntryAtATime)
{
    search("Acacia").selectRows({"Course", "Class"}).rightClick("Course").click("Edit");
    EXPECT_THAT(user.lastMessage(),
                isMessage("Editing Entry Failed", "Check to make sure a single entry is selected in the list"));

    EXPECT_EQ(user.doubleClick("Course").page(), "View Course");
    EXPECT_THAT(user.screen(), HasSubstr("ACA"));
    EXPECT_EQ(user.click("Go to previous page").rightClick("Course").click("Edit").page(), "Edit Course");
}

} // namespace
