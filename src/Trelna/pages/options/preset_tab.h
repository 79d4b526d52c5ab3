#pragma once

#include "Trelna/pages/options/shared_list.h"

namespace options {

/// A tab that keeps the school's preset comments, or its preset absence reasons.
class PresetTab {
public:
    using Texts = std::vector<std::wstring>;

    static PresetTab comments(wux_raw& window);
    static PresetTab reasons(wux_raw& window);

    /// The stored list, which the first call makes. Shows what goes wrong: a list that cannot be read counts as empty,
    /// and there is none when the server cannot even tell whether the school has one.
    std::optional<Texts> readOrCreate() const;

    void addControls(wux::Rect area) const;
    void fill(const Texts& texts) const;
    void handle(int command) const;

    /// All that tells the two tabs apart.
    struct Kind;

private:
    enum Control { edit, addButton, progressBar, list, deleteItem };

    PresetTab(wux_raw& window, const Kind& kind);

    int id(Control control) const;
    void addText() const;
    void deleteTexts() const;

    wux::Page page;
    const Kind& kind;
    const std::wstring& schoolId;
};

} // namespace options
