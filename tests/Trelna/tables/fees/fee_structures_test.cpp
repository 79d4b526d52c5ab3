/*
 * Checks how fee structures are stored, read, updated and deleted on three levels: stream, class
 * and student. The fixture stores a term, classes and students, and holds one structure for each
 * level, built from the same fees. A read rebuilds the instalments when the term's dates no longer
 * match those stored with the structure, so several tests move the term before they read. Further
 * tests remove a structure or the record it is stored under, and check which writes are then
 * refused and which still go through.
 */
#include "../parents_fixture.h"
#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/fees/fee_structures.h"
#include "Trelna/tables/terms.h"
#include "column_texts.h"
#include "support/server/server_test.h"

using namespace std::string_literals;
using testing::ElementsAre;
using testing::Pair;

namespace {

// Inherits the table classes of the three levels so that tests can call their functions
// unqualified.
class FeeStructuresTest : public ServerTest,
                          protected CStreamFeeStructure,
                          protected CClassFeeStructure,
                          protected CStudentFeeStructure {
protected:
    void SetUp() override
    {
        // The term is inserted from the member, with its dates, because the instalments depend on
        // them and tests later move them through the same member. That is why storeParents gets an
        // empty list in its first place.
        ASSERT_OK(CTerm::insertTerm(term, error));
        storeParents({}, {L"1 Green", L"1 Blue", L"2 Blue"}, {}, {L"S1", L"S2", L"S3", L"S4"}, true);
    }

    // These calls name no structure to add to, so none is required. Tests that need that check
    // pass the parent explicitly to the insert.
    void insertAllLevels()
    {
        ASSERT_OK(insertStreamFeeStructure(ofStream, error));
        ASSERT_OK(insertClassFeeStructure(ofClass, error));
        ASSERT_OK(insertStudentFeeStructure(ofStudent, error));
    }

    // Takes the fees as they are at the time of the call. A test that edits fees first therefore
    // gets a structure with the edited values, which is handy for building expectations.
    studentFeeStructure structureOf(const std::wstring& classID, const std::wstring& studentID) const
    {
        return {fees, studentFeeKey(L"T1", classID, studentID), classID, studentID};
    }

    // The members below are initialised in the order of their declaration: fees reads the term's
    // dates, and the three structures copy fees. Moving one above what it reads would use an
    // object not yet constructed.
    CTerm::term term{L"T1", L"2021", L"Autumn", L"01-Sep-2021", L"30-Nov-2021"};

    // One instalment although `split` is 2: what is stored holds for as long as the term's dates do.
    FeeStructure fees{L"2021",
                      L"T1",
                      L"Kč",
                      true,
                      L"0",
                      {{L"ř'", L"9"}},
                      2,
                      true,
                      term.termStart,
                      term.termEnd,
                      {{1500, 0.25, L"a", L"b"}}};
    // These are copies made at construction, so changing fees or term within a test does not reach
    // them.
    streamFeeStructure ofStream{fees, feeStructureKey(L"T1", L"Form 1"), L"Form 1"};
    classFeeStructure ofClass{fees, feeStructureKey(L"T1", L"1 Green"), L"1 Green", L"Form 1"};
    studentFeeStructure ofStudent = structureOf(L"1 Green", L"S1");

    streamFeeStructure readStream;
    classFeeStructure readClass;
    studentFeeStructure readStudent;
};

} // namespace

