/*
 * Runs the term report engine on the worked example's school, stored on a test server, and
 * compares its averages, grades and positions with figures worked out by hand. A fixture stores
 * the records, a collect helper has the engine read them into student, ofClass or ofStream, and
 * the line overloads turn those results into short texts to compare. Tests that change or delete
 * rows do so after storing and then collect again, since a result does not follow the server by
 * itself. The progress percentages gather in one shared list that is not emptied between
 * collections.
 */
#include "Trelna/core/texts.h"
#include "Trelna/reports/results/term_report_engine.h"
#include "Trelna/tables/courses.h"
#include "Trelna/tables/marks/grading.h"
#include "Trelna/tables/marks/marks.h"
#include "Trelna/tables/school.h"
#include "platform/system/numbers.h"
#include "platform/system/text.h"
#include "support/server/server_test.h"
#include "support/worked_example/worked_example.h"

using namespace workedExample;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using Engine = CTermReportEngine;

// Results as lines of text, so that an expectation reads like the table that it was worked out in.

std::string line(const std::vector<std::wstring>& texts)
{
    return toNarrow(join(texts, L"|"));
}

// The fields are number, course code, percentage, grade and points. A course without points ends
// in a bare bar, as in "4|MUS|80.00000|Good|".
std::string line(const Engine::studentCourse& row)
{
    return line({std::to_wstring(row.rowNumber), textInParentheses(row.course), row.percentage, row.grade, row.points});
}

// The two positions stay empty where no ranking was made, so a student collected alone ends in two
// bars and one ranked in a class alone ends in one.
std::string line(const Engine::student& student)
{
    return line({student.studentLabel, formatNumber(student.average), student.grade, student.pointsTotal,
                 student.classPositionText, student.streamPositionText});
}

/// The average and its grade, then the number and the pass rate of all, of the boys and of the girls.
std::string line(const Engine::groupFigures& group)
{
    // Three digits are enough for a rate: 5 of 6 passing reads 6:83.3. Whole classes and streams
    // are printed through this overload too.
    const auto passing = [](int count, double rate) { return std::to_wstring(count) + L":" + formatNumber(rate, 3); };
    return line({formatNumber(group.average), group.grade, passing(group.studentCount, group.passRate),
                 passing(group.maleStudents, group.malePassRate), passing(group.femaleStudents, group.femalePassRate)});
}

std::string line(const Engine::courseResult& course)
{
    // The course is converted to its group figures on purpose. Passing it as it is would pick this
    // same overload again and recurse without end.
    return line({textInParentheses(course.course), std::to_wstring(course.classPosition),
                 std::to_wstring(course.streamPosition), toWide(line(Engine::groupFigures{course}))});
}

std::string line(const Engine::courseStudent& row)
{
    return line({textInParentheses(row.studentLabel), std::to_wstring(row.classPosition),
                 std::to_wstring(row.streamPosition), row.percentage, row.grade, row.classID});
}

// The element type picks the overload of line, which has to be declared above this template to be
// found.
std::vector<std::string> lines(const auto& records)
{
    std::vector<std::string> texts;
    for (const auto& record : records)
        texts.push_back(line(record));
    return texts;
}

// Stores nothing itself, so that a test can start from a school without marks. The derived fixture
// adds the full example.
class EngineTest : public ServerTest {
protected:
    bool collectStudent(const std::wstring& label)
    {
        return engine.CollectStudent(label, east, term, student, progress, error);
    }

    bool collectClass(const Engine::CourseFilter& filter = {})
    {
        return engine.CollectClass(east, term, filter, ofClass, progress, error);
    }

    bool collectStream(const Engine::CourseFilter& filter = {})
    {
        return engine.CollectStream(stream, term, filter, ofStream, progress, error);
    }

    // Counts from 0 in stream order, so inStream(1) is the student placed 2 of 6. An index past
    // the end throws.
    const Engine::student& inStream(std::size_t index) const { return rankedStudents(ofStream).at(index); }

