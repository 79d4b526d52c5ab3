/*
 * Tests the records a mail is made of: recipients parsed from typed text and written back,
 * attachments read from and written to files, and the version strings. Parsing one recipient
 * reports what is wrong, while parsing a list passes over items it can't use. File errors are
 * checked only for being present, not for their wording.
 */
#include "platform/system/files.h"
#include "platform/system/text.h"
#include "samples.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

using namespace testing;

namespace {

TEST(MailRecipients, ReadsOneItem)
{
    // Spaces inside an address are dropped. A name keeps its leading and inner spaces but loses
    // the one before the bracket, and that one is required: "Ann<" is refused. A missing closing
    // bracket is accepted, and text after one is ignored.
    const struct {
        std::wstring text;
        CMail::recipient expected;
        std::wstring error;
    } cases[] = {
        {L" ann @ home.example ", {L"ann@home.example"}},
        {L" Ann  Lee <ann @home.example> ignored", {L"ann@home.example", L" Ann  Lee"}},
        {L" <a.b@c", {L"a.b@c"}},
        {L"a@b.c>", {L"a@b.c>"}},
        {L"Ann<ann@home.example>", {}, L"Invalid email address: "},
        {L"Ann <ann @home>", {}, L"Invalid email address: ann@home"},
        {L"home.example", {}, L"Invalid email address: home.example"},
    };
    for (const auto& [text, expected, expectedError] : cases) {
        // Starts with old values to show that a failed parse clears them too.
        CMail::recipient found{L"old", L"old"};
        std::wstring error;
        EXPECT_EQ(CMail::extractRecepient(text, found, error), expectedError.empty()) << text;
        EXPECT_EQ(found, expected) << text;
        EXPECT_EQ(error, expectedError) << text;
    }
}

TEST(MailRecipients, ReadsAndWritesLists)
{
    std::vector<CMail::recipient> list;
    CMail::extractRecipients(L"Ann <a@b.c>;;nonsense; Bo <a@b.c>; A@b.c", list);
    EXPECT_THAT(list, ElementsAre(FieldsAre(L"a@b.c", L"Ann"), FieldsAre(L"a@b.c", L" Bo"), FieldsAre(L"A@b.c", L"")));
    EXPECT_EQ(CMail::formatFromRecipients(list), L"Ann <a@b.c>; A@b.c;");

    // Parsing replaces the list, so a text without recipients leaves it empty.
    CMail::extractRecipients(L";", list);
    EXPECT_EQ(CMail::formatFromRecipients(list), L"");
}

TEST(MailAttachments, ComeFromReadableFilesOnly)
{
    CMail::attachment file;
    std::wstring error;
    ASSERT_TRUE(CMail::makeAttachment(pathText(scratchFile(L"Łį.pdf", binaryBytes(256))), file, error)) << error;
    EXPECT_EQ(file, attachmentOf(L"Łį.pdf", binaryBytes(256)));

    for (const auto* name : {L"missing.pdf", L""}) {
        // Cleared on each round, so that a message from the previous one can't satisfy the check.
        error.clear();
        EXPECT_FALSE(CMail::makeAttachment(pathText(scratchPath(name)), file, error));
        EXPECT_NE(error, L"");
    }
}

TEST(MailAttachments, AreWrittenInsideTheFolderOrNotAtAll)
{
    const auto file = scratchFile(L"report.pdf", "an earlier report");
    const auto folder = pathText(file.parent_path());
    std::wstring error;
    // Both kinds of slash separate folders here. Only the last part of the name is used, so the
    // file lands in the given folder and replaces the earlier report there.
    ASSERT_TRUE(CMail::extractAttachment(attachmentOf(L"../..\\report.pdf", "new"), folder, error)) << error;
    EXPECT_EQ(contentsOf(file), "new");

    // None of these names has a last part that could be a file, so they are refused instead of
    // being replaced by another name.
    for (const auto* name : {L"", L".", L"..", L"folder/"})
        EXPECT_FALSE(CMail::extractAttachment(attachmentOf(name, "x"), folder, error)) << name;
    for (const auto& nowhere : {folder + L"/missing", std::wstring{}}) {
        error.clear();
        EXPECT_FALSE(CMail::extractAttachment(attachmentOf(L"a.pdf", "x"), nowhere, error));
        EXPECT_NE(error, L"");
    }
}

TEST(MailVersions, NameTheEngineAndTheLinkedLibrary)
{
    // The engine's version is fixed here and changes with each release, while the library's is
    // compared with what the machine has installed.
    EXPECT_EQ(CMail::GetVersion(), L"Tarnwick Email Engine 1.2.2.0");
    const std::wstring installed = trim(toWide(outputOf("pkg-config --modversion libcrypto++"))); // may lack a ".0"
    EXPECT_THAT(CMail::GetVersion_cryptopp(), AnyOf(L"Crypto++ " + installed, L"Crypto++ " + installed + L".0"));
}

} // namespace
