#pragma once

#include "Trelna/pages/common/class_chooser.h"
#include "Trelna/reports/documents/report_table.h"

#include <memory>

/// The term result of a class or of a stream. Copies share it, so a view keeps what it shows whatever is made later.
struct GroupResult {
    // One of the two.
    std::shared_ptr<const CTermReportEngine::classResult> ofClass;
    std::shared_ptr<const CTermReportEngine::streamResult> ofStream;
    std::shared_ptr<const ReportBasis> basis; ///< What it was collected with.

    std::wstring year;

    /// Calls the function with the one that there is.
    template <class Function>
    decltype(auto) visit(Function function) const
    {
        return ofStream ? function(*ofStream) : function(*ofClass);
    }

    ReportTable::Level level() const
    {
        return ofStream ? ReportTable::Level::streamLevel : ReportTable::Level::classLevel;
    }

    ReportTable students() const;
    ReportTable courses() const;

    // None for a key that the result does not have.

    std::optional<ReportTable> studentsOfCourse(const std::wstring& courseID) const;
    std::optional<ReportTable> studentsOfClass(const std::wstring& classID) const;
};

/// The boxes for the year, the term and either the stream or the class.
inline ClassChooser groupChooser(const wux::Page& page, bool ofStream, int yearId, int termId, int groupId)
{
    return {page,
            {.year = yearId, .term = termId, .classBox = ofStream ? 0 : groupId, .stream = ofStream ? groupId : 0}};
}

/// Computes the chosen stream's result or, without a stream, the chosen class's, and shows how far it is on that bar of
/// the action's page. A stream without marks is refused.
std::optional<GroupResult> collectGroup(const Action& action, int progressId, const ClassChoice& choice,
                                        const CTermReportEngine::CourseFilter& courses = {});

/// What the page was last opened on.
GroupResult& resultShownOn(const wux::Page& page);
