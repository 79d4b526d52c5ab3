#include "Trelna/tables/preset_lists.h"
#include "support/server/server_test.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class PresetListsTest : public ServerTest {
protected:
    const std::wstring school = L"St Mary's";
    std::vector<std::wstring> texts{L"stale"};
    Presence presence{};
};

} // namespace

TEST_F(PresetListsTest, CommentsAndReasonsAreKeptApartAndReplacedWhole)
{
    ASSERT_OK(CComments::insertCommentList(school, {}, error));
    ASSERT_OK(CComments::checkCommentListExists(school, presence, error));
    EXPECT_EQ(presence, Presence::present);
    ASSERT_OK(CReason::probeReasons(school, presence, error));
    EXPECT_EQ(presence, Presence::absent);
    ASSERT_OK(CReason::readReasons(school, texts, error));
    EXPECT_THAT(texts, IsEmpty());

    ASSERT_OK(CReason::insertReasons(school, {L"Late"}, error));
    ASSERT_OK(CReason::updateReasons(school, {L"Ill"}, {}, error));
    EXPECT_FAILS_WITH(CReason::insertReasons(school, {L"Away"}, error), L"UNIQUE");

    const std::vector<std::wstring> comments{L"Výborně, 5 €", L"", L"It's good", L"It's good"};
    std::vector<int> progress;
    const Progress record = [&](int percent) { progress.push_back(percent); };
    ASSERT_OK(CComments::updateCommentList(school, comments, record, error));
    EXPECT_THAT(progress, ElementsAre(50, 100));

    ASSERT_OK(CComments::readCommentList(school, texts, error));
    EXPECT_EQ(texts, comments);
    ASSERT_OK(CReason::readReasons(school, texts, error));
    EXPECT_THAT(texts, ElementsAre(L"Ill"));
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
    EXPECT_EQ(archiveOf("SELECT CommentList FROM Comments01"), "0 0 2 0 9 Tr\xe8s bien 0 ");
    EXPECT_EQ(archiveOf("SELECT ReasonList FROM Reasons01"), "0 0 0 0");
}

TEST_F(PresetListsTest, WithoutASchoolNothingIsSentAndOnlyTheUpdateFails)
{
    const auto requestsBefore = requestCount();
    ASSERT_OK(CReason::insertReasons(L"", {L"Ill"}, error));
    EXPECT_FALSE(CReason::updateReasons(L"", {L"Ill"}, {}, error));
    ASSERT_OK(CReason::readReasons(L"", texts, error));
    EXPECT_THAT(texts, IsEmpty());
    EXPECT_EQ(requestCount(), requestsBefore);
}
