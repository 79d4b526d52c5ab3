#pragma once

#include "Trelna/pages/common/teaching_filter.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/tables/courses.h"
#include "Trelna/tables/schemes_of_work.h"
#include "Trelna/tables/terms.h"

#include <map>

// The Scheme of Work page, the New Scheme Entry wizard and the four editors: of a new and of a stored cover, and of a
// new and of a stored weekly entry. One procedure serves them all.

namespace schemes {

namespace id {
enum : int {
    open = entry::schemeOfWork.command,
    refresh,
    year,
    term,
    classBox,
    course,
    add,
    edit,
    remove,
    print,
    list,
    showSelected,
    reload,

    // The details of a cover or an entry
    shownYear,
    shownTerm,
    shownClass,
    shownCourse,
    shownTemplate,
    shownStart,
    shownEnd,
    shownDays,
    shownDayWord,
    shownWeek,
    shownCover,
    fieldList,
    shownDescription,
    shownField,
    shownCreatedBy,
    shownDateCreated,
    shownModifiedBy,
    shownDateModified,

    // The wizard
    wizardYear,
    wizardTerm,
    wizardClass,
    wizardCourse,
    wizardTemplate,
    wizardType,
    next,

    // The editors. Their pages share these ids; the fields of an entry have ids from `firstFieldId` on.
    editorYear,
    editorTerm,
    editorClass,
    editorCourse,
    editorTemplate,
    editorRecordId,
    editorStart,
    editorEnd,
    editorDays,
    editorDayWord,
    editorWeek,
    editorFields,
    coverText,
    saveNewCover,
    saveEditedCover,
    saveNewEntry,
    saveEditedEntry,
    progress,
};
constexpr int firstFieldId = open + 150;
} // namespace id

inline const std::wstring listPageName = L"Scheme of Work";
inline const std::wstring wizardPageName = L"New Scheme Entry";
inline const std::wstring newCoverPageName = L"New Scheme Entry - Cover";
inline const std::wstring editCoverPageName = L"Edit Scheme Entry - Cover";

inline const std::wstring coverType = L"Cover";
inline const std::wstring entryType = L"Scheme";

using Cover = CSchemeOfWorkCover::schemeOfWorkCover;
using Entry = CSchemeOfWorkEntry::weekEntry;
using Template = CSchemeOfWorkTemplate::schemeOfWorkTemplate;
using TemplateField = CSchemeOfWorkTemplate::templateField;

/// What the pages keep between commands.
struct SchemeState {
    /// Of each entry editor that has been built: the id of each field's editor, with its field, in the template's
    /// order.
    std::map<std::wstring, std::map<int, TemplateField>> editorFieldMap;
    int nextFieldControlId = id::firstFieldId;
    std::wstring newEntryPageName;
    CTerm::term newEntryTerm;
    /// The keys of the cover and the entry that the new editors are open for: made as an editor opens and sent with
    /// each of its saves, so that a save pressed again after its reply was lost finds what the first one stored.
    std::wstring newCoverID;
    std::wstring newEntryID;
    std::wstring editEntryPageName;
    CTerm::term editEntryTerm;
    /// The cover and the entry as their edit editors read them, or last saved them, and what those editors gave of
    /// their texts as they opened: a rich text is written anew as it is read, so one that the user did not change is
    /// told by that. A save writes only what the user changed.
    Cover openedCover;
    std::string shownCover;
    Entry openedEntry;
    std::vector<CSchemeOfWorkEntry::schemeOfWorkEntry> shownFields;

    struct ViewedField {
        std::wstring description;
        std::string content;
    };
    std::map<int, ViewedField> viewedEntryFields; ///< By the row number in the details' field list.
};

/// The page name of an entry editor. No template name holds "|", so none can be taken for a cover editor's.
std::wstring newEntryPageName(const std::wstring& templateID);
std::wstring editEntryPageName(const std::wstring& templateID);

/// The course of a cover or an entry; one that another user deleted is told so.
bool readCourseOf(const SchemeItem& item, CCourse::course& course, std::wstring& error);

class SchemePages {
public:
    explicit SchemePages(wux_raw& window);

    // The list page
    void open() const;
    void chooseYear() const { filter.yearChosen(); }
    void chooseTerm() const { filter.termChosen(); }
    void chooseClass(const void* data) const { filter.classChosen(data); }
    void chooseCourse(const void* data) const { filter.courseChosen(data); }
    void listEntries() const;
    void showSelected() const;
    void showField(const void* data) const;
    void deleteSelected() const;
    void openLink(const wux::Page& on, int link) const;
    void printSelected() const;

    // The wizard and the editors
    void openWizard() const;
    void openNewEditor() const;
    void openEditor() const;
    void saveNewCover() const;
    void saveEditedCover() const;
    void saveNewEntry() const;
    void saveEditedEntry() const;
    void spanChanged(const wux::Page& editor) const;
    void copyWeek(const wux::Page& editor) const;

    /// The editor page whose command this is.
    wux::Page currentPage() const { return {window, window.currentPage()}; }

private:
    void hideDetails() const;
    void showDetails(const std::wstring& type) const;
    void addListControls() const;
    void addDetails(wux::Rect area) const;
    bool showCover(const std::wstring& coverID, std::wstring& error) const;
    bool showEntry(const std::wstring& entryID, std::wstring& error) const;
    /// Reads the cover and the entries of the chosen scheme into the list; none without a class or a course.
    bool reloadList(std::wstring& error) const;
    /// Shows the one selected row's record in the details; nothing where not one row is selected.
    bool showSelectedRecord(std::wstring& error) const;
    std::optional<std::pair<std::wstring, std::wstring>> selectedRecord(const Action& action) const;

    void buildEditor(const wux::Page& editor, const std::wstring& title, const std::wstring& description, bool stored,
                     const Template* fields) const;
    void openNewEntryEditor(const Action& action, const std::vector<std::wstring>& texts) const;
    void openCoverEditor(const Action& action, const std::wstring& coverID) const;
    void openEntryEditor(const Action& action, const std::wstring& entryID) const;
    void showSpan(const wux::Page& editor, const CTerm::term& term, bool keepInTerm) const;
    std::optional<std::vector<CSchemeOfWorkEntry::schemeOfWorkEntry>> readFields(const Action& action,
                                                                                 const wux::Page& editor) const;
    bool readSpan(const Action& action, const wux::Page& editor, Entry& entry) const;
    /// Where another user changed the dates of the editor's term: takes the term as it is stored now, keeps the
    /// editor's span within it, and tells what changed.
    std::wstring takeChangedTerm(const wux::Page& editor, CTerm::term& term) const;
    void afterNewSave(const wux::Page& editor, const Message& message) const;
    void afterEdit(const wux::Page& editor, const Message& message) const;

    SchemeState& state() const { return stateOf(window).working<SchemeState>(); }

    wux_raw& window;
    const wux::Page page{window, listPageName};
    const wux::Page wizard{window, wizardPageName};
    const TeachingFilter filter;
};

/// The controls that each of the page's lengthy commands disables.
inline const std::vector<int> listControls{id::year, id::term, id::classBox, id::course, id::add, id::edit, id::remove};

} // namespace schemes
