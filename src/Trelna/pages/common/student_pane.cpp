/*
 * Shows one student read-only on a grid of four columns and nine rows, with photo, fields,
 * enrolments and guardian heading. The controls take a block of consecutive ids from `firstId`,
 * and `add`, `show`, `setVisible` and `studentID` find them by the same offsets. `add` must come
 * first and leaves the pane hidden; `show` fills the controls and then reveals them. The pane
 * keeps no student of its own: the ID is read back from its control.
 */
#include "Trelna/pages/common/student_pane.h"

#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/common/photo_box.h"
#include "Trelna/pages/entry_points.h"

namespace {

/// From the pane's first id.
namespace offset {
// `firstField` has to stay last, since the ids of the table's fields run on from it.
enum : int { analytics, photo, enrolments, guardian, firstField };
}

// 4 + 22 = 26 ids. A control added above without raising `idCount` stops the build here, before
// ids can overlap those after the pane.
static_assert(offset::firstField + studentFieldCount == StudentPane::idCount);

constexpr int oneLine = 39;
// The heights add up to 460, the height that the pane needs.
const std::vector<int> rowHeights{oneLine, oneLine, oneLine, oneLine, 69, 111, 34, oneLine, 51};
constexpr GridPlace photoPlace{0, 0, 1, 3};
constexpr GridPlace enrolmentsPlace{5, 0, 4};
constexpr GridPlace guardianPlace{6, 0, 4};

} // namespace

std::optional<CStudent::student> readStoredStudent(const Action& action, const std::wstring& studentID)
{
    CStudent::student student;
    if (std::wstring error; !CStudent::readStudent(studentID, student, error))
        return action.refuse(error);
    if (student.studentID.empty()) // The school has no student at all.
        return action.refuse(goneText(CStudent::asParent(studentID)));
    return student;
}

void StudentPane::add(wux::Rect area, wux::onResize resize, int editId) const
{
    const FieldGrid grid{page, area, 4, rowHeights, resize};
    const wux::Rect photo = grid.rect(photoPlace);
    // The photo is a square, 8 pixels smaller than the height of its three rows.
    const int side = photo.height() - 8;
    PhotoBox{page, firstId + offset::photo, studentPhoto}.add(photo.withWidth(side).withHeight(side),
                                                              {resize.moveRight, resize.moveDown});

    // Ids are dealt out in table order, as `show` and `studentFieldIndex` expect. The last
    // argument is the number of label heights that fit below the label: a cell three labels high
    // gives 2, and a remainder is dropped.
    for (int id = firstId + offset::firstField; const StudentField& field : studentFields())
        grid.at(field.inPane).addValue(field.label, id++, grid.rect(field.inPane).height() / Form::labelHeight - 1);
    addEnrolmentList(page, grid.at(enrolmentsPlace), firstId + offset::enrolments);
    Form{page, grid.rect(guardianPlace).moved(0, Form::rowGap), grid.resizeRule(guardianPlace)}.addHeading(
        guardianHeading, firstId + offset::guardian);

    std::vector<Tool> tools{
        {firstId + offset::analytics, icon::inspect, L"Click to view analytic info for the student"}};
    // An `editId` of 0 means no edit button. The id is the caller's, outside the pane's block, so
    // `setVisible` leaves it alone.
    if (editId)
        tools.insert(tools.begin(), {editId, icon::edit, L"Click to edit the student details"});
    // They end with the first row of labels, to leave the values their whole width.
    addTools(page, area.moved(0, Form::labelHeight - toolHeight), tools,
             {resize.moveRight + resize.wider, resize.moveDown});
    hide();
}

void StudentPane::show(const CStudent::student& student) const
{
    for (int id = firstId + offset::firstField; const StudentField& field : studentFields())
        page.setText(id++, student.*field.member);
    listEnrolments(page, firstId + offset::enrolments, student.enrolments());
    PhotoBox{page, firstId + offset::photo, studentPhoto}.showStored(student.studentID);
    setVisible(true);
}

void StudentPane::setVisible(bool visible) const
{
    for (int id = firstId; id < firstId + idCount; ++id)
        setRowsVisible(page, {id}, visible);
}

std::wstring StudentPane::studentID() const
{
    return page.text(firstId + offset::firstField + studentFieldIndex(&CStudent::student::studentID));
}

void StudentPane::viewAnalytics() const
{
    const CBusyGuard busy{page, {firstId + offset::analytics}};
    // Before a first `show` the ID's control is empty, and nothing opens.
    if (const auto shown = studentID(); !shown.empty())
        entry::studentAnalyticInfo(page.window(), shown);
}
