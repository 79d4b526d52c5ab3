#include "Trelna/pages/classes/class_pages.h"
#include "Trelna/pages/classes/picker.h"
#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/photo_box.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/tables/instructors.h"

namespace {

using Instructor = CInstructor::instructor;

namespace id {
enum : int { analytics = Picker::firstDetailId, photo, firstField };
}

struct Field {
    std::wstring label;
    std::wstring Instructor::*member;
    int column = 0;
    int lines = 1;
};

const std::vector<Field> fields{{L"Instructor ID", &Instructor::instructorID},
                                {L"Title", &Instructor::title},
                                {L"Name", &Instructor::name},
                                {L"Surname", &Instructor::surname},
                                {L"National ID", &Instructor::nationalID, 1},
                                {L"Cell Number", &Instructor::cellNumber, 1},
                                {L"Phone Number", &Instructor::phoneNumber, 1},
                                {L"Email", &Instructor::email, 1},
                                {L"Additional Information", &Instructor::instrInfo1, 1, 4}};

struct Request {
    InstructorTaker take;
};

void addDetails(const wux::Page& page, wux::Rect area)
{
    auto columns = Form::columns(page, area, 2);
    PhotoBox{page, id::photo, instructorPhoto}.add(columns[0].row({}, 0, 122).withWidth(122));
    for (int id = id::firstField; const Field& field : fields)
        columns[field.column].addValue(field.label, id++, field.lines);
    page.addImage({.id = id::analytics,
                   .rect = columns[1].row({}, 0, 30).withWidth(140),
                   .icon = icon::viewAnalytics,
                   .caption = L"View Analytics",
                   .tooltip = L"View analytic Instructor information",
                   .iconSize = CAppState::smallIconSize});
}

void setDetailsVisible(const wux::Page& page, bool visible)
{
    for (int id = id::analytics; id < id::firstField + std::ssize(fields); ++id)
        setRowsVisible(page, {id}, visible);
}

void viewInstructor(const wux::Page& page)
{
    const Action action{page, L"Reading Instructors Failed"};
    const auto instructor = readSelectedRecord(action, L"Instructor", CInstructor::readInstructor);
    if (!instructor)
        return;
    for (int id = id::firstField; const Field& field : fields)
        page.setText(id++, *instructor.*field.member);
    PhotoBox{page, id::photo, instructorPhoto}.showStored(instructor->instructorID);
    setDetailsVisible(page, true);
}

void selectInstructor(const wux::Page& page)
{
    const Action action{page, L"Reading Instructor Failed", {backId}};
    if (const auto instructor = readSelectedRecord(action, L"Instructor", CInstructor::readInstructor)) {
        stateOf(page.window())
            .working<Request>()
            .take({.instructorID = instructor->instructorID, .fullName = instructor->displayName()});
        Picker::returnToOpener(page);
    }
}

void viewAnalytics(const wux::Page& page)
{
    const CBusyGuard busy{page, {id::analytics}};
    if (const auto instructorID = page.text(id::firstField); !instructorID.empty())
        entry::instructorAnalyticInfo(page.window(), instructorID);
}

const Picker picker{.pageName = L"Select Instructor",
                    .header = {icon::instructorProfiles, Tint::instructorProfiles, L"Select an Instructor"},
                    .heading = L"Instructors",
                    .noun = L"Instructor",
                    .columns = {{L"Name", 120}, {L"Surname", 130}, {L"Instructor ID", 110}},
                    .addDetails = addDetails,
                    .hideDetails = [](const wux::Page& page) { setDetailsVisible(page, false); },
                    .view = viewInstructor,
                    .select = selectInstructor,
                    .analyticsId = id::analytics,
                    .viewAnalytics = viewAnalytics};

} // namespace

void pickInstructor(const wux::Page& opener, const std::vector<int>& busyControls, InstructorTaker take)
{
    const Action action{opener, L"Fetching Instructors Information Failed", busyControls};
    std::vector<Instructor> instructors;
    if (std::wstring error; !CInstructor::readActiveInstructors(instructors, error))
        return action.fail(error);
    std::vector<std::vector<std::wstring>> rows;
    for (const auto& instructor : instructors)
        rows.push_back({instructor.name, instructor.surname, instructor.instructorID});
    stateOf(opener.window()).working<Request>().take = std::move(take);
    picker.open(opener, rows);
}
