/*
 * Tests the form that adds and edits a course, by typing into it and reading the course back from
 * the database or the details pane. The first tests cover input: which rows count as papers, how
 * weights are worked out and what is refused. The later ones change the course, stop the server or
 * lose a reply while the form is open. They hold the form to keeping what was typed, merging what
 * others saved paper by paper, and storing a repeated Save once.
 */
#include "Trelna/tables/courses.h"
#include "Trelna/tables/marks/grading.h"
#include "support/client/client_test.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using Texts = WindowDriver::Texts;
using Rows3 = std::vector<std::array<std::string, 3>>;

namespace {

class CourseFormTest : public ClientTest {
protected:
    void openNew() { user.click("Courses").click("Click to add a new Course"); }
    void openEdit(const std::string& id)
    {
        user.click("Courses").select(id).click("Click to edit the selected Course");
    }

    /// Fills the first three rows; those not given are emptied.
    WindowDriver& typePapers(Rows3 papers)
    {
        // The list is taken by value, so it can be padded with empty rows here without touching
        // the caller's. Typing the empty texts clears rows left from an earlier call; a fourth row
        // would be cut off.
        papers.resize(3);
        for (int number = 1; const auto& [name, total, percentage] : papers) {
            const std::string paper = "Paper " + std::to_string(number++);
            user.type(paper + " name", name).type(paper + " out of", total).type(paper + " %", percentage);
        }
        return user;
    }

    // A failed read is recorded but does not stop the test, and the result is then whatever the
    // read left in the course. An ID that is not stored is expected to read without error and give
    // an empty courseID.
    CCourse::course stored(const std::wstring& courseID)
    {
        CCourse::course course;
        EXPECT_TRUE(CCourse::readCourse(courseID, course, error)) << error;
        return course;
    }

    // Gives the weights as text in paper order, so their form matters in a comparison: 60 typed on
    // the page is expected back as 60.0.
    std::vector<std::wstring> storedWeights(const std::wstring& courseID)
    {
        std::vector<std::wstring> weights;
        for (const auto& paper : stored(courseID).papers)
            weights.push_back(paper.percentage);
        return weights;
    }

