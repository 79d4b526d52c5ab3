/*
 * Checks the file helpers: making names safe, reporting failed reads and writes, replacing a file
 * privately, and temporary folders that vanish with their object. Failures are provoked with real
 * paths that refuse the operation, such as /dev/full and /proc.
 */
#include "platform/system/files.h"
#include "platform/system/uuid.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

namespace fs = std::filesystem;

TEST(Files, SafeNamesCannotLeaveTheirFolder)
{
    // Separators become underscores while dots may stay, so "../../etc/passwd" turns into one
    // plain name. A name that is only ".." or empty is replaced as a whole.
    const std::pair<std::wstring, std::string> cases[] = {
        {L"Zoë O'Brien-Dvořák (2024.01).pdf", "Zoë O'Brien-Dvořák (2024.01).pdf"},
        {L"../../etc/passwd", ".._.._etc_passwd"},
        {L"a\\b:c\n", "a_b_c_"},
        {L"į", "į"}, // its low byte is "/"
        {L"..", "_"},
        {L"", "_"},
    };
    for (const auto& [text, name] : cases)
        EXPECT_EQ(safeFileName(text), name);

    // Each ř takes two bytes, so the name starts at over 2000. The cut has to fall between
    // characters and keep the extension.
    const std::string shortened = safeFileName(std::wstring(1000, L'ř') + L".pdf");
    EXPECT_LE(shortened.size(), 255u);
    EXPECT_THAT(shortened, testing::EndsWith("ř.pdf"));

    EXPECT_EQ(safeLastComponent(L"C:\\a\\b/c.txt"), "c.txt");
    // Here a component that is empty or ".." gives an empty result, not the underscore of
    // safeFileName.
    EXPECT_EQ(safeLastComponent(L"a/.."), "");
    EXPECT_EQ(safeLastComponent(L"a\\"), "");
}

TEST(Files, FailedReadsAndWritesAreReported)
{
    std::string contents;
    std::wstring error;
    EXPECT_FALSE(readFile(scratchPath(L"absent"), contents, error));
    EXPECT_THAT(error, testing::StartsWith(L"No such file or directory"));
    // The scratch folder itself is no file, so reading it has to fail.
    EXPECT_FALSE(readFile(scratchPath(L""), contents, error));
    EXPECT_FALSE(writeFile("/dev/full", "x", error));
}

TEST(Files, SizesAreMeasuredInBytesAndAreNothingForAnAbsentFile)
{
    EXPECT_EQ(getFileSize(scratchFile(L"three.txt", "1/2")), 3);
    EXPECT_EQ(getFileSize(scratchPath(L"absent")), 0);
}

TEST(Files, ReplacingIsPrivateAndLeavesNoDraft)
{
    const auto file = scratchFile(L"outbox", "old");
    std::wstring error;
    ASSERT_TRUE(replacePrivateFile(file, "new", error)) << error;
    EXPECT_EQ(contentsOf(file), "new");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    fs::create_directory(scratchPath(L"folder"));
    // A folder already has this name, so the replacement fails.
    EXPECT_FALSE(replacePrivateFile(scratchPath(L"folder"), "new", error));
    // Two entries, the outbox and the folder, mean that neither the successful nor the failed call
    // left a draft.
    EXPECT_EQ(std::distance(fs::directory_iterator{file.parent_path()}, {}), 2);
}

TEST(Files, TemporaryFoldersAreUniquePrivateAndRemoved)
{
    fs::path path;
    {
        const TempFolder first{L"CPrintLog_"}, second{L"CPrintLog_"};
        path = first.path();
        EXPECT_NE(path, second.path());
        EXPECT_THAT(path.filename(), testing::MatchesRegex("CPrintLog_[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}"));
        EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_all);
        std::wstring error;
        // With a file inside, the folder can only go if its contents are removed too.
        EXPECT_TRUE(writeFile(first.file(L"page"), "x", error));
    }
    EXPECT_FALSE(fs::exists(path));

    // No folder can be created under /proc, so both the function and the class have to answer with
    // an empty path.
    setenv("TMPDIR", "/proc", 1);
    EXPECT_EQ(createUniqueTempFolder(L"CPrintLog_"), "");
    EXPECT_EQ(TempFolder{L"CPrintLog_"}.file(L"page"), "");
}
