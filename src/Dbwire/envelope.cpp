#include "Dbwire/envelope.h"

#include "platform/system/failure.h"
#include "platform/system/text.h"

#include <boost/iostreams/device/array.hpp>
#include <boost/iostreams/filter/zlib.hpp>
#include <boost/iostreams/filtering_stream.hpp>
#include <boost/iostreams/filtering_streambuf.hpp>
#include <boost/iostreams/operations.hpp>
#include <boost/version.hpp>
#include <zlib.h>

#include <algorithm>
#include <array>

extern "C" {
#include <b64/cdecode.h>
#include <b64/cencode.h>
}

namespace io = boost::iostreams;

namespace {

constexpr const char* zlibError = "zlib error";

/// What each layer takes and gives at a time: as little for a short text as the request that it is, whose time its
/// buffers would otherwise take.
std::size_t pieceFor(std::size_t textBytes)
{
    return std::clamp<std::size_t>(textBytes, 4096, 64 * 1024);
}

/// All of it, to a sink that may take a part at a time.
template <class Sink>
void writeAll(Sink& next, const char* bytes, std::size_t count)
{
    while (count > 0) {
        const auto written = io::write(next, bytes, static_cast<std::streamsize>(count));
        if (written <= 0)
            throw io::zlib_error{Z_BUF_ERROR};
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

/// zlib's deflate at its usual level, wherever that pays. The first quarter megabyte of every four is deflated so;
/// where that saved next to nothing, as in a photo or a packed file, the rest of the four go into the stream as they
/// are. That takes a fraction of the time and hardly a byte more, though what compresses after such a start within
/// the four goes as it is too; any reader of the format expands it alike. A text of less than a quarter megabyte is
/// deflated as it always was.
///
/// Setting up zlib's quarter megabyte costs many times what a small request does, so each thread keeps one, which
/// each text resets.
class Deflation {
public:
    Deflation()
    {
        if (const int result = deflateInit(&stream, Z_DEFAULT_COMPRESSION); result != Z_OK)
            throw io::zlib_error{result};
    }
    Deflation(const Deflation&) = delete;
    Deflation& operator=(const Deflation&) = delete;
    ~Deflation() { deflateEnd(&stream); }

    static Deflation& own()
    {
        thread_local Deflation deflation;
        return deflation;
    }

    /// For a new text, whatever became of the last one.
    void begin()
    {
        // A fresh stream has nothing to flush, so only the level changes; and whatever zlib wrote would be dropped.
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        if (deflateReset(&stream) != Z_OK ||
            deflateParams(&stream, Z_DEFAULT_COMPRESSION, Z_DEFAULT_STRATEGY) != Z_OK || stream.total_out != 0)
            throw io::zlib_error{Z_STREAM_ERROR};
        taken = 0;
        storing = false;
        stretchOut = 0;
    }

    template <class Sink>
    void add(Sink& next, const char* bytes, std::size_t count)
    {
        while (count > 0) {
            const std::size_t part = std::min(count, (storing ? stretchBytes : trialBytes) - taken);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
            stream.avail_in = static_cast<uInt>(part);
            deflateAll(next, Z_NO_FLUSH);
            bytes += part;
            count -= part;
            taken += part;
            if (!storing && taken == trialBytes)
                judgeTrial(next);
            else if (taken == stretchBytes)
                beginStretch(next);
        }
    }

    template <class Sink>
    void finish(Sink& next)
    {
        stream.next_in = nullptr;
        stream.avail_in = 0;
        deflateAll(next, Z_FINISH);
    }

private:
    static constexpr std::size_t trialBytes = 256 << 10;
    static constexpr std::size_t stretchBytes = 4 << 20;
    /// A trial that kept more than this much of its bytes saved next to nothing.
    static constexpr double keptToStore = 63.0 / 64;

    /// Deflates what has been given, and writes out all that it makes: everything given so far, unless it need not.
    template <class Sink>
    void deflateAll(Sink& next, int flush)
    {
        for (;;) {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            const int result = deflate(&stream, flush);
            if (result == Z_STREAM_ERROR)
                throw io::zlib_error{result};
            writeAll(next, out.data(), out.size() - stream.avail_out);
            if (result == Z_STREAM_END || (flush != Z_FINISH && stream.avail_out > 0))
                return;
        }
    }

    /// The trial's bytes are all out, so what they became is known.
    template <class Sink>
    void judgeTrial(Sink& next)
    {
        deflateAll(next, Z_BLOCK);
        if (static_cast<double>(stream.total_out - stretchOut) > keptToStore * trialBytes)
            setLevel(next, Z_NO_COMPRESSION);
        storing = true; // whichever way, until the stretch ends
    }

    template <class Sink>
    void beginStretch(Sink& next)
    {
        deflateAll(next, Z_BLOCK);
        setLevel(next, Z_DEFAULT_COMPRESSION);
        taken = 0;
        storing = false;
        stretchOut = stream.total_out;
    }

    /// Once all that was given is out, as it is after a block's end.
    template <class Sink>
    void setLevel(Sink& next, int level)
    {
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        const int result = deflateParams(&stream, level, Z_DEFAULT_STRATEGY);
        writeAll(next, out.data(), out.size() - stream.avail_out);
        if (result != Z_OK)
            throw io::zlib_error{result};
    }

    z_stream stream{};
    std::array<char, 64 * 1024> out{};
    std::size_t taken = 0; ///< Of the stretch under way
    bool storing = false;  ///< Past the stretch's trial
    uLong stretchOut = 0;  ///< What the stream had written as the stretch began
};

/// Deflates what passes, by the thread's own Deflation.
class Compressor {
public:
    using char_type = char;
    struct category : io::multichar_output_filter_tag, io::closable_tag {};

    Compressor() : deflation{&Deflation::own()} { deflation->begin(); }

    template <class Sink>
    std::streamsize write(Sink& next, const char* bytes, std::streamsize count)
    {
        deflation->add(next, bytes, static_cast<std::size_t>(count));
        return count;
    }

    template <class Sink>
    void close(Sink& next)
    {
        deflation->finish(next);
    }

private:
    Deflation* deflation;
};

/// The end of a chain that writes: appends what comes to the text, in base64 with a state, as it is without.
class TextSink {
public:
    using char_type = char;
    struct category : io::sink_tag, io::closable_tag {};

    TextSink(std::string& text, base64_encodestate* base64) : text{&text}, base64{base64} {}

    std::streamsize write(const char* bytes, std::streamsize count)
    {
        if (!base64) {
            text->append(bytes, count);
            return count;
        }
        const std::size_t filled = text->size();
        text->resize(filled + 2 * count + 16);
        const int written = base64_encode_block(bytes, static_cast<int>(count), text->data() + filled, base64);
        text->resize(filled + written);
        return count;
    }

    void close()
    {
        if (!base64)
            return;
        char end[8];
        text->append(end, base64_encode_blockend(end, base64));
    }

private:
    std::string* text;
    base64_encodestate* base64;
};

/// Counts the archive's bytes on their way to the compressor, and lets none pass beyond the limit: that text fails.
class ArchiveCount {
public:
    using char_type = char;
    using category = io::multichar_output_filter_tag;

    ArchiveCount(std::size_t& bytes, std::size_t limit) : bytes{&bytes}, limit{limit} {}

    template <class Sink>
    std::streamsize write(Sink& next, const char* text, std::streamsize count)
    {
        *bytes += count;
        return *bytes > limit ? count : io::write(next, text, count);
    }

private:
    std::size_t* bytes;
    std::size_t limit;
};

/// The start of a chain that reads: the bytes that a base64 text encodes, as they are asked for.
class Base64Source {
public:
    using char_type = char;
    using category = io::source_tag;

    Base64Source(std::string_view text, base64_decodestate& state, std::size_t& decoded)
        : rest{text}, state{&state}, decoded{&decoded}
    {
    }

    std::streamsize read(char* bytes, std::streamsize count)
    {
        // Four characters make at most three bytes, and the decoder writes one byte beyond those that it finishes.
        const std::size_t characters = count > 4 ? static_cast<std::size_t>(count - 2) / 3 * 4 : 0;
        while (characters > 0 && !rest.empty()) {
            const std::size_t taken = std::min(rest.size(), characters);
            const int made = base64_decode_block(rest.data(), static_cast<int>(taken), bytes, state);
            rest.remove_prefix(taken);
            if (made > 0) {
                *decoded += made;
                return made;
            }
        }
        return -1;
    }

private:
    std::string_view rest;
    base64_decodestate* state;
    std::size_t* decoded;
};

/// Appends all that the chain gives, so many bytes at a time; false once it would pass the limit.
bool drain(io::filtering_istreambuf& chain, std::string& result, std::size_t limit, std::size_t piece)
{
    for (;;) {
        const std::size_t filled = result.size();
        result.resize(filled + piece);
        const auto count = chain.sgetn(result.data() + filled, static_cast<std::streamsize>(piece));
        result.resize(filled + std::max<std::streamsize>(count, 0));
        if (count <= 0)
            return true;
        if (result.size() > limit)
            return false;
    }
}

/// The archive that a compressed text holds, base64 or not, expanded a piece at a time.
bool expand(std::string_view text, bool base64, std::size_t limit, std::string& archive, std::string& error,
            const std::string& beyondLimit = {})
{
    try {
        const std::size_t piece = pieceFor(text.size());
        io::filtering_istreambuf chain;
        chain.push(io::zlib_decompressor{}, piece);
        base64_decodestate state;
        base64_init_decodestate(&state);
        std::size_t compressedBytes = text.size();
        if (base64) {
            compressedBytes = 0;
            chain.push(Base64Source{text, state, compressedBytes}, piece);
        } else {
            chain.push(io::array_source{text.data(), text.size()}, piece);
        }
        // As long as it would be if it had not been compressed, beside the piece being taken; it grows if it was.
        archive.reserve(std::min(limit, base64 ? text.size() / 4 * 3 : text.size()) + piece);
        if (!drain(chain, archive, limit, piece))
            return fail(error, beyondLimit.empty() ? zlibError : beyondLimit);
        return compressedBytes > 0 || fail(error, zlibError);
    } catch (const io::zlib_error&) {
        return fail(error, zlibError);
    } catch (const std::exception& exception) {
        return fail(error, exception.what());
    }
}

/// The archive that the text holds once the layers are undone: the text itself without them. Gives the text's memory
/// back when it holds a layer and is `spent`.
bool readLayers(const std::function<void(ArchiveReader&)>& read, std::string_view text, std::string* spent,
                std::string& error, const Layers& layers)
{
    try {
        std::string undone;
        if (layers.compressed) {
            if (!expand(text, layers.base64, layers.limit, undone, error, layers.beyondLimit))
                return false;
        } else if (layers.base64) {
            undone = text;
            base64DecodeStream(undone);
        }
        const bool layered = layers.compressed || layers.base64;
        if (layered && spent)
            std::string{}.swap(*spent);
        ArchiveReader archive{layered ? std::string_view{undone} : text, layers.mostElements};
        read(archive);
        return true;
    } catch (const std::exception& exception) {
        return fail(error, exception.what());
    }
}

} // namespace

bool compressStream(std::string& text, std::string& error)
{
    try {
        const std::size_t piece = pieceFor(text.size());
        std::string result;
        result.reserve(envelopedBound(text.size(), true, false) + piece);
        {
            io::filtering_ostream chain;
            chain.push(Compressor{}, piece);
            chain.push(TextSink{result, nullptr}, piece);
            if (!chain.write(text.data(), static_cast<std::streamsize>(text.size())))
                return fail(error, zlibError);
            chain.reset(); // which ends the compressed data
        }
        if (result.size() > messageLimit)
            return fail(error, zlibError);
        text = std::move(result);
        return true;
    } catch (const io::zlib_error&) {
        return fail(error, zlibError);
    } catch (const std::exception& exception) {
        return fail(error, exception.what());
    }
}

bool decompressStream(std::string& text, std::string& error, std::size_t limit)
{
    std::string result;
    if (!expand(text, false, limit, result, error))
        return false;
    text = std::move(result);
    return true;
}

void base64EncodeStream(std::string& text)
{
    std::string encoded(text.size() / 2 * 3 + 16, '\0');
    base64_encodestate state;
    base64_init_encodestate(&state);
    int length = base64_encode_block(text.data(), static_cast<int>(text.size()), encoded.data(), &state);
    length += base64_encode_blockend(encoded.data() + length, &state);
    encoded.resize(length);
    text = std::move(encoded);
}

void base64DecodeStream(std::string& text)
{
    std::string decoded(text.size() + 1, '\0');
    base64_decodestate state;
    base64_init_decodestate(&state);
    decoded.resize(base64_decode_block(text.data(), static_cast<int>(text.size()), decoded.data(), &state));
    text = std::move(decoded);
}

bool writeEnvelope(const std::function<void(ArchiveWriter&)>& write, std::string& text, std::string& error,
                   Layers layers)
{
    try {
        const std::size_t piece = pieceFor(layers.longestArchive);
        std::string result;
        // Beside the room that each piece takes as it is encoded.
        if (layers.longestArchive > 0)
            result.reserve(envelopedBound(layers.longestArchive, layers.compressed, layers.base64) + 2 * piece + 64);
        base64_encodestate base64;
        base64_init_encodestate(&base64);
        std::size_t archiveBytes = 0;
        {
            io::filtering_ostream chain;
            if (layers.compressed) {
                chain.push(ArchiveCount{archiveBytes, layers.limit}, piece);
                chain.push(Compressor{}, piece);
            }
            chain.push(TextSink{result, layers.base64 ? &base64 : nullptr}, piece);
            ArchiveWriter archive{chain};
            write(archive);
            archive.finish();
            chain.reset(); // which ends the compressed data and the base64 text
        }
        // What no reader would expand again must not be stored or sent.
        if (archiveBytes > layers.limit)
            return fail(error, zlibError);
        text = std::move(result);
        return true;
    } catch (const io::zlib_error&) {
        return fail(error, zlibError);
    } catch (const std::exception& exception) {
        return fail(error, exception.what());
    }
}

bool readEnvelope(const std::function<void(ArchiveReader&)>& read, std::string_view text, std::string& error,
                  Layers layers)
{
    return readLayers(read, text, nullptr, error, layers);
}

bool readEnvelope(const std::function<void(ArchiveReader&)>& read, std::string&& text, std::string& error,
                  Layers layers)
{
    return readLayers(read, text, &text, error, layers);
}

std::wstring boostVersionText()
{
    return L"Boost " + std::to_wstring(BOOST_VERSION / 100000) + L"." + std::to_wstring(BOOST_VERSION / 100 % 1000) +
           L"." + std::to_wstring(BOOST_VERSION % 100);
}

std::wstring zlibVersionText()
{
    return L"zlib " + toWide(zlibVersion());
}