    void addScheme()
    {
        ASSERT_OK(CGrading::insertGrading(SchemeKind::course, {L"Craft", L"50", {{{100, L"P"}}}}, error));
    }
};

TEST_F(CourseFormTest, AddsACourseThatIsThereAfterARestart)
{
    addScheme();
    openNew();
    // The brackets are dropped from the name and the apostrophe is kept, as the message below
    // shows: Dvořák's Music (MUS). Brackets are thus left to mark the ID that follows a name.
    user.type("Course name", "Dvořák's (Music)").type("Course ID", "MUS");
    user.toggle("Select whether this Course uses a Grading Scheme", true).choose("Grading Scheme", "Craft");
    // A row without a total is no paper, so its 10 percent is not counted and 62.5 and 37.5 make
    // up 100. The letter in "4x0" is dropped, which leaves a total of 40.
    typePapers({{"Theory", "80", "62.5"}, {"No total", "", "10"}, {"Recital", "4x0", "37.5"}}).click("Save");

    EXPECT_EQ(user.notifications().back().text, "Dvořák's Music (MUS) has been added successfully to the database");
    EXPECT_EQ(user.page(), "Courses");
    EXPECT_TRUE(user.shows("1 course"));

    signIn(SampleSchool::head).click("Courses").select("MUS");
    EXPECT_EQ(user.text("Grading Scheme"), "Craft");
    EXPECT_THAT(user.rows("Paper Name"),
                ElementsAre(Texts{"Theory", "80.0", "62.5"}, Texts{"Recital", "40.0", "37.5"}));
}

/// Another user deletes the course scheme that the form offered, once on New Course and once on Edit Course.
TEST_F(CourseFormTest, RefusesASchemeDeletedMeanwhile)
{
    // The scheme is deleted only after it was chosen, so the form still holds a name that the
    // database no longer has, and just the Save can find that out.
    const auto chooseScheme = [&] {
        user.toggle("Select whether this Course uses a Grading Scheme", true).choose("Grading Scheme", "Craft");
        ASSERT_OK(CGrading::deleteGrading(SchemeKind::course, L"Craft", error));
    };
    addScheme();
    openNew();
    user.type("Course name", "Music").type("Course ID", "MUS");
    typePapers({{"Theory", "100", ""}});
    chooseScheme();
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Course Failed", "The Grading Scheme Craft no longer exists"));
    EXPECT_EQ(rowCount("Course02"), 0);
    EXPECT_EQ(user.text("Course name"), "Music");

    // The form kept its input after the refusal, so turning the scheme off is enough to store the
    // course. The second half then edits that course, with the scheme added again so that the form
    // can offer it.
    user.toggle("Select whether this Course uses a Grading Scheme", false).click("Save");
    addScheme();
    openEdit("MUS");
    chooseScheme();
    EXPECT_EQ(user.click("Save").lastMessage().text, "The Grading Scheme Craft no longer exists");
    EXPECT_EQ(stored(L"MUS").gradingScheme, L"");
}

TEST_F(CourseFormTest, OpensBlankWithAFreshIdEachTime)
{
    state().autoGenerateIds = true;
    openNew();
    const std::string first = user.text("Course ID");
    EXPECT_THAT(first, testing::MatchesRegex("CO-[0-9A-F]{7}"));
    user.type("Course name", "Art").toggle("Select whether this Course uses a Grading Scheme", true);
    // The filled form is left without saving, so nothing of it may come back when New Course is
    // opened a second time.
    typePapers({{"A", "10", "100"}}).click("Go to previous page").click("Click to add a new Course");

    EXPECT_NE(user.text("Course ID"), first);
    // The three texts are joined because the result is empty only if each of them is.
    EXPECT_EQ(user.text("Course name") + user.text("Paper 1 name") + user.text("Paper 1 %"), "");
    EXPECT_FALSE(user.enabled("Grading Scheme"));
}

TEST_F(CourseFormTest, RefusesBadInputAndKeepsIt)
{
    // Each call expects the first complaint that still applies, so the steps below put right one
    // fault at a time and the order of the checks counts. With both name and ID empty, the name is
    // asked for first.
    const auto refuses = [&](testing::Matcher<std::string> text) {
        EXPECT_THAT(user.click("Save").lastMessage(), isMessage("Saving Course Failed", text));
    };
    openNew();
    user.type("Course ID", "");
    refuses("Please enter a name for the Course");
    user.type("Course name", "Art");
    refuses("Please enter the unique Course ID");
    user.type("Course ID", "ART").toggle("Select whether this Course uses a Grading Scheme", true);
    refuses("Please select the Grading Scheme");
    user.toggle("Select whether this Course uses a Grading Scheme", false);
    refuses("A Course must have at least one paper");
    // Neither "0" nor "." gives a usable total, so no paper is left at all. Beside a valid paper
    // A, as in the next step, a total of 0 is instead reported for the paper by name.
    typePapers({{"A", "0", ""}, {"B", ".", ""}});
    refuses("A Course must have at least one paper");
    typePapers({{"A", "50", ""}, {"B", "0", ""}});
    refuses("The paper 'B' must be out of more than 0");
    // The weights add up to 99.99, which is already too far from 100 to be taken.
    typePapers({{"A", "50", "50"}, {"B", "50", "49.99"}});
    refuses(StartsWith("Invalid percentages entered."));

    EXPECT_EQ(user.text("Paper 2 %"), "49.99");
    EXPECT_EQ(stored(L"ART").courseID, L"");

    // Another user stores a course ART while the form is open; once told, the ID counts as taken.
    ASSERT_OK(CCourse::insertCourse({L"Other", L"ART"}, error));
    // Now the weights make 100 and the form's own checks pass, so the Save gets as far as the
    // stored ID. The first refusal opens the other user's course; the next one, with the ID known
    // to be taken, stays on the form.
    user.type("Paper 2 %", "50");
    refuses("The Course Other (ART) was stored by another user meanwhile");
    EXPECT_EQ(user.page(), "View Course");
    EXPECT_TRUE(user.shows("Other"));
    EXPECT_EQ(user.click("Go to previous page").text("Paper 2 %"), "50");
    refuses("The Course ID ART belongs to Other already: please enter another ID");
    EXPECT_EQ(stored(L"ART").courseName, L"Other");
}

TEST_F(CourseFormTest, GivesEveryPaperAWeight)
{
    // Three ways to reach 100. The first set adds up as typed. In the second, A and B already make
    // 100, so C without a percentage gets 0.0. In the third no weight above 0 is given, so the
    // totals decide: 20 of 60 is 33.333333 and 40 of 60 is 66.666667.
    const std::pair<Rows3, std::vector<std::wstring>> cases[] = {
        {{{"A", "1", "33.4"}, {"B", "1", "33.3"}, {"C", "1", "33.3"}}, {L"33.4", L"33.3", L"33.3"}},
        {{{"A", "1", "60"}, {"B", "1", "40"}, {"C", "1", ""}}, {L"60.0", L"40.0", L"0.0"}},
        {{{"A", "20", ""}, {"B", "40", "0"}}, {L"33.333333", L"66.666667"}},
    };
    ASSERT_OK(CCourse::insertCourse({L"Art", L"ART"}, error));
    user.click("Courses").select("ART");
    // The cases edit the same course in turn, so the third also shows that a paper is removed when
    // its row is emptied: C is gone and two weights remain.
    for (const auto& [papers, weights] : cases) {
        user.click("Click to edit the selected Course");
        typePapers(papers).click("Save");
        EXPECT_EQ(storedWeights(L"ART"), weights);
    }
}

TEST_F(CourseFormTest, EditingKeepsFractionalWeightsAndRefreshesThePane)
{
    addScheme();
    ASSERT_OK(CCourse::insertCourse(
        {L"Biology", L"BIO", L"Craft", false, {{L"Theory", L"80", L"62.5"}, {L"Lab", L"40", L"37.5"}}}, error));
    openEdit("BIO");
    EXPECT_EQ(user.text("Grading Scheme"), "Craft");
    EXPECT_EQ(user.text("Paper 1 out of") + " " + user.text("Paper 2 %"), "80.0 37.5"); // As stored.
    user.type("Paper 2 name", "Practical").toggle("Select whether this Course uses a Grading Scheme", false);
    user.click("Save");

    EXPECT_EQ(user.notifications().back().text, "The Course Biology (BIO) has been updated successfully!");
    // The course is not selected again after the Save, so the pane must have been refreshed by the
    // Save itself.
    EXPECT_EQ(user.text("Grading Scheme"), "");
    EXPECT_THAT(user.rows("Paper Name"),
                ElementsAre(Texts{"Theory", "80.0", "62.5"}, Texts{"Practical", "40.0", "37.5"}));
}

TEST_F(CourseFormTest, EditingKeepsAndCountsThePapersAfterTheEighth)
{
    // Stores ten equal papers of 10 percent each, two more than the eight rows that the form and
    // the pane show.
    ASSERT_OK(CCourse::insertCourse({L"Art", L"ART", {}, false, {10, {L"Piece", L"20", L"10"}}}, error));
    openEdit("ART");
    EXPECT_THAT(user.layoutProblems(), testing::IsEmpty());
    // The papers without a row count too: 30 and nine times 10 make 120. With 15 and 5 in the
    // first two rows, the other eight bring it to exactly 100.
    EXPECT_THAT(user.type("Paper 1 %", "30").click("Save").lastMessage().text, StartsWith("Invalid percentages"));
    user.type("Paper 1 %", "15").type("Paper 2 %", "5").click("Save");
    EXPECT_EQ(user.rows("Paper Name").size(), 8u);
    ASSERT_EQ(stored(L"ART").papers.size(), 10u);
    EXPECT_EQ(storedWeights(L"ART").front(), L"15.0");

    user.click("Click to edit the selected Course").type("Paper 1 out of", "220");
    // With all eight visible weights emptied, the totals decide for the hidden papers as well.
    // They add up to 220 and nine times 20, which is 400, so the tenth paper gets 20 of 400, or
    // 5.0, in place of its stored 10.
    for (int number = 1; number <= 8; ++number)
        user.type("Paper " + std::to_string(number) + " %", "");
    user.click("Save");
    EXPECT_EQ(storedWeights(L"ART").back(), L"5.0");
}

/// Another user saves Biology while its Edit page is open here. Each paper is a field of its own.
TEST_F(CourseFormTest, EditingKeepsWhatAnotherUserSavedMeanwhileAndNamesThePapersWhereBothChangedThem)
{
    addScheme();
    ASSERT_OK(CCourse::insertCourse(
        {L"Biology", L"BIO", L"Craft", false, {{L"Theory", L"80", L"62.5"}, {L"Lab", L"40", L"37.5"}}}, error));
    openEdit("BIO");
    user.type("Paper 2 name", "Practical");
    // The other user changes only the scheme and this one only a paper, so both changes must
    // survive. Writing back the whole form would bring Craft back.
    server.sql("UPDATE Course02 SET CourseGradingScheme = ''");
    user.click("Save");
    EXPECT_EQ(stored(L"BIO").gradingScheme, L"");
    EXPECT_EQ(stored(L"BIO").papers.at(1).name, L"Practical");

    // A paper that this user left keeps the other user's change.
    user.click("Click to edit the selected Course").type("Paper 1 name", "Written");
    server.sql("UPDATE Course02 SET PaperTotal02 = 50, CourseName = 'Botany'");
    EXPECT_NE(user.click("Save").page(), "Edit Course") << user.lastMessage().text;
    EXPECT_EQ(stored(L"BIO"),
              (CCourse::course{
                  L"Botany", L"BIO", L"", false, {{L"Written", L"80.0", L"62.5"}, {L"Practical", L"50.0", L"37.5"}}}));

    // Both papers that both changed are named at once.
    user.click("Click to edit the selected Course").type("Paper 1 out of", "90").type("Paper 2 name", "Field work");
    // Both papers now differ from what the form opened with, here and in the database, so neither
    // side can be kept without losing the other. The first was typed as 90 against their 70, the
    // second as "Field work" against "Lab".
    server.sql("UPDATE Course02 SET PaperTotal01 = 70, PaperName02 = 'Lab'");
    EXPECT_THAT(
        user.click("Save").lastMessage(),
        isMessage("Saving Course Failed",
                  "The Paper 1 of the Course Botany (BIO) was changed by another user meanwhile to \"Written "
                  "out of 70.0 (62.5%)\". Nothing is saved: Save again to store what you typed.\nThe Paper 2 of "
                  "the Course Botany (BIO) was changed by another user meanwhile to \"Lab out of 50.0 "
                  "(37.5%)\". Nothing is saved: Save again to store what you typed."));
    EXPECT_EQ(user.page(), "Edit Course");
    EXPECT_EQ(user.text("Paper 2 name"), "Field work");
    EXPECT_EQ(stored(L"BIO").papers.at(1).name, L"Lab");

    // Saved again, knowing theirs: the papers as typed here, and the name as stored there.
    EXPECT_NE(user.click("Save").page(), "Edit Course") << user.lastMessage().text;
    // Only the papers typed here replace theirs; Botany, which this user never changed, stays.
    const auto saved = stored(L"BIO");
    EXPECT_EQ(saved.courseName + L" " + saved.papers.at(0).total + L" " + saved.papers.at(1).name,
              L"Botany 90.0 Field work");
}

/// The weights are held on the course as it will be stored, with the papers that another client changed meanwhile.
TEST_F(CourseFormTest, WeightsThatAnotherClientsPaperMakesOtherThanAHundredAreNotStored)
{
    ASSERT_OK(
        CCourse::insertCourse({L"Art",
                               L"ART",
                               L"",
                               false,
                               {{L"Drawing", L"50", L"50"}, {L"Painting", L"50", L"25"}, {L"Essay", L"20", L"25"}}},
                              error));
    openEdit("ART");
    user.type("Paper 1 %", "60").type("Paper 2 %", "15");
    // The change lands as the update goes out, after the form's own checks. The typed weights make
    // 100 with the 25 that the form shows for Essay, but 60, 15 and 35 make 110.
    beforeTheRequestWith("UPDATE Course02", [&] { server.sql("UPDATE Course02 SET PaperPerc03 = 35"); });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Course Failed",
                          "The Paper 3 of the Course Art (ART) was changed by another user meanwhile to \"Essay out of "
                          "20.0 (35.0%)\".\nTaken with your changes: The percentages of the papers of the Course would "
                          "not add up to 100. Nothing is saved: Save again to store what you typed."));
    EXPECT_EQ(user.page(), "Edit Course");
    EXPECT_EQ(user.text("Paper 1 %"), "60");
    // These add up to 110 because the other change went in by plain SQL. What matters is that the
    // refused Save altered none of the weights.
    EXPECT_EQ(storedWeights(L"ART"), (std::vector<std::wstring>{L"50.0", L"25.0", L"35.0"}));

    // Saved again, knowing theirs: the weights as typed, which add up to 100.
    EXPECT_NE(user.click("Save").page(), "Edit Course") << user.lastMessage().text;
    EXPECT_EQ(storedWeights(L"ART"), (std::vector<std::wstring>{L"60.0", L"15.0", L"25.0"}));
}

