#pragma once

#include "Trelna/pages/common/class_chooser.h"
#include "Trelna/pages/common/class_roll.h"
#include "Trelna/pages/marks/commands.h"
#include "Trelna/tables/marks/grading.h"
#include "Trelna/tables/marks/marks.h"

/// The tab of Manage Marks on which the marks of one course are listed and shown. A handle, like the page.
class MarksTab {
public:
    static inline const std::wstring caption = L"Instructor";

    // What an "Exists" cell can say.
    static inline const ClassRoll::Exists& marked = ClassRoll::marked;
    static inline const ClassRoll::Exists& unmarked = ClassRoll::unmarked;
    static inline const ClassRoll::Exists& notEnrolled = ClassRoll::notEnrolled;
    static inline const ClassRoll::Exists& undetermined = ClassRoll::undetermined;

    /// After its own work the page does not complain of several selected rows.
    enum class Several { refuse, ignore };

    explicit MarksTab(wux_raw& window);

    void add(wux::Rect area) const;

    /// Keeps the tab's boxes and tools disabled.
    Action begin(std::wstring failureTitle) const;

    void yearChosen() const;
    void termChosen() const;
    void classChosen() const;
    void courseChosen(Several several = Several::refuse) const;
    /// Reads the class's students and their marks again, where another user may have changed them.
    void readAgain() const;
    void showSelectedMark(Several several = Several::refuse) const;
    void viewStudent() const;
    void deleteMarks() const;

    /// Brings the "Exists" column and the details up to date.
    bool refresh(const ClassChoice& choice, Several several, std::wstring& error) const;

    /// The same after a mark was saved, in one request: only the "Exists" cells that differ from the table change, and
    /// the details show the selected student's mark, graded under the scheme that the form went by where it had one.
    /// The saved mark shows before the request goes, so that it is drawn while the server reads; what the table gives
    /// then changes only what somebody else has changed meanwhile.
    bool showSaved(const ClassChoice& choice, const CMarks::mark& saved,
                   const std::optional<CGrading::gradingScheme>& scheme, std::wstring& error) const;

    const wux::Page page;
    const ClassChooser chooser;
    const ClassRoll students;

private:
    void addDetails(wux::Rect area) const;
    void showDetails(bool visible) const;
    bool listStudents() const;
    bool markExisting(const ClassChoice& choice, std::wstring& error) const;
    bool showMarkOf(const ClassChoice& choice, const CClass::student& student, std::wstring& error) const;
    bool showMark(const ClassChoice& choice, const CClass::student& student, const CMarks::mark& mark,
                  std::optional<CGrading::gradingScheme> scheme, std::wstring& error) const;

    const PaperRows papers;
};
