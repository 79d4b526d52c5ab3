#pragma once

#include "Trelna/pages/common/messages.h"
#include "Trelna/tables/common/results.h"
#include "platform/wux/busy_guard.h"

#include <optional>

/// One command of a page, from the click to its end. Meanwhile the window cannot be closed and the listed controls are
/// disabled, and whatever goes wrong is shown under one title.
class Action {
public:
    Action(const wux::Page& page, std::wstring failureTitle, std::vector<int> busyControls = {})
        : page{page}, failureTitle{std::move(failureTitle)}, guard{page, std::move(busyControls)}
    {
    }

    /// `return action.fail(error);`
    void fail(const std::wstring& text) const { showError(page.window(), {failureTitle, text}); }

    /// The same, in a function that returns an optional.
    std::nullopt_t refuse(const std::wstring& text) const
    {
        fail(text);
        return std::nullopt;
    }

    /// Fails with the text unless the condition holds, and gives the condition.
    bool check(bool condition, const std::wstring& text) const
    {
        if (!condition)
            fail(text);
        return condition;
    }

    const wux::Page page;

private:
    std::wstring failureTitle;
    CBusyGuard guard;
};

/// Shows an operation's progress on a bar of the page, and empties the bar again at the end.
class ProgressBar {
public:
    ProgressBar(wux::Page page, int id) : page{std::move(page)}, id{id} {}
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;
    ~ProgressBar() { page.setProgress(id, 0); }

    operator Progress() const
    {
        return [page = page, id = id](int percent) { page.setProgress(id, percent); };
    }

private:
    wux::Page page;
    int id;
};
