/*
 * Computes SHA-1, SHA-256 and SHA-512 with one block engine, Digest, which takes the initial
 * state, message schedule and round step from an algorithm type. Bytes enter through update, which
 * runs transform on each full block; finishAsHex pads the rest and writes out the state. SHA-256
 * and SHA-512 share the Sha2 template and differ only in word size, round count and shift
 * distances. The public functions at the end wrap this for texts, files and passwords.
 */
#include "platform/system/digests.h"

#include "platform/system/file_descriptor.h"
#include "platform/system/hex.h"
#include "platform/system/text.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t wordsInBlock = 16;
constexpr std::size_t fileChunkSize = 524'800;

// The fractional parts of the square and cube roots of the first primes. SHA-256 takes the upper half of each.
constexpr std::uint64_t squareRoots[] = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b,
                                         0xa54ff53a5f1d36f1, 0x510e527fade682d1, 0x9b05688c2b3e6c1f,
                                         0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};
constexpr std::uint64_t cubeRoots[] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817};

// Bit by bit: where selector has a 1 the result takes the bit of ones, elsewhere that of zeros.
template <class Word>
Word choose(Word selector, Word ones, Word zeros)
{
    return (selector & ones) | (~selector & zeros);
}

// Each bit of the result is the value that at least two of the three words have there.
template <class Word>
Word majority(Word a, Word b, Word c)
{
    return (a & b) | (a & c) | (b & c);
}

template <class Word>
void appendBigEndian(std::string& bytes, Word word)
{
    // The highest byte goes first, whatever the machine's own order. The shift must be signed,
    // since the loop ends when it falls to -8.
    for (int shift = 8 * (sizeof word - 1); shift >= 0; shift -= 8)
        bytes += static_cast<char>(word >> shift);
}

struct Sha1 {
    using Word = std::uint32_t;
    using State = std::array<Word, 5>;
    using Schedule = std::array<Word, 80>;

    static State initialState() { return {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0}; }

    // Needs t of at least 16, because it reaches back sixteen words. The same holds for the one in
    // Sha2.
    static Word scheduleWord(const Schedule& w, std::size_t t)
    {
        return std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    }

    static State round(const State& state, Word word, std::size_t t)
    {
        constexpr Word constants[] = {0x5a827999, 0x6ed9eba1, 0x8f1bbcdc, 0xca62c1d6};
        const auto [a, b, c, d, e] = state;
        // Eighty rounds fall into four stages of twenty, each with its own constant and mixing
        // function. Round 45 is in stage 2 and uses majority; stages 1 and 3 both use the plain
        // exclusive or.
        const std::size_t stage = t / 20;
        const Word mixed = stage == 0 ? choose(b, c, d) : stage == 2 ? majority(b, c, d) : b ^ c ^ d;
        return {std::rotl(a, 5) + mixed + e + constants[stage] + word, a, std::rotl(b, 30), c, d};
    }
};

/// The three distances of one of the standard's sigma functions.
struct Sigma {
    // The third is a rotation in the big functions but a plain shift in the small ones, so the two
    // kinds cannot be swapped.
    int first, second, third;
};

struct Sha256Shape {
    using Word = std::uint32_t;
    // Also sets the length of the schedule. SHA-256 uses just the first 64 of the 80 cube roots.
    static constexpr std::size_t rounds = 64;
    static constexpr Sigma big0{2, 13, 22}, big1{6, 11, 25}, small0{7, 18, 3}, small1{17, 19, 10};
};

struct Sha512Shape {
    using Word = std::uint64_t;
    static constexpr std::size_t rounds = 80;
    static constexpr Sigma big0{28, 34, 39}, big1{14, 18, 41}, small0{1, 8, 7}, small1{19, 61, 6};
};

template <class Shape>
struct Sha2 {
    using Word = typename Shape::Word;
    using State = std::array<Word, 8>;
    using Schedule = std::array<Word, Shape::rounds>;

    // For 32-bit words 0x6a09e667f3bcc908 gives 0x6a09e667; for 64-bit words the shift is 0 and
    // the whole value is kept.
    static Word leadingBits(std::uint64_t root) { return static_cast<Word>(root >> (64 - 8 * sizeof(Word))); }
    static Word big(Word x, Sigma by)
    {
        return std::rotr(x, by.first) ^ std::rotr(x, by.second) ^ std::rotr(x, by.third);
    }
    static Word small(Word x, Sigma by) { return std::rotr(x, by.first) ^ std::rotr(x, by.second) ^ (x >> by.third); }

    static State initialState()
    {
        State state;
        std::ranges::transform(squareRoots, state.begin(), leadingBits);
        return state;
    }

    static Word scheduleWord(const Schedule& w, std::size_t t)
    {
        return small(w[t - 2], Shape::small1) + w[t - 7] + small(w[t - 15], Shape::small0) + w[t - 16];
    }

