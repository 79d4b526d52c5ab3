#pragma once

#include "Trelna/reports/documents/report_table.h"
#include "platform/Sheetor/sheetor.h"

// The sheets that reports are exported as. A sheet's title is also the name proposed for its file.

CSheetor::worksheet worksheetOf(const ReportTable& table);

/// One student's courses. Within a class it also has the class's averages, and within a stream those of both.
CSheetor::worksheet worksheetOf(const CTermReportEngine::student& student,
                                std::optional<ReportTable::Level> within = {});

// A row for each student, with a column for each course.

CSheetor::worksheet streamingWorksheet(const CTermReportEngine::streamResult& result);
CSheetor::worksheet classScheduleWorksheet(const CTermReportEngine::classResult& result);
