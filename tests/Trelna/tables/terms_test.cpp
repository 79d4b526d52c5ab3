#include "Trelna/tables/terms.h"
#include "support/server/server_test.h"

using namespace std::string_literals;
using testing::ElementsAre;

namespace {

class TermsTest : public ServerTest {
protected:
    CTerm::term spring{L"2016 Jař's", L"2016", L"Jař's", L"01-Feb-2016", L"30-Apr-2016", {{L"I", L"ř", L"a", L"b"}}};
    CTerm::term read;
    std::vector<CTerm::term> terms;
};

} // namespace

TEST_F(TermsTest, AreStoredReadChangedAndDeleted)
{
    const CTerm::term autumn{L"2016 Autumn", L"2016", L"Autumn", L"01-Sep-2016", L"30-Nov-2016"};
    for (const auto& term : {spring, autumn, CTerm::term{L"2017 Spring", L"2017"}})
        ASSERT_OK(CTerm::insertTerm(term, error));
    ASSERT_OK(CTerm::readTermsOfYear(L"2016", terms, error));
    EXPECT_THAT(terms, ElementsAre(spring, autumn));

    CTerm::term changed{spring.termID, L"1999", L"Renamed", L"02-Feb-2016", L"29-Apr-2016"};
    std::vector<int> progress;
    const auto requestsBefore = requestCount();
    ASSERT_OK(CTerm::updateTerm(
        changed, [&](int percent) { progress.push_back(percent); }, error));
    EXPECT_EQ(requestCount() - requestsBefore, 1u);
    EXPECT_THAT(progress, ElementsAre(25, 50, 75, 100));

    changed.termYear = spring.termYear;
    changed.termName = spring.termName;
    ASSERT_OK(CTerm::readTerm(spring.termID, read, error));
    EXPECT_EQ(read, changed);

    ASSERT_OK(CTerm::deleteTerm(spring.termID, error));
    EXPECT_FAILS_WITH(CTerm::readTerm(spring.termID, read, error), L"no longer exists");
}

TEST_F(TermsTest, HaveTheirStoredForm)
{
    ASSERT_OK(CTerm::insertTerm(spring, error));
    EXPECT_EQ(createTextOf("Term03"),
              "CREATE TABLE Term03(TermID text primary key not null, TermYear text not null, TermName text not null, "
              "TermStart text not null, TermEnd text not null, MarkJournalIntervals text not null, Other1 text, "
              "Other2 text, Other3 text, Other4 text, Other5 text)");
    EXPECT_EQ(archiveOf("SELECT MarkJournalIntervals FROM Term03"), "0 0 1 0 0 0 1 I\0 1 \x59\x01 1 a\0 1 b\0"s);

    server.sql("UPDATE Term03 SET MarkJournalIntervals = 'damaged'");
    EXPECT_FAILS_WITH(CTerm::readTermsOfYear(L"2016", terms, error), L"zlib error");
}

TEST_F(TermsTest, OnlyProbesTakeAMissingTableForAnEmptyOne)
{
    Presence presence{};
    ASSERT_OK(CTerm::probeTermId(spring.termID, presence, error));
    EXPECT_EQ(presence, Presence::absent);
    EXPECT_FAILS_WITH(CTerm::readTermsOfYear(L"2016", terms, error), L"No such table");
}

TEST_F(TermsTest, HoldTheirFirstAndLastDay)
{
    ASSERT_OK(CTerm::insertTerm(spring, error));
    const std::pair<Date, bool> cases[] = {
        {{31, 1, 2016}, false}, {{1, 2, 2016}, true}, {{30, 4, 2016}, true}, {{1, 5, 2016}, false}};
    for (const auto& [date, expected] : cases) {
        bool inTerm = !expected;
        ASSERT_OK(CTerm::checkDateInTerm(spring.termID, date, inTerm, read, error));
        EXPECT_EQ(inTerm, expected) << dateToText(date);
    }
}

TEST_F(TermsTest, AnUpgradeTakesManyRowsAndAnyValue)
{
    server.sql("CREATE TABLE Term02(TermID text primary key, TermYear, TermName, TermStart, TermEnd)");
    server.sql("WITH RECURSIVE Numbers(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM Numbers WHERE n < 450) "
               "INSERT INTO Term02 SELECT n, '2016', 'Other1', '', '' FROM Numbers");

    ASSERT_OK(CTerm::insertTerm(spring, error));
    refuse("INSERT ON Term03 WHEN new.TermID = '450'");
    EXPECT_FAILS_WITH(upgradeTermTable({}, error), L"Refused");
    EXPECT_LT(rowCount("Term02"), 450);
    EXPECT_EQ(rowCount("Term02") + rowCount("Term03"), 451);

    stopRefusing();
    ASSERT_OK(upgradeTermTable({}, error));
    EXPECT_EQ(rowCount("Term03"), 451) << "a name that is also a column's must not keep everyone from signing in";
}

TEST_F(TermsTest, AnUpgradeThatWasCutOffGoesOnAndKeepsEveryRow)
{
    ASSERT_OK(CTerm::insertTerm(spring, error));
    server.sql("CREATE TABLE Term02(TermID text primary key, TermYear, TermName, TermStart, TermEnd)");
    server.sql("INSERT INTO Term02 VALUES ('2016 Jař''s', '2016', 'stale', '', ''), ('B', '2016', 'b', 's', 'e'), "
               "('C', '2016', 'c', 's', 'e')");

    refuse("INSERT ON Term03 WHEN new.TermID = 'C'");
    std::vector<int> progress;
    EXPECT_FAILS_WITH(upgradeTermTable([&](int percent) { progress.push_back(percent); }, error), L"Refused");
    EXPECT_THAT(progress, ElementsAre(33, 66, 100));

    Presence old{};
    ASSERT_OK(probeOldTermTable(old, error));
    EXPECT_EQ(old, Presence::present);

    stopRefusing();
    ASSERT_OK(upgradeTermTable({}, error));
    ASSERT_OK(CTerm::readTermsOfYear(L"2016", terms, error));
    EXPECT_THAT(terms, ElementsAre(spring, CTerm::term{L"B", L"2016", L"b", L"s", L"e"},
                                   CTerm::term{L"C", L"2016", L"c", L"s", L"e"}));
    ASSERT_OK(probeOldTermTable(old, error));
    EXPECT_EQ(old, Presence::absent);
}
