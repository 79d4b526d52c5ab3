/*
 * Reads one instructor from the table and shows the record on a page in controls that the user
 * cannot change. The pane keeps no record of its own: the ID displayed in its first field is what
 * `viewAnalytics` opens later. `add` must come first and leaves everything hidden; `show` then
 * fills the controls and reveals them.
 */
#include "Trelna/pages/common/instructor_pane.h"

#include "Trelna/pages/common/photo_box.h"
#include "Trelna/pages/entry_points.h"

namespace {

/// From the pane's first id.
namespace offset {
// The fields follow the button and the photo: with a first id of 100 the button is 100, the photo
// 101 and the nine fields 102 to 110.
enum : int { analytics, photo, firstField };
}

// Stops the build if an id is added here without room for it in `idCount`, which would let the
// pane run into the page's next ids.
static_assert(offset::firstField + instructorFieldCount == InstructorPane::idCount);

constexpr int rowHeight = 46;
// Fits the photo's cell at the least width of 400: (400 + 14) / 3 - 14 = 124 wide and 3 * 46 = 138
// high.
constexpr wux::Size photoSize{122, 122};

} // namespace

std::optional<CInstructor::instructor> readStoredInstructor(const Action& action, const std::wstring& instructorID)
{
    CInstructor::instructor instructor;
    if (std::wstring error; !CInstructor::readInstructor(instructorID, instructor, error))
        return action.refuse(error);
    // A read can succeed and yet leave the record empty, so success alone does not prove that
    // there is an instructor.
    if (instructor.instructorID.empty()) // The school has no instructor at all.
        return action.refuse(goneText(CInstructor::asParent(instructorID)));
    return instructor;
}

wux::Rect InstructorPane::add(wux::Rect area, wux::onResize resize) const
{
    const FieldGrid grid = instructorGrid(page, area, rowHeight, resize);
    // The photo and the button follow the area but keep their size; only the fields share its
    // growth in width.
    const wux::onResize moveOnly{resize.moveRight, resize.moveDown};
    PhotoBox{page, firstId + offset::photo, instructorPhoto}.add(grid.rect(instructorPhotoPlace).place(photoSize, 0, 0),
                                                                 moveOnly);
    for (int id = firstId + offset::firstField; const InstructorField& field : instructorFields())
        grid.at(field.place).addValue(field.label, id++, field.input == FieldInput::lines ? instructorNoteLines : 1);

    const wux::Rect buttons = grid.rect(instructorButtonsPlace).withHeight(30);
    page.addImage({.id = firstId + offset::analytics,
                   .rect = buttons.withWidth(140),
                   .resize = moveOnly,
                   .icon = icon::viewAnalytics,
                   .caption = L"View Analytics",
                   .tooltip = L"View analytic Instructor information",
                   .iconSize = CAppState::smallIconSize});
    hide();
    return buttons;
}

void InstructorPane::show(const CInstructor::instructor& instructor) const
{
    for (int id = firstId + offset::firstField; const InstructorField& field : instructorFields())
        page.setText(id++, instructor.*field.member);
    PhotoBox{page, firstId + offset::photo, instructorPhoto}.showStored(instructor.instructorID);
    // Comes last, so that a hidden pane appears already filled.
    setVisible(true);
}

void InstructorPane::setVisible(bool visible) const
{
    // Labels have ids of their own, so each id goes through `setRowsVisible`, or the labels would
    // stay behind.
    for (int id = firstId; id < firstId + idCount; ++id)
        setRowsVisible(page, {id}, visible);
}

std::wstring InstructorPane::instructorID() const
{
    // Relies on the Instructor ID being the first entry of `instructorFields`.
    return page.text(firstId + offset::firstField);
}

void InstructorPane::viewAnalytics() const
{
    // Needs its name: an unnamed guard would end before the call below.
    const CBusyGuard busy{page, {firstId + offset::analytics}};
    entry::instructorAnalyticInfo(page.window(), instructorID());
}
