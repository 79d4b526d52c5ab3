#include "platform/Keyrate/keyrate.h"

#include "platform/system/version.h"

#include <zxcvbn.h>

#include <algorithm>
#include <memory>

namespace {

/// Puts a good score at 27 bits, over 10^8 guesses by an attacker who knows every pattern, and a fair one at 16.
constexpr double bitsOfFullScore = 54;
/// However random it is, a password is not fair under five characters, nor good under nine.
constexpr double mostPointsPerCharacter = 6;
/// Shorter patterns turn up by chance.
constexpr int shortestPattern = 4;
constexpr int veryWeakBelow = 15;
constexpr int strongScore = 75;

/// The estimator takes every byte for a character: as UTF-8, a short Cyrillic word would pass for a long password.
std::string oneBytePerCharacter(const std::wstring& text)
{
    std::string bytes;
    for (const wchar_t character : text)
        bytes += static_cast<char>(character < 0x80 ? character : 0x80 | (character & 0x7F));
    return bytes;
}

std::wstring ratingOf(int score)
{
    if (score < veryWeakBelow)
        return L"Very weak";
    if (score < CKeyrate::fairScore)
        return L"Weak";
    if (score < CKeyrate::goodScore)
        return L"Fair";
    return score < strongScore ? L"Good" : L"Strong";
}

/// Empty for a part that follows no pattern.
std::wstring weaknessOf(const ZxcMatch& part)
{
    switch (part.Type & ~MULTIPLE_MATCH) {
    case USER_MATCH:
    case USER_LEET_MATCH: return L"Avoid the user name";
    case DICTIONARY_MATCH:
    case DICT_LEET_MATCH: return L"Avoid common words";
    case REPEATS_MATCH: return L"Avoid repetition";
    case SEQUENCE_MATCH: return L"Avoid sequences";
    case SPATIAL_MATCH: return L"Avoid keyboard patterns";
    case DATE_MATCH:
    case YEAR_MATCH: return L"Avoid dates and years";
    default: return part.Type & MULTIPLE_MATCH ? L"Avoid repetition" : L"";
    }
}

/// Each kind once, that of the longest part first.
std::vector<std::wstring> weaknessesOf(const ZxcMatch* firstPart)
{
    std::vector<const ZxcMatch*> parts;
    for (const ZxcMatch* part = firstPart; part; part = part->Next)
        if (part->Length >= shortestPattern)
            parts.push_back(part);
    std::ranges::stable_sort(parts, std::greater{}, &ZxcMatch::Length);

    std::vector<std::wstring> weaknesses;
    for (const ZxcMatch* part : parts)
        if (auto weakness = weaknessOf(*part); !weakness.empty() && std::ranges::count(weaknesses, weakness) == 0)
            weaknesses.push_back(std::move(weakness));
    return weaknesses;
}

} // namespace

int CKeyrate::PasswordStrength(const std::wstring& userName, const std::wstring& password, std::wstring& rating,
                               std::wstring& advice, std::vector<std::wstring>& weaknesses)
{
    rating.clear();
    advice.clear();
    weaknesses.clear();
    if (password.empty())
        return 0;

    const std::string name = oneBytePerCharacter(userName);
    const char* userWords[] = {name.empty() ? nullptr : name.c_str(), nullptr};
    ZxcMatch* firstPart = nullptr;
    const double bits = ZxcvbnMatch(oneBytePerCharacter(password).c_str(), userWords, &firstPart);
    const std::unique_ptr<ZxcMatch, decltype(&ZxcvbnFreeInfo)> parts{firstPart, ZxcvbnFreeInfo};

    const int score =
        static_cast<int>(std::min({100 * bits / bitsOfFullScore, mostPointsPerCharacter * password.size(), 100.0}));
    rating = ratingOf(score);
    weaknesses = weaknessesOf(parts.get());
    if (score < goodScore)
        advice = weaknesses.empty() ? L"Make it longer" : weaknesses.front();
    return score;
}

int CKeyrate::PasswordStrength(const std::wstring& userName, const std::wstring& password)
{
    std::wstring rating, advice;
    std::vector<std::wstring> weaknesses;
    return PasswordStrength(userName, password, rating, advice, weaknesses);
}

std::wstring CKeyrate::GetVersion()
{
    return L"Tarnwick Password Meter " + std::wstring{libraryVersion} + L" (zxcvbn)";
}
