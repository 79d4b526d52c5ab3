#pragma once

#include "Trelna/pages/common/form.h"
#include "Trelna/pages/marks/overall_marks.h"

/// Shows a student's overall marks for a term. A handle, like the page.
class OverallPane {
public:
    static constexpr int idCount = 6;

    /// The pane takes `idCount` ids.
    OverallPane(wux::Page page, int firstId) : page{std::move(page)}, firstId{firstId} {}

    /// The list of courses takes what height the window gains.
    void add(wux::Rect area, wux::onResize resize = {}) const;

    void show(const OverallMarks& overall) const;
    void hide() const { setVisible(false); }

private:
    void setVisible(bool visible) const;

    wux::Page page;
    int firstId;
};
