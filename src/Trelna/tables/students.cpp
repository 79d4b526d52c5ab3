/*
 * Keeps the student records and their photos: one table maps the columns to the fields of the
 * record, and the methods turn their arguments into conditions and column lists for it. An
 * enrolment is spread over three columns and a student has three such groups, so a programme is
 * matched by the query, while years, terms and dates are judged in memory on the slots that were
 * read. A write sends the row first and the photo second, and the photo is not touched when the
 * row fails. What must still hold as a row is written, such as a programme being listed, goes
 * along with that write as a condition or a parent. The methods share constants alone, so nothing
 * is remembered between two calls.
 */
#include "Trelna/tables/students.h"

#include "Trelna/core/texts.h"
#include "Trelna/tables/common/photo_store.h"
#include "Trelna/tables/common/search.h"
#include "Trelna/tables/common/table.h"
#include "Trelna/tables/school.h"
#include "platform/system/failure.h"

namespace {

using Student = CStudent::student;

// The three columns that together hold one enrolment.
struct SlotColumns {
    const char* programme;
    const char* startDate;
    const char* endDate;
};

// The position here is the index into enrolmentSlots: StudInfo4 to StudInfo6, for example, hold
// the slot with index 2. Another order would read stored enrolments into other slots.
constexpr SlotColumns slotColumns[] = {
    {"StudentProgramme", "ProgrammeStartDate", "ProgrammeEndDate"},
    {"StudInfo1", "StudInfo2", "StudInfo3"},
    {"StudInfo4", "StudInfo5", "StudInfo6"},
};

// Binds one slot's columns to the record through a pair of functions, as a plain member pointer
// cannot reach into an element of enrolmentSlots.
Columns<Student> columnsOfSlot(std::size_t slot)
{
    // Both inner functions copy the slot and the member pointer: the table keeps them long after
    // this call has returned, so a reference would dangle.
    const auto field = [slot](std::wstring Enrolment::*member) {
        return computed<Student>(
            [=](const Student& record) { return record.enrolmentSlots[slot].*member; },
            [=](Student& record, std::wstring text) { record.enrolmentSlots[slot].*member = std::move(text); });
    };
    return {optional(slotColumns[slot].programme, field(&Enrolment::programme)),
            optional(slotColumns[slot].startDate, field(&Enrolment::startDate)),
            optional(slotColumns[slot].endDate, field(&Enrolment::endDate))};
}

// The spares begin at 7 because StudInfo1 to StudInfo6 are taken by the second and third enrolment
// slots. The ID is the key, by which the photos are stored too.
const Table<Student> studentTable{"Students",
                                  "03",
                                  {
                                      key("StudentID", &Student::studentID),
                                      required("Name", &Student::name),
                                      optional("SecondName", &Student::secondName),
                                      required("Surname", &Student::surname),
                                      optional("NationalID", &Student::nationalID),
                                      optional("Email", &Student::email),
                                      optional("DOB", &Student::dob),
                                      optional("CellNumber", &Student::cellNumber),
                                      optional("PhoneNumber", &Student::phoneNumber),
                                      optional("Gender", &Student::gender),
                                      optional("MaritalStatus", &Student::maritalStatus),
                                      optional("Nationality", &Student::nationality),
                                      optional("ResidentialAd", &Student::residentialAd),
                                      optional("PostalAd", &Student::postalAd),
                                      optional("MedicalCondition", &Student::medicalCondition),
                                      optional("Other", &Student::other),
                                      optional("GuardianName", &Student::guardianName),
                                      optional("GuardianSurname", &Student::guardianSurname),
                                      optional("Relationship", &Student::relationship),
                                      optional("GuardianPhone", &Student::guardianPhone),
                                      optional("GuardianEmail", &Student::guardianEmail),
                                      optional("GuardianAd", &Student::guardianAd),
                                      columnsOfSlot(0),
                                      columnsOfSlot(1),
                                      columnsOfSlot(2),
                                      spares("StudInfo", 7, 8),
                                  }};

// Gender is matched apart from the names because it is stored as a capitalised word, such as the
// "Male" that countStudentsByGender compares with.
const SearchColumns searchColumns{
    .asTyped = {"StudentID", "CellNumber", "PhoneNumber", "NationalID", "GuardianPhone"},
    .anyCase = {"Name", "SecondName", "Surname", "Email", "Nationality", "GuardianName", "GuardianSurname",
                "GuardianEmail"},
    .capitalised = {"Gender"},
};

const PhotoStore photos{L"stud"};

// A student may have the programme in whichever slot, so all three programme columns are compared
// with the same text and one match is enough.
Where inProgramme(const std::wstring& programme)
{
    ColumnValues pairs;
    for (const auto& slot : slotColumns)
        pairs.push_back({slot.programme, programme});
    return Where::anyOf(pairs);
}

// Appends the nine enrolment columns after those given, slot by slot. The order matters:
// readEnrolledAsParents finds the enrolments by skipping the columns that it passed in.
ReadOptions withEnrolments(std::vector<std::string> columns)
{
    ReadOptions options{std::move(columns)};
    for (const auto& slot : slotColumns)
        options.columns.insert(options.columns.end(), {slot.programme, slot.startDate, slot.endDate});
    return options;
}

// Empty options, for Fields::all, name no columns and so leave the choice unrestricted. With the
// other two, the fields that are not listed are not read, so such a record must not serve as the
// `opened` student of updateStudent.
ReadOptions optionsFor(CStudent::Fields fields)
{
    if (fields == CStudent::Fields::all)
        return {};
    const std::vector<std::string> names{"StudentID", "Name", "SecondName", "Surname"};
    return fields == CStudent::Fields::names ? ReadOptions{names} : withEnrolments(names);
}

// Reads just enough for the enrolment checks: a record filled here has no name or contact data.
bool readEnrolments(const std::wstring& studentID, Student& record, std::wstring& error)
{
    return studentTable.readOne(Where::skippingEmpty({{"StudentID", studentID}}), record, error,
                                withEnrolments({"Gender"}));
}

// The query narrows by `where` alone; whether the enrolments cover the year is decided here, on
// the decoded slots. The options must therefore include the enrolment columns, or be empty.
bool appendEnrolledInYear(const Where& where, const std::wstring& year, std::vector<Student>& students,
                          std::wstring& error, const ReadOptions& options = {})
{
    // Read into a list of its own, so that a failed query leaves the caller's list as it was and
    // what it held before is not filtered.
    std::vector<Student> candidates;
    if (!studentTable.select(where, candidates, error, options))
        return false;
    students.reserve(students.size() + candidates.size());
    for (Student& candidate : candidates)
        if (isEnrolledInYear(candidate.enrolmentSlots, toInt(year)))
            students.push_back(std::move(candidate));
    return true;
}

} // namespace