    static State round(const State& state, Word word, std::size_t t)
    {
        const auto [a, b, c, d, e, f, g, h] = state;
        const Word sum = h + big(e, Shape::big1) + choose(e, f, g) + leadingBits(cubeRoots[t]) + word;
        // Every word moves one place along; only the first and the fifth get new values. Unsigned
        // overflow is intended, as the standard adds modulo the word size.
        return {sum + big(a, Shape::big0) + majority(a, b, c), a, b, c, d + sum, e, f, g};
    }
};

/// What the three algorithms share: cutting the message into blocks, chaining them, and padding the last.
template <class Algorithm>
class Digest {
public:
    // A plain memset before the end of the object's life could be optimised away; explicit_bzero
    // is not.
    ~Digest() { explicit_bzero(block.data(), block.size()); } // It may hold a password.

    // May be called repeatedly with pieces of any length; the digest depends only on the bytes in
    // sequence. Returning a reference lets a temporary Digest be filled and finished in one
    // expression.
    Digest& update(std::string_view bytes)
    {
        while (!bytes.empty()) {
            // The bytes left over from earlier calls. With 64-byte blocks, 70 bytes fill and
            // transform one block and leave 6 waiting, and the next call writes behind those.
            const std::size_t waiting = length % blockSize;
            const std::size_t taken = bytes.copy(block.data() + waiting, blockSize - waiting);
            bytes.remove_prefix(taken);
            length += taken;
            if (length % blockSize == 0)
                transform();
        }
        return *this;
    }

    // Call it once, last: the padding goes through update like message bytes, so the state
    // afterwards cannot be continued.
    std::string finishAsHex()
    {
        // The length field is two words. Ours fills its last eight bytes; any before them are zeros like the padding.
        std::string padding = "\x80";
        // Padding is a 0x80 byte, then zeros until the length field ends exactly on a block
        // boundary. A 3-byte message in SHA-256 gets 53 bytes, as 3 + 53 + 8 = 64. One of 56 bytes
        // has no room left and runs into a second block: 56 + 64 + 8 = 128.
        while ((length + padding.size() + 2 * sizeof(Word)) % blockSize != 0)
            padding += '\0';
        padding.append(2 * sizeof(Word) - sizeof length, '\0');
        // The length in bits, taken before update counts the padding as well.
        appendBigEndian(padding, length * 8);
        update(padding);

        std::string digest;
        for (const Word word : state)
            appendBigEndian(digest, word);
        return toHex(digest);
    }

private:
    using Word = typename Algorithm::Word;
    static constexpr std::size_t blockSize = wordsInBlock * sizeof(Word);

    Word blockWord(std::size_t index) const
    {
        Word word = 0;
        // The bytes must be read as unsigned: a negative char would be sign-extended and overwrite
        // the bits already gathered.
        for (const unsigned char byte : std::string_view{&block[index * sizeof word], sizeof word})
            word = word << 8 | byte;
        return word;
    }

    void transform()
    {
        typename Algorithm::Schedule schedule;
        auto working = state;
        for (std::size_t t = 0; t < schedule.size(); ++t) {
            // The first sixteen words come from the block and the others from earlier words, so
            // the schedule can be filled in the same pass as the rounds, but only in ascending
            // order.
            schedule[t] = t < wordsInBlock ? blockWord(t) : Algorithm::scheduleWord(schedule, t);
            working = Algorithm::round(working, schedule[t], t);
        }
        // Adding the state from before the block chains the blocks together.
        for (std::size_t i = 0; i < state.size(); ++i)
            state[i] += working[i];
    }

    typename Algorithm::State state = Algorithm::initialState();
    std::array<char, blockSize> block{};
    // All bytes taken so far, not just those in the block. Its remainder by the block size is the
    // write position.
    std::uint64_t length = 0;
};

std::wstring finishInUpperCase(Digest<Sha1>& digest)
{
    return toUpper(toWide(digest.finishAsHex()));
}

} // namespace

std::wstring sha1Hex(std::string_view bytes)
{
    return finishInUpperCase(Digest<Sha1>{}.update(bytes));
}

std::wstring sha1FileHex(const std::filesystem::path& file)
{
    const FileDescriptor source{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
    if (!source)
        return {};
    Digest<Sha1> digest;
    std::string chunk(fileChunkSize, '\0');
    // Zero means the end of the file and stops the loop. An error is -1, which enters the body: an
    // interrupted read is tried again, and any other gives the empty text instead of the digest of
    // a part.
    while (const auto count = ::read(source.get(), chunk.data(), chunk.size())) {
        if (count > 0)
            digest.update(std::string_view{chunk}.substr(0, count));
        else if (errno != EINTR)
            return {};
    }
    return finishInUpperCase(digest);
}

std::string sha256Hex(std::string_view bytes)
{
    return Digest<Sha2<Sha256Shape>>{}.update(bytes).finishAsHex();
}

std::string sha512Hex(std::string_view bytes)
{
    return Digest<Sha2<Sha512Shape>>{}.update(bytes).finishAsHex();
}

// Stored digests match only as long as both the conversion to bytes and the hash stay as they are.
std::string passwordDigest(std::wstring_view password)
{
    return sha512Hex(lowBytes(password));
}
