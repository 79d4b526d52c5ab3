/*
 * Exercises the stored comments on a student's term and the bands from which such comments are
 * filled in. Term comments are taken through storing, reading, changing and deleting, then through
 * saves that meet another user's write, and finally through the upgrade from the older table. The
 * band tests cover the stored form, a delete that goes ahead only if the definition is still the
 * one shown, and the choice of a band for a figure. Conflicts are staged by running SQL on the
 * server just before a chosen request of this client, so the order of arming that hook and calling
 * the function matters.
 */
#include "../parents_fixture.h"
#include "Trelna/tables/marks/auto_fill_comments.h"
#include "Trelna/tables/marks/term_comments.h"
#include "marks_fixture.h"

using namespace std::string_literals;
using testing::ElementsAre;

namespace {

using TermComments = CStudentTermMarkComments;
using AutoFill = CStreamAutoFillComments;

class TermCommentsTest : public MarksFixture {
protected:
    void SetUp() override
    {
        MarksFixture::SetUp();
        storeParents({L"T1", L"T2"}, {L"C2", L"C3"});
        // Students holds one ID per line, hence the char(10). S9 is listed in both classes so that
        // its comments can be stored under either.
        server.sql("UPDATE Class06 SET Students = 'S1' || char(10) || 'S9' WHERE ClassID IN ('C2', 'C3')");
    }

    // The ten comment fields all differ, so two columns swapped on the way in or out would show in
    // a comparison. The apostrophe and the accented letters try the quoting and the encoding.
    TermComments::termComments first{makeTermCommentsId(L"T1", L"S9", L"C2"),
                                     L"T1",
                                     L"S9",
                                     L"C2",
                                     L"Jiří's best",
                                     L"a",
                                     L"b",
                                     L"c",
                                     L"d",
                                     L"Agreed",
                                     L"e",
                                     L"f",
                                     L"g",
                                     L"h"};
    TermComments::termComments read;
    std::vector<TermComments::termComments> list;
};

using AutoFillCommentsTest = ServerTest;

} // namespace

TEST_F(TermCommentsTest, AreStoredReadChangedAndDeleted)
{
    // The table comes into being with the first insert. Until then a read by key fails, while the
    // read of a student's list in a class succeeds.
    EXPECT_FAILS_WITH(TermComments::readTermComments(first.MarkID, read, error), L"No such table");
    ASSERT_OK(TermComments::readTermCommentsOfStudentInClass(L"S9", L"C2", list, error));

    // Each differs from the first record in one respect, the term or the class, so the two list
    // reads below show which of them they filter by.
    const TermComments::termComments laterTerm{L"later", L"T2", L"S9", L"C2"},
        otherClass{L"other", L"T1", L"S9", L"C3"};
    ASSERT_OK(TermComments::insertTermComments(first, error));
    ASSERT_OK(TermComments::insertAllTermComments({laterTerm, otherClass}, error));
    ASSERT_OK(TermComments::readTermCommentsOfStudentInClass(L"S9", L"C2", list, error));
    EXPECT_THAT(list, ElementsAre(first, laterTerm));
    ASSERT_OK(TermComments::readTermCommentsOfTerm(L"T1", {L"C2"}, list, error));
    EXPECT_THAT(list, ElementsAre(first));

    // The record is sent under the later row's key but still carries T1. The row read back has T2,
    // so an update writes the comments and leaves the stored term alone.
    auto changed = first;
    changed.MarkID = laterTerm.MarkID;
    ASSERT_OK(TermComments::updateTermComments(changed, progress, error));
    EXPECT_THAT(reported, ElementsAre(10, 20, 30, 40, 50, 60, 70, 80, 90, 100));
    changed.TermID = laterTerm.TermID;
    ASSERT_OK(TermComments::readTermComments(laterTerm.MarkID, read, error));
    EXPECT_EQ(read, changed);

    ASSERT_OK(TermComments::deleteTermComments(laterTerm.MarkID, error));
    // A missing row is no error: the read succeeds and gives an empty record, replacing what the
    // variable held from the read before.
    ASSERT_OK(TermComments::readTermComments(laterTerm.MarkID, read, error));
    EXPECT_EQ(read, TermComments::termComments{});
}

