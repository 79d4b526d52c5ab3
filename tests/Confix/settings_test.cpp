/*
 * Checks how CSettings stores and finds values, and how the key for encrypted ones is derived. The
 * fixture's two settings objects name the same value and differ in encryption, so one can try to
 * read what the other wrote. Encrypted bytes are taken straight from the registry and undone with
 * the openssl program, independently of the code under test. The version texts and the registry
 * path are static and would outlive a test, so they are cleared before each one.
 */
#include "Confix/machine_key.h"
#include "Confix/settings.h"
#include "platform/system/files.h"
#include "platform/system/hex.h"
#include "platform/system/text.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

#include <cerrno>

namespace {

using enum CSettings::enScope;
using Encryption = CSettings::enEncryptionSetting;

constexpr VersionInfo testModule{L"C", L"P", L"1.2.2.0"};
constexpr std::wstring_view testPath = LR"(Software\C\P\1.2)";
// An AES-128 key of 16 characters; the closing zero lets `decryptedByOpenssl` read it as a C
// string.
constexpr unsigned char key[] = "0123456789ABCDEF";
constexpr unsigned char iv[] = "fedcba9876543210";

// An empty text makes a getter go back to the module it is given. The path has to be cleared too,
// because it is remembered once it has been made.
void forgetVersionTexts()
{
    for (const auto set : {CSettings::SetCompanyName, CSettings::SetAppName, CSettings::SetAppVersion,
                           CSettings::SetAppBuildVersion, CSettings::SetRegistryPath})
        set(L"");
}

std::wstring textOf(decltype(CSettings::GetAppName) get, const VersionInfo& module)
{
    std::wstring text, error;
    EXPECT_TRUE(get(module, text, error));
    return text;
}

std::string openssl(const std::string& arguments, const std::string& input)
{
    return outputOf("openssl " + arguments + " -in '" + scratchFile(L"input", input).native() + "'");
}

std::string decryptedByOpenssl(const std::string& bytes)
{
    const auto hex = [](const unsigned char* text) { return toHex(reinterpret_cast<const char*>(text)); };
    return openssl("enc -d -aes-128-cbc -K " + hex(key) + " -iv " + hex(iv), bytes);
}

class Settings : public testing::Test {
protected:
    Settings() { forgetVersionTexts(); }

    void write(const CSettings& settings, const std::wstring& value)
    {
        ASSERT_TRUE(settings.WriteConfigValue(L"", L"Name", value, error)) << error;
    }

    // Starts from "stale" so that a read that finds nothing must also clear the text. A stored
    // empty value counts as not found.
    static std::wstring read(const CSettings& settings)
    {
        std::wstring value = L"stale";
        const bool found = settings.ReadConfigValue(L"", L"Name", value);
        EXPECT_EQ(found, !value.empty());
        return value;
    }

    // std::get throws unless the value is binary, as encrypted values are.
    std::string storedBytes()
    {
        RegistryData data;
        EXPECT_TRUE(readRegistryData(RegistryRoot::currentUser, testPath, L"Name", data, error));
        return std::get<RegistryBinary>(data).bytes;
    }