    // Reads the stored class, changes it and writes it back, so changes pile up within a test. A
    // failed assertion ends this helper but not the test that called it.
    void changeEast(const std::function<void(CClass::classInfo&)>& change)
    {
        CClass::classInfo record;
        ASSERT_OK(CClass::readClass(east, record, error));
        change(record);
        ASSERT_OK(CClass::updateClass(record, {}, error));
    }

    // With false, a course that has a grading scheme of its own stays out of a student's average.
    // The forced averaging test puts an engine made with true in its place.
    Engine engine{false};
    Engine::student student;
    Engine::classResult ofClass;
    Engine::streamResult ofStream;
    std::vector<int> percents;
    const Progress progress = [this](int percent) { percents.push_back(percent); };
};

class TermReportEngineTest : public EngineTest {
protected:
    TermReportEngineTest() { store(); }
};

TEST_F(TermReportEngineTest, ComputesAStudentAlone)
{
    ASSERT_OK(collectStudent(ann));

    const std::wstring banda = L"Mr. J. Banda", cerna = L"Ms. Š. Černá", bandasEmail = L"banda@school.example";
    // The average is (90 + 74 + 70) / 3 = 78, without the 46 in Music, which has its own scheme.
    // The effort leaves Music out as well: (4 + 5) / 2 = 4.5 is rounded to 5.
    Engine::student expected{.average = 78,
                             .grade = L"B",
                             .pointsTotal = L"7",
                             .studentLabel = ann,
                             .dateOfBirth = L"05-Mar-2012",
                             .gender = L"Female",
                             .address = L"12 Acacia Road",
                             .programme = L"Junior Certificate (JC)",
                             .programmeStart = L"05-Jan-2026",
                             .classID = east,
                             .classInstructor = banda,
                             .classInstructorEmail = bandasEmail,
                             .term = term,
                             .classInstructorComments = L"Ann has worked hard all term",
                             .schoolHeadComments = L"A very good start",
                             .gradingScheme = L"Standard",
                             .averageEffort = 5};
    expected.courses = {{1, 0, 0, science, banda, bandasEmail, L"90.00000", L"A", L"3"},
                        {2, 0, 0, maths, banda, bandasEmail, L"74.00000", L"B", L"2", L"A strong second paper"},
                        {3, 0, 0, english, cerna, L"", L"70.00000", L"B", L"2"},
                        {4, 0, 0, music, cerna, L"", L"46.00000", L"Fair", L""}};
    expected.courses[1].effort = 4;
    expected.courses[2].effort = 5;
    expected.courses[3].effort = 1;
    expected.courses[3].gradingScheme = L"Skills";
    // Compared as text first, because a difference is easy to read there. The full comparison that
    // follows also covers the fields that the lines leave out.
    EXPECT_EQ(lines(student.courses), lines(expected.courses));
    EXPECT_TRUE(student == expected);
    EXPECT_THAT(percents, ElementsAre(0, 0, 20, 40, 60, 100));

    // A missing mark counts as 0, and even the best course comes last when it has its own scheme.
    ASSERT_OK(collectStudent(cyril));
    // (74 + 58 + 0) / 3 gives the average of 44 checked below. Leaving out the missing English
    // mark would give 66.
    EXPECT_THAT(lines(student.courses),
                ElementsAre("1|MATH|74.00000|B|2", "2|SCI|58.00000|C|1", "3|ENG|-|-|-", "4|MUS|80.00000|Good|"));
    EXPECT_THAT(student.coursesWithoutMarks, ElementsAre(english));
    EXPECT_EQ(line(student), "Cyril Dvořák (S3)|44|F|3||");
}

