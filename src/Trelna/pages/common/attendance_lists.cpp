#include "Trelna/pages/common/attendance_lists.h"

#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/tables/students.h"

#include <algorithm>
#include <set>

using wux::Rect;

namespace {

const std::wstring studentIdColumn = L"Student ID";

std::wstring countText(std::size_t count, const std::wstring& state)
{
    return counted(count, L"Student") + L" " + state;
}

std::vector<AttendanceRow> rowsOf(const wux::Page& page, int listId, bool present)
{
    std::vector<AttendanceRow> rows;
    for (const auto& row : page.rows(listId))
        rows.push_back({row.text(studentIdColumn), row.text(L"Name"), row.text(L"Surname"), present,
                        present ? std::wstring{} : row.text(L"Reason")});
    return rows;
}

void fill(const wux::Page& page, int listId, const std::vector<AttendanceRow>& rows, bool present)
{
    std::vector<std::vector<std::wstring>> texts;
    for (const auto& row : rows)
        if (row.present == present)
            texts.push_back(present ? std::vector{row.names, row.surname, row.studentID}
                                    : std::vector{row.names, row.surname, row.reason, row.studentID});
    page.fillList(listId, texts);
}

} // namespace

bool readAttendanceRows(const std::vector<AttendanceEntry>& attendance, std::vector<AttendanceRow>& rows,
                        std::wstring& error)
{
    std::vector<std::wstring> studentIDs;
    for (const auto& entry : attendance)
        studentIDs.push_back(entry.studentID);
    std::ranges::sort(studentIDs);
    const auto [first, last] = std::ranges::unique(studentIDs);
    studentIDs.erase(first, last);

    std::vector<CStudent::student> students;
    if (!CStudent::readStudents(studentIDs, students, error, CStudent::Fields::names))
        return false;
    std::map<std::wstring, const CStudent::student*> byId;
    for (const auto& student : students)
        byId[student.studentID] = &student;

    rows.clear();
    for (const auto& [studentID, status] : attendance) {
        AttendanceRow& row = rows.emplace_back(AttendanceRow{studentID, {}, {}, status.present, status.reason, false});
        if (const auto found = byId.find(studentID); found != byId.end()) {
            row.names = found->second->firstNames();
            row.surname = found->second->surname;
            row.recorded = true;
        }
        if (row.present)
            row.reason.clear();
    }
    return true;
}

std::vector<AttendanceRow> presentRows(const std::vector<CClass::student>& students)
{
    std::vector<AttendanceRow> rows;
    for (const auto& student : students)
        rows.push_back({student.studentID, student.name, student.surname});
    return rows;
}

void AttendanceLists::add(Rect area, wux::onResize resize) const
{
    const bool changeable = ids.toAbsent != 0;
    constexpr int buttonSize = 26;
    // With buttons between them the lists stand side by side. Without, one above the other, so that both are wide.
    Rect present = area;
    Rect absent = area;
    wux::onResize half = resize;
    wux::onResize secondHalf = resize;
    wux::onResize taller{0, 0, 0, resize.taller};
    if (changeable) {
        const int width = (area.width() - buttonSize - 2 * 10) / 2;
        present = area.withWidth(width);
        absent.left = area.right - width;
        half = {resize.moveRight, resize.moveDown, resize.wider / 2, 0};
        secondHalf = {resize.moveRight + resize.wider / 2, resize.moveDown, resize.wider / 2, 0};
    } else {
        const int height = (area.height() - margin) / 2;
        present = area.withHeight(height);
        absent.top = area.bottom - height;
        half = {resize.moveRight, resize.moveDown, resize.wider, 0};
        secondHalf = {resize.moveRight, resize.moveDown + resize.taller / 2, resize.wider, 0};
        taller.taller = resize.taller / 2;
    }

    const auto addList = [&](Rect rect, wux::onResize rule, int countId, int listId,
                             std::vector<wux::listviewColumn> columns, std::vector<wux::contextMenuItem> menu) {
        page.addText({.id = countId, .rect = rect.withHeight(Form::labelHeight), .resize = rule});
        columns.insert(columns.begin(), numberColumn);
        page.addListview({.id = listId,
                          .rect = {rect.left, rect.top + Form::labelHeight + 4, rect.right, rect.bottom},
                          .resize = rule + taller,
                          .columns = columns,
                          .keyColumn = studentIdColumn,
                          .menu = menu});
    };

    std::vector<wux::contextMenuItem> presentMenu{{ids.viewPresent, L"View Student", icon::menuView, true}};
    std::vector<wux::contextMenuItem> absentMenu{{ids.viewAbsent, L"View Student", icon::menuView, true}};
    if (changeable) {
        presentMenu.push_back({ids.toAbsent, L"Absent", icon::menuAbsent});
        absentMenu.push_back({ids.toPresent, L"Present", icon::menuPresent});
        if (ids.reason)
            absentMenu.push_back({ids.reason, L"Reason", icon::menuEdit});
    }
    addList(present, half, ids.presentCount, ids.presentList, {{L"Name", 95}, {L"Surname", 95}, {studentIdColumn, 90}},
            presentMenu);
    addList(absent, secondHalf, ids.absentCount, ids.absentList,
            {{L"Name", 95}, {L"Surname", 95}, {L"Reason", 200}, {studentIdColumn, 90}}, absentMenu);

    if (changeable) {
        const int centre = area.top + area.height() / 2;
        const wux::onResize buttonRule{resize.moveRight + resize.wider / 2, resize.moveDown + resize.taller / 2, 0, 0};
        const int left = present.right + 10;
        page.addImage({.id = ids.toAbsent,
                       .rect = Rect::at(left, centre - buttonSize - 5, buttonSize, buttonSize),
                       .resize = buttonRule,
                       .icon = icon::moveToAbsent,
                       .tooltip = L"Move to absent list",
                       .iconSize = 22});
        page.addImage({.id = ids.toPresent,
                       .rect = Rect::at(left, centre + 5, buttonSize, buttonSize),
                       .resize = buttonRule,
                       .icon = icon::moveToPresent,
                       .tooltip = L"Move to present list",
                       .iconSize = 22});
    }
    showCounts();
}

