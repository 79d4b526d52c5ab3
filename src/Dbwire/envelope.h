#pragma once

#include "Dbwire/archive.h"

#include <functional>
#include <string>
#include <string_view>

// Messages, announcements and stored lists all travel as one kind of text: an archive, then optionally zlib, then
// optionally base64. The four layer operations replace their text by the result.

/// No message is longer than this, and no compressed text may expand beyond it.
constexpr std::size_t messageLimit = 256 * 1024 * 1024;

/// Nor does a message hold more rows and values than this. An empty one takes a few bytes as text but up to a hundred
/// in memory, so the length alone is no bound.
constexpr std::size_t elementLimit = 10'000'000;

bool compressStream(std::string& text, std::string& error);
bool decompressStream(std::string& text, std::string& error, std::size_t limit = messageLimit);

/// Lines of 72 characters, and a closing line feed.
void base64EncodeStream(std::string& text);

/// Skips every character outside the alphabet.
void base64DecodeStream(std::string& text);

struct Layers {
    bool compressed = true;
    bool base64 = true;
    std::size_t limit = messageLimit; ///< The longest archive that is compressed or expanded.
    /// What a text that would expand beyond the limit fails with; zlib's error when empty.
    std::string beyondLimit;
    std::size_t mostElements = elementLimit; ///< In all the lists and maps of an archive that is read.
    /// At most so long an archive that is written, when known: its text is made in room for what the archive may
    /// become, and never moves as it grows.
    std::size_t longestArchive = 0;
};

/// The longest text that an archive of so many bytes becomes through the layers: zlib's bound for what it cannot
/// compress (`compressBound`), and then base64's characters with their line feeds.
constexpr std::size_t envelopedBound(std::size_t archiveBytes, bool compressed = true, bool base64 = true)
{
    std::size_t bytes = archiveBytes;
    if (compressed)
        bytes += (bytes >> 12) + (bytes >> 14) + (bytes >> 25) + 13;
    if (base64) {
        const std::size_t characters = (bytes + 2) / 3 * 4;
        bytes = characters + characters / 72 + 1;
    }
    return bytes;
}

/// The layers are made and undone a piece at a time: beside the object and its text, no whole archive or
/// compressed text is ever held.
bool writeEnvelope(const std::function<void(ArchiveWriter&)>& write, std::string& text, std::string& error,
                   Layers layers);
bool readEnvelope(const std::function<void(ArchiveReader&)>& read, std::string_view text, std::string& error,
                  Layers layers);
/// Gives the text's memory back as soon as the archive has been taken out of it.
bool readEnvelope(const std::function<void(ArchiveReader&)>& read, std::string&& text, std::string& error,
                  Layers layers);

/// After a failure `text` is unchanged.
template <class Value>
bool pack(const Value& value, std::string& text, std::string& error, Layers layers = {})
{
    return writeEnvelope([&](ArchiveWriter& archive) { archive(value); }, text, error, layers);
}

/// After a failure `value` keeps what was read up to it.
template <class Value>
bool unpack(Value& value, std::string_view text, std::string& error, Layers layers = {})
{
    return readEnvelope([&](ArchiveReader& archive) { archive(value); }, text, error, layers);
}

/// Consumes the text.
template <class Value>
bool unpack(Value& value, std::string&& text, std::string& error, Layers layers = {})
{
    return readEnvelope([&](ArchiveReader& archive) { archive(value); }, std::move(text), error, layers);
}

/// "Boost 1.74.0" and "zlib 1.2.13": what the envelope is really linked with.
std::wstring boostVersionText();
std::wstring zlibVersionText();