TEST_F(TermReportEngineTest, RanksAClass)
{
    ASSERT_OK(collectClass());

    // Ann and Dana tie on 78 but take places 1 and 2; a place is not shared.
    EXPECT_THAT(lines(ofClass.students),
                ElementsAre("Ann Mary O'Neil (S1)|78|B|7|1 of 4|", "Dana Zulu (S4)|78|B|7|2 of 4|",
                            "Bob Ray (S2)|50|C|2|3 of 4|", "Cyril Dvořák (S3)|44|F|3|4 of 4|"));
    // Bob's average of exactly 50 passes and Cyril's 44 does not, so 3 of 4 pass: one of two boys
    // and both girls.
    EXPECT_EQ(line(ofClass), "62.5|C|4:75|2:50|2:100");
    EXPECT_EQ(line({ofClass.classID, ofClass.term, ofClass.classInstructor, ofClass.classInstructorEmail}),
              "2026 Form 1 East|2026 Term 1|Mr. J. Banda|banda@school.example");
    EXPECT_THAT(percents, ElementsAre(0, 25, 50, 75, 100));

    // Ann's 46 in Music fails: the pass mark is the stream's 50, not the course's 40.
    EXPECT_THAT(lines(ofClass.courses),
                ElementsAre("MATH|1|0|75.075|B|4:100|2:100|2:100", "MUS|2|0|63|Fair|2:50|1:100|1:0",
                            "SCI|3|0|57.4|C|4:75|2:50|2:100", "ENG|4|0|55.025|C|4:75|2:50|2:100"));
    EXPECT_THAT(lines(ofClass.courses.at(0).rows),
                ElementsAre("S4|1|0|88.00000|A|2026 Form 1 East", "S1|2|0|74.00000|B|2026 Form 1 East",
                            "S3|3|0|74.00000|B|2026 Form 1 East", "S2|4|0|64.30000|C|2026 Form 1 East"));
    // Cyril has no English mark and is still placed 4 of 4. His zero is part of the class average
    // too, which is taken over four students. The stream's average stays empty, as just the class
    // was collected.
    const auto& unmarked = ofClass.students.at(3).courses.at(2);
    EXPECT_EQ(line({unmarked.classPositionText, unmarked.classAverage, unmarked.classGrade, unmarked.streamAverage}),
              "4 of 4|55.02500|C|");
}

TEST_F(TermReportEngineTest, RanksAStream)
{
    const auto requestsBefore = requestCount();
    ASSERT_OK(collectStream());
    // The courses below have 6 + 2 + 6 + 4 + 1 = 19 entries of students, so an engine that asked
    // the server once for each of them would break this bound. Fewer requests than 15 are fine.
    EXPECT_LE(requestCount() - requestsBefore, 15);

    // Grace's 49.9667 is graded F and yet counts as a pass at 50: her class shows 2:100 and the
    // stream 6:83.3, which is five of six. The pass rate can therefore not be read off the grades.
    EXPECT_THAT(lines(rankedStudents(ofStream)),
                ElementsAre("Farai Moyo (S6)|85|A|6|1 of 2|1 of 6", "Ann Mary O'Neil (S1)|78|B|7|1 of 4|2 of 6",
                            "Dana Zulu (S4)|78|B|7|2 of 4|3 of 6", "Bob Ray (S2)|50|C|2|3 of 4|4 of 6",
                            "Grace Phiri (S7)|49.9667|F|2|2 of 2|5 of 6", "Cyril Dvořák (S3)|44|F|3|4 of 4|6 of 6"));
    // The stream's average is taken over its 17 course marks without Music, 1069.9 / 17 = 62.9353.
    // A class's is the mean of its students' averages instead, as in (85 + 49.9667) / 2 = 67.4833.
    EXPECT_EQ(line(ofStream), "62.9353|C|6:83.3|3:66.7|3:100");
    EXPECT_EQ(line({ofStream.stream, ofStream.term, ofStream.termName}), "Form 1|2026 Term 1|Term 1");
    EXPECT_THAT(percents, ElementsAre(0, 13, 25, 38, 50, 75, 100));

    EXPECT_EQ(ofStream.classCount, 2);
    // The classes come in order of their averages, so East, with 62.5, stands at index 1 here and
    // in the tests below.
    ASSERT_THAT(lines(ofStream.classes), ElementsAre("67.4833|B|2:100|1:100|1:100", "62.5|C|4:75|2:50|2:100"));
    EXPECT_EQ(ofStream.classes[1].streamPosition, 2);

    // Among the courses, Music is placed by its 63 like the others, although it comes last in a
    // student's own list. Geography has no boys, and the empty group gives 0:0 and no division by
    // zero.
    EXPECT_THAT(lines(ofStream.courses),
                ElementsAre("MATH|0|1|73.3833|B|6:100|3:100|3:100", "MUS|0|2|63|Fair|2:50|1:100|1:0",
                            "ENG|0|3|58.3333|C|6:66.7|3:66.7|3:66.7", "SCI|0|4|57.4|C|4:75|2:50|2:100",
                            "GEO|0|5|50|C|1:100|0:0|1:100"));
    // A row holds both places, second in the West class and fifth in the stream, and names the
    // student's own class.
    EXPECT_EQ(line(ofStream.courses.at(2).rows.at(4)), "S7|2|5|49.90000|F|2026 Form 1 West");
    const auto& annsMaths = inStream(1).courses.at(1);
    EXPECT_EQ(line({annsMaths.classPositionText, annsMaths.classAverage, annsMaths.streamPositionText,
                    annsMaths.streamAverage, annsMaths.streamGrade}),
              "2 of 4|75.07500|3 of 6|73.38333|B");
}

