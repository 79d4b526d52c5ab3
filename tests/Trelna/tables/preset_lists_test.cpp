/*
 * Runs the stored lists of preset comments and absence reasons, one list for each school, against
 * a test server. The lists are stored, replaced, read back and compared, down to their table
 * definitions and stored bytes. The last test drives both kinds through one table of function
 * pointers and lets another user's change slip in just before a write. The tests share the school,
 * the output list and the presence flag of the fixture.
 */
#include "Trelna/tables/preset_lists.h"
#include "support/server/server_test.h"

using namespace std::string_literals;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class PresetListsTest : public ServerTest {
protected:
    const std::wstring school = L"St Mary's";
    // Starts out filled, so that a read which is expected to give an empty list must have cleared
    // it.
    std::vector<std::wstring> texts{L"stale"};
    Presence presence{};
};

} // namespace

TEST_F(PresetListsTest, CommentsAndReasonsAreKeptApartAndReplacedWhole)
{
    // An empty list is still a stored one: the probe finds the comments present, while the reasons
    // of the same school stay absent.
    ASSERT_OK(CComments::insertCommentList(school, {}, error));
    ASSERT_OK(CComments::checkCommentListExists(school, presence, error));
    EXPECT_EQ(presence, Presence::present);
    ASSERT_OK(CReason::probeReasons(school, presence, error));
    EXPECT_EQ(presence, Presence::absent);
    ASSERT_OK(CReason::readReasons(school, texts, error));
    EXPECT_THAT(texts, IsEmpty());

    ASSERT_OK(CReason::insertReasons(school, {L"Late"}, error));
    ASSERT_OK(CReason::updateReasons(school, {L"Ill"}, {}, error));
    // A school has one row, keyed by its name, so a second insert fails. Only an update replaces
    // the list.
    EXPECT_FAILS_WITH(CReason::insertReasons(school, {L"Away"}, error), L"UNIQUE");

    // An empty text, a quote, characters beyond ASCII and a duplicate must all come back in this
    // order: nothing is trimmed, merged or sorted.
    const std::vector<std::wstring> comments{L"Výborně, 5 €", L"", L"It's good", L"It's good"};
    std::vector<int> progress;
    const Progress record = [&](int percent) { progress.push_back(percent); };
    ASSERT_OK(CComments::updateCommentList(school, comments, record, error));
    EXPECT_THAT(progress, ElementsAre(50, 100));

    ASSERT_OK(CComments::readCommentList(school, texts, error));
    EXPECT_EQ(texts, comments);
    ASSERT_OK(CReason::readReasons(school, texts, error));
    EXPECT_THAT(texts, ElementsAre(L"Ill"));
    // Once reasons are stored for one school, reading those of another is an error, unlike the
    // read above, made before any were stored.
    EXPECT_FAILS_WITH(CReason::readReasons(L"Another school", texts, error), unexpectedResults);
}

TEST_F(PresetListsTest, HaveTheirStoredForm)
{
    ASSERT_OK(CComments::insertCommentList(school, {L"Très bien", L""}, error));
    ASSERT_OK(CReason::insertReasons(school, {}, error));
    const std::string spares = "Other1 text, Other2 text, Other3 text, Other4 text, Other5 text, Other6 text, "
                               "Other7 text, Other8 text)";
    EXPECT_EQ(createTextOf("Comments01"),
              "CREATE TABLE Comments01(CommentID text primary key not null, CommentList text not null, " + spares);
    EXPECT_EQ(createTextOf("Reasons01"),
              "CREATE TABLE Reasons01(ReasonID text primary key not null, ReasonList text not null, " + spares);
    // The 2 counts the texts and the 9 is the length of "Très bien", with è as the single byte E8.
    // The last 0 is the length of the empty text.
    EXPECT_EQ(archiveOf("SELECT CommentList FROM Comments01"), "0 0 2 0 9 Tr\xe8s bien 0 ");
    EXPECT_EQ(archiveOf("SELECT ReasonList FROM Reasons01"), "0 0 0 0");
}