TEST_F(FeeStructuresTest, HaveTheirStoredForm)
{
    insertAllLevels();
    // Level, holder columns, fixed items column and expected key. The items column has to be
    // spelled out because the stream's name for it leaves out the level, while the other two
    // include it.
    const std::tuple<std::string, std::string, std::string, std::string> levels[] = {
        {"Stream", "Stream", "FixedFeeItems", "T1 <Form 1>"},
        {"Class", "ClassID StreamID", "FixedClassFeeItems", "T1 <1 Green>"},
        {"Student", "ClassID StudentID", "FixedStudentFeeItems", "T1 <1 Green> S1"},
    };
    for (const auto& [level, holder, fixedItems, key] : levels) {
        const std::string table = level + "FeeStructure01", prefix = level + "FeeStruct";
        const auto select = [&](const std::string& name) { return "SELECT " + prefix + name + " FROM " + table; };
        const std::string names = "Year TermID " + holder + " Currency ChargePerCourse " + fixedItems +
                                  " Split SplitFixed TermStart TermEnd PaymentItems " + tenSpares;
        EXPECT_EQ(createTextOf(table), "CREATE TABLE " + table + "(" + prefix + "ID text primary key not null" +
                                           columnTexts(names, prefix) + ")");
        EXPECT_EQ(scalar(select("ID")), key);
        EXPECT_EQ(scalar(select("SplitFixed")), "true");
        // A text is stored as its length and then two bytes a character, low byte first: ř is
        // U+0159 and gives 59 01. The s suffix keeps the zero bytes, at which a plain literal
        // would end when converted to a string.
        EXPECT_EQ(archiveOf(select(fixedItems)), "0 0 1 0 0 0 2 \x59\x01'\0 1 9\0"s);
        // Amounts are written with 17 digits after the point, more than a double needs to come
        // back unchanged.
        EXPECT_EQ(archiveOf(select("PaymentItems")),
                  "0 0 1 0 0 0 1.50000000000000000e+03 2.50000000000000000e-01 1 a\0 1 b\0"s);
    }
}

TEST_F(FeeStructuresTest, AreReadProbedCountedAndDeletedAtEachLevel)
{
    // The argument is both the expected count and, as 0 or 1, whether the structures are present.
    // Called before the first insert, it also shows that probing and counting succeed when nothing
    // has been stored.
    const auto expectStored = [&](int expected) {
        std::array<Presence, 3> presences{};
        ASSERT_OK(probeStreamFeeStructure(ofStream.streamFeeStructID, presences[0], error));
        ASSERT_OK(probeClassFeeStructure(ofClass.classFeeStructID, presences[1], error));
        ASSERT_OK(probeStudentFeeStructure(ofStudent.studentFeeStructID, presences[2], error));
        EXPECT_THAT(presences, testing::Each(expected ? Presence::present : Presence::absent));

        // Starting at -1 makes a count that was never written differ from a genuine 0.
        std::array<int, 5> counts{-1, -1, -1, -1, -1};
        ASSERT_OK(countStreamFeeStructuresOfTerm(L"T1", counts[0], error));
        ASSERT_OK(countClassFeeStructuresOfStream(L"T1", L"Form 1", counts[1], error));
        ASSERT_OK(countStudentFeeStructuresOfClass(L"T1", L"1 Green", counts[2], error));
        // Another stream and an empty class have no structures at any point, so these two stay 0
        // and show that the counts are filtered.
        ASSERT_OK(countClassFeeStructuresOfStream(L"T1", L"Form 2", counts[3], error));
        ASSERT_OK(countStudentFeeStructuresOfClass(L"T1", L"", counts[4], error));
        EXPECT_THAT(counts, ElementsAre(expected, expected, expected, 0, 0));
    };
    expectStored(0);
    insertAllLevels();
    expectStored(1);

    ASSERT_OK(readStreamFeeStructure(ofStream.streamFeeStructID, readStream, error));
    ASSERT_OK(readClassFeeStructure(ofClass.classFeeStructID, readClass, error));
    ASSERT_OK(readStudentFeeStructure(ofStudent.studentFeeStructID, readStudent, error));
    EXPECT_EQ(std::tie(readStream, readClass, readStudent), std::tie(ofStream, ofClass, ofStudent));

    ASSERT_OK(deleteStreamFeeStructure(ofStream.streamFeeStructID, error));
    ASSERT_OK(deleteClassFeeStructure(ofClass.classFeeStructID, error));
    ASSERT_OK(deleteStudentFeeStructure(ofStudent.studentFeeStructID, error));
    expectStored(0);
    // Deleting the last row does not bring back the lenient read of a table that does not exist
    // yet: the missing key is now an error.
    EXPECT_FAILS_WITH(readClassFeeStructure(ofClass.classFeeStructID, readClass, error), unexpectedResults);
}

