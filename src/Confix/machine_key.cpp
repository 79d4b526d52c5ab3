/*
 * Turns a serial or a seed into the key of the encrypted settings through a chain of digests.
 * machineKeyInput chooses the text; deriveMachineKey digests it, lets each step append one more
 * digest, and picks the key's digits from all of them. The tables are part of the stored format:
 * after a change to a number or to the order, settings already written no longer decrypt.
 */
#include "Confix/machine_key.h"

#include "Confix/settings.h"
#include "platform/system/digests.h"
#include "platform/system/files.h"
#include "platform/system/text.h"

#include <span>
#include <vector>

namespace {

constexpr const wchar_t* defaultSeed = L"q7Lw2Zr9Xc4Vn8Kd1Hs6Bj3Tf5Gm0PyA";
constexpr std::size_t shortestSerial = 3;

/// One digit of an earlier digest. Digest 0 is that of the input, and each step adds one.
struct Pick {
    std::size_t digest;
    std::size_t position;
};

/// Digests its picks followed by the whole digest before it, so that no step narrows what the key can be.
struct Step {
    std::string (*digest)(std::string_view);
    Pick picks[2];
};

// The first step makes digest 1 from digits 17 and 101 of digest 0. A step may pick only from
// digests before it, at positions below 64 for SHA-256 and below 128 for SHA-512, as pickDigits
// checks neither.
constexpr Step steps[] = {
    {sha256Hex, {{0, 17}, {0, 101}}}, {sha256Hex, {{1, 5}, {0, 64}}},   {sha256Hex, {{2, 41}, {1, 58}}},
    {sha512Hex, {{3, 12}, {0, 3}}},   {sha256Hex, {{4, 119}, {2, 27}}}, {sha256Hex, {{5, 33}, {4, 76}}},
    {sha256Hex, {{6, 60}, {3, 49}}},  {sha512Hex, {{7, 8}, {5, 21}}},   {sha256Hex, {{8, 90}, {6, 14}}},
    {sha256Hex, {{9, 37}, {8, 45}}},  {sha256Hex, {{10, 2}, {7, 53}}},  {sha512Hex, {{11, 30}, {9, 62}}},
};

constexpr Pick keyPicks[] = {{12, 83}, {3, 12}, {8, 90}, {1, 5},  {10, 2}, {6, 60},  {4, 119}, {11, 30},
                             {2, 41},  {9, 37}, {5, 33}, {0, 17}, {7, 8},  {12, 26}, {8, 45},  {4, 76}};

std::string pickDigits(const std::vector<std::string>& digests, std::span<const Pick> picks)
{
    std::string digits;
    for (const auto [digest, position] : picks)
        digits += digests[digest][position];
    return toNarrow(toUpper(toWide(digits)));
}

/// Empty when there is none, or only a placeholder that many machines share.
std::wstring readSerial(const std::filesystem::path& file)
{
    std::string contents;
    if (std::wstring ignored; !readFile(file, contents, ignored))
        return {};
    const std::wstring serial = trim(toWide(contents));
    const bool isPlaceholder = toUpper(serial) == L"TO BE FILLED BY O.E.M." || serial == L"uninitialized";
    return isPlaceholder || serial.size() < shortestSerial ? L"" : serial;
}

} // namespace

const std::string& machineKeyText(const VersionInfo& module)
{
    // The first caller's module decides for the whole process. CSettings keeps a pointer into this
    // text, which therefore must not change or go away.
    static const std::string text = deriveMachineKey(machineKeyInput("/etc/machine-id", module));
    return text;
}

std::string machineKeyInput(const std::filesystem::path& serialFile, const VersionInfo& module)
{
    if (const std::wstring serial = readSerial(serialFile); !serial.empty())
        return lowBytes(serial);
    // It has to be plain: an encrypted one would call machineKeyText again while its static text
    // is still being made.
    const CSettings settings{CSettings::enScope::currentUser, CSettings::enEncryptionSetting::plain, module};
    std::wstring seed;
    return toStoredText(settings.ReadConfigValue(L"", L"KeySeed", seed) ? seed : defaultSeed);
}

std::string deriveMachineKey(std::string_view input)
{
    std::vector digests{sha512Hex(input)};
    for (const Step& step : steps)
        digests.push_back(step.digest(pickDigits(digests, step.picks) + digests.back()));
    return pickDigits(digests, keyPicks);
}
