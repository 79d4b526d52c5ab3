#pragma once

#include <string>
#include <string_view>
#include <vector>

// The little SQL that client and server both write.

enum class ColumnType { key, required, text, real };

struct ColumnSchema {
    std::string name;
    ColumnType type = ColumnType::text;
};

/// A table is named by a base name and a two-digit version. A new column list means a new version, and so a new table.
struct TableSchema {
    std::string name;
    std::vector<ColumnSchema> columns; ///< The key first. Inserts send their values in this order.
};

std::string buildCreateTableSql(const TableSchema& table);

/// Every "'" doubled.
std::string escapeQuotes(std::string_view text);

/// The text as an SQL string literal.
std::string sqlLiteral(std::string_view text);

/// The literals of the values, joined by "," and in parentheses.
std::string sqlList(const std::vector<std::string>& values);

/// The server creates the school table and its one row; clients only read and change that row.
const TableSchema& schoolTableSchema();
