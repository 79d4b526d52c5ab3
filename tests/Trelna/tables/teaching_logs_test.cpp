/*
 * Runs CLog and the upgrade of its table against the server that ServerTest supplies, with the
 * terms, classes, courses and students that the logs name stored beforehand. Most tests insert a
 * fixed lesson, or a variant of it, and then check the key, the number and the values that come
 * back. A log's number counts within its lesson day, so tests that insert several logs depend on
 * which of them share year, term, class, course and date. The last test changes the term between
 * the call and its insert.
 */
#include "Trelna/tables/teaching_logs.h"
#include "parents_fixture.h"
#include "platform/system/text.h"
#include "support/server/server_test.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

/// Every text ends in the mark, so that two of these differ everywhere.
CLog::log logMarked(const std::wstring& mark)
{
    // The apostrophe and the line break in the description test quoting. The number 9 is only a
    // filler, as an insert puts the real one in its place.
    return {{L"ann" + mark, L"created" + mark, L"bob" + mark, L"modified" + mark},
            L"id" + mark,
            L"9" + mark,
            L"2020" + mark,
            L"T2" + mark,
            L"P1" + mark,
            L"S1" + mark,
            L"C7" + mark,
            L"Dvořák's\nlife" + mark,
            L"Lecture" + mark,
            L"MUS" + mark,
            L"Romantics" + mark,
            L"05-Feb-2020" + mark,
            L"09:00 AM" + mark,
            L"10:00 AM" + mark,
            L"Hall" + mark,
            {{L"score" + mark, {0, -1}}},
            {{L"ST1" + mark, {false, L"Ill"}}},
            L"0.000000" + mark};
}

class TeachingLogsTest : public ServerTest {
protected:
    // The plain and starred IDs are those that logMarked gives for an empty mark and for a star.
    // The ID "another" serves the test that varies one part of the lesson day at a time.
    TeachingLogsTest()
    {
        // The classes list the registers' students.
        storeParents({L"T2", L"T2*", L"another"}, {L"C7", L"C7*", L"another"}, {L"MUS", L"MUS*", L"another"},
                     {L"ST1", L"ST1*"}, true);
    }

    // Works on a copy: the insert writes the new LogID and LogNumber into the record, and the
    // caller gets them from the returned log.
    CLog::log inserted(CLog::log record)
    {
        EXPECT_TRUE(CLog::insertInstructorLog(record, {}, error)) << error;
        return record;
    }

    /// The log as an update of `stored` leaves it: its lesson day, number, category and creation stamp stay.
    static CLog::log asUpdated(CLog::log changed, const CLog::log& stored)
    {
        using Log = CLog::log;
        // Goes through pointers to members, so a field that an update must leave alone needs only
        // one more entry here. Whatever is not listed is expected to take its changed value, the
        // modification stamp included.
        for (const auto kept : std::initializer_list<std::wstring Log::*>{
                 &Log::LogID, &Log::LogNumber, &Log::Year, &Log::TermID, &Log::ProgrammeID, &Log::StreamID,
                 &Log::ClassID, &Log::Category, &Log::CourseID, &Log::LessonDate, &Log::createdBy, &Log::dateCreated})
            changed.*kept = stored.*kept;
        return changed;
    }

    const CLog::log lesson = logMarked(L"");
    // Has to name the same year, term, class, course and date as the lesson above, or the lists
    // would not find it.
    const CLog::lessonDay day{L"2020", L"T2", L"C7", L"MUS", L"05-Feb-2020"};
    CLog::log read;
    std::vector<CLog::logSummary> summaries;
};

} // namespace

