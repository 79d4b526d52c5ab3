#include "Dbwire/schema.h"

#include "platform/system/text.h"

namespace {

const char* typeText(ColumnType type)
{
    switch (type) {
    case ColumnType::key: return "text primary key not null";
    case ColumnType::required: return "text not null";
    case ColumnType::real: return "real";
    default: return "text";
    }
}

} // namespace

std::string buildCreateTableSql(const TableSchema& table)
{
    std::vector<std::string> declarations;
    for (const auto& [name, type] : table.columns)
        declarations.push_back(name + " " + typeText(type));
    return "CREATE TABLE " + table.name + "(" + join(declarations, ", ") + ");";
}

std::string escapeQuotes(std::string_view text)
{
    return replaceAll(text, "'", "''");
}

std::string sqlLiteral(std::string_view text)
{
    return "'" + escapeQuotes(text) + "'";
}

std::string sqlList(const std::vector<std::string>& values)
{
    std::vector<std::string> literals;
    for (const auto& value : values)
        literals.push_back(sqlLiteral(value));
    return "(" + join(literals, ",") + ")";
}

const TableSchema& schoolTableSchema()
{
    static const TableSchema schema = [] {
        TableSchema table{"School04", {{"SchoolID", ColumnType::key}}};
        for (const char* name :
             {"Email", "Website", "Address", "PostalAd", "Phone1", "Phone2", "Streams", "Programmes"})
            table.columns.push_back({name});
        for (int number = 1; number <= 8; ++number)
            table.columns.push_back({"SchoolInfo" + std::to_string(number)});
        return table;
    }();
    return schema;
}
