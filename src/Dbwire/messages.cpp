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

bool Serialize(const CSQL& message, std::string& text, std::string& error, bool compress, bool encode)
{
    return pack(message, text, error, {compress, encode});
}

bool Serialize(const CSQLList& message, std::string& text, std::string& error, bool compress, bool encode)
{
    return pack(message, text, error, {compress, encode});
}

bool Serialize(const CDbwire& message, std::string& text, std::string& error, bool compress, bool encode)
{
    return pack(message, text, error, {compress, encode});
}

bool Serialize(const CUpdate& message, std::string& text, std::string& error, bool compress, bool encode)
{
    return pack(message, text, error, {compress, encode});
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

bool DeserializeBlobRequest(CDbwire& request, const std::string& text, std::string& error)
{
    return unpack(request, text, error, {.mostElements = 1000});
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
