/*
 * Turns records into CSV lines and back, and moves such lines to and from files. The parsing
 * helpers take a view by reference and shorten it from the front, so each call goes on where the
 * last one stopped. read() only cuts the file into records and leaves quotes and commas in them;
 * split_line() then takes one record apart.
 */
#include "platform/tovpub/csv.h"

#include "platform/system/failure.h"
#include "platform/system/files.h"
#include "platform/system/text.h"

namespace tovpub::csv {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

bool skip(std::string_view& text, std::string_view prefix)
{
    if (!text.starts_with(prefix))
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

// Leaves the stop itself in `text`; without a stop it takes all that is left.
std::string_view takeUntil(std::string_view& text, std::string_view stops)
{
    const std::string_view taken = text.substr(0, text.find_first_of(stops));
    text.remove_prefix(taken.size());
    return taken;
}

/// Takes a field off the text, up to a stop outside its quotes. A quote only opens a field at its start, so that one
/// in a hand-typed text is a plain character. False when the text ends inside the quotes.
bool takeField(std::string_view& text, std::string_view stops, std::string& field)
{
    // From "a""b" this takes a, sees the doubled quote, goes round again for b and ends with a"b.
    // Characters after the closing quote are added as they are.
    for (bool quoted = skip(text, "\""); quoted;) {
        field += takeUntil(text, "\"");
        if (!skip(text, "\""))
            return false;
        quoted = skip(text, "\"");
        if (quoted)
            field += '"';
    }
    field += takeUntil(text, stops);
    return true;
}

std::string_view takeLine(std::string_view& text)
{
    const std::string_view start = text;
    // Fields are parsed only to find the first line end outside quotes. An open quote runs to the
    // end of the text, and split_line() reports it later.
    for (std::string field; takeField(text, ",\n", field) && skip(text, ",");)
        field.clear();
    std::string_view line = start.substr(0, start.size() - text.size());
    skip(text, "\n");
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

} // namespace

std::string join_line(const std::vector<std::string>& fields)
{
    std::vector<std::string> written = fields;
    for (auto& field : written)
        if (field.find_first_of(",\"\r\n") != field.npos)
            field = '"' + replaceAll(field, "\"", "\"\"") + '"';
    return join(written, ",");
}

bool split_line(std::string_view line, std::vector<std::string>& fields, std::string& error)
{
    fields.clear();
    // A comma calls for one more field, so `a,` gives two, the second one empty.
    for (bool more = !line.empty(); more; more = skip(line, ","))
        if (!takeField(line, ",", fields.emplace_back()))
            return fail(error, "A quoted field has no closing quote");
    return true;
}

bool write(const std::filesystem::path& file, const std::vector<std::string>& lines, std::string& error)
{
    std::string contents;
    for (const auto& line : lines)
        contents += line + "\r\n";
    std::wstring reason;
    return writeFile(file, contents, reason) || fail(error, toNarrow(reason));
}

bool read(const std::filesystem::path& file, std::vector<std::string>& lines, std::string& error)
{
    lines.clear();
    std::string contents;
    if (std::wstring reason; !readFile(file, contents, reason))
        return fail(error, toNarrow(reason));

    std::string_view text = contents;
    skip(text, byteOrderMark);
    while (!text.empty()) {
        const std::string_view line = takeLine(text);
        lines.push_back(line.find('\0') == line.npos ? toNarrow(toWide(line)) : std::string{line});
    }
    return true;
}

} // namespace tovpub::csv
