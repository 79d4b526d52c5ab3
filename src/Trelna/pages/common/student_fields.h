#pragma once

#include "Trelna/pages/common/field_control.h"
#include "Trelna/pages/common/field_grid.h"
#include "Trelna/tables/students.h"

// What the student's form and the student's pane both show.

struct StudentField {
    std::wstring label;
    std::wstring CStudent::student::*member;
    FieldInput input;
    GridPlace onForm;
    GridPlace inPane;
    std::vector<std::wstring> choices;
};

constexpr int studentFieldCount = 22;

/// In reading order.
const std::array<StudentField, studentFieldCount>& studentFields();

/// The field's place in `studentFields`, from which forms and panes take its control's id.
int studentFieldIndex(std::wstring CStudent::student::*member);

inline constexpr const wchar_t* guardianHeading = L"Parent/Guardian Information";

/// The list under the label "Enrollment", in all of the form's room.
void addEnrolmentList(const wux::Page& page, Form form, int id, std::vector<wux::contextMenuItem> menu = {});
void listEnrolments(const wux::Page& page, int id, const std::vector<Enrolment>& enrolments);
Enrolment enrolmentOf(const wux::listviewRow& row);
wux::listviewRow cellsOf(const Enrolment& enrolment);
