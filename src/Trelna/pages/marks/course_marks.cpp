/*
 * Builds, stamps, reads and inserts the marks of one chosen term, class and course. A mark is
 * found again by the key from markIdOf, so one choice and student have to give the same key at
 * every call. insertMissingMarks handles many students at once: it reads who is marked, stamps the
 * rest and inserts them.
 */
#include "Trelna/pages/marks/course_marks.h"

#include "Trelna/core/statements.h"

std::wstring markIdOf(const ClassChoice& choice, const std::wstring& studentID)
{
    return makeMarkId(choice.termID, choice.courseText, studentID, choice.classID);
}

// A course text such as "Biology (BIO1)" is split into the part before the parenthesis and the
// part within it.
CMarks::mark newMark(const ClassChoice& choice, const std::wstring& studentID, std::vector<MarkedPaper> papers)
{
    return {
        .MarkID = markIdOf(choice, studentID),
        .TermID = choice.termID,
        .StudentID = studentID,
        .ClassID = choice.classID,
        .course = {textBeforeParenthesis(choice.courseText), textInParentheses(choice.courseText), std::move(papers)}};
}

void stampMark(CMarks::mark& mark, const std::wstring& author, bool isNew)
{
    mark.ModifiedBy = author;
    mark.DateModified = currentTimeStampText();
    if (isNew) {
        // Copied from the fields above, so that both times of a new record are equal.
        mark.CreatedBy = mark.ModifiedBy;
        mark.DateCreated = mark.DateModified;
    }
}

bool readMarkOf(const ClassChoice& choice, const std::wstring& studentID, CMarks::mark& mark, std::wstring& error)
{
    std::vector<MarkedPaper> slots;
    return readMarkOf(choice, studentID, mark, slots, error);
}

// True does not mean that a mark was found: callers check whether MarkID is empty.
bool readMarkOf(const ClassChoice& choice, const std::wstring& studentID, CMarks::mark& mark,
                std::vector<MarkedPaper>& slots, std::wstring& error)
{
    // A school has no table of marks before its first mark.
    return CMarks::readMarkWithSlots(markIdOf(choice, studentID), mark, slots, error) || isMissingTableError(error);
}

bool readMarkedStudents(const ClassChoice& choice, std::set<std::wstring>& studentIDs, std::wstring& error)
{
    std::vector<CMarks::mark> marks;
    if (!CMarks::readMarksOfTerm(choice.termID, {choice.classID}, marks, error, choice.courseText))
        return false;
    for (const auto& mark : marks)
        studentIDs.insert(mark.StudentID);
    return true;
}

bool insertMissingMarks(const ClassChoice& choice, std::vector<CMarks::mark> marks, const std::wstring& author,
                        const Progress& progress, std::size_t& count, std::vector<std::wstring>& storedMeanwhile,
                        std::wstring& error, const Parents& besides)
{
    std::set<std::wstring> marked;
    reportProgress(progress, {0});
    if (!readMarkedStudents(choice, marked, error))
        return false;

    std::vector<CMarks::mark> missing;
    // The set holds the stored students and grows with each new one. With A stored, marks for A, B
    // and B leave only the first B.
    for (auto& mark : marks)
        if (marked.insert(mark.StudentID).second)
            stampMark(missing.emplace_back(std::move(mark)), author, true);
    reportProgress(progress, {50});
    std::vector<CMarks::mark> left;
    if (!CMarks::insertMissingMarks(missing, left, error, besides))
        return false;
    reportProgress(progress, {100});
    // With 5 missing and 2 left over because others stored them first, 3 were inserted.
    count = missing.size() - left.size();
    storedMeanwhile.clear();
    for (const auto& mark : left)
        storedMeanwhile.push_back(mark.StudentID);
    return true;
}
