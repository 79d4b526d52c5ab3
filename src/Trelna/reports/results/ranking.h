#pragma once

#include <algorithm>
#include <functional>
#include <vector>

/// Puts the entries in order of their values, the highest first. Equal ones keep their order. Each value is worked out
/// once and each entry moved once, as entries are large.
template <class Entry, class ValueOf>
void sortBestFirst(std::vector<Entry>& entries, ValueOf valueOf)
{
    std::vector<std::pair<double, Entry*>> order;
    order.reserve(entries.size());
    for (Entry& entry : entries)
        order.emplace_back(std::invoke(valueOf, entry), &entry);
    std::ranges::stable_sort(order, std::greater{}, [](const auto& place) { return place.first; });

    std::vector<Entry> sorted;
    sorted.reserve(entries.capacity());
    for (const auto& place : order)
        sorted.push_back(std::move(*place.second));
    entries = std::move(sorted);
}