TEST_F(FeeStructuresTest, AnUpdateWritesTheFeesInOneStatementAndKeepsTheCurrency)
{
    insertAllLevels();
    // The term moves first and the changed structure carries the new dates, so the later read
    // finds them equal and leaves the instalments as stored.
    term.termStart = L"02-Sep-2021";
    term.termEnd = L"29-Nov-2021";
    ASSERT_OK(CTerm::updateTerm(term, {}, error));

    // Of a term that exists too, as an update is made only while the record's term does.
    storeParents({L"T9"});
    // Year, term and currency differ from the stored row, and class and stream are left empty.
    // None of these may be written, as the expected record below shows.
    classFeeStructure changed{{L"1999", L"T9", L"USD", true, L"", {}, -2, false, term.termStart, term.termEnd},
                              ofClass.classFeeStructID};
    std::vector<int> progress;
    const auto requestsBefore = requestCount();
    ASSERT_OK(updateClassFeeStructure(
        ofClass, changed, [&](int percent) { progress.push_back(percent); }, error));
    EXPECT_EQ(requestCount() - requestsBefore, 2u) << "The row as it is stored, and one statement that writes it";
    // Nine steps, with percentages cut to whole numbers: 8 * 100 / 9 gives 88.
    EXPECT_THAT(progress, ElementsAre(11, 22, 33, 44, 55, 66, 77, 88, 100));

    ASSERT_OK(readClassFeeStructure(ofClass.classFeeStructID, readClass, error));
    // The switch after the currency was passed as true but reads back as false. The table has one
    // ChargePerCourse column, which holds the text after the switch: empty reads as false, while
    // the fixture's 0 reads as true. The split of -2 is returned untouched because the dates
    // match.
    EXPECT_EQ(readClass,
              (classFeeStructure{{L"2021", L"T1", L"Kč", false, L"", {}, -2, false, term.termStart, term.termEnd},
                                 ofClass.classFeeStructID,
                                 L"1 Green",
                                 L"Form 1"}));
    EXPECT_EQ(archiveOf("SELECT ClassFeeStructPaymentItems FROM ClassFeeStructure01"), "0 0 0 0");
}

TEST_F(FeeStructuresTest, InstalmentsFollowAMovedTermWithoutBeingWrittenBack)
{
    // A split of 0 shows that rebuilding raises it to 1; with unmoved dates it would not be
    // recalculated.
    ofStream.split = 0;
    insertAllLevels();
    ASSERT_OK(insertStudentFeeStructure(structureOf(L"1 Green", L"S2"), error));
    ASSERT_OK(insertStudentFeeStructure(structureOf(L"1 Blue", L"S3"), error));
    term.termEnd = L"21-Sep-2021";
    ASSERT_OK(CTerm::updateTerm(term, {}, error));

    ASSERT_OK(readStreamFeeStructure(ofStream.streamFeeStructID, readStream, error));
    EXPECT_EQ(readStream.split, 1);
    // The row keeps the old end date, so the rebuilt plan exists in the record that was read and
    // not in the table.
    EXPECT_EQ(scalar("SELECT StreamFeeStructTermEnd FROM StreamFeeStructure01"), "30-Nov-2021");

    // A student's own plan keeps what his courses cost, 0.25 in all, and is in whole cents.
    fees.termEnd = term.termEnd;
    // The fixed fee of 9 is halved to 4.50, and the stored course cost of 0.25 splits into 0.13
    // and 0.12. The term now runs 20 days, so the second half falls due 10 days after the start,
    // on 11 September.
    fees.paymentItems = {{4.5, 0.13, L"4.63", L"01-Sep-2021"}, {4.5, 0.12, L"4.62", L"11-Sep-2021"}};
    ASSERT_OK(readStudentFeeStructure(ofStudent.studentFeeStructID, readStudent, error));
    EXPECT_EQ(readStudent, structureOf(L"1 Green", L"S1"));

    std::map<std::wstring, studentFeeStructure> structures;
    // Two requests cover both students and the moved term's dates. S3 is in 1 Blue and must not
    // appear in the map.
    const auto requestsBefore = requestCount();
    ASSERT_OK(readStudentFeeStructuresOfClass(L"T1", L"1 Green", structures, error));
    EXPECT_EQ(requestCount() - requestsBefore, 2u);
    EXPECT_THAT(structures, ElementsAre(Pair(L"S1", readStudent), Pair(L"S2", structureOf(L"1 Green", L"S2"))));
}

