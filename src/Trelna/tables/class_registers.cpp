#include "Trelna/tables/class_registers.h"

#include "Trelna/tables/common/stamp_columns.h"
#include "Trelna/tables/common/table.h"
#include "Trelna/tables/stored_under.h"
#include "Trelna/tables/students.h"

namespace {

using Register = CClassRegister::classRegister;
using Overview = std::map<std::wstring, CClassRegister::studentAttendance>;

const Table<Register> registerTable{"ClassRegister",
                                    "01",
                                    {
                                        key("RegisterID", &Register::registerID),
                                        required("Year", &Register::year),
                                        required("TermID", &Register::termID),
                                        required("ProgrammeID", &Register::programmeID),
                                        required("StreamID", &Register::streamID),
                                        required("ClassID", &Register::classID),
                                        optional("Attendance", storedList(&Register::attendance)),
                                        optional("AttendanceRatio", &Register::attendanceRatio),
                                        optional("Notes", &Register::notes),
                                        required("Date", &Register::date),
                                        required("Attachments", storedList(&Register::attachments)),
                                        stampColumns<Register>(),
                                        spares("Other", 1, 10),
                                    }};

Overview countAttendance(const std::vector<Register>& registers)
{
    Overview overview;
    for (const Register& day : registers)
        for (const auto& [studentID, status] : day.attendance) {
            auto& line = overview[studentID];
            line.studentID = studentID;
            ++(status.present ? line.present : line.absent);
            ++line.total;
        }
    return overview;
}

bool addNames(Overview& overview, std::wstring& error)
{
    std::vector<std::wstring> studentIDs;
    for (const auto& [studentID, line] : overview)
        studentIDs.push_back(studentID);
    std::vector<CStudent::student> students;
    if (!CStudent::readStudents(studentIDs, students, error))
        return false;
    for (const auto& student : students) {
        auto& line = overview[student.studentID];
        line.names = student.firstNames();
        line.surname = student.surname;
    }
    return true;
}

} // namespace

std::wstring CClassRegister::makeRegisterId(const std::wstring& termID, const std::wstring& classID,
                                            const std::wstring& date)
{
    return termID + L" <" + classID + L"> " + date;
}

bool CClassRegister::registerExists(const std::wstring& termID, const std::wstring& classID, const std::wstring& date,
                                    bool& exists, std::wstring& error)
{
    exists = false;
    if (termID.empty() || classID.empty() || date.empty())
        return true;
    Presence presence{};
    if (!probeRegisterId(makeRegisterId(termID, classID, date), presence, error))
        return false;
    exists = presence == Presence::present;
    return true;
}

bool CClassRegister::probeRegisterId(const std::wstring& registerID, Presence& presence, std::wstring& error)
{
    return registerTable.probeKey(registerID, presence, error);
}

bool CClassRegister::insertClassRegister(classRegister& record, std::wstring& error)
{
    record.registerID = makeRegisterId(record.termID, record.classID, record.date);
    return registerTable.insertAllUnder({record}, parentsOf({StoredUnder{record.termID, record.classID}}), error);
}

bool CClassRegister::updateClassRegister(const classRegister& opened, const classRegister& edited,
                                         const Progress& progress, std::wstring& error, EditClash<classRegister>* clash)
{
    reportSteps(progress, 1, 8, 8);
    // The attendance is one field, with the ratio that follows from it.
    return saveStoredUnder(
        registerTable, opened, edited, {{"Notes"}, {"Attendance", "AttendanceRatio"}, {"Attachments"}},
        {"ModifiedBy", "DateModified"}, L"The Register of " + edited.date + L" for " + edited.classID,
        {edited.termID, edited.classID}, error, clash);
}

bool CClassRegister::deleteClassRegister(const std::wstring& registerID, std::wstring& error)
{
    return registerTable.remove(registerID, error);
}

bool CClassRegister::readClassRegister(const std::wstring& registerID, classRegister& record, std::wstring& error)
{
    return registerID.empty() || registerTable.readOne(registerTable.withKey(registerID), record, error);
}

bool CClassRegister::readRegisterOverview(const std::wstring& termID, const std::wstring& classID, Overview& overview,
                                          std::wstring& error)
{
    overview.clear();
    if (termID.empty() || classID.empty())
        return true;
    std::vector<Register> registers;
    if (!registerTable.select({{"ClassID", classID}, {"TermID", termID}}, registers, error, {{"Attendance"}}))
        return false;
    overview = countAttendance(registers);
    return addNames(overview, error);
}
