#pragma once

#include <memory>
#include <string>

struct sqlite3;
class StatementWatch;

/// Whether clients' statements may call the engine's function of this name: the core, aggregate and date functions.
/// The helpers of the full-text and R*Tree modules, the cipher's and the engine's own are left out.
bool isPermittedFunction(const char* name);

/// Replaces every function of the engine outside the permitted ones, for each of its argument counts, by one that
/// fails. The authorizer sees only the calls of the statement that it compiles, not those of a column's DEFAULT or
/// CHECK, of an index or of anything else that a file already holds. Call it on each connection before it reads the
/// file.
bool refuseEngineFunctions(sqlite3* connection, std::string& error);

/// The server's own versions of the permitted functions that can run long in one call, on long or contrived texts:
/// each looks at the watch as it goes, and fails once the statement must stop. They give the engine's results, save
/// that a blob made by zeroblob() reads as its zero bytes, where the engine would read past its end.
class WatchedFunctions {
public:
    /// Installs them on the connection, which must be closed before the object goes.
    static std::unique_ptr<WatchedFunctions> Install(sqlite3* connection, StatementWatch& watch, std::string& error);

    ~WatchedFunctions();
    WatchedFunctions(const WatchedFunctions&) = delete;
    WatchedFunctions& operator=(const WatchedFunctions&) = delete;

    struct Parts;

private:
    explicit WatchedFunctions(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts;
};
