#include "Dbwire/messages.h"

#include "Dbwire/envelope.h"
#include "platform/system/version.h"

template <class Archive>
void serialize(Archive& archive, CSQL& message)
{
    archive(message.sql, message.userName, message.machineId);
}

template <class Archive>
void serialize(Archive& archive, CSQLList& message)
{
    archive(message.statements, message.userName, message.machineId);
}

template <class Archive>
void serialize(Archive& archive, CDbwire& message)
{
    archive(message.success, message.error, message.columns, message.rows, message.blobKey, message.blobValue,
            message.serverNote);
}

template <class Archive>
void serialize(Archive& archive, CUpdate& message)
{
    archive(message.version, message.fileName, message.fileData);
}

namespace {

/// What the archive adds to a text or an element: its count, blanks, and class information the first time.
constexpr std::size_t perText = 24;
constexpr std::size_t perMessage = 128;

std::size_t archiveBound(const std::string& text)
{
    return text.size() + perText;
}

std::size_t archiveBound(const std::vector<std::string>& texts)
{
    std::size_t bytes = perText;
    for (const std::string& text : texts)
        bytes += archiveBound(text);
    return bytes;
}

/// At most as long as its archive, so that its text is made in room of its own.
Layers layersOf(bool compress, bool encode, std::size_t longestArchive)
{
    return {.compressed = compress, .base64 = encode, .longestArchive = longestArchive};
}

} // namespace

bool Serialize(const CSQL& message, std::string& text, std::string& error, bool compress, bool encode)
{
    const std::size_t longest =
        perMessage + archiveBound(message.sql) + archiveBound(message.userName) + archiveBound(message.machineId);
    return pack(message, text, error, layersOf(compress, encode, longest));
}

bool Serialize(const CSQLList& message, std::string& text, std::string& error, bool compress, bool encode)
{
    const std::size_t longest = perMessage + archiveBound(message.statements) + archiveBound(message.userName) +
                                archiveBound(message.machineId);
    return pack(message, text, error, layersOf(compress, encode, longest));
}

bool Serialize(const CDbwire& message, std::string& text, std::string& error, bool compress, bool encode)
{
    std::size_t longest = perMessage + archiveBound(message.error) + archiveBound(message.columns) +
                          archiveBound(message.blobKey) + archiveBound(message.blobValue) +
                          archiveBound(message.serverNote);
    for (const Row& row : message.rows) {
        longest += perText;
        for (const auto& [column, value] : row)
            longest += archiveBound(column) + archiveBound(value);
    }
    return pack(message, text, error, layersOf(compress, encode, longest));
}

bool Serialize(const CUpdate& message, std::string& text, std::string& error, bool compress, bool encode)
{
    const std::size_t longest =
        perMessage + archiveBound(message.version) + archiveBound(message.fileName) + archiveBound(message.fileData);
    return pack(message, text, error, layersOf(compress, encode, longest));
}

bool Deserialize(CSQL& message, const std::string& text, std::string& error, bool decompress, bool decode)
{
    return unpack(message, text, error, {decompress, decode});
}

bool Deserialize(CSQLList& message, const std::string& text, std::string& error, bool decompress, bool decode)
{
    return unpack(message, text, error, {decompress, decode});
}

bool Deserialize(CDbwire& message, const std::string& text, std::string& error, bool decompress, bool decode)
{
    return unpack(message, text, error, {decompress, decode});
}

bool Deserialize(CUpdate& message, const std::string& text, std::string& error, bool decompress, bool decode)
{
    return unpack(message, text, error, {decompress, decode});
}

bool DeserializeBlobRequest(CDbwire& request, std::string&& text, std::string& error)
{
    // A short text may expand to far more than any file that may be stored: it stops there, before it takes the
    // memory that it asks for.
    constexpr std::size_t beside = 64 * 1024;
    if (!unpack(request, std::move(text), error,
                {.limit = largestFileMegabytes * 1'000'000 + beside,
                 .beyondLimit = fileTooLargeText(),
                 .mostElements = 1000}))
        return false;
    // Nothing else of it is read, and the reply would carry it back.
    request.columns.clear();
    request.rows.clear();
    std::string{}.swap(request.serverNote);
    return true;
}

bool isStorableFile(std::size_t bytes)
{
    return bytes <= largestFileMegabytes * 1'000'000;
}

std::string fileTooLargeText()
{
    return "The file is too large to store: at most " + std::to_string(largestFileMegabytes) + " MB";
}

void setMode(std::string& text, sqlMode mode)
{
    text.insert(0, std::to_string(static_cast<int>(mode)) + "#");
}

sqlMode getMode(std::string& text)
{
    const char digit = text.empty() ? '0' : text.front();
    text.erase(0, 2);
    return static_cast<sqlMode>(digit >= '0' && digit <= '9' ? digit - '0' : 0);
}

std::wstring GetVersion_Dbwire()
{
    return L"Tarnwick SQL Connection " + std::wstring{libraryVersion};
}
