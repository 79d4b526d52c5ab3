/*
 * Looks into the server's database directly, and stages refusals, lost replies, rival clients and
 * a server that goes away. The timed ones hang on the hook that runs before the client sends a
 * request, or on a trigger that makes the database slow or unwilling. A rival client runs on a
 * thread of its own while the test waits.
 */
#include "support/server/server_test.h"

#include "Dbwire/envelope.h"
#include "Dbwire/schema.h"
#include "Trelna/core/executor.h"

#include <algorithm>
#include <exception>
#include <thread>

ServerTest::~ServerTest()
{
    // The hooks capture this fixture, so they go before it does; the server member still exists
    // while the client disconnects.
    setBeforeSending({});
    disconnectFromServer();
}

void ServerTest::beforeTheRequestWith(const std::string& fragment, std::function<void()> act)
{
    setBeforeSending(
        [this, fragment, act = std::move(act), acted = false](const std::vector<std::string>& statements) mutable {
            if (acted || std::ranges::none_of(statements, [&](const std::string& statement) {
                    return statement.find(fragment) != std::string::npos;
                }))
                return;
            // Set before act runs, so that neither a throw from act nor a hook call during it can
            // start act again.
            acted = true;
            asAnotherClient(act);
        });
}

void ServerTest::stopTheServerAfterTheRequestWith(const std::string& fragment)
{
    setBeforeSending(
        [this, fragment, seen = false, stopped = false](const std::vector<std::string>& statements) mutable {
            if (stopped)
                return;
            // With requests A, B and C, where A holds the fragment, the call for A sets seen, the
            // call for B stops the server before B goes out, and the call for C does nothing.
            if (seen) {
                stopped = true;
                server.stop();
                return;
            }
            seen = std::ranges::any_of(statements, [&](const std::string& statement) {
                return statement.find(fragment) != std::string::npos;
            });
        });
}

void ServerTest::asAnotherClient(const std::function<void()>& act)
{
    // A connection belongs to its thread, so the other client is a thread with a connection of its own, which this
    // thread waits for as a user waits for the server.
    std::exception_ptr failure;
    std::thread other{[&] {
        try {
            std::string reason;
            require(connectToServer(server.clientSettings(), reason), reason);
            act();
        } catch (...) {
            // An exception that left the thread's function would end the whole program, so it is
            // carried over and thrown again after the join.
            failure = std::current_exception();
        }
        disconnectFromServer();
    }};
    other.join();
    if (failure)
        std::rethrow_exception(failure);
}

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
    // The header is 29 characters long: of a 40-byte text, the 10 bytes from offset 29 remain,
    // without the last one. A text shorter than the header makes substr throw.
    const auto header = std::string_view{"22 serialization::archive 18 "}.size();
    return text.substr(header, text.size() - header - 1);
}

void ServerTest::refuse(const std::string& event)
{
    // The trigger's name is fixed, so a second refusal needs stopRefusing first.
    server.sql("CREATE TRIGGER refusal BEFORE " + event + " BEGIN SELECT RAISE(ABORT, 'Refused by the test'); END");
}

void ServerTest::stopRefusing()
{
    server.sql("DROP TRIGGER refusal");
}

void ServerTest::loseTheReplyTo(const std::string& event, const std::function<void()>& send)
{
    // Counting three copies of a table of 600 rows takes the server some seconds; the statement may run that long.
    server.state().database->limitStatementTime(std::chrono::minutes{2});
    if (createTextOf("filler").empty()) {
        server.sql("CREATE TABLE filler(x)");
        server.sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                   "INSERT INTO filler SELECT i FROM n");
    }
    ConnectionSettings impatient = server.clientSettings();
    impatient.sendReceiveTimeOut = 1;
    std::string reason;
    require(connectToServer(impatient, reason), reason);
    server.sql("CREATE TRIGGER slow AFTER " + event + " BEGIN SELECT count(*) FROM filler a, filler b, filler c; END");
    send();
    server.sql("DROP TRIGGER slow"); // once the server has finished with the write
    require(connectToServer(server.clientSettings(), reason), reason);
}
