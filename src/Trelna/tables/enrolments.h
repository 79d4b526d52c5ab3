#pragma once

#include "platform/system/dates.h"

#include <array>
#include <string>

/// A student's time in a programme. It includes its first and its last day.
struct Enrolment {
    std::wstring programme; ///< "name (ID)"; empty in a slot that is not in use.
    std::wstring startDate;
    std::wstring endDate;

    bool operator==(const Enrolment&) const = default;
};

/// A student has at most three enrolments, filled from the first.
using EnrolmentSlots = std::array<Enrolment, 3>;

// The first slot counts whatever its dates read as. The others cover a year only when both of their dates can be read.

bool isEnrolledInYear(const EnrolmentSlots& slots, int year);

/// In any programme.
bool isEnrolledOnDate(const EnrolmentSlots& slots, const Date& date);

/// One enrolment in the programme covers all the days from `first` to `last`, and the student is enrolled in the year.
bool isEnrolledThroughout(const EnrolmentSlots& slots, const std::wstring& programme, int year, const Date& first,
                          const Date& last);
