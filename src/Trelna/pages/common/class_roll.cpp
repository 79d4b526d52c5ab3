/*
 * Fills and updates a list of students, with a count and a progress bar above it, and divides a
 * tab between choosers with a list and a pane beside them. Rows are made from student records and
 * later recognised by their student ID, which is also the list's key column. Updates pass each
 * row's ID to a callback, so callers need not know the order of the rows. The rows live in the
 * list on the page; no copy is kept here.
 */
#include "Trelna/pages/common/class_roll.h"

#include "Trelna/pages/entry_points.h"

using wux::Rect;

namespace {

const std::wstring nameColumn = L"Name";
const std::wstring surnameColumn = L"Surname";
const std::wstring idColumn = L"Student ID";
const std::wstring existsColumn = L"Exists";

} // namespace

void ClassRoll::add(Rect area, std::vector<wux::contextMenuItem> menu, std::vector<wux::listviewColumn> more,
                    wux::onResize resize) const
{
    const Rect count = area.withWidth(100).withHeight(toolHeight);
    const Rect bar = count.rightOf(90, 4).place({90, 6}, 0, 50);
    // The gap of 100 before the progress text clears the bar: 4 before it, 90 for the bar itself
    // and 6 after it.
    for (const auto& [id, rect] : {std::pair{ids.count, count}, {ids.progressText, count.rightOf(40, 100)}})
        page.addText(
            {.id = id, .rect = rect, .alignment = wux::textAlignment::middleLeft, .colour = CAppState::clrTextGrey});
    page.addProgressBar({.id = ids.progressBar, .rect = bar, .colour = CAppState::clrGreen});
    // They stay hidden until runWithProgress shows them.
    page.setVisible({ids.progressBar, ids.progressText}, false);

    area.top = count.bottom + 4;
    // Cells are later read and set by column title, so these columns must use the same constants
    // as the methods below.
    std::vector<wux::listviewColumn> columns{
        numberColumn, {nameColumn, 112}, {surnameColumn, 92}, {idColumn, 84}, {existsColumn, 66}};
    columns.insert(columns.end(), more.begin(), more.end());
    page.addListview({.id = ids.list,
                      .rect = area,
                      .resize = resize,
                      .columns = std::move(columns),
                      .keyColumn = idColumn,
                      .menu = std::move(menu)});
}

void ClassRoll::fill(const std::vector<CClass::student>& students) const
{
    std::vector<std::vector<std::wstring>> rows;
    // The cells follow the order of the columns, not of the record, so the ID comes third. The
    // fourth, "Exists", stays empty until setExists fills it.
    for (const auto& [studentID, name, surname] : students)
        rows.push_back({name, surname, studentID, {}});
    page.fillList(ids.list, rows);
    page.setText(ids.count, counted(rows.size(), L"student"));
}

void ClassRoll::clear() const
{
    page.setRows(ids.list, {});
    page.setText(ids.count, {});
}

void ClassRoll::setExists(const std::function<Exists(const std::wstring&)>& existsOf) const
{
    for (const auto& row : page.rows(ids.list))
        setExists(row, existsOf(row.text(idColumn)));
}

// Only the texts are compared, so a change of colour alone is not written. As the text of
// `notEnrolled` is empty, it leaves a freshly filled cell untouched.
void ClassRoll::setExists(const wux::listviewRow& row, const Exists& exists) const
{
    if (exists.text != row.text(existsColumn))
        page.setCell(ids.list, row.index(), {existsColumn, exists.text, exists.colour});
}

// Each cell names its own column, and columns that the callback leaves out keep what they show.
void ClassRoll::setCells(const std::function<wux::listviewRow(const std::wstring&)>& cellsOf) const
{
    for (const auto& row : page.rows(ids.list))
        for (const auto& cell : cellsOf(row.text(idColumn)))
            page.setCell(ids.list, row.index(), cell);
}

// singleKey is called for its check alone, since the whole row is wanted here and not just the
// key. front() relies on that check having found a selection.
std::optional<wux::listviewRow> ClassRoll::singleRow(const Action& action) const
{
    if (!singleKey(action, ids.list, L"Student"))
        return std::nullopt;
    return page.selectedRows(ids.list).front();
}

void ClassRoll::viewStudent(const std::vector<int>& busyControls) const
{
    const Action action{page, L"Reading Student Failed", busyControls};
    if (const auto studentID = singleKey(action, ids.list, L"Student"))
        entry::viewStudent(page.window(), *studentID);
}

// The bar starts as busy because no percentage is known until `work` first reports one. It is
// hidden again whether `work` gives true or false.
bool ClassRoll::runWithProgress(const std::function<bool(const Progress&)>& work) const
{
    page.setProgress(ids.progressBar, wux::busyProgress);
    page.setText(ids.progressText, {});
    page.setVisible({ids.progressBar, ids.progressText}, true);
    const bool done = work([this](int percent) {
        page.setProgress(ids.progressBar, percent);
        page.setText(ids.progressText, std::to_wstring(percent) + L"%");
    });
    page.setVisible({ids.progressBar, ids.progressText}, false);
    page.setProgress(ids.progressBar, 0);
    return done;
}

// The reverse of `fill`: the column titles bring the texts back into the record's order of ID,
// name and surname.
CClass::student studentOf(const wux::listviewRow& row)
{
    return {row.text(idColumn), row.text(nameColumn), row.text(surnameColumn)};
}

std::wstring existsTextOf(const wux::listviewRow& row)
{
    return row.text(existsColumn);
}

std::wstring studentLabel(const CClass::student& student)
{
    return nameWithId(student.name + L" " + student.surname, student.studentID);
}

TabLayout::TabLayout(const wux::Page& page, Rect area)
{
    constexpr int gap = 12;
    // With an area that starts at 0, the left side ends at 416, the line stands from 428 to 429
    // and the pane starts at 441.
    const Rect left = area.withWidth(416);
    const Rect line = left.rightOf(1, gap);
    page.addHairLine({.rect = line, .resize = wux::resize::halfRight + wux::resize::taller});
    page.addReadingBlock(left);
    chooser = Form::columns(page, left, 2, wux::resize::halfWider);
    pane = {line.right + gap, area.top, area.right, area.bottom};
}

// Spans both columns. The top comes from the first one, so that must be filled at least as far
// down as the second, as it is when boxes are added alternately from the left.
Rect TabLayout::listArea() const
{
    Rect area = chooser.front().remainder();
    area.right = chooser.back().remainder().right;
    return area;
}
