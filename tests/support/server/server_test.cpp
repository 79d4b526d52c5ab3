#include "support/server/server_test.h"

#include "Dbwire/envelope.h"
#include "Dbwire/schema.h"

std::string ServerTest::scalar(const std::string& query)
{
    const Rows rows = server.sql(query);
    return rows.empty() ? "" : rows.front().begin()->second;
}

int ServerTest::rowCount(const std::string& table)
{
    return std::stoi(scalar("SELECT count(*) FROM " + table));
}

std::string ServerTest::createTextOf(const std::string& table)
{
    return scalar("SELECT sql FROM sqlite_master WHERE name = " + sqlLiteral(table));
}

std::string ServerTest::archiveOf(const std::string& query)
{
    std::string text = scalar(query), reason;
    base64DecodeStream(text);
    require(decompressStream(text, reason), reason);
    const auto header = std::string_view{"22 serialization::archive 18 "}.size();
    return text.substr(header, text.size() - header - 1);
}

void ServerTest::refuse(const std::string& event)
{
    server.sql("CREATE TRIGGER refusal BEFORE " + event + " BEGIN SELECT RAISE(ABORT, 'Refused by the test'); END");
}

void ServerTest::stopRefusing()
{
    server.sql("DROP TRIGGER refusal");
}
