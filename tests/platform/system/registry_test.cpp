/*
 * Checks the registry kept as one text file per root: its exact format, lookup without regard to
 * case, deletion, damage and concurrent writers. The fixture's helpers work on the current user's
 * root unless told otherwise and share one error text, which a test can look at after a call.
 * Tests that compare whole files or folders count on starting with no hive.
 */
#include "platform/system/files.h"
#include "platform/system/registry.h"
#include "support/scratch.h"

#include <gmock/gmock.h>
#include <sys/wait.h>

#include <cerrno>

namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr auto user = RegistryRoot::currentUser;

class Registry : public testing::Test {
protected:
    void write(std::wstring_view key, std::wstring_view name, std::wstring_view text)
    {
        ASSERT_TRUE(writeRegistryValue(user, key, name, text, error)) << error;
    }

    std::wstring read(std::wstring_view key, std::wstring_view name, RegistryRoot root = user)
    {
        // The marker stays when the call finds nothing, so a missing value differs from an empty
        // one.
        std::wstring text = L"(none)";
        readRegistryValue(root, key, name, text, error);
        return text;
    }

    // Each successful call replaces what the last one left in both lists.
    bool list(std::wstring_view key) { return enumerateRegistryKey(user, key, subKeys, valueNames, error); }

    std::wstring error;
    std::vector<std::wstring> subKeys, valueNames;
};

TEST_F(Registry, IsAnOwnerOnlyFileThatAPersonCanRead)
{
    write(LR"(Software\Škola)", L"Port", L"50145");
    // Other case and a trailing backslash still name the same key and value: the text becomes
    // 50146, while the spelling first written stays in the file.
    write(LR"(SOFTWARE\škola\)", L"PORT", L"50146");
    ASSERT_TRUE(writeRegistryData(user, LR"(Software\Škola\Mail)", L"Key", RegistryBinary{{"a\0\0\0", 4}}, error));

    EXPECT_EQ(contentsOf(registryFile(user)),
              "[Software\\Škola]\n\"Port\"=\"50146\"\n\n[Software\\Škola\\Mail]\n\"Key\"=hex:61000000\n");
    EXPECT_EQ(fs::status(registryFile(user)).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read(LR"(software\ŠKOLA\mail)", L"key"), L"a");
    EXPECT_EQ(read(LR"(Software\Škola)", L"Port", RegistryRoot::localMachine), L"(none)");
}

TEST_F(Registry, KeepsAnyTextAsKeyNameOrValue)
{
    // Each text holds something that the file format itself uses or could lose: quotes, brackets,
    // line ends, percent signs, the hex prefix, outer spaces or a final backslash.
    const std::wstring texts[] = {L"",     L" a ", L"=",      L"\"=\"", L"x\"\r\n[Other]\n",
                                  L"100%", L"%41", L"hex:00", L"Ж😀\\"};
    // All are written before any is read, so a text that broke the file or overwrote another's
    // entry would show.
    for (const auto& text : texts)
        write(L"Key" + text, text, text);
    for (const auto& text : texts)
        EXPECT_EQ(read(L"Key" + text, text), text);

    // Five characters go in, and reading stops at the zero after the second.
    write(L"Key", L"Cut", std::wstring{L"ab\0cd", 5});
    EXPECT_EQ(read(L"Key", L"Cut"), L"ab");
}

TEST_F(Registry, ReadingAndDeletingCreateNothing)
{
    EXPECT_EQ(read(L"A", L"x"), L"(none)");
    EXPECT_EQ(error, systemErrorText(ENOENT));
    EXPECT_FALSE(list(L"A"));
    // Deleting from a key that does not exist succeeds, whereas a missing name in an existing key,
    // as in the next test, fails.
    EXPECT_TRUE(deleteRegistryValue(user, L"A", L"x", error));
    deleteRegistryTree(user, L"A");
    EXPECT_TRUE(fs::is_empty(userConfigFolder()));
}

TEST_F(Registry, DeletesValuesKeysAndTrees)
{
    write(LR"(A\B\C)", L"", L"default");
    write(LR"(A\B\D)", L"x", L"1");
    write(LR"(A\B)", L"y", L"2");
    // BB begins with the name of B but is its sibling, so deleting the tree of B must compare
    // whole key names and leave it.
    write(LR"(A\BB)", L"z", L"3");

    EXPECT_FALSE(deleteRegistryValue(user, LR"(A\B)", L"missing", error));
    EXPECT_FALSE(deleteRegistryValue(user, LR"(A\B)", L"", error));
    ASSERT_TRUE(list(LR"(A\B)"));
    EXPECT_THAT(subKeys, ElementsAre(L"C", L"D"));
    EXPECT_THAT(valueNames, ElementsAre(L"y"));

    EXPECT_TRUE(deleteRegistryValue(user, LR"(A\B\D)", L"X", error));
    ASSERT_TRUE(list(LR"(A\B\D)"));
    EXPECT_THAT(valueNames, IsEmpty());
    // The key has no values left, and deleting the empty name now removes the key itself. The same
    // call on B above fails while y, C and D are there.
    EXPECT_TRUE(deleteRegistryValue(user, LR"(A\B\D)", L"", error));
    EXPECT_FALSE(list(LR"(A\B\D)"));

    deleteRegistryTree(user, LR"(a\b)");
    // An empty key deletes nothing; otherwise BB would be gone below.
    deleteRegistryTree(user, L"");
    ASSERT_TRUE(list(L"A"));
    EXPECT_THAT(subKeys, ElementsAre(L"BB"));
}

TEST_F(Registry, LeavesAHiveThatItCannotReadAsItIs)
{
    write(L"A", L"x", L"1");
    // Each line is damaged in its own way: no entry at all, an unclosed quote, an odd number of
    // hex digits, letters that are not hex, an unclosed bracket.
    for (const std::string line : {"rubbish", "\"y\"=\"cut off", "\"y\"=hex:abc", "\"y\"=hex:zz", "[B"}) {
        const std::string damaged = "[A]\n\"x\"=\"1\"\n" + line;
        ASSERT_TRUE(writeFile(registryFile(user), damaged, error));
        EXPECT_FALSE(writeRegistryValue(user, L"A", L"z", L"2", error));
        EXPECT_EQ(error, L"The registry is damaged at line 3: " + pathText(registryFile(user)));
        deleteRegistryTree(user, L"A");
        // Saving only the lines that could be read would lose the rest, so neither the write nor
        // the deletion may touch the file.
        EXPECT_EQ(contentsOf(registryFile(user)), damaged);
    }

    fs::remove(registryFile(user));
    fs::create_symlink(registryFile(user), registryFile(user)); // Not even root can open this.
    EXPECT_FALSE(writeRegistryValue(user, L"A", L"z", L"2", error));
    // A write that put a new file in its place would have removed the link.
    EXPECT_TRUE(fs::is_symlink(registryFile(user)));
}

TEST_F(Registry, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr std::size_t count = 60;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::wstring name = (child == 0 ? L"child" : L"parent") + std::to_wstring(i);
        write(L"Shared", name, name);
        // Reading back at once shows a value lost to the other process's rewrite of the same file.
        EXPECT_EQ(read(L"Shared", name), name);
    }
    // The child leaves with its own failures as its exit status, and _exit keeps it from running
    // the remaining tests a second time.
    if (child == 0)
        _exit(HasFailure());

    // Starting from -1 keeps a failed waitpid from passing as a clean exit.
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(list(L"Shared"));
    // The names differ by process, so 60 from each make 120.
    EXPECT_EQ(valueNames.size(), 2 * count);
}

} // namespace
