#include "Dbwire/envelope.h"

#include "platform/system/failure.h"
#include "platform/system/text.h"

#include <boost/iostreams/device/array.hpp>
#include <boost/iostreams/filter/zlib.hpp>
#include <boost/iostreams/filtering_streambuf.hpp>
#include <boost/version.hpp>
#include <zlib.h>

extern "C" {
#include <b64/cdecode.h>
#include <b64/cencode.h>
}

namespace io = boost::iostreams;

namespace {

constexpr const char* zlibError = "zlib error";

template <class Filter>
bool passThrough(const Filter& filter, std::string& text, std::string& error, std::size_t limit)
{
    try {
        io::filtering_istreambuf chain;
        chain.push(filter);
        chain.push(io::array_source{text.data(), text.size()});

        std::string result;
        char buffer[4096];
        while (const auto count = chain.sgetn(buffer, sizeof buffer)) {
            if (result.size() + count > limit)
                return fail(error, zlibError);
            result.append(buffer, count);
        }
        text = std::move(result);
        return true;
    } catch (const io::zlib_error&) {
        return fail(error, zlibError);
    } catch (const std::exception& exception) {
        return fail(error, exception.what());
    }
}

} // namespace

bool compressStream(std::string& text, std::string& error)
{
    // Setting up zlib's quarter megabyte costs many times what a small request does. The chain resets it after use.
    thread_local const io::zlib_compressor compressor;
    return passThrough(compressor, text, error, messageLimit);
}

bool decompressStream(std::string& text, std::string& error, std::size_t limit)
{
    return text.empty() ? fail(error, zlibError) : passThrough(io::zlib_decompressor{}, text, error, limit);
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
        ArchiveWriter archive;
        write(archive);
        std::string result = archive.finish();
        // What no reader would expand again must not be stored or sent.
        if (layers.compressed && result.size() > layers.limit)
            return fail(error, zlibError);
        if (layers.compressed && !compressStream(result, error))
            return false;
        if (layers.base64)
            base64EncodeStream(result);
        text = std::move(result);
        return true;
    } catch (const std::exception& exception) {
        return fail(error, exception.what());
    }
}

bool readEnvelope(const std::function<void(ArchiveReader&)>& read, std::string text, std::string& error, Layers layers)
{
    try {
        if (layers.base64)
            base64DecodeStream(text);
        if (layers.compressed && !decompressStream(text, error, layers.limit))
            return false;
        ArchiveReader archive{text, layers.mostElements};
        read(archive);
        return true;
    } catch (const std::exception& exception) {
        return fail(error, exception.what());
    }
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
