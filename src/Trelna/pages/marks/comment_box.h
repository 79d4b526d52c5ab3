#pragma once

#include "Trelna/pages/common/action.h"
#include "Trelna/pages/common/form.h"

/// A comment that is typed, or picked from the school's preset comments. A handle, like the page.
class CommentBox {
public:
    using Presets = std::vector<std::wstring>;

    static constexpr int idCount = 3;

    /// The box takes `idCount` ids.
    CommentBox(wux::Page page, int firstId)
        : page{std::move(page)}, editId{firstId}, presetsId{firstId + 1}, toggleId{firstId + 2}
    {
    }

    /// None when the form should not open. A list that cannot be read is reported, and comes empty.
    static std::optional<Presets> readPresets(const Action& action);

    void add(Form& form) const;

    /// The switch stays as it is.
    void startEmpty(const Presets& presets) const;

    /// Switches to typing, so that the comment shows.
    void startWith(const std::wstring& comment, const Presets& presets) const;

    /// Answer the box's commands with `update`.
    bool owns(int command) const { return command == editId || command == toggleId; }
    void update() const;

    std::wstring text() const;

private:
    void fill(const std::wstring& comment, const Presets& presets) const;

    wux::Page page;
    int editId, presetsId, toggleId;
};
