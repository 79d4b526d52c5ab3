#pragma once

#include "Trelna/reports/documents/page_frame.h"
#include "Trelna/reports/documents/paged_document.h"
#include "Trelna/tables/teaching_logs.h"

/// What the first page tells of the lesson's course and who teaches it, read before the drawing begins.
struct LessonCourse {
    std::wstring courseName;
    std::wstring instructor;      ///< The short name that the class keeps; empty when the class lists no such course.
    std::wstring instructorEmail; ///< Empty for no link.
};

/// The course, the class and the instructor, in a fixed number of requests.
bool readLessonCourse(const CLog::log& log, LessonCourse& course, std::wstring& error);

class LogLayout final : public PagedDocument {
public:
    /// All three must outlive it.
    LogLayout(const Letterhead& letterhead, const CLog::log& log, const LessonCourse& course);

    bool writePage(Drawing& drawing, int page, bool& finished, std::wstring& error) override;

private:
    /// Returns the body, which is what the frame leaves free.
    XRECT writePageFrame(const PageFrame& frame, int page) const;

    /// Returns its bottom.
    double writeLesson(const PageFrame& frame, double top) const;

    /// As much of the rest of the description as the body holds, and the note on the attachments after its end.
    void writeDescription(const PageFrame& frame, XRECT& body);

    /// Nothing, and false, where the whole block does not fit.
    bool writeAudit(const PageFrame& frame, const XRECT& body) const;

    const Letterhead& letterhead;
    const CLog::log& log;
    const LessonCourse& course;
    std::wstring description; ///< What is still to be written.
    bool descriptionDone = false;
};