TEST_F(TermReportEngineTest, ForcedAveragingCountsOwnSchemesAndWithholdsTheMixedGrades)
{
    engine = Engine{true};
    ASSERT_OK(collectStream());

    // Music now counts: Ann has (90 + 74 + 70 + 46) / 4 = 70 and falls behind Dana, and Cyril has
    // (74 + 58 + 0 + 80) / 4 = 53. Their averages mix two schemes, so the grade is left blank.
    // Dana and Bob do not take Music and keep theirs.
    EXPECT_THAT(lines(ofStream.classes.at(1).students),
                ElementsAre("Dana Zulu (S4)|78|B|7|1 of 4|2 of 6", "Ann Mary O'Neil (S1)|70||7|2 of 4|3 of 6",
                            "Cyril Dvořák (S3)|53||3|3 of 4|4 of 6", "Bob Ray (S2)|50|C|2|4 of 4|5 of 6"));
    // This is Ann, third in the stream now. Her effort includes Music: (4 + 5 + 1) / 3 is rounded
    // to 3.
    EXPECT_EQ(inStream(2).averageEffort, 3);
    EXPECT_THAT(lines(ofStream.classes), ElementsAre("67.4833|B|2:100|1:100|1:100", "62.75||4:100|2:100|2:100"));
    // The two Music marks join the stream's 17: (1069.9 + 126) / 19 = 62.9421.
    EXPECT_EQ(line(ofStream), "62.9421||6:100|3:100|3:100");
    EXPECT_EQ(ofStream.forcedCourses, 2);
    // Music on its own is graded by one scheme, so the course keeps its grade while the averages
    // that mix it in lose theirs.
    EXPECT_EQ(ofStream.courses.at(1).grade, L"Fair");
}