TEST_F(CourseFormTest, SavesOnceTheServerIsBack)
{
    openNew();
    user.type("Course name", "Art").type("Course ID", "ART");
    typePapers({{"Portfolio", "100", ""}});
    // The first round saves a new course and the second an edit. The last line of the body opens
    // the stored course with a new paper name, which is the input that the second round tries to
    // save.
    for (const char* form : {"New Course", "Edit Course"}) {
        server.stop();
        EXPECT_THAT(user.click("Save").lastMessage(),
                    isMessage("Saving Course Failed", StartsWith("Trelna cannot reach the server at 127.0.0.1:")));
        EXPECT_EQ(user.page(), form);
        server.start();
        user.click("Save").select("ART").click("Click to edit the selected Course").type("Paper 1 name", "Folder");
    }
    EXPECT_EQ(stored(L"ART").papers.at(0).name, L"Folder");
}

/// The server goes just after it stored the course, before the list is read again.
TEST_F(CourseFormTest, ACourseStoredBeforeTheServerWentIsToldSaved)
{
    openNew();
    user.type("Course name", "Art").type("Course ID", "ART");
    typePapers({{"Portfolio", "100", ""}});
    // Stops the server at the read of the list that follows the insert, so the course is stored
    // but the page cannot show it.
    beforeTheRequestWith("SELECT * from Course02", [&] { server.stop(); });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Course Saved", testing::AllOf(StartsWith("Art (ART) has been added successfully"),
                                                         HasSubstr("Trelna cannot reach the server at"))));
    // The form must close even though the list could not be read: left open, it would suggest that
    // the course still has to be saved.
    EXPECT_NE(user.page(), "New Course");
    server.start();
    EXPECT_EQ(stored(L"ART").papers.at(0).name, L"Portfolio");

    // The list could not be read while the server was down, so it is read again before the course
    // is selected in it.
    user.click("Refresh this page");
    openEdit("ART");
    user.type("Paper 1 name", "Folder");
    beforeTheRequestWith("SELECT * from Course02", [&] { server.stop(); });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Update Successful", testing::AllOf(StartsWith("The Course Art (ART) has been updated"),
                                                              HasSubstr("Trelna cannot reach the server at"))));
    EXPECT_NE(user.page(), "Edit Course");
    server.start();
    EXPECT_EQ(stored(L"ART").papers.at(0).name, L"Folder");
}

