/*
 * Stores the daily registers of classes under an ID made of term, class and date, and sums them up
 * for each student of a term. Enabling and disabling read the register, and what else the decision
 * needs, through the same WritesAsRead that carries the insert or delete, so the write counts only
 * while those reads still hold. Saving an edit writes the changed fields alone, under conditions
 * on the term and the class. The ID format ties the methods together: makeRegisterId builds it,
 * and notEnabledText takes it apart for its message.
 */
#include "Trelna/tables/class_registers.h"

#include "Trelna/tables/common/stamp_columns.h"
#include "Trelna/tables/common/table.h"
#include "Trelna/tables/stored_under.h"
#include "Trelna/tables/students.h"
#include "Trelna/tables/terms.h"

namespace {

using Register = CClassRegister::classRegister;
using Overview = std::map<std::wstring, CClassRegister::studentAttendance>;

// Attendance and attachments are each a whole list in one column, so a change to one student's
// status replaces the attendance of all.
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

// A student's line starts at zero when the first register lists the ID, and present and absent
// always add up to the total. Listed as present in two registers and absent in one gives 2, 1 and
// 3; days whose register does not list the student do not count.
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
    // Only students who still have a record get names; the other lines keep their counts.
    for (const auto& student : students) {
        auto& line = overview[student.studentID];
        line.names = student.firstNames();
        line.surname = student.surname;
    }
    return true;
}

} // namespace

// notEnabledText looks for the " <" and "> " around the class ID, so a change of this format must
// be made there as well.
std::wstring CClassRegister::makeRegisterId(const std::wstring& termID, const std::wstring& classID,
                                            const std::wstring& date)
{
    return termID + L" <" + classID + L"> " + date;
}

