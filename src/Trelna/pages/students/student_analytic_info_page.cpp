/*
 * Shows a student's basic facts, and the classes that list the student with their instructors. The
 * opening command brings the student's key: `open` reads the details, then builds, fills and shows
 * the page. Other commands go to the frame.
 */
#include "Trelna/pages/common/analytic_frame.h"
#include "Trelna/pages/common/requested_key.h"
#include "Trelna/pages/students/commands.h"

namespace {

AnalyticFrame::Content contentOf(const CStudent::studentDetails& details)
{
    const CStudent::student& student = details.student;
    AnalyticFrame::Content content{student.displayName(), student.gender + L", born " + student.dob,
                                   L"Student listed in " + counted(details.classes.size(), L"Class", L"Classes")};
    for (const auto& [classID, instructor] : details.classes)
        content.classes.push_back({classID, nameWithId(instructor.shortName, instructor.instructorID)});
    return content;
}

void open(const wux::Page& page, const AnalyticFrame& frame, const void* data)
{
    const Action action{page, readingStudentFailed};
    const auto studentID = requestedKey(action, data, L"Student");
    if (!studentID)
        return;
    // Read before anything is built, so a failure is told without showing a page that is empty or
    // holds another student.
    CStudent::studentDetails details;
    if (std::wstring error; !CStudent::readStudentDetails(*studentID, details, error))
        return action.fail(error);
    if (details.student.studentID.empty()) // The school has no student at all.
        return action.fail(goneText(CStudent::asParent(*studentID)));

    // Built once but filled on each opening, so the frame must replace what the previous student
    // left. `studentAnalyticInfoPage` is passed as the page's procedure, and so receives its later
    // commands too.
    buildOnce(page, studentAnalyticInfoPage, studentHeader(L"View analytic Student information"), [&] { frame.add(); });
    frame.fill(contentOf(details));
    page.show();
}

} // namespace

void studentAnalyticInfoPage(wux_raw& window, int command, void* data)
{
    const wux::Page page{window, L"Student Analytic Info"};
    const AnalyticFrame frame{page,
                              {.subjectLabel = L"Student",
                               .factLabel = L"Basics",
                               .columns = {{L"Class", 320}, {L"Class Instructor", 320}},
                               .viewInstructorLabel = L"View Class Instructor"}};
    if (command == entry::studentAnalyticInfo.command)
        open(page, frame, data);
    else
        frame.handle(command, data);
}
