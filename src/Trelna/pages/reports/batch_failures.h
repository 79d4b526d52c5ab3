#pragma once

#include "Trelna/pages/common/messages.h"

#include <optional>

/// An action on several reports goes on after a failure, and tells of the last one at its end.
class BatchFailures {
public:
    void note(const std::wstring& error) { last = error; }

    void report(wux_raw& window) const
    {
        if (last)
            showError(window, {L"At Least One Report Failed", *last});
    }

private:
    std::optional<std::wstring> last;
};