// Without a second name there is no trailing space: "Mary" and "" give "Mary", which keeps the
// full name in displayName() to single spaces.
std::wstring CStudent::student::firstNames() const
{
    return secondName.empty() ? name : name + L" " + secondName;
}

std::wstring CStudent::student::displayName() const
{
    return nameWithId(firstNames() + L" " + surname, studentID);
}

// A slot counts as used when its programme is filled, whatever its dates. An empty slot between
// two used ones is dropped, so an index into the result is not a slot index.
std::vector<Enrolment> CStudent::student::enrolments() const
{
    std::vector<enrolment> inUse;
    for (const enrolment& slot : enrolmentSlots)
        if (!slot.programme.empty())
            inUse.push_back(slot);
    return inUse;
}

// A term without a year enrols nobody: the test comes first, so the year and dates of a blank term
// are never converted. checkStudentEnrolledInTerm counts on this when it skips reading the
// student.
bool CStudent::student::isEnrolledInTerm(const std::wstring& programme, const CTerm::term& term) const
{
    return !term.termYear.empty() && isEnrolledThroughout(enrolmentSlots, programme, toInt(term.termYear),
                                                          storedDate(term.termStart), storedDate(term.termEnd));
}

// A single day is a span that starts and ends on the same date, so the rule for terms serves here
// too.
bool CStudent::student::isEnrolledOnDate(const std::wstring& programme, const Date& date) const
{
    return isEnrolledThroughout(enrolmentSlots, programme, date.year, date, date);
}

