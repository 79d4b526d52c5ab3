#pragma once

#include <string>
#include <string_view>

/// Most rows that a VALUES list may have where the engine compiles it as a chain of selects: anywhere but as the rows
/// of an INSERT or as a statement of its own. The engine compiles a longer one in a time that grows with the square of
/// its rows, and copies it recursively, deeper than a thread's stack, when a common table expression holds it.
constexpr int mostNestedValuesRows = 500;

/// What the authorizer cannot see of the first statement of the text: the column forms of a CREATE TABLE, which
/// must be those of the client's tables (a name, text, real or blob, PRIMARY KEY, NOT NULL, as the blob store and the
/// table modules write them, and no DEFAULT, CHECK, COLLATE or other clause), and the rows of a nested VALUES list.
/// Empty when the statement may be compiled, else why not.
std::string checkStatementGrammar(std::string_view sql);
