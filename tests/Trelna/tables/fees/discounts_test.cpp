/*
 * Runs student discounts against a test server: their stored columns, reads by key and by class,
 * updates, and first saves that collide with another user's. The fixture stores a term, classes
 * and students, and tests start from its one discount and copy it to vary single members.
 * Collisions are staged by hooking an insert in just before the request under test is sent.
 */
#include "../parents_fixture.h"
#include "Trelna/tables/fees/discounts.h"
#include "column_texts.h"
#include "support/server/server_test.h"

using testing::ElementsAre;
using testing::Pair;

namespace {

class DiscountsTest : public ServerTest, protected CStudentDiscount {
protected:
    DiscountsTest() { storeParents({L"T1"}, {L"1 Green", L"1 Blue"}, {}, {L"S1", L"S2", L"S3"}, true); }

    // The empty braces give the type that is stored as none. Members after the currency keep their
    // defaults, which store the three switches as true, true and false.
    static studentDiscount discountOf(const std::wstring& classID, const std::wstring& studentID)
    {
        return {studentFeeKey(L"T1", classID, studentID), L"2021", L"T1", classID, studentID, {}, L"Kč"};
    }

    // Joins the type and the three switches so that one comparison covers them. There is no WHERE,
    // so it suits tests that keep a single discount in the table.
    std::string storedWords()
    {
        return scalar("SELECT StudentDiscountType || ' ' || StudentDiscountPercentageStreamFeeStructure || ' ' || "
                      "StudentDiscountPercentageClassFeeStructure || ' ' || "
                      "StudentDiscountPercentageStudentFeeStructure FROM StudentDiscount01");
    }

    studentDiscount discount = discountOf(L"1 Green", L"S1");
    studentDiscount read;
};

} // namespace

TEST_F(DiscountsTest, HaveTheirStoredForm)
{
    ASSERT_OK(insertStudentDiscount(discount, error));
    EXPECT_EQ(createTextOf("StudentDiscount01"),
              "CREATE TABLE StudentDiscount01(StudentDiscountID text primary key not null" +
                  columnTexts("Year TermID ClassID StudentID Currency Type Fixed Percentage "
                              "PercentageStreamFeeStructure PercentageClassFeeStructure "
                              "PercentageStudentFeeStructure Description " +
                                  tenSpares,
                              "StudentDiscount") +
                  ")");
    EXPECT_EQ(storedWords(), "none true true false");

    // The stored word is matched with its case: fixed is recognised, while Fixed reads as none
    // without failing the read.
    const std::pair<std::string, discountType> words[] = {{"fixed", discountType::fixed},
                                                          {"Fixed", discountType::none}};
    for (const auto& [word, type] : words) {
        server.sql("UPDATE StudentDiscount01 SET StudentDiscountType = '" + word + "'");
        ASSERT_OK(readStudentDiscount(discount.studentDiscountID, read, error));
        EXPECT_EQ(read.type, type) << word;
    }
}

TEST_F(DiscountsTest, AnUpdateKeepsTheCurrency)
{
    ASSERT_OK(insertStudentDiscount(discount, error));
    // Differs from the stored discount in the currency too, which the update has to leave alone.
    studentDiscount changed{discount.studentDiscountID,
                            L"2021",
                            L"T1",
                            L"1 Green",
                            L"S1",
                            discountType::percentage,
                            L"USD",
                            L"20",
                            L"12.5",
                            false,
                            true,
                            true,
                            L"Sister's"};
    std::vector<int> progress;
    ASSERT_OK(updateStudentDiscount(
        discount, changed, [&](int percent) { progress.push_back(percent); }, error));
    // Seven steps, as many as the members from type to description without the currency, with
    // percentages cut to whole numbers: 3 * 100 / 7 gives 42.
    EXPECT_THAT(progress, ElementsAre(14, 28, 42, 57, 71, 85, 100));
    EXPECT_EQ(storedWords(), "percentage false true true");

    // The row still holds the old currency, so the expected record takes it back before the
    // comparison.
    changed.currency = discount.currency;
    ASSERT_OK(readStudentDiscount(discount.studentDiscountID, read, error));
    EXPECT_EQ(read, changed);
}

