#pragma once

#include "Dbwire/envelope.h"

#include <map>
#include <string>
#include <vector>

// A request is a mode, "#" and a serialized message; a reply is a serialized message alone.

/// One result row: column name to value text. NULL reads as an empty text.
using Row = std::map<std::string, std::string>;
using Rows = std::vector<Row>;

enum class sqlMode {
    query = 0,          ///< CSQL, answered by CDbwire
    getBlob = 1,        ///< CDbwire with a key
    putBlob = 2,        ///< CDbwire with a key and a value
    uncheckedQuery = 3, ///< a query that skips the check of the client's version
    update = 4,         ///< CUpdate both ways, neither compressed nor encoded
    transaction = 5,    ///< CSQLList, answered by CDbwire with the rows of all its statements
};

struct CSQL {
    std::string sql;
    std::string userName; ///< Empty before anyone has signed in.
    std::string machineId;

    bool operator==(const CSQL&) const = default;
};

/// Statements that the server runs in order as one transaction: all of them take effect, or none.
struct CSQLList {
    std::vector<std::string> statements;
    std::string userName;
    std::string machineId;

    bool operator==(const CSQLList&) const = default;
};

struct CDbwire {
    bool success = false;
    std::string error;
    std::vector<std::string> columns;
    Rows rows;
    std::string blobKey;
    std::string blobValue;
    std::string serverNote; ///< Reserved.

    bool operator==(const CDbwire&) const = default;
};

struct CUpdate {
    std::string version; ///< The client's in a request; the package's in a reply, empty when none is on offer.
    std::string fileName;
    std::string fileData;

    bool operator==(const CUpdate&) const = default;
};

bool Serialize(const CSQL& message, std::string& text, std::string& error, bool compress, bool encode);
bool Serialize(const CSQLList& message, std::string& text, std::string& error, bool compress, bool encode);
bool Serialize(const CDbwire& message, std::string& text, std::string& error, bool compress, bool encode);
bool Serialize(const CUpdate& message, std::string& text, std::string& error, bool compress, bool encode);

bool Deserialize(CSQL& message, const std::string& text, std::string& error, bool decompress, bool decode);
bool Deserialize(CSQLList& message, const std::string& text, std::string& error, bool decompress, bool decode);
bool Deserialize(CDbwire& message, const std::string& text, std::string& error, bool decompress, bool decode);
bool Deserialize(CUpdate& message, const std::string& text, std::string& error, bool decompress, bool decode);

/// A blob request has no use for columns and rows, and fails if it brings more than a few. Of what it brings, only
/// the key and the value are kept; one whose value would be larger than a storable file fails with
/// fileTooLargeText(). Consumes the text.
bool DeserializeBlobRequest(CDbwire& request, std::string&& text, std::string& error);

/// The longest message that a server of the default budgets takes from a client: an address's share of what the
/// server receives at once, a quarter of 512 MiB, and the first 64 KiB of a message, which no share counts.
constexpr std::size_t longestRequest = 128 * 1024 * 1024 + 64 * 1024;

/// The largest file that a client may store, in MB of a million bytes: the request that stores it fits the longest
/// request whatever its bytes, with a key as long as a file's name can make it. A larger one is refused, by the
/// client before it is sent and by the server however short its request.
constexpr std::size_t largestFileMegabytes = [] {
    constexpr std::size_t megabyte = 1'000'000;
    constexpr std::size_t beside = 4096; // the mode, the archive's other fields and the key
    std::size_t megabytes = 0;
    while (2 + envelopedBound((megabytes + 1) * megabyte + beside) <= longestRequest)
        ++megabytes;
    return megabytes;
}();

bool isStorableFile(std::size_t bytes);

/// "The file is too large to store: at most N MB"
std::string fileTooLargeText();

void setMode(std::string& text, sqlMode mode);

/// Removes the mode from the text. Anything but a digit reads as a query.
sqlMode getMode(std::string& text);

std::wstring GetVersion_Dbwire();
