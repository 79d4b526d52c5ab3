#pragma once

#include "Trelna/pages/common/form.h"
#include "Trelna/tables/courses.h"

/// Pages show and edit this many of a course's papers, though more can be stored.
constexpr std::size_t shownPaperCount = 8;

/// The papers' weights add up to 100.
bool hasSoundWeights(const CCourse::course& course);

// Numbers as a person writes them: "100", where the database says "100.0".

std::wstring numberAsShown(const std::wstring& stored);

/// A course's name, ID, grading scheme and papers, above a "View Analytics" button. A handle, like the page.
class CoursePane {
public:
    static constexpr int idCount = 5;

    /// The pane takes `idCount` ids. The first is the button's, which the page answers with `viewAnalytics`.
    CoursePane(wux::Page page, int firstId) : page{std::move(page)}, firstId{firstId} {}

    /// Adds the controls, hidden. They need about 420 pixels of height, and leave the right half of the last row free.
    void add(Form& form) const;

    enum class Weights { always, onlyIfSound };

    void show(const CCourse::course& course, Weights weights = Weights::always) const;
    void hide() const { setVisible(false); }

    std::wstring courseID() const;
    void viewAnalytics() const;

private:
    void setVisible(bool visible) const;

    wux::Page page;
    int firstId;
};
