#pragma once

#include "Dbwire/messages.h"

#include <functional>

// Each operation is one exchange with the server. A failure carries the network's or the server's text unchanged.

/// Touches the rows only on success.
bool executeSql(Rows& rows, std::string& error, const std::string& sql);

/// Runs the statements in order as one transaction: all of them take effect, or none. The rows are those of every
/// statement, one after the other, and are touched only on success.
bool executeTransaction(Rows& rows, std::string& error, const std::vector<std::string>& statements);

/// For tests: runs just before each query or transaction is sent, with its statements, as another client that acts at
/// that moment would. An empty one does nothing.
void setBeforeSending(std::function<void(const std::vector<std::string>& statements)> hook);

/// The names come from the table's first row, so a table without rows gives none.
bool readColumnNames(std::vector<std::string>& columns, std::string& error, const std::string& tableName);

/// A file larger than the server stores is refused before anything is sent.
bool putBlob(const std::string& key, std::string value, std::string& error);
bool getBlob(std::string& value, std::string& error, const std::string& key);

struct updatePackageInfo {
    std::wstring fileName;
    std::string fileData;
    std::wstring version; ///< Empty when the server offers nothing.
};

/// Tells the server which version runs here, and takes the package that it offers in return.
bool requestUpdatePackage(const std::wstring& version, updatePackageInfo& package, std::wstring& error);
