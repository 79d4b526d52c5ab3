#pragma once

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

/// A blob request has no use for columns and rows, and fails if it brings more than a few.
bool DeserializeBlobRequest(CDbwire& request, const std::string& text, std::string& error);

void setMode(std::string& text, sqlMode mode);

/// Removes the mode from the text. Anything but a digit reads as a query.
sqlMode getMode(std::string& text);

std::wstring GetVersion_Dbwire();