TEST_F(DiscountsTest, AreFoundByKeyAndByClass)
{
    // While no discount has been stored, a missing key is no error and gives an empty record. Once
    // there are rows, the read of S3 in 1 Green below fails instead.
    ASSERT_OK(readStudentDiscount(discount.studentDiscountID, read, error));
    EXPECT_EQ(read, studentDiscount{});

    for (const auto& each : {discount, discountOf(L"1 Green", L"S2"), discountOf(L"1 Blue", L"S3")})
        ASSERT_OK(insertStudentDiscount(each, error));
    Presence presence = Presence::absent;
    // The key is spelled out here to pin what studentFeeKey builds: the term, the class in angle
    // brackets, then the student.
    ASSERT_OK(probeStudentDiscount(L"T1 <1 Green> S1", presence, error));
    EXPECT_EQ(presence, Presence::present);
    EXPECT_FAILS_WITH(readStudentDiscount(L"T1 <1 Green> S3", read, error), unexpectedResults);

    std::map<std::wstring, studentDiscount> discounts;
    ASSERT_OK(readStudentDiscountsOfClass(L"T1", L"1 Green", discounts, error));
    // The map is keyed by student, and S3 is left out because his discount belongs to 1 Blue.
    EXPECT_THAT(discounts, ElementsAre(Pair(L"S1", discount), Pair(L"S2", discountOf(L"1 Green", L"S2"))));
}

/// Two users store the student's first discount at once: the second replaces nothing and is no engine's refusal.
TEST_F(DiscountsTest, AFirstDiscountStoredMeanwhileIsNeitherReplacedNorDoubled)
{
    // Mine and theirs change different members of the same blank discount, which lets the later
    // part tell a merge from a replacement.
    studentDiscount mine = discount;
    mine.type = discountType::fixed;
    mine.fixedAmount = L"150";
    studentDiscount theirs = discount;
    theirs.description = L"Sibling";
    const auto storedMeanwhile = [&] { ASSERT_OK(insertStudentDiscount(theirs, error)); };

    // The other insert lands after this one has been called but before its INSERT goes out, so the
    // conflict has to be noticed by the write itself.
    beforeTheRequestWith("INSERT INTO StudentDiscount01", storedMeanwhile);
    EXPECT_FAILS_WITH(insertStudentDiscount(mine, error),
                      L"The Discount of S1 was stored by another user meanwhile. Nothing is saved: Save again to "
                      L"store what you typed in its place.");
    EXPECT_EQ(scalar("SELECT StudentDiscountType || ' ' || StudentDiscountDescription FROM StudentDiscount01"),
              "none Sibling");
    // An identical row already stored counts as success, so repeating a request is no conflict.
    ASSERT_OK(insertStudentDiscount(theirs, error)) << "Sent again, it finds itself";

    // The page's first save writes what its user changed into theirs; where both changed the same, nothing.
    server.sql("DELETE FROM StudentDiscount01");
    beforeTheRequestWith("INSERT INTO StudentDiscount01", storedMeanwhile);
    // The blank discount is the common starting point: mine changed the type and the amount,
    // theirs the description, so the single row ends up with all three changes.
    ASSERT_OK(saveFirstStudentDiscount(discount, mine, {}, error));
    EXPECT_EQ(rowCount("StudentDiscount01"), 1);
    EXPECT_EQ(scalar("SELECT StudentDiscountType || ' ' || StudentDiscountFixed || ' ' || StudentDiscountDescription "
                     "FROM StudentDiscount01"),
              "fixed 150 Sibling");

    server.sql("DELETE FROM StudentDiscount01");
    // Now both sides changed the fixed amount, 120 against 150. The save is refused and the row
    // keeps 120.
    theirs.fixedAmount = L"120";
    beforeTheRequestWith("INSERT INTO StudentDiscount01", storedMeanwhile);
    EXPECT_FAILS_WITH(saveFirstStudentDiscount(discount, mine, {}, error), L"was changed by another user meanwhile");
    EXPECT_EQ(scalar("SELECT StudentDiscountFixed FROM StudentDiscount01"), "120");
}
