#pragma once

#include "Trelna/pages/grading/scheme_rules.h"
#include "platform/wux/page.h"

/// The sixteen bands of a scheme on a page, in two halves of eight: as texts to read, or as the fields of the editor.
/// Its controls have the ids 4800 to 4899.
class BandGrid {
public:
    explicit BandGrid(wux::Page page) : page{std::move(page)} {}

    /// Adds the controls at the top left of the area, and gives the rectangle that they take.
    wux::Rect addTexts(wux::Rect area) const;
    wux::Rect addFields(wux::Rect area) const;

    // For texts

    /// Every band as it is stored, also one that comes after a band without a grade.
    void show(const CGrading::gradingScheme& scheme) const;
    void hide() const;

    // For fields

    void fill(const CGrading::gradingScheme& scheme) const;
    PerBand<TypedScheme::Row> read() const;

    /// Shows the rows in use with their ranges. The others keep what they hold.
    void arrange(const TypedScheme& typed) const;

    static bool isUpperLimitField(int id);

private:
    void setRanges(const PerBand<int>& upperLimits, int gradeCount) const;
    void showRows(int rowCount, int gradeCount, bool withPoints) const;

    wux::Page page;
};
