/*
 * Searches courses, students, instructors and classes for one text and lists the finds together.
 * The search gathers its results without a window, and a second call shows them, so the two can be
 * run apart. The list keeps only a description and a type for each find; opening one works back
 * from those two texts to the record's ID and the page for its kind.
 */
#include "Trelna/pages/search/search_page.h"

#include "Trelna/core/statements.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/courses.h"
#include "Trelna/tables/instructors.h"
#include "Trelna/tables/students.h"

namespace {

namespace id {
enum : int { summary = 21004, view, edit, list };
} // namespace id

const std::wstring pageName = L"Search";
const std::wstring keyColumn = L"Unique ID";
const std::wstring typeColumn = L"Type";

// The name does double duty: it is written in the Type column and later compared with that cell to
// find the kind again. Two kinds must therefore not share a name.
struct Kind {
    const wchar_t* name;
    RecordEntryPoint view;
    RecordEntryPoint edit;
    bool listedByName = true; ///< As "name (ID)".
};

constexpr Kind courseKind{L"Course", entry::viewCourse, entry::editCourse};
constexpr Kind studentKind{L"Student", entry::viewStudent, entry::editStudent};
constexpr Kind instructorKind{L"Instructor", entry::viewInstructor, entry::editInstructor};
constexpr Kind classKind{L"Class", entry::viewClass, entry::editClass, false};

// Runs one kind's search and appends its finds. Describe has to agree with the kind's
// listedByName, because openSelected takes the ID back out of the text it gives.
template <class Record, class Describe>
void addFinds(SearchResults& results, const Kind& kind,
              bool (*search)(const std::wstring&, std::vector<Record>&, std::wstring&), Describe describe)
{
    std::vector<Record> records;
    if (std::wstring error; search(results.text, records, error)) {
        for (const Record& record : records)
            results.found.push_back({describe(record), kind.name});
    } else if (!isMissingTableError(error)) { // A table comes with its first record.
        // The finds of the other kinds are kept, so a failed search still leaves a partial list.
        // If several fail, the last error is the one reported.
        results.error = error;
    }
}

// The pointer to member chooses between viewing and editing, so both share the same lookup.
void openSelected(const wux::Page& page, RecordEntryPoint Kind::*opening, const std::wstring& failureTitle)
{
    const Action action{page, failureTitle};
    const auto listed = singleKey(action, id::list, L"entry");
    if (!listed)
        return;
    const std::wstring type = page.selectedRows(id::list).front().text(typeColumn);
    // A student listed as "Ann Lee (S12)" is opened with "S12", while a class is listed by its
    // bare ID and opened with the whole text.
    for (const Kind& kind : {courseKind, studentKind, instructorKind, classKind})
        if (type == kind.name)
            (kind.*opening)(page.window(), kind.listedByName ? textInParentheses(*listed) : *listed);
}

void searchResultsPage(wux_raw& window, int command, void* data)
{
    const wux::Page page{window, pageName};
    // The list sends its id for other events too, and only a double click counts as a request to
    // view.
    if (command == id::view || (command == id::list && wux::isDoubleClick(data)))
        openSelected(page, &Kind::view, L"Viewing Entry Failed");
    else if (command == id::edit)
        openSelected(page, &Kind::edit, L"Editing Entry Failed");
}

void addControls(const wux::Page& page)
{
    const wux::Rect area = contentArea(page);
    const wux::Rect summary = area.withHeight(20);
    page.addText({.id = id::summary, .rect = summary, .resize = wux::resize::wider});
    page.addListview({.id = id::list,
                      .rect = {area.left, summary.bottom + 6, area.right, area.bottom},
                      .resize = wux::resize::fill,
                      .columns = {numberColumn, {keyColumn, 500}, {typeColumn, 300}},
                      .keyColumn = keyColumn,
                      .menu = {{id::view, L"View", icon::menuView, true}, {id::edit, L"Edit", icon::menuEdit}}});
}

} // namespace

SearchResults searchDatabase(const std::wstring& text)
{
    // The text must be set before the searches, which read it from the results. The order of the
    // calls below is the order of the kinds in the list.
    SearchResults results{text};
    addFinds(results, courseKind, CCourse::searchCourses,
             [](const CCourse::course& course) { return nameWithId(course.courseName, course.courseID); });
    addFinds(results, studentKind, CStudent::searchStudents,
             [](const CStudent::student& student) { return student.displayName(); });
    addFinds(results, instructorKind, CInstructor::searchInstructors, [](const CInstructor::instructor& instructor) {
        return nameWithId(instructor.name + L" " + instructor.surname, instructor.instructorID);
    });
    // Gives the ID without a name, to match the false in classKind.
    addFinds(results, classKind, CClass::searchClasses, [](const CClass::classInfo& record) { return record.classID; });
    return results;
}

void showSearchResults(wux_raw& window, const SearchResults& results)
{
    const wux::Page page{window, pageName};
    buildOnce(page, searchResultsPage, {icon::searchResults, Tint::search, L"Search the database"},
              [&] { addControls(page); });
    // Each find holds its description and then its type, the order of the columns after the
    // number.
    page.fillList(id::list, results.found);
    page.setText(id::summary, std::to_wstring(results.found.size()) + L" results for '" + results.text + L"'");
    page.show();
    // Comes after the page is shown, so that whatever was found is already on view when the error
    // appears.
    if (!results.error.empty())
        showError(window, {L"Search Failed", results.error});
}