    CSettings plain{currentUser, Encryption::plain, testModule};
    CSettings secret{currentUser, Encryption::encrypted, testModule};
    std::wstring error;
};

TEST_F(Settings, ThePathFollowsTheModule)
{
    const std::pair<VersionInfo, std::wstring_view> cases[] = {
        {testModule, testPath},
        {{L"", L"P", L"1.2"}, LR"(Software\P\1.2)"},
        {{L"C", L"P", L"7"}, LR"(Software\C\P\7)"},
        {{L"C", L"P", L""}, LR"(Software\C\P)"},
    };
    for (const auto& [module, path] : cases) {
        forgetVersionTexts();
        EXPECT_EQ(textOf(CSettings::GetRegistryPath, module), path);
    }
}

TEST_F(Settings, VersionTextsBelongToTheProcess)
{
    CSettings::SetCompanyName(L"Early");
    EXPECT_EQ(textOf(CSettings::GetAppName, testModule), L"P");
    EXPECT_EQ(textOf(CSettings::GetAppBuildVersion, testModule), L"1.2.2.0");
    EXPECT_EQ(textOf(CSettings::GetRegistryPath, serverModule), LR"(Software\Early\P\1.2)");

    // The path was made when it was first asked for, so a later company name no longer reaches it,
    // while a new build version shows at once.
    CSettings::SetCompanyName(L"Late");
    CSettings::SetAppBuildVersion(L"77");
    EXPECT_EQ(textOf(CSettings::GetRegistryPath, testModule), LR"(Software\Early\P\1.2)");
    EXPECT_EQ(textOf(CSettings::GetAppBuildVersion, testModule), L"77");

    // A path that is set replaces all of it, `Software` included; the section becomes a subkey.
    CSettings::SetRegistryPath(L"Elsewhere");
    ASSERT_TRUE(plain.WriteConfigValue(L"Mail", L"Port", L"25", error));
    EXPECT_EQ(contentsOf(registryFile(RegistryRoot::currentUser)), "[Elsewhere\\Mail]\n\"Port\"=\"25\"\n");
    EXPECT_THAT(toNarrow(CSettings::GetVersion_cryptopp()),
                testing::MatchesRegex(R"(Crypto\+\+ [0-9]+\.[0-9]\.[0-9])"));
}

TEST_F(Settings, TheMachinesValueServesUntilTheUserHasOne)
{
    for (const auto encryption : {Encryption::plain, Encryption::encrypted}) {
        const CSettings user{currentUser, encryption, testModule};
        write({localMachine, encryption, testModule}, L"machine");
        EXPECT_EQ(read(user), L"machine");
        // The user has no value of their own yet, so there is nothing to delete, and the machine's
        // value stays.
        EXPECT_FALSE(user.DeleteConfigValue(L"", L"Name", error));
        EXPECT_EQ(error, systemErrorText(ENOENT));

        write(user, L"Dvořák é Ж 😀");
        EXPECT_EQ(read(user), L"Dvořák é Ж 😀");
        // A value ends at its first null character: of these five characters two come back.
        write(user, {L"ab\0cd", 5});
        EXPECT_EQ(read(user), L"ab");
        // The user's empty value still hides the machine's, until it is deleted.
        write(user, L"");
        EXPECT_EQ(read(user), L"");

        EXPECT_TRUE(user.DeleteConfigValue(L"", L"Name", error));
        EXPECT_EQ(read(user), L"machine");
    }
}

TEST_F(Settings, OpensslUndoesAnEncryptedValueStepByStep)
{
    secret.SetKeyAndIV(key, iv);
    // 420 characters fill their last line of Base64 exactly.
    for (const auto& [length, storedSize] : {std::pair{0u, 64u}, {15u, 96u}, {60u, 224u}, {420u, 1184u}}) {
        write(secret, std::wstring(length, L'é'));
        const std::string stored = storedBytes();
        // Four bytes go before the text; the sum is padded to blocks of 16, encrypted, written as
        // Base64 lines, ended with a null, widened to UTF-16 and encrypted again. For 60
        // characters, 64 bytes become 80, then 108 characters with 2 line ends and the null, 111
        // in all, so 222 bytes, padded to 224.
        EXPECT_EQ(stored.size(), storedSize);

        const std::wstring wide = fromUtf16Bytes(decryptedByOpenssl(stored));
        EXPECT_EQ(wide.find(L'\0'), wide.size() - 1);
        const std::string base64 = toNarrow(wide);
        EXPECT_THAT(base64, testing::MatchesRegex("([A-Za-z0-9+/]{72}\n)*[A-Za-z0-9+/=]{1,72}\n"));
        EXPECT_EQ(decryptedByOpenssl(openssl("base64 -d", base64)).substr(4), std::string(length, '\xE9'));

        // Key, iv and value are unchanged, so the difference has to come from the four bytes in
        // front of the text.
        write(secret, std::wstring(length, L'é'));
        EXPECT_NE(storedBytes(), stored);
    }
}

TEST_F(Settings, WhatCannotBeDecryptedIsNoValue)
{
    write(plain, L"text");
    EXPECT_EQ(read(secret), L"");

    write(secret, L"password");
    EXPECT_EQ(read(plain), L"");
    CSettings stranger = secret;
    stranger.SetKeyAndIV(key, iv);
    EXPECT_EQ(read(stranger), L"");

    const std::string stored = storedBytes();
    for (const std::size_t length : {0, 5, 16}) {
        const RegistryBinary cutOff{stored.substr(0, length)};
        ASSERT_TRUE(writeRegistryData(RegistryRoot::currentUser, testPath, L"Name", cutOff, error));
        EXPECT_EQ(read(secret), L"");
    }
}

TEST_F(Settings, AnEncryptedWriteThatFailsSaysWhy)
{
    const auto errorOfWriting = [&](const std::wstring& value) {
        EXPECT_FALSE(secret.WriteConfigValue(L"", L"Name", value, error));
        return error;
    };
    // One past the last code point, 0x10FFFF, so it does not survive the conversion, and the write
    // is refused.
    const std::wstring beyondUnicode(1, 0x110000);
    EXPECT_EQ(errorOfWriting(beyondUnicode), L"The setting does not read back as it was written.");

    setenv("XDG_CONFIG_HOME", scratchFile(L"not a folder", "").c_str(), 1);
    EXPECT_EQ(errorOfWriting(L"x"), systemErrorText(ENOTDIR));

    // The folder is still unusable, yet these errors come first: iv and key are checked before
    // anything is stored, the iv ahead of the key.
    secret.SetKeyAndIV(nullptr, nullptr);
    EXPECT_EQ(errorOfWriting(L"x"), L"Invalid encryption iv.");
    secret.SetKeyAndIV(nullptr, iv);
    EXPECT_EQ(errorOfWriting(L"x"), L"Invalid encryption key.");
}

TEST_F(Settings, TheKeyComesFromTheSerialOrElseFromTheSeed)
{
    // Changing the derivation or the default seed would lock every installation out of its stored passwords.
    EXPECT_EQ(deriveMachineKey("0123456789abcdef0123456789abcdef"), "259C3AF5431131D3");
    // Has to run before KeySeed is written, since the built-in seed serves where there is neither
    // a serial nor that setting.
    EXPECT_EQ(machineKeyInput(scratchPath(L"missing"), testModule), "q7Lw2Zr9Xc4Vn8Kd1Hs6Bj3Tf5Gm0PyA");

    ASSERT_TRUE(plain.WriteConfigValue(L"", L"KeySeed", L"our own", error));
    EXPECT_EQ(machineKeyInput(scratchFile(L"serial", "abc\n"), testModule), "abc");
    // An empty serial, one of two characters and these placeholders are passed over, while the
    // three of "abc" were enough.
    for (const char* unusable : {"", "ab\n", "uninitialized\n", "To Be Filled By O.E.M."})
        EXPECT_EQ(machineKeyInput(scratchFile(L"serial", unusable), testModule), "our own");
}

} // namespace