TEST_F(PresetListsTest, WithoutASchoolNothingIsSentAndOnlyTheUpdateFails)
{
    const auto requestsBefore = requestCount();
    ASSERT_OK(CReason::insertReasons(L"", {L"Ill"}, error));
    // An update without a school reports failure, whereas the insert and the read succeed without
    // doing anything on the server.
    EXPECT_FALSE(CReason::updateReasons(L"", {L"Ill"}, {}, error));
    ASSERT_OK(CReason::readReasons(L"", texts, error));
    EXPECT_THAT(texts, IsEmpty());
    EXPECT_EQ(requestCount(), requestsBefore);
}

/// Another user adds or deletes just before this one's change is written: the change is made to the list as it is
/// then, and both stay.
TEST_F(PresetListsTest, AnAddOrADeleteIsMadeToTheListAsStored)
{
    // The member types are taken from CComments, so the functions of CReason must keep the same
    // signatures for the second row to compile.
    const struct {
        const char* table;
        decltype(&CComments::insertCommentList) insert;
        decltype(&CComments::readCommentList) read;
        decltype(&CComments::updateCommentList) replace;
        decltype(&CComments::addToCommentList) add;
        decltype(&CComments::deleteFromCommentList) remove;
        const wchar_t* gone;
    } kinds[] = {
        {"Comments01", CComments::insertCommentList, CComments::readCommentList, CComments::updateCommentList,
         CComments::addToCommentList, CComments::deleteFromCommentList,
         L"The list of preset comments no longer exists"},
        {"Reasons01", CReason::insertReasons, CReason::readReasons, CReason::updateReasons, CReason::addReason,
         CReason::deleteReasons, L"The list of preset absence reasons no longer exists"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.table);
        const auto theirs = [&](const std::vector<std::wstring>& list) {
            // The inner lambda copies the list, because it runs during a later request, when the
            // parameter of this call is gone.
            beforeTheRequestWith("UPDATE "s + kind.table,
                                 [=, this] { require(kind.replace(school, list, {}, error), error); });
        };
        bool added = false;
        // Adding does not create a list: until one is inserted, it fails with the text for a list
        // that has gone.
        EXPECT_FAILS_WITH(kind.add(school, L"Mine", added, texts, {}, error), kind.gone);
        ASSERT_OK(kind.insert(school, {L"One", L"Two"}, error));

        theirs({L"One", L"Two", L"Theirs"});
        std::vector<int> progress;
        const Progress record = [&](int percent) { progress.push_back(percent); };
        ASSERT_OK(kind.add(school, L"Mine", added, texts, record, error));
        EXPECT_TRUE(added);
        EXPECT_THAT(texts, ElementsAre(L"One", L"Two", L"Theirs", L"Mine"));
        EXPECT_THAT(progress, ElementsAre(50, 100));

        theirs({L"One", L"Two", L"Theirs", L"Mine", L"Later"});
        // The list is by then One, Two, Theirs, Mine, Later. Taking out One and Mine leaves the
        // other three in their order, Later included.
        ASSERT_OK(kind.remove(school, {L"One", L"Mine"}, texts, {}, error));
        EXPECT_THAT(texts, ElementsAre(L"Two", L"Theirs", L"Later"));

        // What is there already, or gone already, writes nothing.
        refuse("UPDATE ON "s + kind.table);
        // With updates refused by the server, success here shows that none was sent, and the flag
        // turns from true to false.
        ASSERT_OK(kind.add(school, L"Later", added, texts, {}, error));
        EXPECT_FALSE(added);
        ASSERT_OK(kind.remove(school, {L"One"}, texts, {}, error));
        stopRefusing();

        std::vector<std::wstring> stored;
        ASSERT_OK(kind.read(school, stored, error));
        EXPECT_EQ(stored, texts);
        EXPECT_THAT(stored, ElementsAre(L"Two", L"Theirs", L"Later"));
    }
}
