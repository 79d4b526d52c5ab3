/*
 * Draws an instructor's lesson log over as many pages as its description needs. readLessonCourse
 * gathers the course and instructor beforehand, so the drawing itself makes no requests. A
 * writePage call draws the page frame, then the next part of the description, then the audit block
 * once the description has ended. The unwritten text and descriptionDone carry over from one call
 * to the next, so one object must write its pages in order, starting with page 1.
 */
#include "Trelna/reports/documents/teaching_log/log_layout.h"

#include "Trelna/core/texts.h"
#include "Trelna/reports/documents/report_style.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/courses.h"
#include "Trelna/tables/instructors.h"
#include "platform/system/failure.h"

#include <algorithm>

using namespace reportStyle;

namespace {

constexpr const wchar_t* documentTitle = L"Instructor Log";

/// The course of the class whose text holds the ID in its parentheses, among those of every student first.
const CClass::course* findCourse(const CClass::classInfo& record, const std::wstring& courseID)
{
    // A course text such as "Algebra (MA1)" matches the ID "MA1". The pointer returned points into
    // the record and is valid only as long as that record is.
    const auto matches = [&](const CClass::course& course) { return textInParentheses(course.courseText) == courseID; };
    if (const auto found = std::ranges::find_if(record.courses, matches); found != record.courses.end())
        return &*found;
    for (const auto& studentCourse : record.studentCourses)
        if (matches(studentCourse.course))
            return &studentCourse.course;
    return nullptr;
}

std::wstring attachmentNote(std::size_t count)
{
    // Only a count of 1 drops the plural: 0 gives "has 0 attachments" and 1 gives "has 1
    // attachment".
    return L"Note: This Log has " + std::to_wstring(count) + L" attachment" + (count == 1 ? L"" : L"s");
}

} // namespace

bool readLessonCourse(const CLog::log& log, LessonCourse& course, std::wstring& error)
{
    std::vector<CCourse::course> courses;
    CClass::classInfo classRecord;
    if (!CCourse::readCourses({log.CourseID}, courses, error) || !CClass::readClass(log.ClassID, classRecord, error))
        return false;
    // A course that has gone is named by its ID.
    course = {courses.empty() ? log.CourseID : courses.front().courseName};
    const CClass::course* taught = findCourse(classRecord, log.CourseID);
    // A class that does not list the course is no failure: the name is kept, and the assignment
    // above has already emptied the instructor's fields.
    if (!taught)
        return true;
    course.instructor = taught->instructor.shortName;
    // Without an ID there is no record to read, so the short name stands alone and the email stays
    // empty.
    if (taught->instructor.instructorID.empty())
        return true;
    CInstructor::instructor instructor;
    if (!CInstructor::readInstructor(taught->instructor.instructorID, instructor, error))
        return false;
    course.instructorEmail = instructor.email;
    return true;
}

LogLayout::LogLayout(const Letterhead& letterhead, const CLog::log& log, const LessonCourse& course)
    : letterhead{letterhead}, log{log}, course{course}, description{log.Description}
{
}

bool LogLayout::writePage(Drawing& drawing, int page, bool& finished, std::wstring& error)
{
    const PageFrame frame{drawing};
    XRECT body = writePageFrame(frame, page);

    // Kept so that the end of the call can tell whether this page moved the log forward.
    const std::size_t leftBefore = description.size();
    const bool doneBefore = descriptionDone;
    if (!descriptionDone)
        writeDescription(frame, body);
    // Not an else: the description may end on this page and leave room for the audit block below
    // it. Until then finished keeps the value passed in, which must therefore be false.
    if (descriptionDone)
        finished = writeAudit(frame, body);
    // A later page that adds nothing would be followed by the same page without end, so it fails
    // instead. Page 1 is exempt because the lesson details take up part of its body. An empty
    // description counts as progress through descriptionDone, as its size cannot shrink.
    const bool progressed = finished || description.size() < leftBefore || descriptionDone != doneBefore;
    return page == 1 || progressed || fail(error, pageTooSmall);
}

