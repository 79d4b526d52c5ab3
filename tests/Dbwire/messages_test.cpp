/*
 * Checks the wire format layer by layer: a text archive as Boost writes it, zlib compression over
 * that, and Base64 outermost. Fixed texts pin the format down, while round trips, damaged input
 * and oversized input test the reading side. Writer and reader are each told which layers to use
 * and must be told the same. The stream functions change their string in place, so a text that is
 * needed again is copied first.
 */
#include "Dbwire/broadcast.h"
#include "Dbwire/envelope.h"
#include "Dbwire/messages.h"

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/vector.hpp>
#include <gmock/gmock.h>
#include <zlib.h>

#include <sstream>

using namespace std::string_literals;

namespace {

// The 22 counts the characters of the signature; the 18 is the archive version.
const std::string header = "22 serialization::archive 18 ";
constexpr Layers bare{.compressed = false, .base64 = false};

template <class Message>
std::string archiveOf(const Message& message)
{
    std::string text, error;
    EXPECT_TRUE(Serialize(message, text, error, false, false)) << error;
    return text;
}

std::string base64Of(std::string bytes)
{
    base64EncodeStream(bytes);
    return bytes;
}

// Boost writes it through the member and the code under test through the free function, so both
// must name the fields in the same order.
struct Item {
    double amount = 0;
    bool paid = false;
    std::vector<char> bytes;
    std::vector<int> numbers;
    std::vector<std::string> texts;

    bool operator==(const Item&) const = default;

    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive << amount << paid << bytes << numbers << texts;
    }
};

template <class Archive>
void serialize(Archive& archive, Item& item)
{
    archive(item.amount, item.paid, item.bytes, item.numbers, item.texts);
}

} // namespace

TEST(Messages, HaveTheirArchiveTexts)
{
    // A text is its length, a space and its characters, so an empty one leaves two spaces in a
    // row. The two zeros before the first field describe the class.
    EXPECT_EQ(archiveOf(CSQL{"SELECT 1;", "", "PC-01"}), header + "0 0 9 SELECT 1; 0  5 PC-01\n");
    EXPECT_EQ(archiveOf(CSQLList{{"SELECT 1;", ""}, "ann", ""}), header + "0 0 0 0 2 0 9 SELECT 1; 0  3 ann 0 \n");
    EXPECT_EQ(archiveOf(CUpdate{"1.2", "a", "x\0y"s}), header + "0 0 3 1.2 1 a 3 x\0y\n"s);
    EXPECT_EQ(archiveOf(CDbwire{}), header + "0 0 0 0  0 0 0 0 0 0 0 0 0  0  0 \n");

    const CDbwire reply{true, "", {"A", "B"}, {{{"A", "1"}, {"B", "x"}}, {{"A", "2"}, {"B", ""}}}};
    // Class details stand before the first row and the first cell and are not repeated: the second
    // row starts straight with its count, `2 0 1 A`.
    EXPECT_EQ(archiveOf(reply),
              header + "0 0 1 0  0 0 2 0 1 A 1 B 0 0 2 0 0 0 2 0 0 0 1 A 1 1 1 B 1 x 2 0 1 A 1 2 1 B 0  0  0  0 \n");
}