namespace {

/// Stores the student in one transaction that keeps it only while the school lists each programme of the enrolments,
/// which another user may delete while a form offers it.
bool insertEnrolled(const Student& record, std::wstring& error)
{
    std::vector<std::string> statements;
    if (!studentTable.insertingAll({record}, statements, error))
        return false;
    // The transaction is told of each table that its statements touch: the students', and the
    // school's for every programme that is checked.
    std::vector<const RawTable*> tables{&studentTable};
    Where listed;
    for (const Enrolment& enrolment : record.enrolments()) {
        const RowsOf school = CSchool::listingProgramme(enrolment.programme);
        tables.push_back(school.table);
        listed = listed && Where::someIn(school.table->name(), school.where);
    }
    // The requirement joins all programmes with "and", and runs in the same transaction as the
    // insert. If one programme is not listed, the whole fails and the new row is not kept.
    statements.push_back(buildRequireSql(listed));
    if (Rows none; runTransaction(tables, statements, none, error))
        return true;
    // Only the unmet requirement is explained further; another failure, such as a lost connection,
    // keeps its own error text.
    if (!isUnmetCondition(error))
        return false;

    // The failed requirement does not tell which programme was missing, so the school is read
    // again to name it. Enrolments hold a programme by its display text, such as "Arts (A)", and
    // are compared with that.
    CSchool::school school;
    if (!CSchool::readSchoolInformation(school, error))
        return false;
    for (const Enrolment& enrolment : record.enrolments())
        if (std::ranges::count(school.programmes, enrolment.programme, &CSchool::programme::displayText) == 0)
            return fail(error, goneText({.name = L"The Programme " + enrolment.programme}));
    return fail(error, changedMeanwhileText(L"The list of Programmes")); // and it is listed again
}

} // namespace

// storedBefore is asked only after the insert has failed, and may turn that failure into success
// for a student sent again. The photo follows only a stored row; otherwise the result is
// Inserted::nothing.
Inserted CStudent::insertStudent(const student& record, const std::filesystem::path& photoFile, std::wstring& error,
                                 Programmes programmes, Sending sending)
{
    const bool stored =
        (programmes == Programmes::mustExist ? insertEnrolled(record, error) : studentTable.insert(record, error)) ||
        studentTable.storedBefore(record, sending, error);
    return stored ? photos.storeForNewRow(record.studentID, photoFile, error) : Inserted::nothing;
}

bool CStudent::insertStudents(const std::vector<student>& records, std::wstring& error)
{
    return studentTable.insertAll(records, error);
}

bool CStudent::readStudentIDs(std::vector<std::wstring>& studentIDs, std::wstring& error)
{
    return studentTable.selectColumn("StudentID", {}, studentIDs, error, MissingTable::isEmpty);
}

