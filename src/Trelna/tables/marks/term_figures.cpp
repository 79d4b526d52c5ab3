/*
 * Works out a student's average and passed courses for one term, and from these picks and stores
 * the head's comment for the students of a class. readClassTermRecords fetches what the figures
 * need up front; computeStudentTermSummary then works from those records alone, so it can run for
 * one student after another without a new request. autoFillHeadComments joins the two: it loads
 * the records and the stored comment rows, turns each summary into a comment, and gathers the
 * results in a HeadCommentWriter, which stores them in one call at the end.
 */
#include "Trelna/tables/marks/term_figures.h"

#include "Trelna/core/texts.h"
#include "Trelna/tables/courses.h"
#include "Trelna/tables/marks/term_comments.h"
#include "platform/system/dates.h"
#include "platform/system/failure.h"

#include <algorithm>

namespace {

using Comments = CStudentTermMarkComments::termComments;

// The course ID is the part of courseText in parentheses. A text without one passes and leaves
// schemeID as it came, so schemeID has to come in empty for the course to count as having no
// scheme of its own. An ID that the records do not hold is a failure.
bool findOwnScheme(const std::wstring& courseText, const ClassTermRecords& records, std::wstring& schemeID,
                   std::wstring& error)
{
    const std::wstring courseID = textInParentheses(courseText);
    const auto found = records.schemeByCourseId.find(courseID);
    if (found == records.schemeByCourseId.end())
        return courseID.empty() || fail(error, unexpectedResults);
    schemeID = found->second;
    return true;
}

// With 3 of 4 counted courses passed the figure is 75; with none counted it is 0 instead of a
// division by zero.
double figureOf(const CMarks::termSummary& summary, const CStreamAutoFillComments::entry& entry)
{
    if (entry.useRawAverage)
        return summary.averagePercentage;
    return summary.coursesCounted == 0 ? 0 : summary.coursesPassed * 100.0 / summary.coursesCounted;
}

// Taking the record by value leaves the stored row it may be copied from as it was read.
Comments withHeadComment(Comments record, const std::wstring& comment, const std::wstring& writer)
{
    CStudentTermMarkComments::writeComment(record, CStudentTermMarkComments::Writer::schoolHead, comment,
                                           writer + L" [autofill]", currentTimeStampText());
    return record;
}

/// Gathers the head's comments of one class and term, to write the changed rows together and the new rows together.
class HeadCommentWriter {
public:
    HeadCommentWriter(std::wstring termID, std::wstring classID, std::wstring writer)
        : termID{std::move(termID)}, classID{std::move(classID)}, writer{std::move(writer)}
    {
    }

    bool readStoredRows(std::wstring& error)
    {
        return CStudentTermMarkComments::readTermCommentsOfTerm(termID, {classID}, storedRows, error);
    }

    // Needs readStoredRows to have run, or every row would pass for a new one. A stored row is
    // copied and its copy changed; a new row is added only once per markID, so a student listed
    // twice does not give two rows with the same key.
    void add(const std::wstring& studentID, const std::wstring& comment)
    {
        const std::wstring markID = makeTermCommentsId(termID, studentID, classID);
        if (const auto stored = std::ranges::find(storedRows, markID, &Comments::MarkID); stored != storedRows.end())
            changedRows.push_back(withHeadComment(*stored, comment, writer));
        else if (std::ranges::count(newRows, markID, &Comments::MarkID) == 0)
            newRows.push_back(withHeadComment({markID, termID, studentID, classID}, comment, writer));
    }

    bool write(std::wstring& error) const
    {
        return CStudentTermMarkComments::storeSchoolHeadComments(changedRows, newRows, error);
    }

private:
    std::wstring termID, classID, writer;
    std::vector<Comments> storedRows, changedRows, newRows;
};

} // namespace

