#include "TrelnaSvr/core/engine_protocol.h"

namespace engine {

Writer& Writer::number(std::uint64_t value)
{
    for (int byte = 0; byte < 8; ++byte)
        bytes.push_back(static_cast<char>(value >> (8 * byte)));
    return *this;
}

Writer& Writer::text(std::string_view value)
{
    number(value.size());
    bytes.append(value);
    return *this;
}

Writer& Writer::texts(const std::vector<std::string>& values)
{
    number(values.size());
    for (const auto& value : values)
        text(value);
    return *this;
}

Writer& Writer::tables(const std::vector<UnusableTable>& tables)
{
    number(tables.size());
    for (const auto& table : tables)
        text(table.name).text(table.storedForm).text(table.reason).number(table.momentary);
    return *this;
}

Writer& Writer::row(const Row& row, std::size_t measure)
{
    number(measure).number(row.size());
    for (const auto& [column, value] : row)
        text(column).text(value);
    return *this;
}

Writer& Writer::fields(std::string_view written)
{
    bytes.append(written);
    return *this;
}

std::string_view Reader::take(std::size_t bytes)
{
    if (bytes > rest.size()) {
        whole = false;
        rest = {};
        return {};
    }
    const auto taken = rest.substr(0, bytes);
    rest.remove_prefix(bytes);
    return taken;
}

Kind Reader::kind()
{
    const auto byte = take(1);
    return byte.empty() ? Kind::done : static_cast<Kind>(byte.front());
}

std::uint64_t Reader::number()
{
    const auto bytes = take(8);
    std::uint64_t value = 0;
    for (std::size_t byte = 0; byte < bytes.size(); ++byte)
        value |= std::uint64_t{static_cast<unsigned char>(bytes[byte])} << (8 * byte);
    return value;
}

std::string Reader::text()
{
    return std::string{view()};
}

std::string_view Reader::view()
{
    return take(number());
}

std::vector<std::string> Reader::texts()
{
    std::vector<std::string> values;
    for (auto count = number(); count > 0 && whole; --count)
        values.push_back(text());
    return values;
}

std::vector<UnusableTable> Reader::tables()
{
    std::vector<UnusableTable> tables;
    for (auto count = number(); count > 0 && whole; --count) {
        UnusableTable& table = tables.emplace_back();
        table.name = text();
        table.storedForm = text();
        table.reason = text();
        table.momentary = number() != 0;
    }
    return tables;
}

bool Reader::row(Row& row, std::size_t& measure)
{
    row.clear();
    if (atEnd())
        return false;
    measure = number();
    for (auto count = number(); count > 0 && whole; --count) {
        std::string column = text();
        row.emplace(std::move(column), text());
    }
    return whole;
}

} // namespace engine