bool CStudent::updateStudent(const student& opened, const student& edited, bool photoChanged,
                             const std::filesystem::path& photoFile, const Progress& progress, std::wstring& error,
                             EditClash<student>* clash, Programmes programmes, const Parents* clearance)
{
    // The enrolments are one list on the form, though they take nine columns: one of them, changed by two users at
    // once, is changed in the list as a whole.
    FormField enrolments;
    // All nine columns go into one field, so a clash in an end date, say, is a clash of the
    // enrolments. Saved column by column, two users' changes could mix into a list that neither of
    // them entered.
    for (const auto& slot : slotColumns)
        enrolments.insert(enrolments.end(), {slot.programme, slot.startDate, slot.endDate});
    // Every other data column becomes a field of its own; the enrolment columns are left out first
    // so that they are not listed twice.
    auto fields = fieldsOf(studentTable.dataColumnsExcept(enrolments));
    fields.push_back(enrolments);

    const Parent itself = asParent(edited.studentID);
    // A programme that the user enrols the student in anew is one that the school still lists as he is written.
    Parents parents{itself};
    // Only programmes absent from `opened` are checked. If Arts was there and the user adds Music,
    // Music alone must be listed, so a student keeps an old programme that the school has since
    // dropped, even when its dates are edited.
    std::vector<std::wstring> newProgrammes;
    for (const Enrolment& enrolment : edited.enrolments())
        if (programmes == Programmes::mustExist &&
            !std::ranges::count(opened.enrolments(), enrolment.programme, &Enrolment::programme))
            newProgrammes.push_back(enrolment.programme);
    if (!CSchool::readProgrammesAsParents(newProgrammes, parents, error))
        return false;
    // The clearance joins the student and the new programmes as one more thing that must hold
    // while the row is written.
    if (clearance)
        parents.insert(parents.end(), clearance->begin(), clearance->end());
    const auto write = [&] {
        return studentTable.saveFieldChanges(opened, edited, fields, {}, goneText(itself),
                                             changedMeanwhileText(itself.name), error, parents, clash);
    };
    // The photo is stored only once the row is saved. If the photo then fails, the method returns
    // false although the row's changes remain.
    return writeWithProgress(progress, studentTable.dataColumnsExcept().size(), write) &&
           (!photoChanged || photos.store(edited.studentID, photoFile, error));
}

// An empty ID succeeds and deletes nothing. The row goes first: should the photo fail to go, the
// result is false with the student already deleted.
bool CStudent::deleteStudent(const std::wstring& studentID, std::wstring& error)
{
    return studentID.empty() || (studentTable.remove(studentID, error) && photos.remove(studentID, error));
}

// Points at the table constant, which outlives every Parent made from it. The name opens the
// messages, as in "The Student S1".
Parent CStudent::asParent(const std::wstring& studentID)
{
    return {&studentTable, studentID, L"The Student " + studentID};
}

RowsOf CStudent::studentsInProgramme(const std::wstring& programme)
{
    return {&studentTable, inProgramme(programme)};
}

