/*
 * Stores class registers for five days and then visits their pages: viewing, editing, the reasons
 * for absence and the overview. The tour works on 13 January, one of the stored days, and steps
 * outside the term once to show that case. It ends as administrator with register attachments
 * enabled, going through the choices again after the sign-in.
 */
#include "Trelna/tables/class_registers.h"
#include "Trelna/tables/classes.h"
#include "platform/system/text.h"
#include "tour.h"

namespace {

/// Registers of the first class on the first days of the first term, with a few students absent.
void keepRegisters(const SampleSchool& school)
{
    std::wstring error;
    CClass::classInfo record;
    require(CClass::readClass(school.classIDs.front(), record, error), error);
    const int year = std::stoi(school.year);
    // The days run from 12 to 16 January, so the term has to include them.
    for (int day = 12; day < 17; ++day) {
        CClassRegister::classRegister daily{.year = school.year,
                                            .termID = school.termIDs.front(),
                                            .classID = record.classID,
                                            .date = dateToText({day, 1, year})};
        for (std::size_t index = 0; index < record.students.size(); ++index) {
            // Adding the day moves the absences from one register to the next. On the 12th, 12 % 9
            // = 3, so indexes 6, 15 and 24 are absent; on the 13th it is 5, 14 and 23.
            const bool absent = (index + static_cast<std::size_t>(day)) % 9 == 0;
            daily.attendance.push_back({record.students[index].studentID, {!absent, absent ? L"Sick" : L""}});
        }
        // Needs the whole attendance list, so it follows the loop.
        daily.attendanceRatio = attendanceRatio(daily.attendance);
        daily.notes = L"A fire drill took place after the break.";
        daily.createdBy = daily.modifiedBy = L"admin";
        daily.dateCreated = daily.dateModified = L"08:05 Hrs, " + daily.date;
        require(CClassRegister::insertClassRegister(daily, error), error);
    }
}

const Tour::Family registers{[](Tour& tour) {
    WindowDriver& user = tour.user;
    const std::string year = toNarrow(tour.school.year);
    const std::string term = toNarrow(tour.school.termIDs.front());
    const std::string classID = toNarrow(tour.school.classIDs.front());
    keepRegisters(tour.school);
    const Date day{13, 1, std::stoi(year)};

    user.click("Classes").click("Class Register").choose("Year", year).choose("Term", term).choose("Class", classID);
    user.pickDate("Register Date", day);
    tour.stop("view");

    user.click("Notes");
    tour.stop("notes");

    user.pickDate("Register Date", {5, 5, day.year});
    tour.stop("outside-term");

    // Back to a day with a register, since the last stop was in May. Both students have to be
    // present on that day to be moved.
    user.pickDate("Register Date", day).click("Edit").selectRows({"ST-0002", "ST-0003"}).click("Move to absent list");
    tour.stop("edit");

    user.selectRows({"ST-0002", "ST-0003"}).rightClick("ST-0003").click("Reason");
    tour.stop("reason");

    user.click("Preset reason");
    tour.stop("reason-preset");

    user.click("Go to previous page").click("Go to previous page").click("Go to previous page");
    user.click("Register Overview").choose("Year", year).choose("Term", term).choose("Class", classID);
    tour.stop("overview");

    tour.signIn(SampleSchool::administrator);
    // Enabled before the register is opened, so that both attachment stops are reached with the
    // setting in place.
    tour.client.state().registerAttachmentsEnabled = true;
    user.click("Classes").click("Class Register").choose("Year", year).choose("Term", term).choose("Class", classID);
    user.pickDate("Register Date", day).click("Notes and Attachments");
    tour.stop("view-attachments");

    user.click("Edit").click("Notes and Attachments");
    tour.stop("edit-attachments");
}};

} // namespace
