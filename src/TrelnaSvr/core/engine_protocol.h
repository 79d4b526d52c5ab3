#pragma once

#include "Dbwire/messages.h"
#include "TrelnaSvr/core/client_table_forms.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// What the server and its engine process say to each other over their socket. A message is its kind and then its
/// fields: numbers and texts, each text its length and its bytes.
namespace engine {

enum class Kind : std::uint8_t {
    // To the engine. A request begins with its number, the time limit in milliseconds, whether the server is
    // closing, the time by which its statements stop at the latest, in nanoseconds of the steady clock (the
    // system's monotonic clock, which both processes read), and whether it asks before it commits (`commit`).
    // Closing and interrupt come on the control socket.
    open,       ///< the file, the password, the tables that an earlier engine could not bring back
    execute,    ///< the statement
    executeAll, ///< the statements
    putBlob,    ///< the key, the value
    getBlob,    ///< the key, whether the value's room is asked before it is read
    deleteBlob, ///< the key
    closing,    ///< from now on a statement that has run for a second stops
    interrupt,  ///< a request's number, and a code of the watch's or noRoom: that request stops
    answer,     ///< to blobSize, rowSize, confirm and commit: 1 to go on
    // From the engine.
    opened,   ///< 1 on success, the error, the tables brought back to the client's grammar, those that could not be
    rows,     ///< rows, each its measure, its count of values, and each value's column name and text
    restart,  ///< a busy file is tried again: the rows so far are not the result
    retrying, ///< about to wait for a busy file
    blobSize, ///< the stored value's size, whose room is asked
    confirm,  ///< every row of a list has been sent, and it would commit
    done,     ///< an Outcome, the error, a blob's value, and the rows that were not sent yet
    opening,  ///< still at work on the file's open: said at least every quarter second until `opened`
    rowSize,  ///< the bytes of the next row, whose room is asked before it is sent: then it comes alone, as below
    /// A column's name or a value of the row whose room was given. That row comes as `rows` with its measure and its
    /// count of values, and then its names and values in turn, each in a message of its own and sent from where it
    /// lies, so that the server takes each out as a buffer of its own.
    rowText,
    /// A request that asks before it commits would commit what it has written: a newcomer's slice, whose engine the
    /// server ends at the slice and a second unless it has let it commit.
    commit,
};

/// How a request ended, as `done` says.
enum class Outcome : std::uint64_t {
    failed = 0,
    succeeded = 1,
    stoppedAtLimit = 2, ///< failed, having run to its time limit: it changed nothing
};

class Writer {
public:
    explicit Writer(Kind kind) { bytes.push_back(static_cast<char>(kind)); }

    Writer& number(std::uint64_t value);
    Writer& text(std::string_view value);
    Writer& texts(const std::vector<std::string>& values);
    Writer& tables(const std::vector<UnusableTable>& tables);
    Writer& row(const Row& row, std::size_t measure);
    /// Fields written by another writer.
    Writer& fields(std::string_view written);

    const std::string& message() const { return bytes; }

private:
    std::string bytes;
};

/// Reads the fields in the order that they were written. Past the end, each reads as nothing. A message is taken only
/// once it reads `complete`: an empty one, one cut short or one with more after its fields says nothing.
class Reader {
public:
    explicit Reader(std::string_view message) : rest{message} {}

    Kind kind();
    std::uint64_t number();
    std::string text();
    /// A text where it lies in the message, which must outlive it.
    std::string_view view();
    std::vector<std::string> texts();
    std::vector<UnusableTable> tables();
    /// One row written by Writer::row; false at the end.
    bool row(Row& row, std::size_t& measure);

    bool atEnd() const { return rest.empty(); }
    /// Every field read so far was there whole, and nothing is left.
    bool complete() const { return whole && rest.empty(); }

private:
    std::string_view take(std::size_t bytes);

    std::string_view rest;
    bool whole = true;
};

} // namespace engine
