#pragma once

#include "Trelna/reports/results/grading_schemes.h"
#include "Trelna/tables/school.h"

/// What a collection of term results reads of the school and its grading schemes, and the documents made from those
/// results show and grade by, so that they need not ask for it again.
struct ReportBasis {
    CSchool::school school;
    GradingSchemes schemes;
};
