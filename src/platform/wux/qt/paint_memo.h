#pragma once

#include <QHashFunctions>
#include <tuple>
#include <unordered_map>

namespace libtov::wux {

/// What painting keeps from one paint to the next, by everything that decides it. Once it holds `most` values it starts
/// again, so that it stays small however many texts and sizes pass through; a value handed out lasts until the next
/// call.
template <class Value, class... Parts>
class PaintMemo {
public:
    using Key = std::tuple<Parts...>;

    explicit PaintMemo(std::size_t most) : most{most} {}

    /// The value kept for the key, made by `make` when there is none.
    template <class Make>
    const Value& get(Key key, Make&& make)
    {
        if (const auto found = values.find(key); found != values.end())
            return found->second;
        if (values.size() >= most)
            values.clear();
        return values.emplace(std::move(key), make()).first->second;
    }

    void clear() { values.clear(); }

private:
    struct Hash {
        std::size_t operator()(const Key& key) const
        {
            return std::apply([](const auto&... parts) { return qHashMulti(0, parts...); }, key);
        }
    };

    std::size_t most;
    std::unordered_map<Key, Value, Hash> values;
};

} // namespace libtov::wux
