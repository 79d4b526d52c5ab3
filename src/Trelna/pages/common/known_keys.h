#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

/// The keys of the records that were stored as a New form opened, and of those that it has stored or told of since.
/// A store that finds its key taken tells by them whether the user chose a key that was taken already, or another user
/// stored the same key while the form was open.
class KnownKeys {
public:
    using Read = std::function<bool(std::vector<std::wstring>& keys, std::wstring& error)>;

    /// Reads them afresh, as the form opens. Where they cannot be read, every key counts as taken already.
    void read(const Read& readKeys);

    void add(const std::wstring& key);

    /// Whether another user stored the key while the form was open: it was not stored, as far as the form knows.
    bool storedMeanwhile(const std::wstring& key) const;

private:
    std::optional<std::vector<std::wstring>> keys;
};
