#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

/// Comma-separated values in UTF-8, quoted as RFC 4180 says. A "line" is one record: a quoted field may hold line ends.
namespace tovpub::csv {

/// Only a field with a comma, a quote or a line end is quoted.
std::string join_line(const std::vector<std::string>& fields);

/// Empty fields are kept, but an empty line has none. Fails when a quoted field does not end.
bool split_line(std::string_view line, std::vector<std::string>& fields, std::string& error);

/// Ends each line with CRLF.
bool write(const std::filesystem::path& file, const std::vector<std::string>& lines, std::string& error);

/// Also takes a byte-order mark, LF alone and Latin-1. The lines are UTF-8, but for one that holds a zero byte: that is
/// no text, and comes as it is.
bool read(const std::filesystem::path& file, std::vector<std::string>& lines, std::string& error);

} // namespace tovpub::csv