TEST_F(TermReportEngineTest, KeepsToTheChosenCoursesAndNamesStudentsWhoHaveNoneOfThem)
{
    ASSERT_OK(collectClass({L"ENG", L"SCI"}));
    // Both averages and points follow the filter: Ann has (70 + 90) / 2 = 80 and 2 + 3 = 5 points,
    // and Cyril's missing English mark still counts, (0 + 58) / 2 = 29.
    EXPECT_THAT(lines(ofClass.students),
                ElementsAre("Ann Mary O'Neil (S1)|80|A|5|1 of 4|", "Dana Zulu (S4)|73|B|4|2 of 4|",
                            "Bob Ray (S2)|42.85|F|1|3 of 4|", "Cyril Dvořák (S3)|29|F|1|4 of 4|"));

    ASSERT_OK(collectStream({L"SCI"}));
    // The average is over the four who take Science, 229.6 / 4, but the pass rate is over all six
    // students, so three passes make 50.
    EXPECT_EQ(line(ofStream), "57.4|C|6:50|3:33.3|3:66.7");
    // Farai takes no Science and has a dash for a grade, but keeps a place in the ranking and,
    // below, the class.
    EXPECT_EQ(line(inStream(4)), "Farai Moyo (S6)|0|-||1 of 2|5 of 6");
    EXPECT_EQ(inStream(4).classID, west);
}

TEST_F(TermReportEngineTest, RoundsACourseTwiceAndIgnoresAWeightedPaperOutOfNothing)
{
    // Rounded once to one decimal, this mark would be 64.9. Rounded to 64.95 first and then again,
    // it reaches the 65 expected below.
    server.sql("UPDATE Marks06 SET PaperMark01 = 64.949999 WHERE StudentID = 'S4' AND Course = 'Science (SCI)'");
    // A paper out of 0 cannot be turned into a share, so it adds nothing and Dana's 88 drops to
    // 48. The mark is still there, so the course gets an F and 0 points and not the dashes of a
    // missing one.
    server.sql("UPDATE Marks06 SET PaperTotal01 = 0 WHERE StudentID = 'S4' AND Course = 'Mathematics (MATH)'");
    ASSERT_OK(collectStudent(dana));
    EXPECT_THAT(lines(student.courses), ElementsAre("1|ENG|86.00000|A|3", "2|SCI|65.00000|B|2", "3|MATH|48.00000|F|0"));
}

TEST_F(TermReportEngineTest, FollowsChangesToTheClassesCourses)
{
    // The marks of a course that was given up still count, but it has no instructor and no ranking.
    changeEast([](auto& record) { record.courses.pop_back(); });
    ASSERT_OK(collectClass());
    // Ann's best course is still Science with 90, which is why the class average below stays at
    // 62.5.
    const auto& givenUp = ofClass.students.at(0).courses.at(0);
    EXPECT_EQ(line({givenUp.course, givenUp.instructor, givenUp.classPositionText}), "Science (SCI)||");
    EXPECT_EQ(ofClass.average, 62.5);
    EXPECT_EQ(ofClass.courses.size(), 3);

    // A course that is listed twice counts once.
    changeEast([](auto& record) { record.studentCourses.push_back({record.courses.at(1), {{L"S3"}}}); });
    ASSERT_OK(collectClass());
    // Counting the repeated course twice for Cyril would have moved this average away from 44.
    EXPECT_EQ(ofClass.students.at(3).average, 44);
    EXPECT_EQ(ofClass.courses.size(), 3);

    changeEast([](auto& record) { record.students.clear(); });
    ASSERT_OK(collectClass());
    // A class without students is no error: the counts and rates are 0, and so is the average,
    // which is graded F.
    EXPECT_EQ(line(ofClass), "0|F|0:0|0:0|0:0");
}

TEST_F(TermReportEngineTest, CollectsChosenStudentsFromOneReading)
{
    auto requests = requestCount();
    ASSERT_OK(collectStudent(bob));
    const auto requestsForOne = requestCount() - requests;

    requests = requestCount();
    // One outcome comes back for each label, in the order asked, and a bad label does not stop the
    // ones after it. "Nobody (S9)" is well formed but matches no student, while "Nobody" has no ID
    // to look up, hence the different errors.
    const auto outcomes = engine.CollectStudents({dana, L"Nobody (S9)", L"Nobody", bob}, east, term);
    EXPECT_EQ(requestCount() - requests, requestsForOne);
    ASSERT_EQ(outcomes.size(), 4);
    EXPECT_EQ(outcomes[0].result.value().average, 78);
    EXPECT_FALSE(outcomes[1].result);
    EXPECT_EQ(outcomes[1].error, unexpectedResults);
    EXPECT_EQ(outcomes[2].error, L"Invalid Student name and ID: Nobody");
    // student still holds Bob from the single collection at the start, so both ways must give the
    // same result.
    EXPECT_TRUE(outcomes[3].result == student);
}