TEST_F(TeachingLogsTest, AreStoredReadChangedAndDeleted)
{
    const auto stored = inserted(lesson);
    EXPECT_THAT(toNarrow(stored.LogID), testing::MatchesRegex("LOG-[0-9A-F]{8}-[0-9A-F]"));
    ASSERT_OK(CLog::readInstructorLog(stored.LogID, read, error));
    EXPECT_EQ(read, stored);

    // Differs from the stored log in every text, so a field wrongly kept and a field wrongly
    // changed both show. Only the ID has to be the stored one.
    auto changed = logMarked(L"*");
    changed.LogID = stored.LogID;
    server.sql("UPDATE Term03 SET TermStart = '01-Jan-2020', TermEnd = '31-Mar-2020' WHERE TermID = 'T2'"); // its day
    std::vector<int> progress;
    const Progress record = [&](int percent) { progress.push_back(percent); };
    ASSERT_OK(CLog::updateInstructorLog(stored, changed, record, error));
    // Twelve steps, rounded down: the fifth gives 500 / 12 = 41.
    EXPECT_THAT(progress, ElementsAre(8, 16, 25, 33, 41, 50, 58, 66, 75, 83, 91, 100));

    ASSERT_OK(CLog::readInstructorLog(stored.LogID, read, error));
    EXPECT_EQ(read, asUpdated(changed, stored));

    ASSERT_OK(CLog::deleteInstructorLog(stored.LogID, error));
    EXPECT_FAILS_WITH(CLog::readInstructorLog(stored.LogID, read, error),
                      L"The Log " + stored.LogID + L" no longer exists");
}

TEST_F(TeachingLogsTest, ANumberInUseIsNotGivenAgainAfterADeletion)
{
    const auto first = inserted(lesson);
    EXPECT_EQ(first.LogNumber, L"1");
    for (int number = 2; number <= 10; ++number)
        EXPECT_EQ(inserted(lesson).LogNumber, std::to_wstring(number));
    ASSERT_OK(CLog::deleteInstructorLog(first.LogID, error));
    // Nine logs are left, so counting them would give 10 again, which is in use. Comparing the
    // numbers as text would do the same, as 9 sorts after 10. Only the highest number plus one
    // gives 11.
    EXPECT_EQ(inserted(lesson).LogNumber, L"11");
}

TEST_F(TeachingLogsTest, ALogSentAgainUnderItsFormsKeyIsStoredOnceWithItsFirstNumberAndItsLastValues)
{
    // The key is made before the first send, so that a repeat can carry the same one and be
    // recognised.
    const std::wstring logID = CLog::makeLogId();
    EXPECT_THAT(toNarrow(logID), testing::MatchesRegex("LOG-[0-9A-F]{8}-[0-9A-F]"));
    auto first = lesson;
    ASSERT_OK(CLog::insertInstructorLog(first, logID, error));
    EXPECT_EQ(first.LogID, logID);
    EXPECT_EQ(first.LogNumber, L"1");
    // Another log of the day, stored meanwhile, is the last that the server stored when the second send stores none.
    EXPECT_EQ(inserted(lesson).LogNumber, L"2");

    // The form can change only what an edit may, but every text differs here.
    auto again = logMarked(L"*");
    ASSERT_OK(CLog::insertInstructorLog(again, logID, error));
    EXPECT_EQ(again.LogID, logID);
    // The second send gets the number of the row already stored under its key, not the 2 of the
    // log inserted in between nor a new 3.
    EXPECT_EQ(again.LogNumber, L"1");
    ASSERT_OK(CLog::readInstructorLog(logID, read, error));
    EXPECT_EQ(read, asUpdated(again, first));
    // One row for the key sent twice and one for the other log.
    EXPECT_EQ(rowCount("InstructorLog02"), 2);
}

TEST_F(TeachingLogsTest, AreListedAndNumberedByLessonDay)
{
    ASSERT_OK(CLog::readInstructorLogList(day, summaries, error));
    EXPECT_THAT(summaries, IsEmpty());

    const auto first = inserted(lesson);
    using Log = CLog::log;
    // Fifteen logs, each differing from the lesson in one part, and each numbered 1. The empty
    // value comes twice on purpose: the second such log gets 1 again, so logs with an empty part
    // do not form a lesson day together.
    for (const auto part : {&Log::Year, &Log::TermID, &Log::ClassID, &Log::CourseID, &Log::LessonDate})
        for (const auto* value : {L"another", L"", L""}) {
            auto other = lesson;
            other.*part = value;
            EXPECT_EQ(inserted(other).LogNumber, L"1");
        }
    const auto second = inserted(lesson);

    ASSERT_OK(CLog::readInstructorLogList(day, summaries, error));
    // Of the seventeen logs stored, only the two of this exact day are listed, in the order of
    // their insertion.
    EXPECT_THAT(summaries, ElementsAre(CLog::logSummary{first.LogID, L"Romantics", L"05-Feb-2020"},
                                       CLog::logSummary{second.LogID, L"Romantics", L"05-Feb-2020"}));
    std::vector<std::wstring> ids;
    ASSERT_OK(CLog::readInstructorLogIds(day, ids, error));
    EXPECT_THAT(ids, ElementsAre(first.LogID, second.LogID));

    // Logs without a course were stored above, but a day with an empty part still lists nothing.
    auto withoutCourse = day;
    withoutCourse.CourseID.clear();
    ASSERT_OK(CLog::readInstructorLogList(withoutCourse, summaries, error));
    EXPECT_THAT(summaries, IsEmpty());
}