std::vector<int> AttendanceLists::controlIds() const
{
    std::vector<int> controls{ids.presentCount, ids.presentList, ids.absentCount, ids.absentList};
    for (const int id : {ids.toAbsent, ids.toPresent})
        if (id)
            controls.push_back(id);
    return controls;
}

void AttendanceLists::show(const std::vector<AttendanceRow>& rows) const
{
    fill(page, ids.presentList, rows, true);
    fill(page, ids.absentList, rows, false);
    showCounts();
}

void AttendanceLists::showCounts() const
{
    page.setText(ids.presentCount, countText(page.rows(ids.presentList).size(), L"present"));
    page.setText(ids.absentCount, countText(page.rows(ids.absentList).size(), L"absent"));
}

std::vector<AttendanceEntry> AttendanceLists::attendance() const
{
    std::vector<AttendanceEntry> entries;
    for (const bool present : {true, false})
        for (const auto& row : rowsOf(page, present ? ids.presentList : ids.absentList, present))
            entries.push_back({row.studentID, {present, row.reason}});
    return entries;
}

bool AttendanceLists::handle(int command) const
{
    if (command == 0)
        return false;
    if (command == ids.toAbsent || command == ids.toPresent)
        move(command == ids.toPresent);
    else if (command == ids.viewPresent)
        viewStudent(ids.presentList);
    else if (command == ids.viewAbsent)
        viewStudent(ids.absentList);
    else
        return false;
    return true;
}

/// The moved students go to the end of the other list. A student who comes back to the absent list has no reason.
void AttendanceLists::move(bool toPresent) const
{
    const Action action{page, L"Moving Students Failed"};
    const int source = toPresent ? ids.absentList : ids.presentList;
    const int target = toPresent ? ids.presentList : ids.absentList;
    std::vector<AttendanceRow> moved;
    for (const auto& row : page.selectedRows(source))
        moved.push_back({row.text(studentIdColumn), row.text(L"Name"), row.text(L"Surname"), toPresent});
    if (!action.check(!moved.empty(), L"Check to make sure at least one entry is selected in the list"))
        return;

    std::set<std::wstring> movedIDs;
    for (const auto& row : moved)
        movedIDs.insert(row.studentID);
    auto staying = rowsOf(page, source, !toPresent);
    std::erase_if(staying, [&](const AttendanceRow& row) { return movedIDs.contains(row.studentID); });
    auto joined = rowsOf(page, target, toPresent);
    joined.insert(joined.end(), moved.begin(), moved.end());

    fill(page, source, staying, !toPresent);
    fill(page, target, joined, toPresent);
    showCounts();
}

void AttendanceLists::viewStudent(int listId) const
{
    const Action action{page, L"Viewing Student Failed"};
    if (const auto studentID = singleKey(action, listId, L"Student"))
        entry::viewStudent(page.window(), *studentID);
}
