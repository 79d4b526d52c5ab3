/*
 * Checks password scores against ranges and not exact values, apart from the two ends of the
 * scale, then the influence of the user name and the texts that go with a score.
 */
#include "platform/Keyrate/keyrate.h"
#include "platform/system/text.h"

#include <gmock/gmock.h>

namespace {

TEST(KeyrateTest, ScoresFallWhereUsersExpect)
{
    // The ranges form three bands: 0 to 29, 30 to 49 and 50 to 100. Seven mixed characters,
    // "k7#Vq2!", land in the middle band and three more lift them to the top one, but forty times
    // the same letter stays at the bottom.
    const struct {
        std::wstring password;
        int least, most;
    } cases[] = {
        {L"", 0, 0},
        {L"password1", 0, 29},
        {L"P@ssw0rd!", 0, 29},
        {L"qwertyuiop123", 0, 29},
        {L"Summer2024", 0, 29},
        {std::wstring(40, L'a'), 0, 29},
        {std::wstring(12, L'ж'), 0, 29},
        {L"ключ", 0, 29},
        {L"k7#Vq2!", 30, 49},
        {L"mapletiger", 30, 49},
        {L"k7#Vq2!xPz", 50, 100},
        {L"Blue7!Kettle", 50, 100},
        {L"Mw4nza-Rd.82", 50, 100},
        {L"walrus pickle lantern", 50, 100},
        {L"otterbanjoquilt", 50, 100},
        {L"x9$Lq!27vB#mZp4&Tr8w", 100, 100},
    };
    for (const auto& [password, least, most] : cases)
        EXPECT_THAT(CKeyrate::PasswordStrength(L"admin", password),
                    testing::AllOf(testing::Ge(least), testing::Le(most)))
            << toNarrow(password);
}

TEST(KeyrateTest, TheUserNameIsNoSecret)
{
    // The same password is good without a user name and less than fair with it, although the name
    // differs in case.
    EXPECT_GE(CKeyrate::PasswordStrength(L"", L"tmwanzirwa7"), CKeyrate::goodScore);
    EXPECT_LT(CKeyrate::PasswordStrength(L"TMwanzirwa", L"tmwanzirwa7"), CKeyrate::fairScore);
}

TEST(KeyrateTest, EachCallReplacesTheTexts)
{
    const struct {
        std::wstring password, rating, advice;
        std::size_t weaknesses;
    } cases[] = {
        {L"password", L"Very weak", L"Avoid common words", 1},
        {L"x9$Lq!27vB#mZp4&", L"Strong", L"", 0},
        {L"tmwanzirwa1987", L"Weak", L"Avoid the user name", 2},
        {L"x9$Lq", L"Fair", L"Make it longer", 0},
        {L"", L"", L"", 0},
    };
    // Shared by all rows, so anything left from the previous call would show. The last row expects
    // an empty password to clear the earlier "Fair" and its advice.
    std::wstring rating, advice;
    std::vector<std::wstring> weaknesses;
    for (const auto& expected : cases) {
        SCOPED_TRACE(toNarrow(expected.password));
        CKeyrate::PasswordStrength(L"tmwanzirwa", expected.password, rating, advice, weaknesses);
        EXPECT_EQ(rating, expected.rating);
        EXPECT_EQ(advice, expected.advice);
        EXPECT_EQ(weaknesses.size(), expected.weaknesses);
    }
}

} // namespace