TEST_F(FeeStructuresTest, WithNothingToReadOnlyTheListsAreEmptied)
{
    // An empty key or a table that does not exist yet is a successful read, but it clears just the
    // two lists. The other members keep what the caller had in them, so a reused record can still
    // show the previous structure's values.
    streamFeeStructure expected = ofStream;
    expected.fixedFeeItems.clear();
    expected.paymentItems.clear();
    for (const wchar_t* key : {L"", L"before the table exists"}) {
        readStream = ofStream;
        ASSERT_OK(readStreamFeeStructure(key, readStream, error));
        EXPECT_EQ(readStream, expected);
    }
}

TEST_F(FeeStructuresTest, ALostListOrTermFailsTheRead)
{
    insertAllLevels();
    // An empty text is not an empty list, which is stored as 0 0 0 0. The read has to fail rather
    // than report a structure without fees.
    server.sql("UPDATE StreamFeeStructure01 SET StreamFeeStructFixedFeeItems = ''");
    EXPECT_FALSE(readStreamFeeStructure(ofStream.streamFeeStructID, readStream, error));
    EXPECT_NE(error, L"");

    // The class's row is intact, yet its read fails, since the term's current dates are needed to
    // decide whether the instalments still hold.
    ASSERT_OK(CTerm::deleteTerm(L"T1", error));
    EXPECT_FAILS_WITH(readClassFeeStructure(ofClass.classFeeStructID, readClass, error),
                      L"The Term/Semester T1 no longer exists");
}

TEST_F(FeeStructuresTest, AClassesStructuresAtAllLevelsAreReadTogether)
{
    FeeStructuresOfClass structures;
    ASSERT_OK(readFeeStructuresOfClass(L"T1", L"Form 1", L"1 Green", structures, error)) << "No table yet";
    EXPECT_FALSE(structures.streamFees || structures.classFees);

    insertAllLevels();
    // A row whose key names another student is not his.
    studentFeeStructure misfiled = structureOf(L"1 Green", L"S2");
    // The row says S2 while its key says S3, so it is listed under neither and S1 remains the one
    // student expected below.
    misfiled.studentFeeStructID = studentFeeKey(L"T1", L"1 Green", L"S3");
    ASSERT_OK(insertStudentFeeStructure(misfiled, error));
    ASSERT_OK(insertStudentFeeStructure(structureOf(L"2 Blue", L"S4"), error));
    term.termEnd = L"31-Dec-2021";
    ASSERT_OK(CTerm::updateTerm(term, {}, error));

    ASSERT_OK(readFeeStructuresOfClass(L"T1", L"Form 1", L"1 Green", structures, error));
    ASSERT_TRUE(structures.streamFees && structures.classFees);
    EXPECT_EQ(structures.streamFees->stream, L"Form 1");
    EXPECT_EQ(structures.classFees->termEnd, L"31-Dec-2021") << "The instalments follow the term";
    // One instalment was stored with a split of 2. Two here prove that the plan was rebuilt for
    // the moved term.
    EXPECT_EQ(structures.classFees->paymentItems.size(), 2U);
    EXPECT_THAT(structures.studentFees, ElementsAre(Pair(L"S1", testing::_)));

    // The same object is filled again, so the structures of the first class must be cleared. Of 2
    // Blue there is just S4's.
    ASSERT_OK(readFeeStructuresOfClass(L"T1", L"Form 2", L"2 Blue", structures, error));
    EXPECT_FALSE(structures.streamFees || structures.classFees);
    EXPECT_EQ(structures.studentFees.size(), 1U);
}

