#pragma once

#include "Trelna/reports/results/class_calculation.h"

// Positions, averages and pass rates of a class and of a stream. Both report progress after each student, send nothing,
// and leave the result half made after a failure.

/// Of the one class that the records hold.
bool computeClassResult(const TermRecords& records, const ReportRules& rules, CTermReportEngine::classResult& result,
                        const Progress& progress, std::wstring& error);

bool computeStreamResult(const std::wstring& stream, const TermRecords& records, const ReportRules& rules,
                         CTermReportEngine::streamResult& result, const Progress& progress, std::wstring& error);