bool CClassRegister::registerExists(const std::wstring& termID, const std::wstring& classID, const std::wstring& date,
                                    bool& exists, std::wstring& error)
{
    exists = false;
    // With a part missing there can be no such register: the answer is no, and the call succeeds
    // without a request.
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

// Any ID that the record brings is overwritten. The term and the class must exist as the register
// is stored.
bool CClassRegister::insertClassRegister(classRegister& record, std::wstring& error)
{
    record.registerID = makeRegisterId(record.termID, record.classID, record.date);
    return registerTable.insertAllUnder({record}, parentsOf({StoredUnder{record.termID, record.classID}}), error);
}

// What the lambda finds stays in local variables until writeAsRead succeeds, so after a failure
// `stored` and `enabledMeanwhile` are as the caller left them.
bool CClassRegister::enableRegister(const std::wstring& termID, const std::wstring& classID, const std::wstring& date,
                                    const MakeRegister& make, classRegister& stored, bool& enabledMeanwhile,
                                    std::wstring& error)
{
    const std::wstring registerID = makeRegisterId(termID, classID, date);
    const Parent term = CTerm::asParent(termID);
    Register written;
    bool theirs = false;
    const auto enabling = [&](WritesAsRead& writes, std::wstring& refusal) {
        // The register itself is looked up first: where it exists already, it is handed over as it
        // is, and neither the term nor the class is read or `make` called.
        std::vector<Register> registers;
        if (!registerTable.selectKept(registerTable.withKey(registerID), registers, writes, refusal))
            return false;
        theirs = !registers.empty();
        if (theirs) {
            written = std::move(registers.front());
            return true; // nothing to write
        }
        Rows terms;
        if (!term.table->selectKept(term.table->withKey(termID), terms, writes, refusal, {{"TermStart", "TermEnd"}}))
            return false;
        if (terms.empty())
            return fail(refusal, goneText(term));
        // Only the ID and the two dates are filled in, so `make` finds the other fields of the
        // term empty.
        const CTerm::term dates{.termID = termID,
                                .termStart = valueOf(terms.front(), "TermStart"),
                                .termEnd = valueOf(terms.front(), "TermEnd")};
        CClass::classInfo classInfo;
        Register record;
        std::string insert;
        if (!CClass::readClassKept(classID, classInfo, writes, refusal) || !make(dates, classInfo, record, refusal))
            return false;
        // Set after `make`, so that the register is stored under the very ID that was looked up
        // above, whatever `make` put there.
        record.registerID = registerID;
        if (!registerTable.inserting(record, {}, {}, insert, refusal))
            return false;
        writes.statements.push_back(std::move(insert));
        written = std::move(record);
        return true;
    };
    if (!writeAsRead(enabling, error))
        return false;
    stored = std::move(written);
    enabledMeanwhile = theirs;
    return true;
}

// A register that has gone counts as success with `changedMeanwhile` false, since what the user
// wanted is already so.
bool CClassRegister::disableRegister(const std::wstring& registerID, const std::wstring& classID,
                                     const classRegister* shown, const MayDisable& mayDisable, classRegister& stored,
                                     bool& changedMeanwhile, std::wstring& error)
{
    Register now;
    bool changed = false;
    const auto disabling = [&](WritesAsRead& writes, std::wstring& refusal) {
        std::vector<Register> registers;
        if (!registerTable.selectKept(registerTable.withKey(registerID), registers, writes, refusal))
            return false;
        // The comparison covers the whole register with its change stamps, so a save by another
        // user counts even where the attendance looks the same. Without `shown` nothing is
        // compared.
        changed = !registers.empty() && shown && registers.front() != *shown;
        if (registers.empty() || changed) {
            if (changed)
                now = std::move(registers.front());
            return true; // nothing to delete
        }
        // The class is read only where there is a check to make, so without one a register can be
        // deleted even if its class has gone.
        if (mayDisable) {
            CClass::classInfo classInfo;
            if (!CClass::readClassKept(classID, classInfo, writes, refusal) || !mayDisable(classInfo, refusal))
                return false;
        }
        writes.statements.push_back(buildDeleteSql(registerTable.name(), registerTable.withKey(registerID)));
        return true;
    };
    if (!writeAsRead(disabling, error))
        return false;
    if (changed)
        stored = std::move(now);
    changedMeanwhile = changed;
    return true;
}

std::wstring CClassRegister::nameOf(const std::wstring& classID, const std::wstring& date)
{
    return L"The Register of " + date + L" for " + classID;
}

// With an empty register ID it succeeds and writes nothing. Otherwise saveFieldChanges compares
// `opened` and `edited` by the groups of columns below: a change of one student's status writes
// Attendance and AttendanceRatio together, and leaves Notes as stored.
bool CClassRegister::updateClassRegister(const classRegister& opened, const classRegister& edited,
                                         const Progress& progress, std::wstring& error,
                                         const std::wstring& classInstructorID, EditClash<classRegister>* clash)
{
    reportSteps(progress, 1, 8, 8);
    const std::wstring name = nameOf(edited.classID, edited.date);
    // The register's own row is the first entry, which is why its text serves below for a register
    // that has gone.
    Parents parents = rowAndParents(registerTable, edited.registerID, name, {edited.termID, edited.classID});
    if (!classInstructorID.empty())
        for (Parent& parent : parents)
            if (parent.table == CClass::asParent(edited.classID).table) {
                // The class must now not only exist but still have this class instructor, and the
                // refusal text changes to say so.
                parent.holding = Where{{"ClassInstructor", classInstructorID}};
                parent.gone = classInstructorChangedText(edited.classID);
            }
    // The attendance is one field, with the ratio that follows from it.
    return edited.registerID.empty() ||
           registerTable.saveFieldChanges(opened, edited,
                                          {{"Notes"}, {"Attendance", "AttendanceRatio"}, {"Attachments"}},
                                          {"ModifiedBy", "DateModified"}, goneText(parents.front()),
                                          changedMeanwhileText(name), error, parents, clash);
}

std::wstring CClassRegister::classInstructorChangedText(const std::wstring& classID)
{
    return L"The Class Instructor of the Class " + classID + L" was changed by another user meanwhile";
}

bool CClassRegister::deleteClassRegister(const std::wstring& registerID, std::wstring& error)
{
    return registerTable.remove(registerID, error);
}

bool CClassRegister::readClassRegister(const std::wstring& registerID, classRegister& record, std::wstring& error)
{
    return registerID.empty() ||
           registerTable.readOne(registerTable.withKey(registerID), record, error, {}, notEnabledText(registerID));
}

// Takes class and date out of the ID. In "T2 <C7> 05-Feb-2020" the marks are at 2 and 6, so the
// class is the 2 characters from 4, "C7", and the date starts at 8. The first " <" and the last ">
// " are taken, so a class ID that holds such marks stays whole. An ID without them is shown as it
// is.
std::wstring CClassRegister::notEnabledText(const std::wstring& registerID)
{
    const auto classStart = registerID.find(L" <");
    const auto classEnd = registerID.rfind(L"> ");
    const std::wstring name =
        classStart == std::wstring::npos || classEnd == std::wstring::npos || classEnd < classStart
            ? L"The Register " + registerID
            : nameOf(registerID.substr(classStart + 2, classEnd - classStart - 2), registerID.substr(classEnd + 2));
    return name + L" is not enabled: another user may have disabled it meanwhile. Look it up again on the Class "
                  L"Register page.";
}

// Without a term or class the overview is empty and the call succeeds. If only the names cannot be
// read, it fails with the counts already in `overview`.
bool CClassRegister::readRegisterOverview(const std::wstring& termID, const std::wstring& classID, Overview& overview,
                                          std::wstring& error)
{
    overview.clear();
    if (termID.empty() || classID.empty())
        return true;
    std::vector<Register> registers;
    // Only the attendance is read, so the other fields of these registers are empty.
    if (!registerTable.select({{"ClassID", classID}, {"TermID", termID}}, registers, error, {{"Attendance"}}))
        return false;
    overview = countAttendance(registers);
    return addNames(overview, error);
}