TEST_F(TeachingLogsTest, HaveTheirStoredForm)
{
    inserted(lesson);
    // The insert has made the table. Its columns do not follow the order of the record, where the
    // stamps come first, so the two must be matched by name when either changes.
    EXPECT_EQ(createTextOf("InstructorLog02"),
              "CREATE TABLE InstructorLog02(LogID text primary key not null, LogNumber text not null, "
              "Year text not null, TermID text not null, ProgrammeID text not null, StreamID text not null, "
              "ClassID text not null, Description text, Category text, CourseID text not null, LessonTitle text, "
              "LessonDate text not null, LessonStartTime text not null, LessonEndTime text not null, "
              "LessonLocation text not null, Attachments text not null, Attendance text, AttendanceRatio text, "
              "CreatedBy text not null, DateCreated text not null, ModifiedBy text not null, "
              "DateModified text not null, Other1 text, Other2 text, Other3 text, Other4 text, Other5 text, "
              "Other6 text, Other7 text, Other8 text, Other9 text, Other10 text)");
}

TEST_F(TeachingLogsTest, TheUpgradeDropsTheOldTableWithItsRows)
{
    server.sql("CREATE TABLE InstructorLog01(LogID text)");
    server.sql("INSERT INTO InstructorLog01 VALUES ('old')");
    ASSERT_OK(upgradeInstructorLogTable(error));
    // The pattern fits the old and the new table alike: the upgrade drops the one and does not
    // create the other.
    EXPECT_EQ(scalar("SELECT name FROM sqlite_master WHERE name LIKE 'InstructorLog%'"), "");
    ASSERT_OK(upgradeInstructorLogTable(error));
    EXPECT_EQ(error, L"");

    // A view of that name is something DROP TABLE refuses, which gives the upgrade a failure to
    // report.
    server.sql("CREATE VIEW InstructorLog01 AS SELECT 1");
    EXPECT_FAILS_WITH(upgradeInstructorLogTable(error), L"DROP VIEW");
}

/// Another client moves the term's dates as the log goes out: it is stored only while they hold its day.
TEST_F(TeachingLogsTest, ANewLogOfItsTermIsStoredOnlyWhileTheTermHoldsItsDayAsStoredThen)
{
    const auto logOf = [](const std::wstring& date) {
        return CLog::log{.Year = L"2026",
                         .TermID = L"T2",
                         .ClassID = L"C7",
                         .CourseID = L"MUS",
                         .LessonDate = date,
                         .LessonStartTime = L"09:00 AM",
                         .LessonEndTime = L"10:00 AM"};
    };
    const auto moveTerm = [&](const std::string& column, const std::string& date) {
        // The change runs just before the insert goes out, after any check made earlier. The
        // lambda outlives this call, so it copies the column and the date.
        beforeTheRequestWith("INSERT INTO InstructorLog02", [=, this] {
            server.sql("UPDATE Term03 SET " + column + " = '" + date + "' WHERE TermID = 'T2'");
        });
    };
    CLog::log log = logOf(L"05-Feb-2026");
    moveTerm("TermStart", "01-Feb-2026");
    ASSERT_OK(CLog::insertInstructorLogInTerm(log, {}, error)) << "Still in the term";
    EXPECT_EQ(log.LogNumber, L"1");

    log = logOf(L"06-Feb-2026");
    moveTerm("TermEnd", "05-Feb-2026");
    // The day was still inside the term when the call began. The refusal and the range in its
    // message must therefore come from the dates as they stand at the insert.
    EXPECT_FAILS_WITH(CLog::insertInstructorLogInTerm(log, {}, error),
                      L"The selected date is outside the selected Term/Semester. Valid range is from 01-Feb-2026 to "
                      L"05-Feb-2026");
    EXPECT_EQ(rowCount("InstructorLog02"), 1);
}