// Every student is checked before `parents` is touched, so a refusal adds nothing to it. Parents
// are added in the order of the IDs, not of the rows.
bool CStudent::readEnrolledAsParents(const std::vector<std::wstring>& studentIDs, const std::wstring& year,
                                     const std::wstring& programme, std::vector<Parent>& parents, std::wstring& error)
{
    if (studentIDs.empty())
        return true;
    // The four named columns come first, and the copy below skips exactly that many. A change to
    // this list must change that offset as well.
    const ReadOptions options = withEnrolments({"StudentID", "Name", "SecondName", "Surname"});
    // Raw rows are kept, not just decoded students, because the later condition compares the
    // columns with the very texts that were stored.
    Rows rows;
    if (!studentTable.selectRows(Where::in("StudentID", studentIDs), rows, error, options))
        return false;
    std::vector<std::string> keyAndEnrolments{"StudentID"};
    // Leaves the ID and the nine enrolment columns: a name changed meanwhile does not make the
    // condition fail, a changed enrolment does.
    keyAndEnrolments.insert(keyAndEnrolments.end(), options.columns.begin() + 4, options.columns.end());
    const std::wstring where = L"the Programme " + programme + L" in " + year;
    std::vector<std::vector<std::string>> asRead;
    std::vector<Parent> enrolled;
    for (const auto& studentID : studentIDs) {
        const auto row = std::ranges::find(rows, studentID, [](const Row& each) { return valueOf(each, "StudentID"); });
        if (row == rows.end())
            return fail(error, goneText(asParent(studentID)));
        Student student;
        if (!studentTable.decode(*row, student, error))
            return false;
        const auto programmes = student.enrolments();
        // The programme and the year are tested separately, so two different slots may satisfy
        // them, just as in readStudentsInProgramme, which offers the students.
        if (!std::ranges::count(programmes, programme, &Enrolment::programme) ||
            !isEnrolledInYear(student.enrolmentSlots, toInt(year)))
            return fail(error, L"The Student " + student.displayName() + L" is not enrolled to " + where +
                                   L", so the Class cannot list the student. Nothing is saved: take the student off "
                                   L"the list, or change the enrollment, and Save again.");
        std::vector<std::string> texts;
        // A column that the row lacks counts as an empty text, so that each list has ten texts in
        // the order of keyAndEnrolments.
        for (const auto& column : keyAndEnrolments)
            texts.push_back(row->contains(column) ? row->at(column) : "");
        asRead.push_back(std::move(texts));
        Parent parent = asParent(studentID);
        // Shown if the condition fails when the class is written. It covers both a changed
        // enrolment and a deleted student, as the condition cannot tell them apart.
        parent.gone = L"The Enrollment of the Student " + student.displayName() +
                      L" was changed by another user meanwhile, or the student was deleted. Nothing is saved: please "
                      L"Save again, to find whether the student is still enrolled to " +
                      where + L".";
        enrolled.push_back(std::move(parent));
    }
    // One condition for them all, as shallow for a thousand as for one, so that they are counted once.
    const Where holding = Where::oneOf(keyAndEnrolments, asRead);
    // A second pass, since the shared condition exists only after the texts of all the students
    // are collected.
    for (Parent& parent : enrolled) {
        parent.holding = holding;
        parents.push_back(std::move(parent));
    }
    return true;
}

// Success does not mean deleted: the caller must look at `counts`. With counts of 0 and 2, one
// zero is fewer than two uses, so the photo stays with the student; with 0 and 0 no use has rows,
// and the photo goes too.
bool CStudent::deleteUnusedStudent(const std::wstring& studentID, const std::vector<RowsOf>& uses,
                                   std::vector<int>& counts, std::wstring& error)
{
    return studentID.empty() ||
           (studentTable.removeUnused(studentID, uses, counts, error) &&
            (std::ranges::count(counts, 0) < std::ssize(counts) || photos.remove(studentID, error)));
}

bool CStudent::fetchPhoto(const std::wstring& studentID, const std::filesystem::path& targetFile, std::wstring& error)
{
    return photos.fetch(studentID, targetFile, error);
}

bool CStudent::readStudent(const std::wstring& studentID, student& record, std::wstring& error)
{
    return studentID.empty() ||
           studentTable.readOne(studentTable.withKey(studentID), record, error, {}, goneText(asParent(studentID)));
}

// Both names are assigned whatever the outcome, so an empty ID succeeds and blanks them instead of
// leaving the previous student's.
bool CStudent::readStudentFullName(const std::wstring& studentID, std::wstring& firstNames, std::wstring& surname,
                                   std::wstring& error)
{
    student record;
    const bool read = readStudent(studentID, record, error);
    firstNames = record.firstNames();
    surname = record.surname;
    return read;
}

// The lists are emptied before reading, so that a failure does not leave another student's classes
// or enrolments on show.
bool CStudent::readStudentDetails(const std::wstring& studentID, studentDetails& details, std::wstring& error)
{
    details.classes.clear();
    details.enrolments.clear();
    if (!readStudent(studentID, details.student, error))
        return false;
    details.enrolments = details.student.enrolments();
    return CClass::readClassInstructorsOfStudent(studentID, details.classes, error);
}

