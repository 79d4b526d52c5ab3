/*
 * Lists the students enrolled in a chosen year and shows the selected one in a pane beside the
 * list. Rows come from listYear, which reads the year from the combo box, narrows the result for
 * an Instructor and only then fills the list; reload runs it for a new year or a refresh, and
 * deleteSelected runs it after a deletion. Work on a selection starts from the Student ID in the
 * list's key column, and the pane is filled from a student read anew. The object keeps no student
 * data of its own, so the methods are const and open has to build the controls before the others
 * can use them.
 */
#include "Trelna/pages/students/student_list.h"

#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/tables/common/raw_table.h"

#include <unordered_set>

namespace id = studentCommand;

namespace {

using Students = std::vector<CStudent::student>;

const std::wstring nameColumn = L"Name";
const std::wstring surnameColumn = L"Surname";
const std::wstring idColumn = L"Student ID";
const std::vector<int> busyControls{id::year, id::add, id::edit, id::inspect, id::remove};

/// Leaves an Instructor those whom he or she teaches in that year.
bool keepOwnStudents(const CAppState& state, const std::wstring& year, Students& students, std::wstring& error)
{
    if (!state.userIs(userPosition::instructor))
        return true;
    std::wstring instructorID;
    std::vector<std::wstring> studentIDs;
    // The student IDs are read only once the instructor's own ID is known. If either step fails,
    // the students are left unfiltered and the caller has to discard them.
    if (!readOwnInstructorId(state, instructorID, error) ||
        !CClass::readStudentIdsOfInstructorInYear(instructorID, year, studentIDs, error))
        return false;
    // A student taught in two classes counts once in the set. An instructor who teaches nobody
    // that year gets an empty set, so the list ends up empty without an error.
    const std::unordered_set<std::wstring> own{studentIDs.begin(), studentIDs.end()};
    std::erase_if(students, [&](const CStudent::student& student) { return !own.contains(student.studentID); });
    return true;
}

/// A student whom a class lists stays, checked as the student is deleted so that no class can list the student
/// meanwhile. Only a user who asked for this one student is told why.
bool deleteUnlistedStudent(const std::wstring& studentID, bool explain, std::wstring& error)
{
    std::vector<int> classes;
    if (!CStudent::deleteUnusedStudent(studentID, {CClass::classesListing(studentID)}, classes, error))
        return false;
    // One condition was passed, so the first count is the number of classes. When several students
    // are being deleted the error stays as it was, and the false result alone marks this one as
    // kept.
    if (!classes.empty() && classes.front() > 0 && explain)
        error = L"The Student is currently listed in " + counted(classes.front(), L"Class", L"Classes");
    return classes.empty() || classes.front() == 0;
}

} // namespace

void StudentList::addControls() const
{
    // The list takes 40 hundredths of extra width, while the pane moves right by the same 40 and
    // grows by the other 60. With 100 more to share out, the two still meet without a gap or an
    // overlap.
    constexpr wux::onResize listShare{.wider = 40};
    const wux::Rect area = contentArea(page);
    Form column{page, area.withWidth(360)};
    const wux::Rect year = column.row(L"Year", id::year);
    page.addComboBox({.id = id::year, .rect = year.withWidth(110), .items = yearChoices()});

    // Placed before the list, because the list's bottom edge is taken from the top of this text.
    const wux::Rect count = column.remainder().place({year.width(), Form::labelHeight}, 0, 100);
    page.addText({.id = id::count, .rect = count, .resize = wux::resize::down, .colour = CAppState::clrTextGrey});

    wux::Listview list{.id = id::list,
                       .rect = {year.left, year.bottom + 6, year.right, count.top - 4},
                       .resize = listShare + wux::resize::taller,
                       .columns = {numberColumn, {nameColumn, 108}, {surnameColumn, 102}, {idColumn, 90}},
                       .keyColumn = idColumn};
    if (stateOf(page.window()).mayManageRecords()) {
        addTools(page, year,
                 {{id::add, icon::add, L"Click to add a new student"},
                  {id::edit, icon::edit, L"Click to edit the selected student"},
                  {id::inspect, icon::inspect, L"Click to view analytic info for the selected student"},
                  {id::remove, icon::remove, L"Click to delete the selected student(s)"}},
                 {.moveRight = listShare.wider});
        list.menu = {{id::edit, L"Edit Student", icon::menuEdit},
                     {id::inspect, L"View Student analytic info", icon::menuView},
                     {id::remove, L"Delete Student", icon::menuDelete}};
    }
    page.addListview(list);
    pane.add({year.right + margin, area.top, area.right, area.bottom},
             {.moveRight = listShare.wider, .wider = 100 - listShare.wider});
}

void StudentList::open() const
{
    PageHeader header = studentHeader(L"Persons enrolled in the institution");
    header.refreshId = id::refresh;
    buildOnce(page, studentsPage, header, [this] { addControls(); });
    page.show();
}

/// A failure leaves the list as it was.
bool StudentList::listYear(std::wstring& error) const
{
    // Hidden before the reading, so after a failure the old rows remain but the pane does not.
    pane.hide();
    const std::wstring year = page.comboText(id::year);
    // With no year chosen there is nothing to read; this counts as success and leaves the rows
    // alone.
    if (year.empty())
        return true;
    Students students;
    if (!CStudent::readStudentsEnrolledInYear(year, students, error, CStudent::Fields::namesAndEnrolments) ||
        !keepOwnStudents(stateOf(page.window()), year, students, error))
        return false;

    std::vector<std::vector<std::wstring>> rows;
    for (const auto& student : students)
        rows.push_back({student.firstNames(), student.surname, student.studentID});
    page.fillList(id::list, rows);
    page.setText(id::count, counted(rows.size(), L"student"));
    return true;
}

void StudentList::reload() const
{
    const Action action{page, L"Reading Students Failed", busyControls};
    if (std::wstring error; !listYear(error))
        action.fail(error);
}

void StudentList::showSelected() const
{
    const Action action{page, readingStudentFailed, busyControls};
    pane.hide();
    const auto studentID = singleKey(action, id::list, L"Student");
    // Without a single selected key nothing is read, and the pane stays hidden.
    if (const auto student = studentID ? readStoredStudent(action, *studentID) : std::nullopt)
        pane.show(*student);
}

void StudentList::openSelected(RecordEntryPoint target) const
{
    const Action action{page, readingStudentFailed, busyControls};
    if (const auto studentID = singleKey(action, id::list, L"Student"))
        target(page.window(), *studentID);
}

void StudentList::deleteSelected() const
{
    const Action action{page, L"Deleting Student Failed", busyControls};
    const auto studentIDs = page.selectedKeys(id::list);
    // When no deletion succeeded the list is still right, so the refresh below reports success
    // without reading it again.
    bool anyDeleted = false;
    const auto remove = [&](const std::wstring& studentID, std::wstring& error) {
        const bool deleted = deleteUnlistedStudent(studentID, studentIDs.size() == 1, error);
        anyDeleted |= deleted;
        return deleted;
    };
    confirmAndApply(
        action, studentIDs, deletionTexts(L"Student", L"Students"), remove,
        [&](std::wstring& error) { return !anyDeleted || listYear(error); }, RefreshFailure::toldAsDone);
}

void StudentList::rename(const CStudent::student& student) const
{
    // Finds the row by Student ID and changes the two name cells, with no new reading of the year.
    updateRow(page, id::list, {idColumn, student.studentID},
              {{nameColumn, student.firstNames()}, {surnameColumn, student.surname}});
}
