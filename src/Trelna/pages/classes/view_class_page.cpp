/*
 * Shows one class and offers an Edit button that opens the same class for editing. openViewClass
 * settles the class ID, checks clearance and reads the record, and only then builds, fills and
 * shows the page. Commands other than Edit go to a ClassDetails, made anew over the page whenever
 * it is needed.
 */
#include "Trelna/pages/classes/class_details.h"
#include "Trelna/pages/classes/class_pages.h"
#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/common/requested_key.h"

namespace {

constexpr int editId = 100;
constexpr wux::Size buttonSize{110, 30};

void viewClassPage(wux_raw& window, int command, void* data)
{
    const wux::Page page{window, viewClassName};
    const ClassDetails details{page};
    if (command != editId)
        return details.handle(command, data);
    // Lives until the function ends, so Edit stays disabled while the other page is being opened.
    const CBusyGuard busy{page, {editId}};
    openEditClass(window, &details.classID());
}

void addControls(const wux::Page& page)
{
    const wux::Rect area = contentArea(page);
    // The details end 30 plus half a margin above the bottom, which leaves the button its own
    // strip.
    ClassDetails{page}.add(area.withHeight(area.height() - buttonSize.height - margin / 2));
    page.addButton({.id = editId,
                    .rect = area.place(buttonSize, 100, 100),
                    .resize = wux::resize::corner,
                    .caption = L"Edit",
                    .tooltip = L"Edit the Class"});
}

} // namespace

void openViewClass(wux_raw& window, const std::wstring* requested)
{
    const wux::Page page{window, viewClassName};
    const Action action{page, L"Reading Class Failed"};
    const auto classID = requestedKey(action, requested, L"Class");
    if (!classID)
        return;
    CClass::classInfo record;
    // Clearance is checked first, and a refusal stops the condition there, so the class is not
    // read.
    if (std::wstring error;
        !checkClassClearance(stateOf(window), *classID, error) || !CClass::readClass(*classID, record, error))
        return action.fail(error);

    buildOnce(page, viewClassPage,
              {icon::manageClasses, Tint::manageClasses, L"Groups of students that are taught together"},
              [&] { addControls(page); });
    ClassDetails{page}.show(record);
    page.show();
}
