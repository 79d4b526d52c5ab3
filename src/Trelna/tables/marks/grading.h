#pragma once

#include "Trelna/tables/common/edit_clash.h"
#include "Trelna/tables/common/results.h"

#include <array>
#include <string>
#include <vector>

/// Grading schemes are kept in two tables of one design. The same name may stand in both.
enum class SchemeKind {
    school, ///< named by streams and programmes
    course, ///< named by a course, which is then graded under it instead
};

struct RowsOf; // see Trelna/tables/common/raw_table.h
struct Parent;

/// A grading scheme turns a percentage into a grade and points, and names the pass mark.
class CGrading {
public:
    struct gradeBand {
        int upperLimit = 0; ///< Exclusive. 0 marks a band that is not in use.
        std::wstring grade;
        std::wstring points; ///< Empty when the scheme uses no points.

        bool operator==(const gradeBand&) const = default;
    };

    static constexpr std::size_t bandCount = 16;

    struct gradingScheme {
        std::wstring id; ///< The scheme's name.
        std::wstring passMark;
        std::array<gradeBand, bandCount> bands{}; ///< Those in use first, with rising limits.

        bool operator==(const gradingScheme&) const = default;
    };

    /// Both refuse a "$" in a grade or in points. A scheme sent again (see Sending) whose row is stored as sent
    /// counts as stored.
    static bool insertGrading(SchemeKind kind, const gradingScheme& scheme, std::wstring& error,
                              Sending sending = Sending::first);

    /// Saves the edit of a scheme from `opened`, as its form read it, to `edited`: the pass mark and each band that the
    /// user changed are written into the scheme as it is stored, so that another user's change of a band or of the
    /// pass mark that this user left stays. Refused where another user changed one of the same parts meanwhile, or
    /// deleted the scheme, or where the scheme as it will be stored breaks the rule (rising limits up to 100, say):
    /// see Table::saveFieldChanges. A refusal for another user's change fills `clash`, where given.
    static bool updateGrading(SchemeKind kind, const gradingScheme& opened, const gradingScheme& edited,
                              const Progress& progress, std::wstring& error, EditClash<gradingScheme>* clash = nullptr,
                              const RecordRule<gradingScheme>& rule = {});

    /// The columns of a scheme, in the order of the form's fields: the pass mark, then the bands from the first.
    static std::vector<std::string> partsOf(SchemeKind kind);

    static bool deleteGrading(SchemeKind kind, const std::wstring& id, std::wstring& error);

    /// The scheme as what a record is graded under: "The Grading Scheme Standard".
    static Parent asParent(SchemeKind kind, const std::wstring& id);

    /// Deletes the scheme unless `count` finds a use, in the step that checks that none has come since; see
    /// RawTable::removeAsCounted.
    static bool deleteUnusedGrading(SchemeKind kind, const std::wstring& id, const CountUses& count, bool& used,
                                    std::wstring& error);

    /// An empty name stands for the only scheme there is. A missing table is an error.
    static bool readGrading(SchemeKind kind, const std::wstring& id, gradingScheme& scheme, std::wstring& error);

    /// Appends to the list.
    static bool readGradingIds(SchemeKind kind, std::vector<std::wstring>& ids, std::wstring& error);

    static bool readAllGradings(SchemeKind kind, std::vector<gradingScheme>& schemes, std::wstring& error);

    // Each of these reads its scheme anew. For more than one answer, read the scheme and use the functions below.

    static bool lookupGradingGrade(SchemeKind kind, const std::wstring& id, double percentage, std::wstring& grade,
                                   std::wstring& error);
    static bool lookupGradingPoints(SchemeKind kind, const std::wstring& id, double percentage, std::wstring& points,
                                    std::wstring& error);
    static bool buildGradingLegend(SchemeKind kind, const std::wstring& id, std::wstring& legend, std::wstring& error);

    /// The whole-number part; 0 for an empty name.
    static bool readGradingPassMark(SchemeKind kind, const std::wstring& id, int& passMark, std::wstring& error);
};

/// The grade and points of a percentage, which callers round as they show it: the first band whose limit lies above
/// it, else the last band in use, else an empty band.
CGrading::gradeBand gradeBandOf(const CGrading::gradingScheme& scheme, double percentage);

/// A percentage to the one decimal that is shown, which is also what is graded: 59.96 is shown, and graded, as 60.0.
double roundedAsShown(double percentage);

/// The number of leading bands that have a grade.
int gradeCountOf(const CGrading::gradingScheme& scheme);

/// "0-49 (F, 0 pts), 50-100 (P, 1 pts), Pass Mark = 50"
std::wstring gradingLegendOf(const CGrading::gradingScheme& scheme);

/// As readGrading, among the schemes that readAllGradings gave. Null, with an error text, where that would fail.
const CGrading::gradingScheme* findGrading(const std::vector<CGrading::gradingScheme>& schemes, const std::wstring& id,
                                           std::wstring& error);

/// As readGradingPassMark, likewise.
bool findGradingPassMark(const std::vector<CGrading::gradingScheme>& schemes, const std::wstring& id, int& passMark,
                         std::wstring& error);
