#pragma once

#include "Dbwire/schema.h"
#include "Trelna/core/stored_list.h"
#include "platform/system/numbers.h"

#include <functional>

// The words in which a module lists its columns: `key`, `required`, `optional`, `real` and `spares`.

/// How one column's text is made from a record and read into one. Without `write` the column is written empty; without
/// `read` it is not read.
template <class Record>
struct Field {
    std::function<bool(const Record&, std::wstring& text, std::wstring& error)> write;
    std::function<bool(Record&, std::wstring text, std::wstring& error)> read;
};

/// A field that cannot fail, from `text = get(record)` and `set(record, text)`.
template <class Record>
Field<Record> computed(auto get, auto set)
{
    return {[get](const Record& record, std::wstring& text, std::wstring&) {
                text = get(record);
                return true;
            },
            [set](Record& record, std::wstring text, std::wstring&) {
                set(record, std::move(text));
                return true;
            }};
}

/// A column that follows from the other fields, and is not read back.
template <class Record>
Field<Record> computed(auto get)
{
    return {computed<Record>(get, [](Record&, const std::wstring&) {}).write};
}

template <class Record>
Field<Record> fieldOf(Field<Record> field)
{
    return field;
}

template <class Record>
Field<Record> fieldOf(std::wstring Record::*member)
{
    return computed<Record>([member](const Record& record) { return record.*member; },
                            [member](Record& record, std::wstring text) { record.*member = std::move(text); });
}

template <class Record>
Field<Record> fieldOf(int Record::*member)
{
    return computed<Record>([member](const Record& record) { return std::to_wstring(record.*member); },
                            [member](Record& record, const std::wstring& text) { record.*member = toInt(text); });
}

/// Reads as set only from exactly the text `whenSet`.
template <class Record>
Field<Record> flag(bool Record::*member, const wchar_t* whenSet, const wchar_t* whenClear)
{
    return computed<Record>([=](const Record& record) { return record.*member ? whenSet : whenClear; },
                            [=](Record& record, const std::wstring& text) { record.*member = text == whenSet; });
}

/// An empty column reads as an empty list.
template <class Record, class List>
Field<Record> storedList(List Record::*member)
{
    return {[member](const Record& record, std::wstring& text, std::wstring& error) {
                return saveStoredList(record.*member, text, error);
            },
            [member](Record& record, const std::wstring& text, std::wstring& error) {
                record.*member = {};
                return text.empty() || loadStoredList(record.*member, text, error);
            }};
}

template <class Record>
struct Column {
    ColumnSchema schema;
    Field<Record> field;
};

/// Columns that hold no data.
struct Spares {
    std::vector<ColumnSchema> schemas;
};

/// One column or a run of them.
template <class Record>
struct Columns : std::vector<Column<Record>> {
    Columns() = default;
    Columns(ColumnSchema schema, Field<Record> field) { this->push_back({std::move(schema), std::move(field)}); }

    Columns(const Spares& spares)
    {
        for (const auto& schema : spares.schemas)
            this->push_back({schema});
    }

    Columns(std::initializer_list<Columns> runs)
    {
        for (const auto& run : runs)
            *this += run;
    }

    Columns& operator+=(const Columns& run)
    {
        this->insert(this->end(), run.begin(), run.end());
        return *this;
    }
};

/// `source` is a text or whole-number member of the record, or a Field.
auto column(std::string name, ColumnType type, auto source)
{
    return Columns(ColumnSchema{std::move(name), type}, fieldOf(std::move(source)));
}

auto key(std::string name, auto source)
{
    return column(std::move(name), ColumnType::key, std::move(source));
}

auto required(std::string name, auto source)
{
    return column(std::move(name), ColumnType::required, std::move(source));
}

auto optional(std::string name, auto source)
{
    return column(std::move(name), ColumnType::text, std::move(source));
}

auto real(std::string name, auto source)
{
    return column(std::move(name), ColumnType::real, std::move(source));
}

/// `spares("Other", 1, 5)` is Other1 to Other5.
inline Spares spares(const std::string& prefix, int first, int last, ColumnType type = ColumnType::text)
{
    Spares run;
    for (int number = first; number <= last; ++number)
        run.schemas.push_back({prefix + std::to_string(number), type});
    return run;
}