/// The first Save stores the course, with a scheme and papers whose numbers the database keeps as reals, but its reply
/// is lost; the user presses Save again.
TEST_F(CourseFormTest, ASaveSentAgainAfterItsReplyWasLostIsSavedOnce)
{
    addScheme();
    ASSERT_OK(CCourse::insertCourse({L"Other", L"ART", L"", false, {{L"A", L"10"}}}, error));
    openNew();
    user.type("Course name", "Music").type("Course ID", "MUS");
    user.toggle("Select whether this Course uses a Grading Scheme", true).choose("Grading Scheme", "Craft");
    typePapers({{"Theory", "80", "62.5"}, {"Recital", "40", "37.5"}});
    // The insert is carried out and only its reply is lost. On the second Save the form meets a
    // course MUS that is its own, and must not report the ID as taken. Telling that takes a
    // comparison by value, since the typed 80 is stored as a real.
    loseTheReplyTo("INSERT ON Course02", [&] {
        EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Course: No Reply from the Server");
    });
    user.click("Save");
    // Exactly one notification is expected, so the first Save may not have announced a success as
    // well.
    EXPECT_THAT(user.notifications(),
                ElementsAre(isMessage("Course Saved", "Music (MUS) has been added successfully to the database")));
    EXPECT_EQ(user.page(), "Courses");
    EXPECT_TRUE(user.shows("2 courses"));
    EXPECT_EQ(rowCount("Course02"), 2);
    EXPECT_EQ(storedWeights(L"MUS"), (std::vector<std::wstring>{L"62.5", L"37.5"}));

    // An edit whose reply is lost is stored, and the Save sent again is told so: it meets its own change.
    user.select("MUS").click("Click to edit the selected Course").type("Paper 2 %", "27.5").type("Paper 1 %", "72.5");
    loseTheReplyTo("UPDATE ON Course02", [&] {
        EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Course: No Reply from the Server");
    });
    // The stored weights differ from those the form opened with, which would normally mean another
    // user's change. They equal what was typed, 72.5 and 27.5, so there is nothing to warn about.
    EXPECT_EQ(user.click("Save").notifications().back().title, "Update Successful");
    EXPECT_EQ(storedWeights(L"MUS"), (std::vector<std::wstring>{L"72.5", L"27.5"}));
}

} // namespace