// Emptied even when there are no IDs, in which case no request is made.
bool CStudent::readStudents(const std::vector<std::wstring>& studentIDs, std::vector<student>& students,
                            std::wstring& error, Fields fields)
{
    students.clear();
    return studentIDs.empty() ||
           studentTable.select(Where::in("StudentID", studentIDs), students, error, optionsFor(fields));
}

// The names are not read, so displayName() is of no use on these records.
bool CStudent::readStudentsForReports(const std::vector<std::wstring>& studentIDs, std::vector<student>& students,
                                      std::wstring& error)
{
    students.clear();
    return studentIDs.empty() || studentTable.select(Where::in("StudentID", studentIDs), students, error,
                                                     withEnrolments({"StudentID", "DOB", "Gender", "ResidentialAd"}));
}

// An empty search text finds nobody, rather than everybody, and clears the earlier results.
bool CStudent::searchStudents(const std::wstring& text, std::vector<student>& students, std::wstring& error)
{
    students.clear();
    return text.empty() || studentTable.select(matchingSearch(text, searchColumns), students, error);
}

// No condition goes to the query, so every student is read and then filtered by year; the shorter
// Fields matter most here.
bool CStudent::readStudentsEnrolledInYear(const std::wstring& year, std::vector<student>& students, std::wstring& error,
                                          Fields fields)
{
    return year.empty() || appendEnrolledInYear({}, year, students, error, optionsFor(fields));
}

bool CStudent::readStudentsInProgramme(const std::wstring& year, const std::wstring& programme,
                                       std::vector<student>& students, std::wstring& error)
{
    return year.empty() || programme.empty() || appendEnrolledInYear(inProgramme(programme), year, students, error);
}

// The term is read first, because without a year or a programme the student need not be read at
// all. `enrolled` is assigned even when a read fails, so it means something only if the method
// returns true.
bool CStudent::checkStudentEnrolledInTerm(const std::wstring& studentID, const std::wstring& programme,
                                          const std::wstring& termID, bool& enrolled, std::wstring& error)
{
    CTerm::term term;
    student record;
    const bool read = CTerm::readTerm(termID, term, error) &&
                      (term.termYear.empty() || programme.empty() || readEnrolments(studentID, record, error));
    enrolled = record.isEnrolledInTerm(programme, term);
    return read;
}

// As with the term, `enrolled` is to be trusted only when the method returns true.
bool CStudent::checkStudentEnrolledOnDate(const std::wstring& studentID, const std::wstring& programme,
                                          const Date& date, bool& enrolled, std::wstring& error)
{
    student record;
    const bool read = programme.empty() || readEnrolments(studentID, record, error);
    enrolled = record.isEnrolledOnDate(programme, date);
    return read;
}

bool CStudent::countStudentsInProgramme(const std::wstring& programme, int& count, std::wstring& error)
{
    return studentTable.count(inProgramme(programme), count, error);
}

// Reads one row per student and counts here, as the dates of the enrolments are judged in memory.
// They are fetched only when they are needed.
bool CStudent::countStudentsByGender(bool onlyEnrolledToday, genderCounts& counts, std::wstring& error)
{
    counts = {};
    std::vector<student> students;
    if (!studentTable.select({}, students, error,
                             onlyEnrolledToday ? withEnrolments({"Gender"}) : ReadOptions{{"Gender"}}))
        return false;
    // Taken once, so that all students are judged by the same day even if midnight passes during
    // the count.
    const Date today = localTimeNow().date;
    for (const student& record : students)
        if (!onlyEnrolledToday || isEnrolledOnDate(record.enrolmentSlots, today)) {
            // Only the exact text "Male" counts as male; an empty gender falls under others.
            // "Male", "Female" and "" give male 1, others 2 and total 3, so the total is the sum
            // of the two.
            ++(record.gender == L"Male" ? counts.male : counts.others);
            ++counts.total;
        }
    return true;
}
