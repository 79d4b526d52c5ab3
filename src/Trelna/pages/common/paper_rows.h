#pragma once

#include "Trelna/pages/common/course_pane.h"
#include "Trelna/tables/marks/grading.h"
#include "Trelna/tables/marks/journal_tests.h"
#include "Trelna/tables/marks/papers.h"

/// A table of papers with their marks, and the result beneath it: to look at, or to type the marks in. It serves the
/// papers of a course and those of a test alike. A handle, like the page.
class PaperRows {
public:
    using Papers = std::vector<MarkedPaper>;

    static constexpr int idCount = 3 * (shownPaperCount + 1) + 1;

    enum class Use { viewing, typing };

    /// The table takes `idCount` ids.
    PaperRows(wux::Page page, int firstId, Use use) : page{std::move(page)}, firstId{firstId}, use{use} {}

    /// Adds the table, hidden. Stars that have an id stand beside the result, and are the caller's to show and set.
    void add(Form& form, wux::StarRating effort = {}) const;

    void show(const Papers& papers, const std::wstring& result = {}) const;
    void hide() const;

    /// Whether the command is that of a mark box. Answer it with `showTypedResult`.
    bool owns(int command) const { return command >= firstId && command < firstId + idCount; }

    /// The result stays empty while a mark is missing or too high, and without a scheme.
    void showTypedResult(Papers papers, const std::optional<CGrading::gradingScheme>& scheme) const;

    /// Gives each paper the mark typed for it. Fails when one is missing or too high.
    bool readTypedMarks(Papers& papers, std::wstring& error) const;

private:
    enum Column { nameColumn, markColumn, totalColumn, columnCount };

    /// The headings are row 0.
    int idOf(std::size_t row, Column column) const { return firstId + static_cast<int>(row) * columnCount + column; }
    int resultId() const { return firstId + idCount - 1; }
    void showRow(std::size_t row, bool visible) const;

    wux::Page page;
    int firstId;
    Use use;
};

/// A course's or a test's papers, still without marks.
PaperRows::Papers unmarkedPapersOf(const CCourse::course& course);
PaperRows::Papers unmarkedPapersOf(const CMarkJournalTests::journalTest& test);
