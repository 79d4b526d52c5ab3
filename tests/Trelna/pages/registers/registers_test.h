/*
 * Prepares a client test with attendance registers to work on. The constructor stores a term that
 * includes today, `openRegister` brings the page to that term, and `keep` and `stored` write and
 * read registers directly in the tables. They share the first class and `termID`, so what one
 * stores the others find.
 */
#pragma once

#include "Trelna/tables/class_registers.h"
#include "Trelna/tables/terms.h"
#include "platform/system/text.h"
#include "support/client/client_test.h"

/// Two classes of three students, the sample's terms, and a term "Now" around today.
class RegistersTest : public ClientTest {
protected:
    RegistersTest() : ClientTest{{.students = 6, .studentsPerClass = 3, .termsWithMarks = 0}}
    {
        // The term runs from 20 days before today to 10 days after it, so registers can be dated
        // on either side of today and still fall inside. The member initialisers below have run
        // before this body, so `today` and `termID` are ready here.
        CTerm::term now{termID, school.year, L"Now", dateToText(addDays(today, -20)), dateToText(addDays(today, 10))};
        if (!CTerm::insertTerm(now, error))
            throw std::runtime_error{toNarrow(error)};
    }

    std::string year() const { return toNarrow(school.year); }
    std::string classID(int index = 0) const { return toNarrow(school.classIDs.at(index)); }

    /// The Class Register page on the "Now" term of the first class, on today.
    WindowDriver& openRegister(const std::string& term = "")
    {
        return user.click("Classes")
            .click("Class Register")
            .choose("Year", year())
            .choose("Term", term.empty() ? toNarrow(termID) : term)
            .choose("Class", classID());
    }

    /// Stores a register of the first class, as the pages would.
    CClassRegister::classRegister keep(const Date& date, std::vector<AttendanceEntry> attendance,
                                       std::vector<FileAttachment> attachments = {})
    {
        const std::wstring term;
        CClassRegister::classRegister record{.year = school.year,
                                             .termID = term.empty() ? termID : term,
                                             .classID = school.classIDs.front(),
                                             .date = dateToText(date),
                                             .attachments = std::move(attachments),
                                             .attendance = std::move(attendance)};
        record.createdBy = record.modifiedBy = L"office";
        record.dateCreated = record.dateModified = L"08:00 Hrs, " + record.date;
        // The ratio is taken from the record's own list, because the parameter was moved from
        // above.
        record.attendanceRatio = attendanceRatio(record.attendance);
        if (!CClassRegister::insertClassRegister(record, error))
            throw std::runtime_error{toNarrow(error)};
        return record;
    }

    // Finds only registers of `termID` and the first class; a failed read throws, so a test never
    // goes on with an empty record.
    CClassRegister::classRegister stored(const Date& date)
    {
        CClassRegister::classRegister record;
        if (!CClassRegister::readClassRegister(
                CClassRegister::makeRegisterId(termID, school.classIDs.front(), dateToText(date)), record, error))
            throw std::runtime_error{toNarrow(error)};
        return record;
    }

    static AttendanceEntry present(const std::wstring& studentID) { return {studentID, {true, {}}}; }
    static AttendanceEntry absent(const std::wstring& studentID, const std::wstring& reason = {})
    {
        return {studentID, {false, reason}};
    }

    // Read once per fixture, so all dates of a test count from the same day.
    const Date today = localTimeNow().date;
    const std::wstring termID = school.year + L" Now";
    const Target presentList{"Name", 0};
    const Target absentList{"Reason"};
};
