/*
 * Tests the encrypted outbox file at two levels: encryptFile and decryptFile on their own, then
 * CMail saving and restoring whole lists of messages through them. An outbox is a text archive
 * that is compressed, base64 encoded and then encrypted, and one test takes these layers apart and
 * puts them together again. Failures are told apart by their exact messages, and the tests also
 * check what is left on disk and in the caller's list.
 */
#include "Dbwire/envelope.h"
#include "Postrel/file_encryption.h"
#include "platform/system/files.h"
#include "platform/system/text.h"
#include "samples.h"
#include "support/scratch.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

using namespace testing;
namespace fs = std::filesystem;

namespace {

const std::wstring wrongPassPhrase = L"DataDecryptor: cannot decrypt message with this passphrase";

std::string encrypted(const std::string& plain, std::wstring_view passPhrase)
{
    std::wstring error;
    EXPECT_TRUE(encryptFile(scratchFile(L"plain", plain), scratchPath(L"cipher"), passPhrase, error)) << error;
    return contentsOf(scratchPath(L"cipher"));
}

std::string decrypted(const std::string& cipher, std::wstring_view passPhrase)
{
    std::wstring error;
    EXPECT_TRUE(decryptFile(scratchFile(L"cipher", cipher), scratchPath(L"plain"), passPhrase, error)) << error;
    return contentsOf(scratchPath(L"plain"));
}

TEST(FileEncryption, KeepsTheFileFormat)
{
    for (const std::size_t size : {0, 16, 17, 100'000}) {
        const auto cipher = encrypted(binaryBytes(size), L"AB");
        // The padding is 1 to 16 bytes, so a full block is added even when the size is a multiple
        // of 16. Sizes 16 and 17 both give 72 + 16 = 88, and size 0 gives 72.
        EXPECT_EQ(cipher.size(), 72 + size / 16 * 16);
        // Only the low byte of each character counts, and a zero byte ends the passphrase. U+0141
        // gives 0x41, the letter A, and U+0100 gives 0, so this one equals "AB". Existing files
        // depend on that rule.
        EXPECT_EQ(decrypted(cipher, L"\u0141B\u0100ignored"), binaryBytes(size));
    }
    EXPECT_EQ(decrypted(encrypted("text", L""), L""), "text");
}

TEST(FileEncryption, RefusesDamageAndHandsOnNothing)
{
    const auto good = encrypted(binaryBytes(200), L"key");
    const auto flipped = [&](std::size_t at) {
        auto bytes = good;
        bytes[at] ^= 0x40;
        return bytes;
    };
    // The place of the damage decides the message. Near the start the check of the passphrase
    // fails, and in the middle the MAC does. The byte 17 from the end closes the last block but
    // one; through the block chaining its change reaches the final padding byte, which is examined
    // before the MAC.
    const std::pair<std::string, std::wstring> cases[] = {
        {"", wrongPassPhrase},
        {good.substr(0, 23), wrongPassPhrase},
        {flipped(3), wrongPassPhrase},
        {flipped(60), L"DataDecryptorWithMAC: MAC check failed"},
        {flipped(good.size() - 17), L"StreamTransformationFilter: invalid PKCS #7 block padding found"},
        {good + "x", L"StreamTransformationFilter: ciphertext length is not a multiple of block size"},
    };
    for (const auto& [bytes, expected] : cases) {
        std::wstring error;
        EXPECT_FALSE(decryptFile(scratchFile(L"cipher", bytes), scratchPath(L"target"), L"key", error));
        EXPECT_EQ(error, expected) << bytes.size();
        // The target must not appear even when the damage is noticed only at the end, after most
        // of the data has been decrypted.
        EXPECT_FALSE(fs::exists(scratchPath(L"target")));
    }
}

TEST(FileEncryption, AFullDiskLeavesTheOldFile)
{
    const auto source = scratchFile(L"source", binaryBytes(100'000));
    const auto target = scratchFile(L"target", "old");
    const auto encryptWithLittleRoom = [&] {
        // Without this the signal for exceeding the size limit would kill the process; ignored, it
        // turns into a write error that encryptFile can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit little{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &little);
        std::wstring error;
        std::_Exit(!encryptFile(source, target, L"key", error) && error == L"FileSink: error writing file" ? 0 : 1);
    };
    // Runs in a child process, so the ignored signal and the limit of 1000 bytes end with it and
    // do not touch later tests.
    EXPECT_EXIT(encryptWithLittleRoom(), ExitedWithCode(0), "");
    EXPECT_EQ(contentsOf(target), "old");
    // Source and target are the two entries, so no half-written temporary file remains beside
    // them.
    EXPECT_EQ(std::distance(fs::directory_iterator{target.parent_path()}, {}), 2);
}

class Outbox : public Test {
protected:
    void TearDown() override { EXPECT_THAT(workFolders(), SizeIs(1)) << "only the engine's own may remain"; }

    bool restore(const std::wstring& passPhrase = L"key")
    {
        // The callback is asked whether to go on; true lets the restore run to its end.
        return mail.restoreEmails(
            file, passPhrase, restored, [] { return true; }, error);
    }

    CMail mail;
    const std::wstring file = pathText(scratchPath(L"Łį outbox"));
    // Starts with one message, so a test can tell a list that was replaced or emptied from one
    // left alone.
    std::vector<CMail::emailMessage> restored{{.subject = L"Earlier"}};
    std::wstring error;
};

TEST_F(Outbox, ReadsBack)
{
    // The first list has an empty message between two full ones, the second has none at all.
    // Restoring replaces the list, so nothing of the first round may remain in the second.
    for (const auto& saved : {std::vector{termReport(), {}, termReport()}, {}}) {
        ASSERT_TRUE(mail.saveEmails(saved, file, L"key", error)) << error;
        ASSERT_TRUE(restore()) << error;
        EXPECT_TRUE(restored == saved);
    }
}

TEST_F(Outbox, KeepsTheArchiveOfExistingFiles)
{
    const CMail::emailMessage message{.from = {L"f", L"F"},
                                      .to = {{L"t"}},
                                      .cc = {{L"c"}},
                                      .bcc = {{L"d"}},
                                      .subject = L"s",
                                      .body = L"b",
                                      .signature = {L"g", attachmentOf(L"i", "\x7F\x80\xFF")},
                                      .useHtml = 1};
    // Each underscore stands for a zero byte, passed with its length because a C string would end
    // there. The attachment's bytes are written as signed numbers: 0x7F, 0x80 and 0xFF become 127,
    // -128 and -1.
    const std::string tokens =
        replaceAll(" 0 0 1 0 0 0 1 0 0 1 f_ 1 F_ 1 b_ 1 s_ 0 0 0 0 0 0 1 0 1 d_ 0  1 0 1 c_ 0  1 0 1 t_ 0 "
                   " 0 0 0 0 1 i_ 3 0 127 -128 -1 1 g_\n",
                   "_", {"\0", 1});

    ASSERT_TRUE(mail.saveEmails({message}, file, L"key", error)) << error;
    std::string text = decrypted(contentsOf(toPath(file)), L"key");
    std::string reason;
    base64DecodeStream(text);
    ASSERT_TRUE(decompressStream(text, reason)) << reason;
    EXPECT_EQ(text, "22 serialization::archive 18" + tokens);

    // The same tokens under the older archive number 14 must still be readable. The layers go back
    // on in reverse order: compress, encode, encrypt.
    text = "22 serialization::archive 14" + tokens;
    ASSERT_TRUE(compressStream(text, reason)) << reason;
    base64EncodeStream(text);
    ASSERT_TRUE(writeFile(toPath(file), encrypted(text, L"key"), error)) << error;
    ASSERT_TRUE(restore()) << error;
    EXPECT_THAT(restored, ElementsAre(message));
}

TEST_F(Outbox, SaysWhyItFailed)
{
    EXPECT_FALSE(restore());
    EXPECT_EQ(error, L"FileStore: error opening file for reading: " + file);
    // A failed restore empties the list, whereas an abandoned one leaves it as it was.
    EXPECT_THAT(restored, IsEmpty());

    EXPECT_FALSE(mail.saveEmails({}, file + L"/outbox", L"key", error));
    EXPECT_EQ(error, L"FileSink: error opening file for writing: " + file + L"/outbox");

    // Properly encrypted, but not a compressed archive inside: the wrong passphrase fails at the
    // encryption, the right one only at the next layer.
    ASSERT_TRUE(writeFile(toPath(file), encrypted("no envelope", L"key"), error)) << error;
    EXPECT_FALSE(restore(L"other"));
    EXPECT_EQ(error, wrongPassPhrase);
    EXPECT_FALSE(restore());
    EXPECT_EQ(error, L"zlib error");
}

TEST_F(Outbox, AnAbandonedRestoreChangesNothing)
{
    // Opening a pipe blocks the worker until the callback has been asked.
    static fs::path pipe;
    pipe = toPath(file);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The lambda captures nothing, which works because pipe is static.
    const auto giveUpOnceOpened = [] {
        // Opening the writing end without blocking fails until someone has the pipe open for
        // reading. The callback thus answers true until the worker has opened it, and then false
        // to give up.
        const FileDescriptor writer{open(pipe.c_str(), O_WRONLY | O_NONBLOCK)};
        return !writer;
    };
    error = L"earlier";
    // Giving up counts as success, so the caller sees it only in the unchanged error and list.
    EXPECT_TRUE(mail.restoreEmails(file, L"key", restored, giveUpOnceOpened, error));
    EXPECT_EQ(error, L"earlier");
    EXPECT_THAT(restored, SizeIs(1));
}

} // namespace
