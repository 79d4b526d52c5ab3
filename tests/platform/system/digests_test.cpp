/*
 * Compares the digest functions with the system's checksum programs, then covers unreadable files
 * and password text.
 */
#include "platform/system/digests.h"
#include "platform/system/text.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

namespace {

std::string digestBy(const std::string& program, const std::filesystem::path& file)
{
    return split(outputOf(program + " < '" + file.native() + "'"), ' ').at(0);
}

TEST(Digests, AgreeWithOtherProgramsAroundEveryBlockAndChunkBoundary)
{
    // SHA-1 and SHA-256 pad 64-byte blocks with an 8-byte length, so 55 bytes still fit one block
    // and 56 need two. For SHA-512's 128-byte blocks the same step lies between 111 and 112.
    for (const std::size_t size : {0, 1, 55, 56, 63, 64, 111, 112, 127, 128, 129, 524'800, 1'100'000}) {
        SCOPED_TRACE(size);
        std::string bytes;
        for (std::size_t i = 0; i < size; ++i)
            bytes += static_cast<char>(i * 131 + i / 251);
        const auto file = scratchFile(L"Dvořák.bin", bytes);

        const std::wstring sha1 = toUpper(toWide(digestBy("sha1sum", file)));
        EXPECT_EQ(sha1Hex(bytes), sha1);
        EXPECT_EQ(sha1FileHex(file), sha1);
        EXPECT_EQ(sha256Hex(bytes), digestBy("sha256sum", file));
        EXPECT_EQ(sha512Hex(bytes), digestBy("sha512sum", file));
    }
}

TEST(Digests, AFileThatCannotBeReadHasNone)
{
    EXPECT_EQ(sha1FileHex(scratchPath(L"missing")), L"");
    EXPECT_EQ(sha1FileHex(std::filesystem::temp_directory_path()), L""); // It opens, but does not read.
}

TEST(Digests, APasswordCountsByItsLowBytes)
{
    // ř is U+0159, whose low byte 59 is "Y", and á is U+00E1, which gives the byte E1.
    EXPECT_EQ(passwordDigest(L"Dvořák"), digestBy("sha512sum", scratchFile(L"password", "DvoY\xE1k")));
}

} // namespace
