#pragma once

#include <set>
#include <string>
#include <vector>

/// Gathers texts in the order in which they are first met. An empty text names nothing, and is left out.
class DistinctTexts {
public:
    void add(const std::wstring& text)
    {
        if (!text.empty() && met.insert(text).second)
            texts.push_back(text);
    }

    void addAll(const std::vector<std::wstring>& more)
    {
        for (const auto& text : more)
            add(text);
    }

    bool contains(const std::wstring& text) const { return met.contains(text); }
    const std::vector<std::wstring>& list() const { return texts; }

private:
    std::set<std::wstring> met;
    std::vector<std::wstring> texts;
};
