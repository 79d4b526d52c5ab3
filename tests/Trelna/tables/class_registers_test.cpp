/*
 * Runs CClassRegister against a test server, and the free function attendanceRatio without one.
 * The fixture stores two terms and two classes before each test, then hands the tests one fully
 * filled register, which they insert, read back, change and delete. Some tests compare the raw
 * column contents, so a change of the stored form shows up even when writing and reading still
 * agree with each other. The later tests let a second client write between a call's read and its
 * write, and check which of the two versions is kept and what the caller is told.
 */
#include "Trelna/tables/class_registers.h"
#include "Trelna/tables/students.h"
#include "parents_fixture.h"
#include "support/server/server_test.h"

#include <algorithm>
#include <random>

using namespace std::string_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

namespace {

using Register = CClassRegister::classRegister;
using Line = CClassRegister::studentAttendance;

class ClassRegistersTest : public ServerTest {
protected:
    // GoogleTest builds a new fixture object for each test, so these parents are stored anew and a
    // test may alter `wednesday` freely.
    ClassRegistersTest() { storeParents({L"T1", L"T2"}, {L"C7", L"C8"}); }

    void take(const std::wstring& termID, const std::wstring& classID, const std::wstring& date,
              const std::vector<AttendanceEntry>& attendance)
    {
        // The register is a named variable because the insert writes the ID that it makes into its
        // argument.
        Register day{.termID = termID, .classID = classID, .date = date, .attendance = attendance};
        ASSERT_OK(CClassRegister::insertClassRegister(day, error));
    }

    // The ID starts as "stale" to show that the insert replaces it. The notes hold a quote and
    // non-ASCII letters, the attachment holds the extremes of a signed byte, and the ratio agrees
    // with one present entry of two.
    Register wednesday{{L"ann", L"created", L"ann", L"created"},
                       L"stale",
                       L"2020",
                       L"T2",
                       L"P1",
                       L"S1",
                       L"C7",
                       L"05-Feb-2020",
                       L"Jiří's trip, 5 €",
                       {{L"f", {0, 127, -128, -1}}},
                       {{L"A", {true}}, {L"B", {false, L"ř"}}},
                       L"0.500000"};
    Register read;
    // Keyed by student ID, so its entries come in the order of the IDs.
    std::map<std::wstring, Line> overview;
};

} // namespace

TEST_F(ClassRegistersTest, AreStoredOncePerDayReadChangedAndDeleted)
{
    // Starts as the opposite of the expected answer, so that the false must come from the call.
    bool exists = true;
    ASSERT_OK(CClassRegister::registerExists(L"T2", L"C7", L"05-Feb-2020", exists, error));
    EXPECT_FALSE(exists);

    ASSERT_OK(CClassRegister::insertClassRegister(wednesday, error));
    EXPECT_EQ(wednesday.registerID, L"T2 <C7> 05-Feb-2020");
    // The ID is made of term, class and date and is the primary key, so a second register for the
    // same day breaks the uniqueness rule.
    EXPECT_FAILS_WITH(CClassRegister::insertClassRegister(wednesday, error), L"UNIQUE");
    ASSERT_OK(CClassRegister::registerExists(L"T2", L"C7", L"05-Feb-2020", exists, error));
    EXPECT_TRUE(exists);
    ASSERT_OK(CClassRegister::readClassRegister(wednesday.registerID, read, error));
    EXPECT_EQ(read, wednesday);

    // All fields but the ID and the two about the modification stay empty here, which shows what
    // an update writes and what it leaves alone.
    Register changed{{.modifiedBy = L"bob", .dateModified = L"modified"}, wednesday.registerID};
    std::vector<int> progress;
    const Progress record = [&](int percent) { progress.push_back(percent); };
    ASSERT_OK(CClassRegister::updateClassRegister(wednesday, changed, record, error));
    // Eight equal steps, rounded down: one of eight is 12.5 and gives 12, three of eight is 37.5
    // and gives 37.
    EXPECT_THAT(progress, ElementsAre(12, 25, 37, 50, 62, 75, 87, 100));

    // An update leaves these eight fields as stored although `changed` has them empty. Notes,
    // attachments, attendance and its ratio are not in the list, so they must read back empty.
    for (const auto kept : std::initializer_list<std::wstring Register::*>{
             &Register::year, &Register::termID, &Register::programmeID, &Register::streamID, &Register::classID,
             &Register::date, &Register::createdBy, &Register::dateCreated})
        changed.*kept = wednesday.*kept;
    ASSERT_OK(CClassRegister::readClassRegister(wednesday.registerID, read, error));
    EXPECT_EQ(read, changed);

    ASSERT_OK(CClassRegister::deleteClassRegister(wednesday.registerID, error));
    // The row is gone by now, so the date and the class in the message can come only from the ID
    // that was asked for.
    EXPECT_FAILS_WITH(CClassRegister::readClassRegister(wednesday.registerID, read, error),
                      L"The Register of 05-Feb-2020 for C7 is not enabled");
}