/// The rows to delete, and the error text that follows.
class MissingRecordTest : public TermReportEngineTest,
                          public testing::WithParamInterface<std::pair<std::string, std::wstring>> {};

TEST_P(MissingRecordTest, FailsEveryCollectionAndEmptiesItsResult)
{
    const auto& [rows, text] = GetParam();
    // Fills the three results first. Otherwise the last check could not tell an emptied result
    // from one that was never filled.
    ASSERT_OK(collectStudent(ann) && collectClass() && collectStream());
    // The parameter is pasted in after FROM, so it can be a bare table name, which empties the
    // table, or carry a WHERE for a single row.
    server.sql("DELETE FROM " + rows);

    EXPECT_FAILS_WITH(collectStudent(ann), text);
    EXPECT_FAILS_WITH(collectClass(), text);
    EXPECT_FAILS_WITH(collectStream(), text);
    EXPECT_TRUE(student == Engine::student{} && ofClass == Engine::classResult{} && ofStream == Engine::streamResult{});
}

INSTANTIATE_TEST_SUITE_P(Losses, MissingRecordTest,
                         testing::Values(std::pair{"Course02 WHERE CourseID = 'MUS'", unexpectedResults},
                                         std::pair{"Instructors01 WHERE InstructorID = 'T2'", unexpectedResults},
                                         std::pair{"CoursesGrading01", unexpectedResults},
                                         std::pair{"Grading05", unexpectedResults},
                                         std::pair{"School04", L"School information could not be acquired"}));

TEST_F(EngineTest, ReportsBeforeTheSchoolsFirstMark)
{
    storeWithoutMarks();
    ASSERT_OK(collectStream());
    // Without marks the group's average of 0 is graded F, whereas a single student gets a dash, as
    // the next collection shows.
    EXPECT_EQ(line(ofStream), "0|F|6:0|3:0|3:0");

    ASSERT_OK(collectStudent(ann));
    EXPECT_EQ(line(student), "Ann Mary O'Neil (S1)|0|-|0||");
    EXPECT_THAT(student.coursesWithoutMarks, ElementsAre(english, maths, music, science));

    // The scheme is stored before the stream that names it.
    ASSERT_OK(CGrading::insertGrading(SchemeKind::school, {L"Senior", L"60"}, error) &&
              CSchool::addStream(L"Form 2", L"Senior", error));
    // A stream without classes is collected without an error, and the empty progress callback
    // shows that a caller may leave it out.
    ASSERT_OK(engine.CollectStream(L"Form 2", term, {}, ofStream, {}, error));
    EXPECT_THAT(ofStream.classes, IsEmpty());
}

TEST_F(TermReportEngineTest, AClassOfAnUnlistedStreamPassesByTheSchemeThatGradesIt)
{
    ASSERT_OK(CSchool::deleteStream(stream, error));
    ASSERT_OK(collectClass());
    // The figures equal those with the stream in place, so the pass mark of 50 now comes from the
    // grading scheme.
    EXPECT_EQ(line(ofClass), "62.5|C|4:75|2:50|2:100");

    // A second school scheme is enough to make the same collection fail while the class's stream
    // is not listed.
    ASSERT_OK(CGrading::insertGrading(SchemeKind::school, {L"Senior", L"60"}, error));
    EXPECT_FAILS_WITH(collectClass(), unexpectedResults);
}

} // namespace
