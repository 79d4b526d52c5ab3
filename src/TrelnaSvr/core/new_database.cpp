#include "TrelnaSvr/core/new_database.h"

#include "Dbwire/schema.h"
#include "TrelnaSvr/core/database.h"
#include "platform/system/files.h"
#include "platform/system/keep_alive.h"
#include "platform/system/text.h"

namespace {

struct Step {
    std::string sql;
    std::string createdTable;
};

bool writeFirstTables(CDatabase& database, const std::wstring& schoolName, std::string& error)
{
    const TableSchema& school = schoolTableSchema();
    std::vector<std::string> schoolRow(school.columns.size());
    schoolRow.front() = toNarrow(schoolName);

    const Step steps[] = {
        {"CREATE TABLE TrelnaDBVersion (Version text primary key not null);", "TrelnaDBVersion"},
        {"insert into TrelnaDBVersion values ('1.2.0.0');"},
        {buildCreateTableSql(school), school.name},
        {"INSERT INTO " + school.name + " VALUES " + sqlList(schoolRow) + ";"},
    };
    Rows none;
    std::vector<std::string> created;
    for (const auto& [sql, createdTable] : steps) {
        if (!database.Execute(sql, none, error)) {
            // The file may have been there before, and then it stays.
            for (std::string ignored; const auto& table : created)
                database.Execute("DROP TABLE " + table + ";", none, ignored);
            return false;
        }
        if (!createdTable.empty())
            created.push_back(createdTable);
    }
    return true;
}

} // namespace

bool createDatabase(const std::filesystem::path& path, const std::wstring& password, const std::wstring& schoolName,
                    std::string& error)
{
    std::error_code ignored;
    const bool isNewFile = symlink_status(path, ignored).type() == std::filesystem::file_type::not_found;

    bool opened = false;
    auto database = CDatabase::Create(path, password, keepAlive, opened, error);
    if (opened && writeFirstTables(*database, schoolName, error))
        return true;

    database.reset();
    if (isNewFile)
        removeQuietly(path);
    return false;
}