XRECT LogLayout::writePageFrame(const PageFrame& frame, int page) const
{
    const double ruleY = frame.writeLetterhead(letterhead, documentTitle);
    const double top = page == 1 ? writeLesson(frame, ruleY + frame.gap) + frame.gap : ruleY + 2 * frame.gap;
    frame.writeFooter(page);
    return {frame.area.left, top, frame.area.right, frame.footer().top - frame.gap / 2};
}

double LogLayout::writeLesson(const PageFrame& frame, double top) const
{
    LineColumn lines{frame.drawing, {frame.area.left, top, frame.area.right}};
    lines.write(light(9, grey), log.TermID + L", " + log.LessonDate + L" log for:", 4);
    lines.write(light(13, blue), log.ClassID + L", " + course.courseName + L" (" + log.CourseID + L")", 5.5);

    lines.skip(frame.gap / 2);
    lines.write(light(9, grey), L"Lesson Title", 3.5);
    lines.write(regular(11), log.LessonTitle, 5.5);

    lines.skip(frame.gap / 2);
    // One width, measured from "Start Time", serves all the detail rows so that their values line
    // up; a longer label would need its own text measured here.
    const double labelWidth = frame.drawing.GetTextWidth(regular(8), L"Start Time") + frame.gap / 2;
    lines.writeDetail(L"Start Time", labelWidth, log.LessonStartTime);
    lines.writeDetail(L"End Time", labelWidth, log.LessonEndTime);
    lines.writeDetail(L"Instructor", labelWidth, course.instructor, mailLink(course.instructorEmail));
    if (!log.LessonLocation.empty())
        lines.writeDetail(L"Location", labelWidth, log.LessonLocation);
    return lines.bottom();
}

void LogLayout::writeDescription(const PageFrame& frame, XRECT& body)
{
    Drawing& drawing = frame.drawing;
    drawing.DrawLine(strongRule, {body.left, body.top}, {body.right, body.top});

    // Every page that the description reaches has the heading again.
    constexpr TextStyle heading = regular(10);
    const XRECT headingBox{body.left, body.top + frame.gap / 2, body.right,
                           body.top + frame.gap / 2 + drawing.GetTextHeight(heading)};
    drawing.WriteText(heading, L"Lesson Description", headingBox);

    double bottom = headingBox.bottom;
    if (!description.empty()) {
        // Stops half a gap above the end of the body, which leaves room for the closing rule drawn
        // half a gap below the text.
        const XRECT text{body.left, headingBox.bottom, body.right, body.bottom - frame.gap / 2};
        auto written = drawing.WriteText(regular(8), description, text, {.singleLine = false});
        bottom = written.bottom;
        // What did not fit becomes the description for the next page; when all of it fitted, this
        // is empty.
        description = std::move(written.remainder);
    }
    const double y = bottom + frame.gap / 2;
    drawing.DrawLine(strongRule, {body.left, y}, {body.right, y});

    // Tested after the writing, so a log without a description still gets its heading and both
    // rules, and is done at once.
    descriptionDone = description.empty();
    if (descriptionDone)
        drawing.WriteText(light(7, blue), attachmentNote(log.attachments.size()),
                          {body.left, y + 1, body.right, y + 4});
    // The top moves to the closing rule and not below the note; writeAudit leaves frame.gap under
    // it before its first line.
    body.top = y;
}

bool LogLayout::writeAudit(const PageFrame& frame, const XRECT& body) const
{
    constexpr double lineHeight = 3.5, space = 3;
    // Four lines of 3.5 and one space of 3 need 17 below the gap. Checking before the first line
    // keeps the block whole: it goes to the next page rather than being split.
    if (frame.gap + 4 * lineHeight + space > body.height())
        return false;
    LineColumn lines{frame.drawing, {body.left, body.top + frame.gap, body.right}};
    lines.write(light(8, commentGrey), L"Created by", lineHeight);
    lines.write(regular(8), log.createdBy + L", " + log.dateCreated, lineHeight);
    lines.skip(space);
    lines.write(light(8, commentGrey), L"Modified by", lineHeight);
    lines.write(regular(8), log.modifiedBy + L", " + log.dateModified, lineHeight);
    return true;
}
