#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// Most rows that a VALUES list may have where the engine compiles it as a chain of selects: anywhere but as the rows
/// of an INSERT or as a statement of its own. The engine compiles a longer one in a time that grows with the square of
/// its rows, and copies it recursively, deeper than a thread's stack, when a common table expression holds it.
constexpr int mostNestedValuesRows = 500;

/// Most parentheses that may be open at once. The engine's parser holds fewer: it fails on a statement that opens 99.
constexpr int deepestParentheses = 100;

/// What the authorizer cannot see of a client's text, read as the engine's tokenizer reads it: that the text holds one
/// statement and nothing after it but blanks and comments; the column forms of a CREATE TABLE, which must be those of
/// the client's tables (a name, text, real or blob, PRIMARY KEY, NOT NULL, as the blob store and the table modules
/// write them, and no DEFAULT, CHECK, COLLATE or other clause); the rows of a nested VALUES list; and how deep its
/// parentheses nest. It holds one token at a time, however long the text.
///
/// Empty when the statement may be compiled, else why not. `statementBytes` becomes the statement's own length,
/// through its last token (its semicolon, if it has one), without the blanks and comments after it.
std::string checkStatementGrammar(std::string_view sql, std::size_t& statementBytes);

/// The shape of a statement, as a number: its tokens with every literal value and variable set aside and its words in
/// one case, so that statements that differ only in their values, blanks and comments have one shape. Its top bit is
/// set, so that smaller numbers are free to name other operations.
std::uint64_t statementShape(std::string_view sql);
/// That of a list of statements, in their order.
std::uint64_t statementsShape(const std::vector<std::string>& statements);
