/*
 * Turns student labels, a class or a stream into report results by reading the term's records once
 * and then computing from them. Student requests go through collectStudents, which prepares one
 * class calculation and runs it for each label, so a failure can belong to the whole class or to
 * one student. Class and stream requests read and compute into local objects, which handOver then
 * passes to the caller. Nothing is kept between calls except the forceAveraging setting, which
 * goes into the rules of each calculation.
 */
#include "Trelna/reports/results/term_report_engine.h"

#include "Trelna/core/texts.h"
#include "Trelna/reports/results/group_calculation.h"
#include "Trelna/tables/common/distinct.h"
#include "platform/system/failure.h"

#include <algorithm>

namespace {

using Outcome = CTermReportEngine::studentOutcome;

std::vector<Outcome> collectStudents(const std::vector<std::wstring>& labels, const std::wstring& classID,
                                     const std::wstring& term, const ReportRules& rules, const Progress& progress,
                                     ReportBasis* basis)
{
    // A label that occurs twice adds its ID to the reading once, yet still gets two outcomes
    // below.
    DistinctTexts studentIDs;
    for (const auto& label : labels)
        studentIDs.add(textInParentheses(label));

    TermRecords records;
    std::optional<ClassCalculation> calculation;
    std::wstring classError;
    // Each step runs only if the one before it succeeded, so records.classes.front() is reached
    // only after a successful reading. Without student IDs nothing is read and classError stays
    // empty.
    const bool prepared = !studentIDs.list().empty() &&
                          readRecordsOfStudents(studentIDs.list(), classID, term, records, classError) &&
                          calculation.emplace(records, records.classes.front(), rules).prepare(classError);

    const auto outcomeOf = [&](const std::wstring& label) -> Outcome {
        const std::wstring studentID = textInParentheses(label);
        // Tested before the class error, so that a label without an ID gets its own message even
        // when the class could not be read.
        if (studentID.empty())
            return {.error = L"Invalid Student name and ID: " + label};
        if (!prepared)
            return {.error = classError};
        CTermReportEngine::student result;
        if (std::wstring error; !calculation->computeStudent(studentID, label, result, progress, error))
            return {.error = error};
        return {std::move(result)};
    };
    std::vector<Outcome> outcomes;
    for (const auto& label : labels)
        outcomes.push_back(outcomeOf(label));
    // Moved out only after the last student is computed, because the calculation was made from
    // these records. It depends on the class being prepared, not on a student's success.
    if (prepared && basis)
        *basis = std::move(records.basis);
    return outcomes;
}

/// The caller's records are written only at the end: while a request waits, the windows go on showing them.
template <class Result>
bool handOver(bool succeeded, Result& collected, Result& result, TermRecords& records, ReportBasis* basis)
{
    result = succeeded ? std::move(collected) : Result{};
    if (succeeded && basis)
        *basis = std::move(records.basis);
    return succeeded;
}

} // namespace

bool CTermReportEngine::CollectStudent(const std::wstring& studentLabel, const std::wstring& classID,
                                       const std::wstring& term, student& result, const Progress& progress,
                                       std::wstring& error, ReportBasis* basis) const
{
    reportProgress(progress, {0});
    // One label gives exactly one outcome, so front() has an element even after a failure.
    const Outcome outcome = collectStudents({studentLabel}, classID, term, {forceAveraging}, progress, basis).front();
    result = outcome.result.value_or(student{});
    if (!outcome.result)
        return fail(error, outcome.error);
    reportProgress(progress, {100});
    return true;
}

std::vector<Outcome> CTermReportEngine::CollectStudents(const std::vector<std::wstring>& studentLabels,
                                                        const std::wstring& classID, const std::wstring& term,
                                                        ReportBasis* basis) const
{
    return collectStudents(studentLabels, classID, term, {forceAveraging}, {}, basis);
}

bool CTermReportEngine::CollectClass(const std::wstring& classID, const std::wstring& term,
                                     const CourseFilter& courseFilter, classResult& result, const Progress& progress,
                                     std::wstring& error, ReportBasis* basis) const
{
    reportProgress(progress, {0});
    TermRecords records;
    classResult collected;
    const bool succeeded = readRecordsOfClass(classID, term, records, error) &&
                           computeClassResult(records, {forceAveraging, courseFilter}, collected, progress, error);
    return handOver(succeeded, collected, result, records, basis);
}

bool CTermReportEngine::CollectStream(const std::wstring& stream, const std::wstring& term,
                                      const CourseFilter& courseFilter, streamResult& result, const Progress& progress,
                                      std::wstring& error, ReportBasis* basis) const
{
    reportProgress(progress, {0});
    TermRecords records;
    streamResult collected;
    const bool succeeded =
        readRecordsOfStream(stream, term, records, error) &&
        computeStreamResult(stream, records, {forceAveraging, courseFilter}, collected, progress, error);
    return handOver(succeeded, collected, result, records, basis);
}

RankedStudents rankedStudents(const CTermReportEngine::classResult& result)
{
    return {result.students.begin(), result.students.end()};
}

RankedStudents rankedStudents(const CTermReportEngine::streamResult& result)
{
    RankedStudents ranked;
    for (const auto& ofClass : result.classes)
        ranked.insert(ranked.end(), ofClass.students.begin(), ofClass.students.end());
    // Joining leaves the students class by class: stream positions 1 and 4 from one class and 2
    // and 3 from the next stand as 1, 4, 2, 3 until sorted.
    std::ranges::sort(ranked, {}, &CTermReportEngine::student::streamPosition);
    return ranked;
}