/// Another user writes the row just before this client writes its comment into it.
TEST_F(TermCommentsTest, EachWriterSavesHisOrHerOwnCommentIntoTheRowAsStored)
{
    using Writer = TermComments::Writer;
    // Without a column list the values must fill all 19 columns in order: four for the key and its
    // parts, six for each writer and three spare ones.
    const std::string theirRow = "INSERT INTO StudentTermMarkComments02 VALUES ('T1 <S9> C2', 'T1', 'S9', 'C2', "
                                 "'Theirs', 'cy', 'b', 'cy', 'd', '', '', '', '', '', '', '', '', '', '')";
    // A save is refused when the stored text of the writer's own comment is neither the one the
    // form opened with nor the one being saved. So 'Mine' over 'Mine' passes, and 'Mine' over
    // 'Theirs' does not. The other writer's comment plays no part, and whoever first wrote a
    // comment stays recorded as its creator.
    const struct {
        const char* what;
        bool stored; ///< When the form opened on `first`; else there was no row
        std::string theirs;
        Writer writer;
        std::wstring refusal;
        std::string kept; ///< The two comments, each with who wrote it first
    } cases[]{
        {"the head beside the instructor", true,
         "UPDATE StudentTermMarkComments02 SET ClassInstructorComments = 'Theirs'", Writer::schoolHead, L"",
         "Theirs|a|Mine|e"},
        {"the instructor beside the head", true, "UPDATE StudentTermMarkComments02 SET SchoolHeadComments = 'Theirs'",
         Writer::classInstructor, L"", "Mine|a|Theirs|e"},
        {"the same comment", true, "UPDATE StudentTermMarkComments02 SET ClassInstructorComments = 'Theirs'",
         Writer::classInstructor, L"The Class Instructor's comment of S9 was changed by another user meanwhile",
         "Theirs|a|Agreed|e"},
        {"the same comment alike", true, "UPDATE StudentTermMarkComments02 SET SchoolHeadComments = 'Mine'",
         Writer::schoolHead, L"", "Jiří's best|a|Mine|e"},
        {"a first comment beside the other's first", false, theirRow, Writer::schoolHead, L"", "Theirs|cy|Mine|me"},
        {"a first comment beside another first", false, theirRow, Writer::classInstructor,
         L"The Class Instructor's comment of S9 was changed by another user meanwhile", "Theirs|cy||"},
    };
    // Creates the table, without which the DELETE that begins the first round would fail.
    ASSERT_OK(TermComments::insertTermComments(first, error));
    for (const auto& [what, stored, theirs, writer, refusal, kept] : cases) {
        server.sql("DELETE FROM StudentTermMarkComments02");
        ASSERT_TRUE(!stored || TermComments::insertTermComments(first, error)) << error;
        // Between the form's read of the row and its write, or before its first comment is stored.
        beforeTheRequestWith(stored ? "UPDATE StudentTermMarkComments02" : "INSERT INTO StudentTermMarkComments02",
                             [&, theirs = theirs] { server.sql(theirs); });
        // A form that found no row knows just the key and its parts. Its blank comments are then
        // what the stored row is compared with, so a first comment can still join a row that
        // appeared meanwhile if its own half is blank there.
        const TermComments::termComments opened =
            stored ? first : TermComments::termComments{first.MarkID, L"T1", L"S9", L"C2"};
        TermComments::termComments saved;
        error.clear();
        EXPECT_EQ(TermComments::saveComment(opened, stored, writer, L"Mine", L"me", saved, {}, error), refusal.empty())
            << what;
        // An empty refusal is a prefix of any text, so this checks the message of the refused
        // cases alone; the line above checks success.
        EXPECT_THAT(error, testing::StartsWith(refusal)) << what;
        EXPECT_EQ(scalar("SELECT ClassInstructorComments || '|' || ClassInstructorCreatedBy || '|' || "
                         "SchoolHeadComments || '|' || SchoolHeadCreatedBy FROM StudentTermMarkComments02"),
                  kept)
            << what;
    }
}

TEST_F(TermCommentsTest, HaveTheirStoredForm)
{
    ASSERT_OK(TermComments::insertTermComments(first, error));
    // The key is made of the term, the student in angle brackets and the class. The upgrade below
    // takes the same form apart.
    EXPECT_EQ(scalar("SELECT MarkID FROM StudentTermMarkComments02"), "T1 <S9> C2");
    std::string columns = "MarkID text primary key not null, TermID text not null, StudentID text not null, "
                          "ClassID text not null, ";
    for (const std::string writer : {"ClassInstructor", "SchoolHead"})
        for (const auto* part : {"Comments", "CreatedBy", "DateCreated", "ModifiedBy", "DateModified", "Other"})
            columns += writer + part + " text not null, ";
    EXPECT_EQ(createTextOf("StudentTermMarkComments02"),
              "CREATE TABLE StudentTermMarkComments02(" + columns +
                  "Other1 text not null, Other2 text not null, Other3 text not null)");
}

