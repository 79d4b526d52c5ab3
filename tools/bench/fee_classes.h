#pragma once

#include "Trelna/tables/classes.h"
#include "Trelna/tables/fees/fee_structures.h"
#include "sample_school/sample_school.h"

/// The school that the fee benchmarks measure: one stream, with a class of 400 and one of 40, and the stream's fee
/// structure for the first term.
struct FeeClasses {
    static constexpr int large = 400;
    static constexpr int small = 40;

    SampleSchoolOptions options{.students = large + small, .studentsPerClass = large, .termsWithMarks = 0};
    SampleSchool school;
    CClass::classInfo largeClass;
    CClass::classInfo smallClass;
};

/// Fills the connected server's new database. The structure takes the first term and its year. Throws on failure.
FeeClasses fillFeeClasses(FeeStructure streamFees);