bool readClassTermRecords(const CClass::classInfo& classInfo, const std::wstring& termID, ClassTermRecords& records,
                          std::wstring& error)
{
    // The assignment also empties the maps and scheme lists, so nothing of a class read earlier
    // remains.
    records = {classInfo, termID};
    std::vector<CMarks::mark> marks;
    std::vector<CCourse::course> courses;
    if (!CMarks::readMarksOfTerm(termID, {classInfo.classID}, marks, error) ||
        !CCourse::readCourses(courseIdsOf({classInfo}), courses, error) ||
        !CGrading::readAllGradings(SchemeKind::school, records.schoolSchemes, error) ||
        !CGrading::readAllGradings(SchemeKind::course, records.courseSchemes, error))
        return false;
    for (auto& mark : marks) {
        records.papersByMarkId[mark.MarkID] = soundPapers(std::move(mark.course.papers));
        records.effortByMarkId[mark.MarkID] = mark.EffortRating;
    }
    for (const auto& course : courses)
        records.schemeByCourseId[course.courseID] = course.gradingScheme;
    return true;
}

bool computeStudentTermSummary(const std::wstring& studentID, const ClassTermRecords& records,
                               const TermFigureRules& rules, CMarks::termSummary& summary, std::wstring& error)
{
    summary = {};
    double sum = 0;
    int averaged = 0;
    for (const auto& course : coursesOfStudent(records.classInfo, studentID)) {
        std::wstring ownScheme;
        if (!findOwnScheme(course.courseText, records, ownScheme, error))
            return false;

        // The key has to equal the MarkID the papers were filed under; with any difference the
        // course would look like one without marks.
        const auto papers = records.papersByMarkId.find(
            makeMarkId(records.termID, course.courseText, studentID, records.classInfo.classID));
        const bool hasMarks = papers != records.papersByMarkId.end();
        const double percentage = hasMarks ? coursePercentage(papers->second) : 0;
        // Take courses at 80 without a scheme of its own, at 60 with one, and a third with neither
        // marks nor scheme: the average is (80 + 0) / 2 = 40, or (80 + 60 + 0) / 3, about 46.7,
        // with forceAveraging.
        if (ownScheme.empty() || rules.forceAveraging) {
            sum += percentage;
            ++averaged;
        }
        // Comes after the averaging: a course without marks can lower the average, yet is neither
        // counted nor passed, and its scheme is not looked up.
        if (!hasMarks)
            continue;

        int passMark = 0;
        if (ownScheme.empty() ? !findGradingPassMark(records.schoolSchemes, rules.gradingSchemeID, passMark, error)
                              : !findGradingPassMark(records.courseSchemes, ownScheme, passMark, error))
            return false;
        ++summary.coursesCounted;
        summary.coursesPassed += percentage > passMark;
    }
    summary.averagePercentage = averaged == 0 ? 0 : sum / averaged;
    return true;
}

bool autoFillHeadComments(const std::vector<std::wstring>& studentIDs, const CClass::classInfo& classInfo,
                          const std::wstring& writer, const CStreamAutoFillComments::entry& entry,
                          const std::wstring& termID, const TermFigureRules& rules, const Progress& progress,
                          std::wstring& error)
{
    ClassTermRecords records;
    HeadCommentWriter comments{termID, classInfo.classID, writer};
    if (!readClassTermRecords(classInfo, termID, records, error) || !comments.readStoredRows(error))
        return false;

    const auto autoFillHeadComment = [&](const std::wstring& studentID) {
        CMarks::termSummary summary;
        if (!computeStudentTermSummary(studentID, records, rules, summary, error))
            return false;
        if (const std::wstring comment = chooseAutoFillComment(figureOf(summary, entry), entry); !comment.empty())
            comments.add(studentID, comment);
        return true;
    };

    bool allFilled = true;
    for (std::size_t done = 1; done <= studentIDs.size(); ++done) {
        // Unlike &&, the &= still makes the call after an earlier student has failed.
        allFilled &= autoFillHeadComment(studentIDs[done - 1]);
        reportSteps(progress, done, done, studentIDs.size());
    }
    // The write stands first so that the comments already chosen are stored even when some student
    // failed.
    return comments.write(error) && allFilled;
}