TEST_F(TermCommentsTest, AnUpgradeTakesTheOldKeysApartAndGoesOnWhereItWasCutOff)
{
    // This row is in the new table before the upgrade, and the old table has the same key without
    // comments. It must come through with 'newer' in place, not blanked by the old row.
    ASSERT_OK(TermComments::insertTermComments({L"kept", L"T1", L"S1", L"C2", L"newer"}, error));
    server.sql("CREATE TABLE StudentTermMarkComments01(MarkID text primary key, ClassInstructorComments, "
               "ClassInstructorCreatedBy, ClassInstructorDateCreated, ClassInstructorModifiedBy, "
               "ClassInstructorDateModified, ClassInstructorOther, SchoolHeadComments, SchoolHeadCreatedBy, "
               "SchoolHeadDateCreated, SchoolHeadModifiedBy, SchoolHeadDateModified, SchoolHeadOther)");
    server.sql("INSERT INTO StudentTermMarkComments01 VALUES "
               "('T1 <S9> C2', 'Jiří''s best', 'a', 'b', 'c', 'd', '', 'Agreed', 'e', 'f', 'g', 'h', '')");
    // Just the key is given, so the comments are null here. The new columns are not null, and the
    // records expected below have empty texts instead. The keys lack a term, a student or both, or
    // have brackets in the class.
    server.sql("INSERT INTO StudentTermMarkComments01(MarkID) VALUES "
               "('kept'), ('S> C'), ('T <C'), ('C'), ('T <S> C <x> y')");

    // Refusing one row in the middle cuts the upgrade off. The old table must still be there
    // afterwards, since the second run reads from it.
    refuse("INSERT ON StudentTermMarkComments02 WHEN new.MarkID = 'T <C'");
    EXPECT_FAILS_WITH(upgradeTermMarkCommentsTable({}, error), L"Refused");
    ASSERT_OK(probeStudentTermMarkComments01Table(presence, error));
    EXPECT_EQ(presence, Presence::present);
    stopRefusing();
    ASSERT_OK(upgradeTermMarkCommentsTable(progress, error));
    // The second run counts all six old rows, 'kept' included: 1 of 6 is 16, 2 of 6 is 33, each
    // rounded down.
    EXPECT_THAT(reported, ElementsAre(16, 33, 50, 66, 83, 100));

    // The first bracket of each kind divides the key, so later ones stay in the class: 'T <S> C
    // <x> y' gives T, S and 'C <x> y'. A part whose bracket is missing comes out empty.
    const TermComments::termComments expected[] = {first,
                                                   {L"kept", L"T1", L"S1", L"C2", L"newer"},
                                                   {L"S> C", L"", L"S", L"C"},
                                                   {L"T <C", L"T", L"", L"C"},
                                                   {L"C", L"", L"", L"C"},
                                                   {L"T <S> C <x> y", L"T", L"S", L"C <x> y"}};
    for (const auto& record : expected) {
        ASSERT_OK(TermComments::readTermComments(record.MarkID, read, error));
        EXPECT_EQ(read, record) << record.MarkID;
    }
    // The old table goes once its rows are across, which marks the upgrade as done.
    ASSERT_OK(probeStudentTermMarkComments01Table(presence, error));
    EXPECT_EQ(presence, Presence::absent);
}

