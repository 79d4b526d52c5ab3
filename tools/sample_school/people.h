#pragma once

#include "Trelna/tables/instructors.h"
#include "Trelna/tables/students.h"

/// A number from 0 to `range` - 1 that depends only on the seeds, so that every run makes the same school.
int pick(int range, std::initializer_list<int> seeds);

/// The student with that number, from 0, enrolled from the start of the year for four years.
CStudent::student sampleStudent(int number, int year, int age, const std::wstring& programme);

CInstructor::instructor sampleInstructor(int number);
