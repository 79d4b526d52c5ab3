#pragma once

#include "Trelna/pages/common/action.h"

/// A stream's head auto-fill comments: their section in the pane of the Streams page, and the form that defines them.
class HeadComments {
public:
    enum : int { heading = 16100, add, remove, list, criteria, stream, range, max, comment, addBand, rawAverage, save };

    explicit HeadComments(wux::Page streamsPage) : page{std::move(streamsPage)} {}

    void addSection(wux::Rect area) const;
    static std::vector<int> sectionControls() { return {heading, add, remove, list, criteria}; }
    bool fillSection(const std::wstring& streamName, std::wstring& error) const;

    void openForm(const Action& action, const std::wstring& streamName) const;
    void deleteComments(const Action& action, const std::wstring& streamName) const;

    /// Runs a command of the form, and ignores any other.
    void handle(int command) const;

private:
    void addFormControls() const;
    void clearBandFields() const;
    void previewRange() const;
    void appendBand() const;
    void saveComments() const;

    const wux::Page page;
    const wux::Page form{page.window(), L"New Head Auto-fill Comments"};
};