TEST_F(ClassRegistersTest, HaveTheirStoredForm)
{
    ASSERT_OK(CClassRegister::insertClassRegister(wednesday, error));
    EXPECT_EQ(createTextOf("ClassRegister01"),
              "CREATE TABLE ClassRegister01(RegisterID text primary key not null, Year text not null, "
              "TermID text not null, ProgrammeID text not null, StreamID text not null, ClassID text not null, "
              "Attendance text, AttendanceRatio text, Notes text, Date text not null, Attachments text not null, "
              "CreatedBy text not null, DateCreated text not null, ModifiedBy text not null, "
              "DateModified text not null, Other1 text, Other2 text, Other3 text, Other4 text, Other5 text, "
              "Other6 text, Other7 text, Other8 text, Other9 text, Other10 text)");
    // A text is its length and then two bytes for each character, low byte first: ř, U+0159, is 1
    // and then 59 01. The `s` suffix matters, as a plain literal would end at the first zero byte.
    EXPECT_EQ(archiveOf("SELECT Attendance FROM ClassRegister01"), "0 0 2 0 0 0 1 A\0 0 0 1 0  1 B\0 0 1 \x59\x01"s);
    EXPECT_EQ(archiveOf("SELECT Attachments FROM ClassRegister01"), "0 0 1 0 0 0 1 f\0 4 0 0 127 -128 -1"s);

    server.sql("UPDATE ClassRegister01 SET Attendance = 'damaged'");
    // One unreadable attendance fails the whole overview, so a caller never gets counts that
    // silently lack a day.
    EXPECT_FAILS_WITH(CClassRegister::readRegisterOverview(L"T2", L"C7", overview, error), L"zlib error");
}

TEST_F(ClassRegistersTest, TheOverviewCountsTheTermAndKeepsADeletedStudent)
{
    ASSERT_OK(CClassRegister::readRegisterOverview(L"T2", L"C7", overview, error));
    EXPECT_THAT(overview, IsEmpty());

    ASSERT_OK(CStudent::insertStudents({{L"S1", L"Mary", L"Ann", L"O'Neil"}, {L"S2", L"Jiří", L"", L"Novák"}}, error));
    // No student record is stored for "Gone", so the overview has to take that student from the
    // registers alone.
    take(L"T2", L"C7", L"05-Feb-2020", {{L"S2", {true}}, {L"Gone", {true}}, {L"S1", {false, L"Ill"}}});
    // S1 is entered twice on this day, and both entries count.
    take(L"T2", L"C7", L"06-Feb-2020", {{L"Gone", {false}}, {L"S1", {true}}, {L"S1", {true}}});
    // The same student in another term, and below in another class, must not reach the counts for
    // T2 and C7.
    take(L"T1", L"C7", L"05-Feb-2020", {{L"S1", {false}}});
    take(L"T2", L"C8", L"05-Feb-2020", {{L"S1", {false}}});

    const auto requestsBefore = requestCount();
    ASSERT_OK(CClassRegister::readRegisterOverview(L"T2", L"C7", overview, error));
    // Two registers and three students take two requests, so a query made for each student or each
    // day would show here.
    EXPECT_EQ(requestCount() - requestsBefore, 2u);
    // The numbers are present, absent and total. S1 is absent on the 5th and entered as present
    // twice on the 6th, which gives 2, 1 and 3. First and second name are joined, and an empty
    // second name leaves no trailing space.
    EXPECT_THAT(overview, ElementsAre(Pair(L"Gone", Line{L"", L"", L"Gone", 1, 1, 2}),
                                      Pair(L"S1", Line{L"Mary Ann", L"O'Neil", L"S1", 2, 1, 3}),
                                      Pair(L"S2", Line{L"Jiří", L"Novák", L"S2", 1, 0, 1})));
}

