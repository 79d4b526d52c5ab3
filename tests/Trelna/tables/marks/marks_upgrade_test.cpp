/*
 * Builds the two older tables of marks by SQL, lets the upgrade move their rows into the current
 * table and reads them back through the ordinary reader. Each successful run clears away one old
 * table, so the upgrade is repeated until the detection finds none. A refused insert stands in for
 * a run that is cut off.
 */
#include "marks_fixture.h"
#include "platform/system/numbers.h"
#include "platform/system/text.h"

using testing::ElementsAre;

namespace {

// The old rows carry class details that differ from those of the stored class, so a result shows
// which of the two the upgrade used.
class MarksUpgradeTest : public MarksFixture {
protected:
    // Both old tables share the first nine columns and the sixteen slots; the argument adds what
    // just one of them has, starting with a comma. For the slot 3 each # becomes 03.
    void createOldTable(const std::string& name, const std::string& moreColumns)
    {
        std::string columns = "MarkID text primary key, Term, Course, StudentID, StudentProgramme, ClassID, "
                              "ClassYear, ClassStream, ClassName" +
                              moreColumns;
        for (int slot = 1; slot <= 16; ++slot)
            columns += replaceAll(", PaperName# text, PaperMark# real, PaperTotal# real, PaperPerc# real", "#",
                                  toNarrow(padWithZeros(slot, 2)));
        server.sql("CREATE TABLE " + name + "(" + columns + ")");
    }

    /// The first slot lacks its total; the paper in the last has a weight that a reader would clear.
    void addOldMark(const std::string& table, const std::string& id, const std::string& classID = "2026 Form 1 East")
    {
        // The columns named here exist in both old tables, so one statement serves either.
        server.sql("INSERT INTO " + table +
                   "(MarkID, Term, Course, StudentID, StudentProgramme, ClassID, ClassYear, ClassStream, ClassName, "
                   "PaperName01, PaperName16, PaperMark16, PaperTotal16, PaperPerc16) VALUES ('" +
                   id + "', 'T', 'Čeština (CZ)', 'S', 'Old (O)', '" + classID +
                   "', '2009', 'Form 9', 'West', "
                   "'Unused', 'Essay', 30, 50, 40)");
    }

    // The five values are the comments, the creator and creation date, and the modifier and
    // modification date. The course text is split into name and ID, and the essay lacks its weight
    // because 40 alone is not 100.
    void expectUpgraded(const std::wstring& id, const std::vector<std::wstring>& info)
    {
        CMarks::mark read;
        ASSERT_OK(CMarks::readMark(id, read, error));
        EXPECT_EQ(read, (CMarks::mark{id,
                                      L"T",
                                      L"S",
                                      east.classID,
                                      info[0],
                                      info[1],
                                      info[2],
                                      info[3],
                                      info[4],
                                      L"",
                                      {L"Čeština", L"CZ", {{L"Essay", L"30.0", L"50.0"}}}}))
            << id;
    }

    // True only if the detection itself succeeds and reports an old table.
    bool isUpgradeDue() { return CMarks::detectOldMarksTable(presence, error) && presence == Presence::present; }
};

} // namespace

TEST_F(MarksUpgradeTest, KeepsEveryRowOfBothOlderTablesAlsoWhenCutOff)
{
    createOldTable("Marks04", "");
    createOldTable("Marks05", ", Comments, CreatedBy, DateCreated, ModifiedBy, DateModified, Other");
    server.sql("CREATE TABLE MarkInfo01(MarkID, Comments, CreatedBy, DateCreated, ModifiedBy, DateModified, Other)");
    for (const auto* id : {"plain", "taken", "twice", "commented"})
        addOldMark("Marks04", id);
    addOldMark("Marks05", "newer");
    // For the table Marks04 these values are kept apart. The ID "twice" has two such rows, and its
    // mark is expected to end up with neither.
    server.sql("INSERT INTO MarkInfo01 VALUES ('commented', 'It''s fine', 'a', 'b', 'c', 'd', ''), "
               "('twice', '1', '', '', '', '', ''), ('twice', '2', '', '', '', '', '')");
    server.sql("UPDATE Marks05 SET Comments = 'Own', CreatedBy = 'e', DateCreated = 'f', ModifiedBy = 'g', "
               "DateModified = 'h'");
    // This creates the current table, on which the refusal below depends, and occupies the ID
    // "taken": the old row of that ID must not overwrite it.
    ASSERT_OK(CMarks::insertMarks({.MarkID = L"taken", .Comments = L"Current"}, {}, error));

    // The failing mark lies among the four of Marks04. The loop below expects two more runs, so
    // the failed one must have left both old tables in place.
    refuse("INSERT ON Marks06 WHEN new.MarkID = 'twice'");
    EXPECT_FAILS_WITH(CMarks::upgradeOldMarksTable(progress, error), L"Refused");
    EXPECT_THAT(reported, ElementsAre(25, 50, 75, 100));
    stopRefusing();

    // One run handles one table. If a run took both, the second round would find nothing due and
    // fail.
    for (int oldTables = 2; oldTables > 0; --oldTables) {
        ASSERT_TRUE(isUpgradeDue());
        ASSERT_OK(CMarks::upgradeOldMarksTable({}, error));
    }
    EXPECT_FALSE(isUpgradeDue());
    EXPECT_EQ(createTextOf("MarkInfo01"), "");

    expectUpgraded(L"plain", std::vector<std::wstring>(5));
    expectUpgraded(L"twice", std::vector<std::wstring>(5));
    expectUpgraded(L"commented", {L"It's fine", L"a", L"b", L"c", L"d"});
    expectUpgraded(L"newer", {L"Own", L"e", L"f", L"g", L"h"});
    EXPECT_EQ(scalar("SELECT Comments FROM Marks06 WHERE MarkID = 'taken'"), "Current");
    // The essay moves from the last slot to the first, as the paper without a total is dropped.
    // Its weight of 40 is kept in the row even though readers do not show it.
    EXPECT_EQ(scalar("SELECT PaperName01 || PaperPerc01 FROM Marks06 WHERE MarkID = 'plain'"), "Essay40.0");
}

// The upgrade does not refuse a mark for want of its class, as an insert would. It keeps the
// details in the old row, while a mark whose class exists takes them from the class as it is now.
TEST_F(MarksUpgradeTest, AMarkWhoseClassIsGoneKeepsItsOwnClassDetails)
{
    createOldTable("Marks04", "");
    addOldMark("Marks04", "orphan", "2009 Form 9 West");
    addOldMark("Marks04", "current");
    ASSERT_OK(CMarks::upgradeOldMarksTable({}, error));
    EXPECT_EQ(classDetailsIn("Marks06 WHERE MarkID = 'orphan'"), "Old (O)|2009|Form 9|West");
    EXPECT_EQ(classDetailsIn("Marks06 WHERE MarkID = 'current'"), "Junior (J)|2026|Form 1|East");
}