TEST(Messages, ComeBackThroughEveryCombinationOfLayers)
{
    // Squares modulo 251 give null bytes and bytes above 127, such as 15 * 15 = 225, so no layer
    // may treat the value as plain text.
    std::string noise(200'000, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>(i * i % 251);
    const CDbwire sent{true, " two\nlines ", {"A"}, {{{"A", ""}}, {{"A", "Dvořák"}}}, "key", noise, "note"};

    for (const bool compress : {false, true})
        for (const bool encode : {false, true}) {
            std::string text, error;
            CDbwire received;
            ASSERT_TRUE(Serialize(sent, text, error, compress, encode)) << error;
            ASSERT_TRUE(Deserialize(received, text, error, compress, encode)) << error;
            EXPECT_TRUE(received == sent);
        }
}

TEST(Messages, CarryTheirModeInFront)
{
    std::string text = "body";
    setMode(text, sqlMode::putBlob);
    EXPECT_EQ(text, "2#body");

    // getMode takes off two characters, whatever the second is, so "Fatal Error" gives mode 0 and
    // loses its "Fa".
    const std::tuple<std::string, int, std::string> cases[] = {
        {"2#body", 2, "body"}, {"", 0, ""}, {"7", 7, ""}, {"Fatal Error", 0, "tal Error"}};
    // `received` is a copy because getMode shortens it.
    for (auto [received, mode, rest] : cases) {
        EXPECT_EQ(static_cast<int>(getMode(received)), mode);
        EXPECT_EQ(received, rest);
    }
}

TEST(Messages, DamagedArchivesGiveTheLibrarysErrors)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "invalid signature"},
        {"22 serialization::arcHIVE 18 0 0", "invalid signature"},
        {"99999999999 serialization::archive 18", "invalid signature"},
        {"22 serialization::archive 99 0 0", "unsupported version"},
        {header + "0 0 1", "input stream error"},
        {header + "0 0 1 99999999999 short", "input stream error"},
        {header + "0 0 1 -1 short", "input stream error"},
        {header + "0 0 1 0  0 0 99999999999 0 1 A", "input stream error"},
    };
    // A length or count that the text cannot fill, such as 99999999999, must end as a read error
    // and not as a failed allocation.
    for (const auto& [text, expected] : cases) {
        CDbwire message;
        std::string error;
        EXPECT_FALSE(Deserialize(message, text, error, false, false)) << text;
        EXPECT_THAT(error, testing::StartsWith(expected)) << text;
    }
}