/// A class's structure adds to its stream's, and a student's to his class's: each is stored only while the one it adds
/// to exists, and that one is deleted only while none adds to it, each checked in the statement that writes.
TEST_F(FeeStructuresTest, AStructureIsAddedOnlyToOneThatExistsAndThatOneIsDeletedOnlyWhileNoneIs)
{
    // One row for each pair of neighbouring levels. Inherited means the structure that is added
    // to, inheriting the one that adds to it.
    const struct {
        const char* level;
        std::function<bool(std::wstring& error)> storeInherited;
        std::function<bool(std::wstring& error)> storeInheriting;
        // Reports in counts how many structures still add to the one to be deleted, one number for
        // each check passed in.
        std::function<bool(std::vector<int>& counts, std::wstring& error)> deleteInherited;
        std::string inheritedRows, inheritingRows;
        std::wstring gone;
    } levels[]{
        {"Stream", [&](auto& error) { return insertStreamFeeStructure(ofStream, error); },
         [&](auto& error) {
             return insertClassFeeStructure(ofClass, {CStreamFeeStructure::asParent(L"T1", L"Form 1")}, error);
         },
         [&](auto& counts, auto& error) {
             return deleteUnusedStreamFeeStructure(ofStream.streamFeeStructID, {structuresOfStream(L"T1", L"Form 1")},
                                                   counts, error);
         },
         "StreamFeeStructure01", "ClassFeeStructure01", L"The Fee Structure of Stream Form 1 no longer exists"},
        {"Class", [&](auto& error) { return insertClassFeeStructure(ofClass, error); },
         [&](auto& error) {
             return insertStudentFeeStructure(ofStudent, {CClassFeeStructure::asParent(L"T1", L"1 Green")}, error);
         },
         [&](auto& counts, auto& error) {
             return deleteUnusedClassFeeStructure(ofClass.classFeeStructID, {structuresOfClass(L"T1", L"1 Green")},
                                                  counts, error);
         },
         "ClassFeeStructure01", "StudentFeeStructure01", L"The Fee Structure of Class 1 Green no longer exists"},
    };
    for (const auto& level : levels) {
        SCOPED_TRACE(level.level);
        // Nothing to add to has been stored yet, so the insert is refused by name and leaves no
        // row.
        EXPECT_FAILS_WITH(level.storeInheriting(error), level.gone);
        EXPECT_EQ(rowCount(level.inheritingRows), 0);

        ASSERT_OK(level.storeInherited(error));
        ASSERT_OK(level.storeInheriting(error));
        std::vector<int> counts;
        // A deletion held back by a dependent structure still returns success. The caller has to
        // look at the count, here 1, to know that the row is still there.
        ASSERT_OK(level.deleteInherited(counts, error));
        EXPECT_THAT(counts, ElementsAre(1));
        EXPECT_EQ(rowCount(level.inheritedRows), 1);

        // Besides freeing the structure for deletion, this leaves no class structure behind from
        // the first round, which the second round needs for its refused insert.
        server.sql("DELETE FROM " + level.inheritingRows);
        ASSERT_OK(level.deleteInherited(counts, error));
        EXPECT_THAT(counts, ElementsAre(0));
        EXPECT_EQ(rowCount(level.inheritedRows), 0);
    }
}

