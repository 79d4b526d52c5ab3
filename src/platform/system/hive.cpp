/*
 * Keeps a registry root as a tree of keys and turns it into text and back. Paths are cut at
 * backslashes and followed one name at a time, and names match without regard to case. formatKey
 * writes headings and values, while parseHive lets a heading choose the key that the value lines
 * after it go to. Both directions share one escaping, which leaves no raw quote or line break
 * inside a name or text, so the parser can cut at them.
 */
#include "platform/system/hive.h"

#include "platform/system/failure.h"
#include "platform/system/hex.h"
#include "platform/system/text.h"

#include <algorithm>

namespace {

constexpr std::string_view binaryPrefix = "hex:";

auto named(std::wstring_view name)
{
    return [wanted = toUpper(name)](const auto& entry) { return toUpper(entry.name) == wanted; };
}

// The pointer goes into the vector, so adding to that vector or erasing from it may leave the
// pointer dangling.
template <class Entries>
auto* findNamed(Entries& entries, std::wstring_view name)
{
    const auto found = std::ranges::find_if(entries, named(name));
    return found == entries.end() ? nullptr : &*found;
}

template <class Entry>
Entry& findOrAdd(std::vector<Entry>& entries, std::wstring_view name)
{
    Entry* found = findNamed(entries, name);
    return found ? *found : entries.emplace_back(Entry{.name = std::wstring{name}});
}

std::vector<std::wstring> namesOf(std::wstring_view path)
{
    auto names = split(path, L'\\');
    // Doubled, leading and trailing backslashes make no step: "\A\\B\" gives "A" and "B".
    std::erase(names, L"");
    return names;
}

std::string escape(std::wstring_view text)
{
    std::string escaped;
    for (const char byte : toNarrow(text)) {
        // Without the cast, the bytes of non-ASCII UTF-8 characters would be negative where char
        // is signed, and would be escaped too.
        if (byte == '%' || byte == '"' || static_cast<unsigned char>(byte) < ' ')
            escaped += '%' + toHex({&byte, 1});
        else
            escaped += byte;
    }
    return escaped;
}

std::wstring unescape(std::string_view escaped)
{
    std::string text;
    while (!escaped.empty()) {
        // A "%" without two hexadecimal digits after it stands for itself.
        const auto byte = escaped[0] == '%' && escaped.size() >= 3 ? fromHex(escaped.substr(1, 2)) : std::nullopt;
        text += byte ? byte->front() : escaped[0];
        escaped.remove_prefix(byte ? 3 : 1);
    }
    return toWide(text);
}

std::string quote(std::wstring_view text)
{
    return '"' + escape(text) + '"';
}

std::optional<std::wstring> textBetween(char opening, char closing, std::string_view text)
{
    // The length test keeps a lone quote from serving as both ends.
    if (text.size() < 2 || text.front() != opening || text.back() != closing)
        return std::nullopt;
    return unescape(text.substr(1, text.size() - 2));
}

std::string formatData(const RegistryData& data)
{
    if (const auto* binary = std::get_if<RegistryBinary>(&data))
        return std::string{binaryPrefix} + toHex(binary->bytes);
    return quote(std::get<std::wstring>(data));
}

std::optional<RegistryData> parseData(std::string_view text)
{
    if (!text.starts_with(binaryPrefix))
        return textBetween('"', '"', text);
    if (const auto bytes = fromHex(text.substr(binaryPrefix.size())))
        return RegistryBinary{*bytes};
    return std::nullopt;
}

// An empty key gets a heading so that it survives the round trip. Values of the root itself go
// under "[]", which parseHive reads as the empty path.
void formatKey(const HiveKey& key, const std::wstring& path, std::string& text)
{
    // A key that only leads to others is implied by their paths.
    if (!key.values.empty() || (key.subKeys.empty() && !path.empty())) {
        text += (text.empty() ? "[" : "\n[") + escape(path) + "]\n";
        for (const auto& [name, data] : key.values)
            text += quote(name) + '=' + formatData(data) + '\n';
    }
    for (const auto& subKey : key.subKeys)
        formatKey(subKey, path.empty() ? subKey.name : path + L'\\' + subKey.name, text);
}

bool parseValue(std::string_view line, HiveKey& key)
{
    // A quote within the name is escaped, so the first quote followed by "=" ends it: in "A"="1"
    // that is position 2, the name is the first three characters and the data starts at 4.
    const auto nameEnd = line.find("\"=", 1);
    if (nameEnd == line.npos)
        return false;
    const auto name = textBetween('"', '"', line.substr(0, nameEnd + 1));
    const auto data = parseData(line.substr(nameEnd + 2));
    if (!name || !data)
        return false;
    key.setValue(*name, *data);
    return true;
}

} // namespace

HiveKey* HiveKey::findKey(std::wstring_view path)
{
    HiveKey* key = this;
    for (const auto& step : namesOf(path))
        key = key ? findNamed(key->subKeys, step) : nullptr;
    return key;
}

// A new key may move its siblings in memory, so pointers and references to them from earlier calls
// may no longer hold.
HiveKey& HiveKey::createKey(std::wstring_view path)
{
    HiveKey* key = this;
    for (const auto& step : namesOf(path))
        key = &findOrAdd(key->subKeys, step);
    return *key;
}

bool HiveKey::eraseKey(std::wstring_view path)
{
    auto names = namesOf(path);
    if (names.empty())
        return false;
    // This has to come before pop_back, which destroys the name that it is built from.
    const auto isDoomed = named(names.back());
    names.pop_back();
    // For a single name the joined path is empty, and the parent is this key.
    HiveKey* parent = findKey(join(names, L"\\"));
    return parent && std::erase_if(parent->subKeys, isDoomed) > 0;
}

const RegistryData* HiveKey::findValue(std::wstring_view valueName) const
{
    const HiveValue* value = findNamed(values, valueName);
    return value ? &value->data : nullptr;
}

void HiveKey::setValue(std::wstring_view valueName, const RegistryData& data)
{
    findOrAdd(values, valueName).data = data;
}

bool HiveKey::eraseValue(std::wstring_view valueName)
{
    return std::erase_if(values, named(valueName)) > 0;
}

std::string formatHive(const HiveKey& root)
{
    std::string text;
    formatKey(root, L"", text);
    return text;
}

// On failure the root keeps what the earlier lines gave it. Value lines before the first heading
// go to the root, and a repeated name replaces the earlier data.
bool parseHive(std::string_view text, HiveKey& root, std::wstring& error)
{
    HiveKey* key = &root;
    int number = 0;
    for (const auto& line : split(text, '\n')) {
        ++number;
        if (const auto path = textBetween('[', ']', line))
            key = &root.createKey(*path);
        else if (!line.empty() && !parseValue(line, *key))
            return fail(error, L"The registry is damaged at line " + std::to_wstring(number));
    }
    return true;
}
