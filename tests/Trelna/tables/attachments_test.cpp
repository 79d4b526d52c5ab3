/*
 * Loads attachments from scratch files and saves them into a folder, checking names, bytes and
 * refusals. Each test gets its own fixture, which holds the folder and the path and error text
 * that the calls fill in. The loops reuse both, so the failing cases clear the error before each
 * call.
 */
#include "Trelna/tables/attachments.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

class AttachmentsTest : public testing::Test {
protected:
    AttachmentsTest() { fs::create_directory(folder); }

    const fs::path folder = scratchPath(L"složka");
    fs::path written;
    std::wstring error;
};

} // namespace

TEST_F(AttachmentsTest, KeepTheirNameAndEveryByte)
{
    // The s suffix keeps the NUL and what follows it; a plain literal would end after the a. The
    // second content is an empty file.
    for (const auto& bytes : {"a\0\x80\xff\r\n"s, ""s}) {
        FileAttachment attachment;
        ASSERT_TRUE(loadAttachment(scratchFile(L"zápis č. 1.pdf", bytes), attachment, error)) << error;
        EXPECT_EQ(attachment.fileName, L"zápis č. 1.pdf");
        ASSERT_TRUE(saveAttachment(attachment, folder, written, error)) << error;
        EXPECT_EQ(written, folder / "zápis č. 1.pdf");
        EXPECT_EQ(contentsOf(written), bytes);
    }
}

TEST_F(AttachmentsTest, AreNeverWrittenOutsideTheFolder)
{
    for (const auto* name : {L"../notes.txt", L"..\\..\\notes.txt", L"/no/such/folder/notes.txt"}) {
        ASSERT_TRUE(saveAttachment({name, {'x'}}, folder, written, error)) << error;
        EXPECT_EQ(written, folder / "notes.txt");
        EXPECT_TRUE(fs::remove(written));
    }
    for (const auto* name : {L"", L".", L"..", L"a/..", L"a\\"}) {
        error.clear();
        EXPECT_FALSE(saveAttachment({name, {'x'}}, folder, written, error)) << name;
        EXPECT_EQ(error, L"The attachment has no valid file name");
        // The loop above left a path in here, so this shows that a refused save empties it.
        EXPECT_EQ(written, "");
    }
}

TEST_F(AttachmentsTest, ReportAFileThatCannotBeReadOrWritten)
{
    FileAttachment attachment{L"notes.txt", {'x'}};
    // A folder exists but cannot be read as a file.
    for (const auto& source : {folder / "missing", folder}) {
        error.clear();
        EXPECT_FALSE(loadAttachment(source, attachment, error)) << source;
        EXPECT_NE(error, L"");
    }
    for (const auto& target : {folder / "missing", fs::path{}}) {
        error.clear();
        EXPECT_FALSE(saveAttachment(attachment, target, written, error)) << target;
        EXPECT_NE(error, L"");
    }
}