TEST_F(AutoFillCommentsTest, AreStoredInTheirFormReadAndDeleted)
{
    const AutoFill::entry entry{{{50, L"ř'"}, {100, L""}}, false};
    // Starts out filled, so that the read has to clear the bands when nothing is stored for the
    // form.
    AutoFill::entry read = entry;
    ASSERT_OK(AutoFill::readStreamAutoFillComments(L"Form 1", read, error));
    EXPECT_EQ(read, (AutoFill::entry{{}, false}));

    ASSERT_OK(AutoFill::insertStreamAutoFillComments(L"Form 1", entry, error));
    EXPECT_EQ(createTextOf("StreamAutoFillComments02"),
              "CREATE TABLE StreamAutoFillComments02(StreamAutoFillCommentsID text primary key not null, "
              "Comments text not null, StreamAutoFillCommentsInfo1 text, StreamAutoFillCommentsInfo2 text, "
              "StreamAutoFillCommentsInfo3 text)");
    // The s suffix keeps the whole literal: it contains a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(archiveOf("SELECT Comments FROM StreamAutoFillComments02"), "0 0 0 0 2 0 0 0 50 2 \x59\x01'\0 100 0  0"s);
    read = {};
    ASSERT_OK(AutoFill::readStreamAutoFillComments(L"Form 1", read, error));
    EXPECT_EQ(read, entry);

    // The column holds compressed data, so plain text in it must fail the read and not pass for an
    // empty entry. The delete that follows works all the same.
    server.sql("UPDATE StreamAutoFillComments02 SET Comments = 'damaged'");
    EXPECT_FAILS_WITH(AutoFill::readStreamAutoFillComments(L"Form 1", read, error), L"zlib error");
    ASSERT_OK(AutoFill::deleteStreamAutoFillComments(L"Form 1", error));
    EXPECT_EQ(rowCount("StreamAutoFillComments02"), 0);
}

TEST_F(AutoFillCommentsTest, AreDeletedOnlyAsTheUserWasAskedAboutThem)
{
    const AutoFill::entry shown{{{100, L"Good"}}};
    const AutoFill::entry theirs{{{50, L"Weak"}, {100, L"Strong"}}};
    ASSERT_OK(AutoFill::insertStreamAutoFillComments(L"Theirs", theirs, error));
    // Copies the column from the row stored as 'Theirs', because its compressed content cannot be
    // written out as SQL text.
    const auto redefine = [this] {
        server.sql("UPDATE StreamAutoFillComments02 SET Comments = (SELECT Comments FROM StreamAutoFillComments02 "
                   "WHERE StreamAutoFillCommentsID = 'Theirs') WHERE StreamAutoFillCommentsID = 'Form 1'");
    };
    const struct {
        const char* what;
        std::function<void()> meanwhile;
        bool keeps;
    } cases[]{
        {"as shown", [] {}, false},
        {"defined anew before the delete", redefine, true},
        {"defined anew between its read and its write",
         [&] { beforeTheRequestWith("DELETE FROM StreamAutoFillComments02", redefine); }, true},
        {"deleted already",
         [this] {
             server.sql("DELETE FROM StreamAutoFillComments02 WHERE "
                        "StreamAutoFillCommentsID = 'Form 1'");
         },
         false},
    };
    for (const auto& [what, meanwhile, keeps] : cases) {
        server.sql("DELETE FROM StreamAutoFillComments02 WHERE StreamAutoFillCommentsID = 'Form 1'");
        ASSERT_OK(AutoFill::insertStreamAutoFillComments(L"Form 1", shown, error));
        // Runs after the user was shown the entry. The third case merely arms the hook here, and
        // its change comes after the delete has read and compared the row, so the DELETE itself
        // has to notice it.
        meanwhile();
        std::optional<AutoFill::entry> kept;
        // The call succeeds in all four cases. A definition that was spared is told through kept,
        // while a row already gone counts as deleted.
        ASSERT_OK(AutoFill::deleteStreamAutoFillCommentsAsShown(L"Form 1", shown, kept, error)) << what;
        EXPECT_EQ(kept, keeps ? std::optional{theirs} : std::nullopt) << what;
        AutoFill::entry stored;
        ASSERT_OK(AutoFill::readStreamAutoFillComments(L"Form 1", stored, error));
        EXPECT_EQ(stored.autoFillComments, keeps ? theirs.autoFillComments : AutoFill::entry{}.autoFillComments)
            << what;
    }
}

TEST(AutoFillComment, IsThatOfTheFirstBandHoldingTheWholeFigure)
{
    const AutoFill::entry entry{{{50, L"low"}, {75, L"middle"}, {100, L"top"}}};
    // The fraction is cut off, not rounded: 49.99 counts as 49 and stays low, and 100.7 counts as
    // 100 and is still top. A figure of 50 has already left the band that ends at 50. 1e30 does
    // not fit an int, so converting it unchecked would be undefined.
    const std::pair<double, std::wstring> cases[] = {{-3.7, L"low"},  {49.99, L"low"}, {50, L"middle"}, {99.9, L"top"},
                                                     {100.7, L"top"}, {101, L""},      {1e30, L""}};
    for (const auto& [figure, comment] : cases)
        EXPECT_EQ(chooseAutoFillComment(figure, entry), comment) << figure;
}
