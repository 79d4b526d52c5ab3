#pragma once

#include "Trelna/pages/common/action.h"
#include "Trelna/pages/common/app_state.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/fees/fee_structures.h"

// A term's fees are set at three levels: the stream, the class and the single student. One view, one delete and one
// editor serve all three; a level says where they differ.

/// Whose structure a command is about, read from the page that owns the choice when the command runs.
struct StructureChoice {
    std::wstring year;
    std::wstring termID;
    std::wstring holder; ///< The stream's name, or the ClassID.
    std::wstring studentID;
    CClass::classInfo classInfo; ///< Of the class and student levels.
    int courses = 0;             ///< The student's, as the Fees page lists them.
    std::wstring key;
    std::wstring ownInstructorID; ///< An Instructor's, at the class level: he saves only while he leads the class.
};

/// The structures that the user has selected to delete, by holder.
struct DeletionChoice {
    struct candidate {
        std::wstring holder;
        std::wstring key;
        /// An Instructor's: what his clearance to delete it rests on, which the delete holds to.
        Parents clearance{};
    };

    std::wstring termID;
    std::vector<candidate> candidates;
    int refused = 0; ///< Left out because the user may not delete them.
};

struct StructureLevel {
    std::wstring noun; ///< "Stream", "Class", "Student"
    int firstCommand;  ///< Of view, add, edit and delete, in that order.
    pageProcedure procedure;

    std::wstring viewPage;
    std::wstring addPage;
    std::wstring editPage;
    std::wstring viewDescription;
    std::wstring addDescription;
    std::wstring editDescription;
    std::wstring addTooltip;

    std::vector<int> busyControls; ///< Of the view's page, disabled while an editor opens or a delete runs.
    bool ownSelectors = false;     ///< Its page chooses the holder; the Fees page chooses for the others.
    bool typedCurrency = false;    ///< The currency is typed only at the level that all others inherit from.
    bool coursesCharged = false;   ///< Totals and instalments include what the student's courses cost.
    bool varyingNote = false;      ///< A note says that the total varies from student to student.
    std::wstring noStructure;      ///< What a view of a holder without a structure says; nothing when empty.

    /// For the view, both saves and the editors' openings. Fails under the action.
    std::function<std::optional<StructureChoice>(const Action&, bool opening)> choose;
    /// At opening an editor: the user may edit this holder's structure. Fails with its text.
    std::function<bool(const CAppState&, const StructureChoice&, std::wstring& error)> mayEdit;
    /// The structure that the new one adds to, which gives its currency; none at the stream level.
    std::function<bool(const StructureChoice&, std::optional<std::wstring>& currency, std::wstring& error)> inherited;

    std::function<bool(const std::wstring& key, Presence&, std::wstring& error)> probe;
    /// With `asStored`, also the structure as it is stored, before its instalments are planned anew for the term.
    std::function<bool(const std::wstring& key, FeeStructure&, std::wstring& error, FeeStructure* asStored)> read;
    std::function<bool(const StructureChoice&, const FeeStructure&, std::wstring& error)> insert;
    /// Saves what the user changed from `opened`, the structure as it was stored when the editor read it. Where another
    /// user changed one of the same meanwhile, `reopened` becomes `opened` with those as stored.
    std::function<bool(const StructureChoice&, const FeeStructure& opened, const FeeStructure& edited, const Progress&,
                       std::wstring& error, FeeStructure* reopened)>
        update;
    /// Deletes the holder's structure unless structures of the level below inherit from it, checked in the statement
    /// that deletes, and gives their number as it found them: 0 where it deleted. It fails, deleting nothing, where the
    /// clearance no longer holds then.
    std::function<bool(const std::wstring& termID, const DeletionChoice::candidate& candidate, int& inheriting,
                       std::wstring& error)>
        remove;

    /// Gives the term and the holders selected. Fails under the action, or gives nothing without a word.
    std::function<std::optional<DeletionChoice>(const Action&)> chooseDeletions;
    std::wstring inheritingNoun;      ///< "Class Fee Structure"
    std::wstring inheritedNoun;       ///< "The Fee Structure", "The Class Fee Structure"
    std::wstring nothingToDelete;     ///< When no holder selected has a structure.
    std::wstring nothingYouMayDelete; ///< The same, when some were refused.
};

const StructureLevel& streamLevel();
const StructureLevel& classLevel();
const StructureLevel& studentLevel();

/// The level's command that reached its procedure.
void structureLevelCommand(const StructureLevel& level, wux_raw& window, int command, void* data);

/// The structure on show, at the middle of the area between the two edges of the page.
void addViewPanel(const wux::Page& page, wux::Rect panel);
wux::Rect panelAt(const wux::Page& page, int left, int right);

/// The Stream Fee Structure page, which has selectors of its own.
void openStreamFeeStructurePage(wux_raw& window);
