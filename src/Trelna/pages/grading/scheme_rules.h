#pragma once

#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/marks/grading.h"

// What the grading pages read from a scheme, and what they accept as one. Nothing here needs a window.

template <class Value>
using PerBand = std::array<Value, CGrading::bandCount>;

/// This is not stored: the first band tells.
bool usesPoints(const CGrading::gradingScheme& scheme);

/// "0-39", "40-49", "50-100": only the last grade includes its limit. Empty where the limits do not rise.
PerBand<std::wstring> rangeTexts(const PerBand<int>& upperLimits, int gradeCount);

/// What an editor's fields hold.
struct TypedScheme {
    struct Row {
        std::wstring upperLimit;
        std::wstring grade;
        std::wstring points;
    };

    std::wstring name;
    std::wstring passMark;
    bool usesPoints = false;
    int gradeCount = 0;
    PerBand<Row> rows;

    /// 0 for a limit that is no whole percentage.
    PerBand<int> upperLimits() const;
};

/// Fails with the first thing that the user must correct. The rows after the last grade become unused bands.
bool makeScheme(const TypedScheme& typed, CGrading::gradingScheme& scheme, std::wstring& error);

/// Whether a scheme, as stored or as a save will store it, is one that the editor would accept, with its refusal.
bool keepsSchemeRules(const CGrading::gradingScheme& scheme, std::wstring& error);

/// A part of a scheme, in the order of CGrading::partsOf, as the editor labels it and shows it: "Pass Mark" and "55",
/// "Grade 2" and "Max 70, Grade P, Points 1". A band not in use shows as empty.
ChangedField shownPart(const CGrading::gradingScheme& scheme, std::size_t part);