TEST(Envelope, IsMadeAPieceAtATimeAsTheLayersWouldMakeItOneAfterAnother)
{
    // Long enough for many pieces: noise that hardly compresses, and rows that do.
    std::string noise(3'000'000, '\0');
    // The arithmetic wraps at 32 bits. The top byte is taken because the low bits of such a
    // generator repeat after a short cycle, which would compress.
    std::uint32_t seed = 1;
    for (char& byte : noise)
        byte = static_cast<char>((seed = seed * 1664525 + 1013904223) >> 24);
    CDbwire message{true, "", {"A"}, Rows(20'000, Row{{"A", "Dvořák"}}), "key", noise};

    std::string archive, text, error;
    ASSERT_TRUE(Serialize(message, archive, error, false, false)) << error;
    ASSERT_TRUE(Serialize(message, text, error, true, true)) << error;
    // Here each layer is put over the whole text in turn; working in pieces must give the same
    // bytes.
    std::string layered = archive;
    ASSERT_TRUE(compressStream(layered, error)) << error;
    base64EncodeStream(layered);
    EXPECT_TRUE(text == layered);
    EXPECT_LE(text.size(), envelopedBound(archive.size()));

    CDbwire read;
    ASSERT_TRUE(Deserialize(read, text, error, true, true)) << error;
    EXPECT_TRUE(read == message);
    for (const std::size_t bytes : {0UL, 1000UL, 99'000'000UL})
        EXPECT_EQ(envelopedBound(bytes, true, false), compressBound(bytes)) << bytes;
}

TEST(Envelope, StoresWhatDoesNotCompressAndDeflatesWhatDoes)
{
    std::string noise(20 << 20, '\0');
    std::uint32_t seed = 7;
    for (char& byte : noise)
        byte = static_cast<char>((seed = seed * 1664525 + 1013904223) >> 24);
    const std::string prose = [] {
        std::string text;
        for (int line = 0; text.size() < (18 << 20); ++line)
            text += "Line " + std::to_string(line) + ": the register of class 4B, with its marks.\n";
        return text;
    }();
    const auto deflated = [](std::string text) {
        std::string error;
        EXPECT_TRUE(compressStream(text, error)) << error;
        return text;
    };
    const auto expanded = [](std::string text) {
        std::string error;
        EXPECT_TRUE(decompressStream(text, error)) << error;
        return text;
    };

    // A short text is what zlib alone makes of it.
    const std::string shortProse = prose.substr(0, 250'000);
    // compress uses zlib's default level, so a short text must come out as one ordinary stream of
    // that level.
    std::string alone(compressBound(shortProse.size()), '\0');
    uLongf aloneBytes = alone.size();
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(alone.data()), &aloneBytes,
                       reinterpret_cast<const Bytef*>(shortProse.data()), shortProse.size()),
              Z_OK);
    alone.resize(aloneBytes);
    EXPECT_TRUE(deflated(shortProse) == alone);

    // Noise and prose, either way round and across where the level changes, come back whole; the noise takes
    // hardly more than itself, and the prose as little as it would alone, but for the few megabytes after noise.
    const std::size_t proseAlone = deflated(prose).size();
    EXPECT_LT(proseAlone, prose.size() / 10);
    for (const std::string& text : {noise + prose, prose + noise, noise.substr(0, (1 << 20) + 1) + prose}) {
        const std::string made = deflated(text);
        EXPECT_TRUE(expanded(made) == text);
        EXPECT_LE(made.size(), compressBound(text.size()));
        // For noise + prose this allows 20 MiB for the noise, 4 MiB for the change of level and
        // under 1.8 MiB for the prose, against 38 MiB of input.
        EXPECT_LT(made.size(), text.size() - prose.size() + (4 << 20) + proseAlone) << text.size();
    }
}

TEST(Envelope, RefusesWhatIsNotWholeCompressedData)
{
    std::string whole = archiveOf(CSQL{"SELECT * from Class06;"}), error;
    ASSERT_TRUE(compressStream(whole, error));
    std::string flipped = whole;
    // One changed bit either breaks the deflate data or is caught by the checksum at the end. The
    // text cut by one byte lacks part of that checksum.
    flipped[whole.size() / 2] ^= 1;

    for (std::string text : {""s, "Fatal Error"s, whole.substr(0, 20), whole.substr(0, whole.size() - 1), flipped}) {
        error.clear();
        EXPECT_FALSE(decompressStream(text, error));
        EXPECT_EQ(error, "zlib error");
    }
}

TEST(Envelope, RefusesToExpandBeyondTheMessageLimit)
{
    // One byte too many, all zeros: small when compressed, so the limit has to act on the expanded
    // size. The error is the same as for damaged data.
    std::string text(messageLimit + 1, '0'), error;
    ASSERT_TRUE(compressStream(text, error));
    EXPECT_FALSE(decompressStream(text, error));
    EXPECT_EQ(error, "zlib error");
}

TEST(Envelope, TakesAnotherLimitFromItsCaller)
{
    // The limit counts the archive text, not the value: 29 characters of header, "100 ", the 100
    // characters and a line end make 134, over 100 and under 200.
    std::string value(100, 'x'), text, error;
    EXPECT_FALSE(pack(value, text, error, {.limit = 100}));
    ASSERT_TRUE(pack(value, text, error, {.limit = 200}));
    EXPECT_FALSE(unpack(value, text, error, {.limit = 100}));
    EXPECT_TRUE(unpack(value, text, error, {.limit = 200}));
}

TEST(Messages, ABlobRequestKeepsItsKeyAndValueAndStopsAtTheLargestFile)
{
    const auto request = [](std::size_t valueBytes) {
        std::string text, error;
        EXPECT_TRUE(Serialize(CDbwire{.rows = {{{"A", "1"}}},
                                      .blobKey = "k",
                                      .blobValue = std::string(valueBytes, 's'),
                                      .serverNote = "note"},
                              text, error, true, true));
        return text;
    };
    CDbwire read;
    std::string error;
    ASSERT_TRUE(DeserializeBlobRequest(read, request(1000), error)) << error;
    // The rows and the note were sent as well, but the reader leaves them out of the result.
    EXPECT_EQ(read, (CDbwire{.blobKey = "k", .blobValue = std::string(1000, 's')}));

    // A few hundred kilobytes that would expand to far more than a file may hold.
    std::string bomb = request(largestFileMegabytes * 1'000'000 + 1024 * 1024);
    EXPECT_LT(bomb.size(), 1024 * 1024U);
    EXPECT_FALSE(DeserializeBlobRequest(read, std::move(bomb), error));
    EXPECT_EQ(error, fileTooLargeText());
}

TEST(Envelope, CountsTheElementsOfAllListsAndMapsTogetherButNotNumbers)
{
    // Two rows and the two cells of the first make 4; the second row is empty and has no cells to
    // add.
    Rows rows{{{"A", ""}, {"B", ""}}, {}};
    std::string text, error;
    ASSERT_TRUE(pack(rows, text, error));
    EXPECT_TRUE(unpack(rows, text, error, {.mostElements = 4}));
    EXPECT_FALSE(unpack(rows, text, error, {.mostElements = 3}));

    // The 100 chars count as numbers, not as elements, so even a limit of 0 lets them pass.
    std::vector<char> attachment(100);
    ASSERT_TRUE(pack(attachment, text, error));
    EXPECT_TRUE(unpack(attachment, text, error, {.mostElements = 0}));
}

TEST(Envelope, Base64HasLinesOf72AndReadsAnyLineBreaks)
{
    EXPECT_EQ(base64Of(""), "\n");
    // 54 bytes are 72 characters, a full line with its own line end, and the closing line end
    // follows. One byte more starts a second line, `AA==`.
    EXPECT_EQ(base64Of(std::string(54, '\0')), std::string(72, 'A') + "\n\n");
    EXPECT_EQ(base64Of(std::string(55, '\0')), std::string(72, 'A') + "\nAA==\n");

    // Line breaks of either kind and characters outside the alphabet are skipped: `VHJl`, `bG5h`
    // and `IQ==` are "Tre", "lna" and "!".
    std::string text = "VHJl\r\nbG5h {\xFF\x80|IQ==";
    base64DecodeStream(text);
    EXPECT_EQ(text, "Trelna!");
}

TEST(Archive, WritesWhatBoostWrites)
{
    const std::vector<Item> items{{1.0 / 3, true, {'a', '\xFF'}, {-1, 2}, {"x y"}}, {1e21, false, {}, {}, {}}};
    std::ostringstream expected;
    // The archive is a temporary, destroyed with this statement; its destructor writes the closing
    // line end that `expected` needs.
    boost::archive::text_oarchive{expected} << items;

    std::string text, error;
    ASSERT_TRUE(pack(items, text, error, bare));
    EXPECT_EQ(text, expected.str());

    std::vector<Item> read;
    ASSERT_TRUE(unpack(read, expected.str(), error, bare)) << error;
    EXPECT_EQ(read, items);
}

TEST(Archive, HoldsWideTextAsUtf16)
{
    const std::wstring wide = L"ab\U0001F600";
    std::string text, error;
    ASSERT_TRUE(pack(wide, text, error, bare));
    // The count is of UTF-16 units: a, b and the pair D83D DE00 make 4, each written low byte
    // first.
    EXPECT_EQ(text, header + "4 a\0b\0\x3D\xD8\x00\xDE\n"s);

    std::wstring read;
    ASSERT_TRUE(unpack(read, text, error, bare));
    EXPECT_EQ(read, wide);
}

TEST(Broadcast, IsAnEnvelopeOfTheHostsAddresses)
{
    std::string text, error;
    ASSERT_TRUE(encodeBroadcast({{"192.168.1.10"}}, text, error));

    CBroadcast read;
    ASSERT_TRUE(decodeBroadcast(read, text, error));
    EXPECT_THAT(read.hostAddresses, testing::ElementsAre("192.168.1.10"));
    EXPECT_FALSE(decodeBroadcast(read, "a stray datagram", error));

    std::string swollen;
    // 100,000 empty texts take three characters each, some 300,000 in all. A broadcast has a lower
    // limit than a message, so expanding it fails.
    ASSERT_TRUE(pack(std::vector<std::string>(100'000), swollen, error));
    EXPECT_FALSE(decodeBroadcast(read, swollen, error));
    EXPECT_EQ(error, "zlib error");

    // The layers come off in reverse order, Base64 first.
    base64DecodeStream(text);
    ASSERT_TRUE(decompressStream(text, error));
    EXPECT_EQ(text, header + "0 0 0 0 1 0 12 192.168.1.10 0 \n");
}