TEST_F(ClassRegistersTest, TheOverviewFailsWhenTheStudentsCannotBeRead)
{
    take(L"T2", L"C7", L"05-Feb-2020", {{L"S1", {true}}});
    // A student table without the expected columns makes the read of the names fail while the
    // registers themselves can still be read.
    server.sql("CREATE TABLE Students03(Unknown text)");
    EXPECT_FAILS_WITH(CClassRegister::readRegisterOverview(L"T2", L"C7", overview, error), L"No such column");
}

TEST_F(ClassRegistersTest, HoldALargeAttachmentThatDoesNotCompress)
{
    auto& contents = wednesday.attachments.front().contents;
    contents.resize(1024 * 1024);
    // The generator keeps its default seed, so the bytes are the same in each run, and being
    // random they leave compression nothing to shorten.
    std::ranges::generate(contents, [random = std::mt19937{}]() mutable { return static_cast<signed char>(random()); });
    ASSERT_OK(CClassRegister::insertClassRegister(wednesday, error));
    ASSERT_OK(CClassRegister::readClassRegister(wednesday.registerID, read, error));
    // EXPECT_TRUE keeps the megabyte of contents out of a failure's message.
    EXPECT_TRUE(read == wednesday);
}

TEST(AttendanceRatioTest, IsTheShareOfEntriesPresentWithSixDecimals)
{
    const AttendanceEntry present{L"A", {true}};
    const AttendanceEntry absent{L"B", {false, L"Ill"}};
    // Without entries there is no share to compute, and the empty text keeps this apart from a day
    // on which everybody was absent, "0.000000".
    EXPECT_EQ(attendanceRatio({}), L"");
    EXPECT_EQ(attendanceRatio({present, present, present, absent}), L"0.750000");
    EXPECT_EQ(attendanceRatio({present, absent, absent}), L"0.333333");
    EXPECT_EQ(attendanceRatio({absent}), L"0.000000");
    EXPECT_EQ(attendanceRatio({present}), L"1.000000");
}

/// Another client writes between what the enabling or the disabling found and what it writes.
TEST_F(ClassRegistersTest, AnEnablingIsMadeOfTheTermAndClassAsStoredAndFindsARegisterEnabledMeanwhile)
{
    // Collects the term end seen by each call of `make`, which shows how often the register was
    // made and of which state of the term.
    std::vector<std::wstring> termEnds;
    const CClassRegister::MakeRegister make = [&](const CTerm::term& term, const CClass::classInfo& classInfo,
                                                  Register& record, std::wstring&) {
        termEnds.push_back(term.termEnd);
        record = {.termID = term.termID, .classID = classInfo.classID, .date = L"05-Feb-2026"};
        record.createdBy = L"mine";
        return true;
    };
    Register stored;
    bool theirs = true;
    // The term changes after `make` has used it but before the insert arrives, so the register
    // made first must not be stored.
    beforeTheRequestWith("INSERT INTO ClassRegister01",
                         [&] { server.sql("UPDATE Term03 SET TermEnd = '01-Feb-2026' WHERE TermID = 'T1'"); });
    ASSERT_OK(CClassRegister::enableRegister(L"T1", L"C7", L"05-Feb-2026", make, stored, theirs, error));
    EXPECT_THAT(termEnds, ElementsAre(L"03-Apr-2026", L"01-Feb-2026")) << "Made again of the term as it is now";
    EXPECT_FALSE(theirs);
    EXPECT_EQ(stored.registerID, L"T1 <C7> 05-Feb-2026");

    // Here the other client stores a register for the same class and day first. The enabling still
    // succeeds, but hands back their register and sets `theirs`.
    beforeTheRequestWith("INSERT INTO ClassRegister01", [&] { take(L"T1", L"C8", L"05-Feb-2026", {{L"A", {true}}}); });
    ASSERT_OK(CClassRegister::enableRegister(L"T1", L"C8", L"05-Feb-2026", make, stored, theirs, error));
    EXPECT_TRUE(theirs);
    EXPECT_EQ(stored.attendance, (std::vector<AttendanceEntry>{{L"A", {true}}}));
    // One register for C7 and one for C8: the register that lost was not added beside the other.
    EXPECT_EQ(rowCount("ClassRegister01"), 2);
}

