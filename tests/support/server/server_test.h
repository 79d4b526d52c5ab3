#pragma once

#include "local_server/local_server.h"

#include <gmock/gmock.h>

#include <functional>

/// A new school's server, with the client's connection open to it.
class ServerTest : public testing::Test {
protected:
    ServerTest() { server.connectClient(); }
    ~ServerTest() override;

    /// The first value of a query's first row; empty without rows.
    std::string scalar(const std::string& query);

    int rowCount(const std::string& table);

    /// The CREATE text with which the table was made, without its ";". Empty when there is no such table.
    std::string createTextOf(const std::string& table);

    /// A column's stored list as its bare archive text, less the archive's header and closing line feed.
    std::string archiveOf(const std::string& query);

    /// From now on the database refuses these statements with "Refused by the test", as in
    /// `refuse("INSERT ON Term03 WHEN new.TermID = 'T2'")`.
    void refuse(const std::string& event);
    void stopRefusing();

    /// Runs `send`, whose one request writes as the event says (`"INSERT ON InstructorLog02"`), while the server
    /// takes longer over that write than this thread's client waits for its reply: the client gives up, and the
    /// server stores the write all the same. Afterwards the client connects as before. The table must be there.
    void loseTheReplyTo(const std::string& event, const std::function<void()>& send);

    /// Once, just before the client sends a request of which a statement holds `fragment`, runs `act` as another
    /// client, with a connection of its own: one that stores or deletes at that moment, between what the client found
    /// and what it does.
    void beforeTheRequestWith(const std::string& fragment, std::function<void()> act);

    /// Once the client has had the reply to a request of which a statement holds `fragment`, stops the server just
    /// before the client sends its next request: a write that was stored, whose read after it finds no server.
    void stopTheServerAfterTheRequestWith(const std::string& fragment);

    /// Runs `act` as another client, with a connection of its own, and waits until it has done.
    void asAnotherClient(const std::function<void()>& act);

    LocalServer server;
    std::wstring error;
};

/// For an operation that reports through the fixture's `error`.
#define ASSERT_OK(operation) ASSERT_TRUE(operation) << error

#define EXPECT_FAILS_WITH(operation, text)                                                                             \
    do {                                                                                                               \
        error.clear();                                                                                                 \
        EXPECT_FALSE(operation);                                                                                       \
        EXPECT_THAT(error, testing::HasSubstr(text));                                                                  \
    } while (false)