/// As a file of an earlier release may hold them: a structure whose stream's or class's structure has gone since.
TEST_F(FeeStructuresTest, AnEditNeedsNotTheStructureThatItAddedTo)
{
    insertAllLevels();
    // An update takes the record as it was stored and the edited one, so the originals are copied
    // before the edit.
    const auto storedClass = ofClass;
    const auto storedStudent = ofStudent;
    server.sql("DELETE FROM StreamFeeStructure01");
    ofClass.fixedFeeItems = {{L"Edited", L"1"}};
    ASSERT_OK(updateClassFeeStructure(storedClass, ofClass, {}, error));
    server.sql("DELETE FROM ClassFeeStructure01");
    ofStudent.fixedFeeItems = {{L"Edited", L"2"}};
    ASSERT_OK(updateStudentFeeStructure(storedStudent, ofStudent, {}, error));

    ASSERT_OK(readStudentFeeStructure(ofStudent.studentFeeStructID, readStudent, error));
    // The term has not moved, so the stored instalments come back as they were, although the fixed
    // items changed.
    EXPECT_EQ(readStudent, ofStudent);
}

namespace {

/// What another client deletes while an editor holds a structure of one of the levels: 0 the stream's, 1 the class's,
/// 2 the student's.
struct GoneWhileEdited {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    int level;
    // What follows DELETE FROM, which may include a WHERE to remove a single row.
    std::string deleted;
    std::wstring refusal;
};

// Reuses the fixture's term, classes, students and structures for each row of the table below.
class EditedFeeStructureTest : public FeeStructuresTest, public testing::WithParamInterface<GoneWhileEdited> {};

// For each level there are two cases: its own structure has gone, or the term, class or student it
// is stored under.
const GoneWhileEdited goneWhileEdited[]{
    {"StreamStructure", 0, "StreamFeeStructure01", L"The Fee Structure of Stream Form 1 no longer exists"},
    {"ClassStructure", 1, "ClassFeeStructure01", L"The Fee Structure of Class 1 Green no longer exists"},
    {"StudentStructure", 2, "StudentFeeStructure01", L"The Fee Structure of Student S1 no longer exists"},
    {"Term", 0, "Term03", L"The Term/Semester T1 no longer exists"},
    {"Class", 1, "Class06 WHERE ClassID = '1 Green'", L"The Class 1 Green no longer exists"},
    {"Student", 2, "Students03 WHERE StudentID = 'S1'", L"The Student S1 no longer exists"},
};

} // namespace

TEST_P(EditedFeeStructureTest, IsNoSuccessWhereTheStructureOrWhatItIsStoredUnderHasGone)
{
    const GoneWhileEdited& gone = GetParam();
    insertAllLevels();
    const auto storedStream = ofStream;
    const auto storedClass = ofClass;
    const auto storedStudent = ofStudent;
    ofStream.fixedFeeItems = ofClass.fixedFeeItems = ofStudent.fixedFeeItems = {{L"Edited", L"1"}};
    const std::pair<std::string, std::function<bool()>> levels[]{
        {"StreamFeeStructure01", [&] { return updateStreamFeeStructure(storedStream, ofStream, {}, error); }},
        {"ClassFeeStructure01", [&] { return updateClassFeeStructure(storedClass, ofClass, {}, error); }},
        {"StudentFeeStructure01", [&] { return updateStudentFeeStructure(storedStudent, ofStudent, {}, error); }},
    };
    // The level picks both the table to watch and the update to try; the other two updates are not
    // run.
    const auto& [table, edit] = levels[gone.level];

    server.sql("DELETE FROM " + gone.deleted);
    // Taken after the deletion and before the edit. Where the structure has gone, the update must
    // not insert it anew; where its parent has gone, the remaining row must stay unedited.
    const Rows before = server.sql("SELECT * FROM " + table);
    EXPECT_FAILS_WITH(edit(), gone.refusal);
    EXPECT_EQ(server.sql("SELECT * FROM " + table), before);
}

INSTANTIATE_TEST_SUITE_P(Gone, EditedFeeStructureTest, testing::ValuesIn(goneWhileEdited),
                         [](const auto& info) { return std::string{info.param.name}; });