TEST_F(ClassRegistersTest, ADisablingDeletesOnlyTheRegisterAsShownAndWhereItsClassAllowsIt)
{
    take(L"T1", L"C7", L"05-Feb-2026", {});
    Register shown;
    ASSERT_OK(CClassRegister::readClassRegister(L"T1 <C7> 05-Feb-2026", shown, error));
    Register stored;
    bool changed = true;

    // Changes the register after it was read into `shown`, so what the user saw is no longer what
    // is stored.
    server.sql("UPDATE ClassRegister01 SET Notes = 'Fire drill'");
    // The call succeeds without deleting anything: `changed` tells the caller so, and `stored`
    // brings the present register to show instead.
    ASSERT_OK(CClassRegister::disableRegister(shown.registerID, L"C7", &shown, {}, stored, changed, error));
    EXPECT_TRUE(changed);
    EXPECT_EQ(stored.notes, L"Fire drill");
    EXPECT_EQ(rowCount("ClassRegister01"), 1);

    const CClassRegister::MayDisable refuse = [](const CClass::classInfo&, std::wstring& refusal) {
        refusal = L"Not his";
        return false;
    };
    // `stored` matches the row by now, so the refusal can come only from the rule about the class,
    // whose text becomes the error.
    EXPECT_FAILS_WITH(
        CClassRegister::disableRegister(stored.registerID, L"C7", &stored, refuse, stored, changed, error), L"Not his");
    EXPECT_EQ(rowCount("ClassRegister01"), 1);
    // The same object is the register as shown and the output, so the comparison has to be made
    // before the output is written.
    ASSERT_OK(CClassRegister::disableRegister(stored.registerID, L"C7", &stored, {}, stored, changed, error));
    EXPECT_FALSE(changed);
    EXPECT_EQ(rowCount("ClassRegister01"), 0);
}

/// A register keeps one attachment: the attachments are one field, so one added beside another user's is refused as a
/// change of the same field, and a second Save stores the user's alone.
TEST_F(ClassRegistersTest, AnAttachmentAddedBesideOneThatAnotherUserAddedIsRefused)
{
    // Both users start from a register without attachments, so each adds one to the same empty
    // field.
    wednesday.attachments.clear();
    ASSERT_OK(CClassRegister::insertClassRegister(wednesday, error));
    Register theirs = wednesday;
    theirs.attachments = {{L"theirs.pdf", {1}}};
    Register mine = wednesday;
    mine.attachments = {{L"mine.pdf", {2}}};
    ASSERT_OK(CClassRegister::updateClassRegister(wednesday, theirs, {}, error));

    EditClash<Register> clash;
    error.clear();
    EXPECT_FALSE(CClassRegister::updateClassRegister(wednesday, mine, {}, error, {}, &clash));
    EXPECT_THAT(clash.fields, ElementsAre(FormField{"Attachments"}));
    ASSERT_OK(CClassRegister::readClassRegister(wednesday.registerID, read, error));
    EXPECT_EQ(read.attachments, theirs.attachments);

    // With the stored register as the base, their attachment is what this user knowingly replaces,
    // so there is no clash any more.
    ASSERT_OK(CClassRegister::updateClassRegister(clash.stored, mine, {}, error));
    ASSERT_OK(CClassRegister::readClassRegister(wednesday.registerID, read, error));
    EXPECT_EQ(read.attachments, mine.attachments);
}
