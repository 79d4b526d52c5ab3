/*
 * Describes a student's fields once, in a table from which the form and the pane take labels,
 * input kinds, places and choices. A field's position in that table is also its offset among the
 * control ids, so adding controls, filling them and finding one by its member all depend on the
 * same order. The enrolment functions beside it build the list, fill it, and turn its rows into
 * `Enrolment` values and back.
 */
#include "Trelna/pages/common/student_fields.h"

#include "Trelna/pages/common/lists.h"

#include <algorithm>

namespace {

using Student = CStudent::student;

// These titles are also the keys by which `enrolmentOf` and `cellsOf` address a row's cells, so
// the list must be built with the same strings.
const std::wstring programmeColumn = L"Programme";
const std::wstring startColumn = L"Start Date";
const std::wstring endColumn = L"End Date";

} // namespace

const std::array<StudentField, studentFieldCount>& studentFields()
{
    using enum FieldInput;
    using Choices = std::vector<std::wstring>;
    static const Choices genders{L"Male", L"Female"};
    static const Choices maritalStatuses{L"Single", L"Married", L"Divorced", L"Widowed"};
    static const Choices relatives{L"Father", L"Mother", L"Sister", L"Brother", L"Parent", L"Guardian"};
    // Places give row, column and, where more than one, the columns spanned: {3, 2, 2} is row 3,
    // columns 2 and 3. Moving an entry shifts the control ids of those after it. An entry too few
    // would still compile and leave a null member pointer at the end, so `studentFieldCount` must
    // change with the table.
    static const std::array<StudentField, studentFieldCount> fields{{
        {L"Student ID", &Student::studentID, name, {0, 1}, {0, 1}},
        {L"Name", &Student::name, name, {0, 2}, {0, 2}},
        {L"Surname", &Student::surname, name, {0, 3}, {0, 3}},
        {L"Second Name", &Student::secondName, name, {0, 4}, {1, 1}},
        {L"Date of Birth", &Student::dob, date, {1, 1}, {1, 2}},
        {L"Gender", &Student::gender, choice, {1, 2}, {1, 3}, genders},
        {L"Marital Status", &Student::maritalStatus, choice, {1, 3}, {2, 1}, maritalStatuses},
        {L"Nationality", &Student::nationality, name, {1, 4}, {2, 2}},
        {L"National ID", &Student::nationalID, name, {2, 1}, {2, 3}},
        {L"Cell Number", &Student::cellNumber, phone, {2, 2}, {3, 0}},
        {L"Phone Number", &Student::phoneNumber, phone, {2, 3}, {3, 1}},
        {L"Email", &Student::email, email, {2, 4}, {3, 2, 2}},
        {L"Residential Address", &Student::residentialAd, lines, {3, 0}, {4, 0}},
        {L"Postal Address", &Student::postalAd, lines, {3, 1}, {4, 1}},
        {L"Medical Condition", &Student::medicalCondition, lines, {4, 0}, {4, 2}},
        {L"Additional Information", &Student::other, lines, {4, 1}, {4, 3}},
        {L"Name", &Student::guardianName, name, {6, 0}, {7, 0}},
        {L"Surname", &Student::guardianSurname, name, {6, 1}, {7, 1}},
        {L"Relationship to Student", &Student::relationship, choiceOrText, {6, 2}, {7, 2}, relatives},
        {L"Phone", &Student::guardianPhone, phone, {6, 3}, {7, 3}},
        {L"Email", &Student::guardianEmail, email, {7, 0, 2}, {8, 0, 2}},
        {L"Address", &Student::guardianAd, lines, {7, 2, 2}, {8, 2, 2}},
    }};
    return fields;
}

int studentFieldIndex(std::wstring Student::*member)
{
    const auto& fields = studentFields();
    // The search goes by member because labels repeat: "Name" and "Email" stand for the student
    // and the guardian. `dob` gives 4; a member outside the table would give 22, one past the last
    // field.
    return static_cast<int>(std::ranges::find(fields, member, &StudentField::member) - fields.begin());
}

void addEnrolmentList(const wux::Page& page, Form form, int id, std::vector<wux::contextMenuItem> menu)
{
    constexpr int dateWidth = 105;
    const wux::Rect rect = form.row(L"Enrollment", id, form.remainder().height() - Form::labelHeight);
    // The programme gets what the other columns leave, up to 360: with 500 pixels beside the
    // number column it is 500 - 210 - 4 = 286, with 600 it stops at 360.
    const int programmeWidth = std::min(rect.width() - numberColumn.width - 2 * dateWidth - 4, 360);
    page.addListview(
        {.id = id,
         .rect = rect,
         .resize = form.resizeRule(),
         .columns = {numberColumn, {programmeColumn, programmeWidth}, {startColumn, dateWidth}, {endColumn, dateWidth}},
         .keyColumn = programmeColumn,
         .menu = std::move(menu)});
}

void listEnrolments(const wux::Page& page, int id, const std::vector<Enrolment>& enrolments)
{
    std::vector<std::vector<std::wstring>> rows;
    // The cells follow the order of the columns after the number column, for which none is given.
    for (const auto& [programme, startDate, endDate] : enrolments)
        rows.push_back({programme, startDate, endDate});
    page.fillList(id, rows);
}

Enrolment enrolmentOf(const wux::listviewRow& row)
{
    return {row.text(programmeColumn), row.text(startColumn), row.text(endColumn)};
}

wux::listviewRow cellsOf(const Enrolment& enrolment)
{
    return {{programmeColumn, enrolment.programme}, {startColumn, enrolment.startDate}, {endColumn, enrolment.endDate}};
}
