/*
 * Stores and reads classes, each a row with its instructor, students and courses held by ID in
 * text columns. Reads filter on plain columns in the database, then in code for what depends on
 * who teaches, and fillInPeople adds names where a caller needs them. Writes go with Parents,
 * conditions on other rows that must hold as the class is written, so that another user's change
 * cannot slip in between a check and its write. saveClassChanges merges an edit into the class as
 * stored, while updateClass overwrites its lists. The methods that fill or return a Parent or
 * RowsOf lend such conditions on classes to other code.
 */
#include "Trelna/tables/classes.h"

#include "Trelna/core/texts.h"
#include "Trelna/tables/class_changes.h"
#include "Trelna/tables/class_people.h"
#include "Trelna/tables/common/distinct.h"
#include "Trelna/tables/common/search.h"
#include "Trelna/tables/common/table.h"
#include "Trelna/tables/courses.h"
#include "Trelna/tables/instructors.h"
#include "Trelna/tables/school.h"
#include "Trelna/tables/students.h"

#include <span>

// The archive order is part of the file format, and differs from the order of the fields.

template <class Archive>
void serialize(Archive& archive, CClass::instructor& instructor)
{
    // The student courses are stored through these functions, so adding, dropping or swapping an
    // entry changes how lists already stored are read back.
    archive(instructor.fullName, instructor.instructorID, instructor.name, instructor.shortName, instructor.surname,
            instructor.title);
}

template <class Archive>
void serialize(Archive& archive, CClass::course& course)
{
    archive(course.instructor, course.courseText);
}

template <class Archive>
void serialize(Archive& archive, CClass::student& student)
{
    archive(student.studentID, student.name, student.surname);
}

template <class Archive>
void serialize(Archive& archive, CClass::studentCourse& studentCourse)
{
    archive(studentCourse.course, studentCourse.students);
}

namespace {

using Class = CClass::classInfo;
using Classes = std::vector<Class>;
using Texts = CClass::Texts;

// One ID on each line. Where::hasLine looks for a student in this column by that line, so the
// conditions on it depend on this form.
std::wstring studentsText(const Class& record)
{
    return join(studentIdsOf(record.students), L"\n");
}

void readStudentsText(Class& record, const std::wstring& text)
{
    // Empty lines are skipped, so an empty column gives no students rather than one with an empty
    // ID. Names stay empty here.
    for (const auto& line : split(text, L'\n'))
        if (!line.empty())
            record.students.push_back({line});
}

/// A line for each course: "Mathematics (MATH)$T1".
std::wstring coursesText(const Class& record)
{
    Texts lines;
    // readTeachingAsParent builds the same "course$instructor" line to look for in the database,
    // so the two must change together.
    for (const auto& [courseText, instructor] : record.courses)
        lines.push_back(courseText + L"$" + instructor.instructorID);
    return join(lines, L"\n");
}

// In "Mathematics (MATH)$T1" the ")$" is found at 17, so the cut is at 18: the course text is the
// 18 characters before it, and "T1" follows the "$". A line without ")$" is cut at its first "$",
// and one without any "$" is a course with no instructor. A line with no course text is skipped.
void readCoursesText(Class& record, const std::wstring& text)
{
    for (const auto& line : split(text, L'\n')) {
        // Names and IDs may hold "$", but no parenthesis.
        const auto close = line.find(L")$");
        const auto cut = close == line.npos ? line.find(L'$') : close + 1;
        if (const auto courseText = line.substr(0, cut); !courseText.empty())
            record.courses.push_back({courseText, {.instructorID = cut == line.npos ? L"" : line.substr(cut + 1)}});
    }
}

// Of the people, the instructor, student and course columns keep IDs alone, so names set in a
// record are lost there when it is stored, and a record just read needs fillInPeople before it is
// shown.
const Table<Class> classTable{
    "Class",
    "06",
    {
        key("ClassID", &Class::classID),
        required("ClassYear", &Class::classYear),
        required("Stream", &Class::stream),
        required("ClassName", &Class::className),
        required("Programme", &Class::programme),
        required("ClassInstructor",
                 computed<Class>([](const Class& record) { return record.classInstructor.instructorID; },
                                 [](Class& record, std::wstring id) { record.classInstructor.instructorID = id; })),
        optional("Students", computed<Class>(studentsText, readStudentsText)),
        optional("Courses", computed<Class>(coursesText, readCoursesText)),
        optional("StudentCourses", storedList(&Class::studentCourses)),
    }};

// What a save may change. Year, stream, name and programme stay as insertClass stored them.
const std::vector<std::string> editableColumns{"ClassInstructor", "Students", "Courses", "StudentCourses"};
// Each of these sets leaves the unread fields of the records empty. Code that starts to use
// another field of such a record must add its column here, or it takes the field for empty.
const ReadOptions withStudentsOnly{{"ClassID", "ClassInstructor", "Students"}};
const ReadOptions withCoursesOnly{{"ClassID", "ClassYear", "ClassInstructor", "Courses", "StudentCourses"}};
const ReadOptions withDetailsAndLists{{"ClassID", "ClassYear", "Stream", "ClassName", "Programme", "ClassInstructor",
                                       "Students", "Courses", "StudentCourses"}};

// In the conditions of these three, an empty value matches nothing.

bool hasEmptyValue(const ColumnValues& conditions)
{
    // A list without conditions has no empty value, so {} still selects every class.
    return std::ranges::any_of(conditions, [](const ColumnValue& pair) { return pair.value.empty(); });
}

// An empty value succeeds with an empty list and no request: asking for the classes of stream ""
// does not return every class, as leaving the condition out would.
bool selectClasses(const ColumnValues& conditions, Classes& classes, std::wstring& error,
                   const ReadOptions& options = {})
{
    classes.clear();
    return hasEmptyValue(conditions) || classTable.select(Where::skippingEmpty(conditions), classes, error, options);
}

/// Every class with its courses and instructors; and, where asked, the rows that differ from them by now.
bool selectClassesWithCourses(Classes& classes, std::wstring& error, RowsOf* changed)
{
    // The rows are kept as read, beside the decoded classes, because `changed` compares the stored
    // text of the same columns. A caller can then make a later write depend on no class having
    // changed since.
    Rows rows;
    if (!classTable.selectRows({}, rows, error, withCoursesOnly) || !classTable.decodeAll(rows, classes, error))
        return false;
    if (changed)
        *changed = classTable.rowsOtherThan(rows, withCoursesOnly.columns);
    return true;
}

bool selectClassIds(const ColumnValues& conditions, Texts& classIDs, std::wstring& error)
{
    classIDs.clear();
    return hasEmptyValue(conditions) ||
           classTable.selectColumn("ClassID", Where::skippingEmpty(conditions), classIDs, error);
}

bool countClasses(const ColumnValue& condition, int& count, std::wstring& error)
{
    count = 0;
    return condition.value.empty() || classTable.count({condition}, count, error);
}

/// The students, courses and instructors whom the record names and `stored` does not: those that storing it lists
/// anew, which must exist as it is stored. One that the class names already stays as named, so that one left there
/// by an earlier release does not keep the class from being saved.
Parents enrolled(const Class& record, const Class& stored = {})
{
    // Lists each key once, and leaves out those that the stored class names already. With S1 and
    // S2 stored and S2 and S3 in the record, only S3 must exist.
    const auto anew = [](const std::vector<std::wstring>& keys, const std::vector<std::wstring>& named, auto asParent,
                         Parents& parents) {
        DistinctTexts distinct;
        distinct.addAll(keys);
        for (const auto& key : distinct.list())
            if (!std::ranges::count(named, key))
                parents.push_back(asParent(key));
    };
    const auto students = [](const Class& of) {
        std::vector<std::wstring> ids;
        for (const auto& student : of.students)
            ids.push_back(student.studentID);
        return ids;
    };
    // Courses are compared by the ID in parentheses, so a course whose name alone differs does not
    // count as new.
    const auto courses = [](const Class& of) {
        std::vector<std::wstring> ids;
        for (const auto& course : allCoursesOf(of))
            ids.push_back(textInParentheses(course.courseText));
        return ids;
    };
    // The class instructor and the instructors of all courses are taken together, so moving an
    // instructor from one course of the class to another adds no condition.
    const auto instructors = [](const Class& of) {
        std::vector<std::wstring> ids{of.classInstructor.instructorID};
        for (const auto& course : allCoursesOf(of))
            ids.push_back(course.instructor.instructorID);
        return ids;
    };
    Parents parents;
    anew(students(record), students(stored), CStudent::asParent, parents);
    anew(courses(record), courses(stored), CCourse::asParent, parents);
    anew(instructors(record), instructors(stored), CInstructor::asParent, parents);
    return parents;
}

/// The lists that the change makes other than they are stored, and only those, so that the others keep the form in
/// which they are stored. Where it changes none, the students as they are stored: a write that changes nothing.
bool valuesOfChanges(const Class& stored, const Class& changed, const Row& row, ColumnValues& values,
                     std::wstring& error)
{
    // Both are reduced to what the lists store before they are compared; names filled in on one
    // side only would otherwise look like a change.
    const Class before = storedPartOf(stored), after = storedPartOf(changed);
    std::vector<std::string> columns;
    if (after.classInstructor != before.classInstructor)
        columns.push_back("ClassInstructor");
    if (after.students != before.students)
        columns.push_back("Students");
    if (after.courses != before.courses)
        columns.push_back("Courses");
    if (after.studentCourses != before.studentCourses)
        columns.push_back("StudentCourses");
    if (columns.empty()) {
        values = {{"Students", valueOf(row, "Students")}};
        return true;
    }
    return classTable.valuesOf(changed, columns, values, error);
}

/// Tells that the student whom the user added is in another class of the year, which the condition finds.
bool refusePlaced(const Class& edited, const std::wstring& studentID, const RowsOf& otherClasses, std::wstring& error)
{
    Classes classes;
    if (!classTable.select(otherClasses.where, classes, error, {{"ClassID", "ClassYear", "Stream", "ClassName"}}))
        return false;
    // The text names the student by ID alone unless the form's record has the name.
    std::wstring student = studentID;
    if (const auto found = std::ranges::find(edited.students, studentID, &CClass::student::studentID);
        found != edited.students.end() && !found->name.empty())
        student = found->name + L" " + found->surname + L" (" + studentID + L")";
    // The other class may have let the student go since the check, in which case only the year can
    // be named.
    const std::wstring where =
        classes.empty() ? L"another class of " + edited.classYear : CClass::nameOf(CClass::detailsOf(classes.front()));
    return fail(error, L"The Student " + student + L" is in " + where +
                           L": another user put the student there meanwhile. Nothing is saved: take the student off "
                           L"the list, or show all students within the selected year, and Save again.");
}

/// Holds where any of the conditions does, which must be some. They are joined as a balanced tree, so that the depth of
/// the expression grows with the logarithm of their number and a class of hundreds of students stays within the
/// engine's limit.
Where eitherOf(std::span<const Where> conditions)
{
    // One condition ends the recursion. An empty span would never reach this, so callers check for
    // that first. Five conditions split into 2 and 3, then 1 and 2, which nests 3 deep; 300 nest 9
    // deep, where a plain chain would nest 299.
    if (conditions.size() == 1)
        return conditions.front();
    const std::size_t half = conditions.size() / 2;
    return eitherOf(conditions.first(half)) || eitherOf(conditions.subspan(half));
}

/// Tells which of the new class's students another user put into another class of the year meanwhile.
bool refuseAnyPlaced(const Class& record, const Where& otherClasses, const Where& listingOne, std::wstring& error)
{
    Classes classes;
    if (!classTable.select(otherClasses && listingOne, classes, error, {{"ClassID", "Students"}}))
        return false;
    for (const auto& student : record.students)
        if (std::ranges::any_of(classes,
                                [&](const Class& other) { return hasStudent(other.students, student.studentID); }))
            return refusePlaced(record, student.studentID,
                                {&classTable, otherClasses && Where::hasLine({"Students", student.studentID})}, error);
    // Reached when none of the students is found in another class any more, as the other user may
    // have undone the change since. A new save can then succeed.
    return fail(error, L"Another user put a student of the list into another class of " + record.classYear +
                           L" meanwhile. Nothing is saved: please Save again.");
}

/// Hands over the one class that `complete` made of the row with that ID.
bool readOneClass(const std::wstring& classID, auto complete, Class& record, std::wstring& error)
{
    Classes classes;
    if (!selectClasses({{"ClassID", classID}}, classes, error))
        return false;
    // An empty ID selects nothing and is not reported as a class that has gone; it fails below as
    // an unexpected result.
    if (classes.empty() && !classID.empty())
        return fail(error, goneText(CClass::asParent(classID)));
    if (classes.size() != 1)
        return fail(error, unexpectedResults);
    if (!complete(classes))
        return false;
    record = std::move(classes.front());
    return true;
}

// Reads only the columns that name a class, without its lists, so it stays light even for all
// classes.
bool selectDetails(const Where& where, MissingTable missingTable, CClass::DetailsById& details, std::wstring& error)
{
    details.clear();
    Classes classes;
    if (!classTable.select(where, classes, error,
                           {{"ClassID", "Programme", "ClassYear", "Stream", "ClassName"}, missingTable}))
        return false;
    for (const Class& record : classes)
        details[record.classID] = {record.programme, record.classYear, record.stream, record.className};
    return true;
}

bool leads(const std::wstring& instructorID, const Class& record)
{
    return record.classInstructor.instructorID == instructorID;
}

bool teaches(const std::wstring& instructorID, const std::vector<CClass::course>& courses)
{
    return std::ranges::any_of(courses,
                               [&](const auto& course) { return course.instructor.instructorID == instructorID; });
}

/// Of the classes that meet the conditions, those that the instructor leads or teaches in.
bool selectClassesOfInstructor(const std::wstring& instructorID, const ColumnValues& conditions, Classes& classes,
                               std::wstring& error, const ReadOptions& options = withCoursesOnly)
{
    // With an empty ID nothing is read, as it would match every class and course that has no
    // instructor. Callers pass a fresh list, which then stays empty.
    if (!instructorID.empty() && !selectClasses(conditions, classes, error, options))
        return false;
    // This part is done in code because the student courses are stored as one text that the
    // database cannot look into. The filter needs the columns ClassInstructor, Courses and
    // StudentCourses, so `options` must include them.
    std::erase_if(classes, [&](const Class& record) {
        return !leads(instructorID, record) && !teaches(instructorID, allCoursesOf(record));
    });
    return true;
}

bool selectClassIdsOfInstructor(const std::wstring& instructorID, const ColumnValues& conditions, Texts& classIDs,
                                std::wstring& error)
{
    classIDs.clear();
    Classes classes;
    if (!selectClassesOfInstructor(instructorID, conditions, classes, error))
        return false;
    for (const Class& record : classes)
        classIDs.push_back(record.classID);
    return true;
}

// The class instructor gets all courses of the class, any other instructor the courses that he
// teaches there. A course text found in several classes is listed once.
bool selectCourseTextsOfInstructor(const std::wstring& instructorID, const ColumnValues& conditions, Texts& courseTexts,
                                   std::wstring& error)
{
    courseTexts.clear();
    Classes classes;
    if (!selectClassesOfInstructor(instructorID, conditions, classes, error))
        return false;
    DistinctTexts texts;
    for (const Class& record : classes)
        for (const auto& course : allCoursesOf(record))
            if (leads(instructorID, record) || course.instructor.instructorID == instructorID)
                texts.add(course.courseText);
    courseTexts = texts.list();
    return true;
}

bool selectStudentIdsOfInstructor(const std::wstring& instructorID, const ColumnValues& conditions, Texts& studentIDs,
                                  std::wstring& error)
{
    studentIDs.clear();
    Classes classes;
    // Reads all columns, since the default set leaves out the students.
    if (!selectClassesOfInstructor(instructorID, conditions, classes, error, {}))
        return false;
    DistinctTexts taught;
    for (const Class& record : classes) {
        // Whoever leads the class or teaches one of its class courses has all its students;
        // whoever teaches a student course has those who take it. In a class of S1, S2 and S3, an
        // instructor with only a student course taken by S2 gets S2.
        if (leads(instructorID, record) || teaches(instructorID, record.courses))
            taught.addAll(studentIdsOf(record.students));
        for (const auto& [course, students] : record.studentCourses)
            if (course.instructor.instructorID == instructorID)
                taught.addAll(studentIdsOf(students));
    }
    studentIDs = taught.list();
    return true;
}

// Reads the student lists of every class and filters in code. An empty ID reads nothing and, with
// the fresh lists that callers pass, finds no class.
bool selectClassesOfStudent(const std::wstring& studentID, Classes& classes, std::wstring& error)
{
    if (!studentID.empty() && !selectClasses({}, classes, error, withStudentsOnly))
        return false;
    std::erase_if(classes, [&](const Class& record) { return !hasStudent(record.students, studentID); });
    return true;
}

/// Every listing of the course in the class, the class courses first. The instructors have their IDs only.
std::vector<CClass::courseUse> usesOfCourse(const Class& record, const std::wstring& courseText)
{
    std::vector<CClass::courseUse> uses;
    const auto consider = [&](const CClass::course& course, CClass::courseType type) {
        if (textInParentheses(course.courseText) == textInParentheses(courseText))
            uses.push_back({record.classID, record.classYear, L"", course.instructor.instructorID, type});
    };
    for (const auto& course : record.courses)
        consider(course, CClass::courseType::classCourse);
    for (const auto& studentCourse : record.studentCourses)
        consider(studentCourse.course, CClass::courseType::studentCourse);
    return uses;
}

} // namespace

std::string CClass::getClassTableName()
{
    return classTable.name();
}

std::string CClass::buildCreateClassTableSql()
{
    return buildCreateTableSql(classTable.tableSchema());
}

// An index outside the columns gives an empty name instead of reading past the end.
std::string CClass::classColumnName(int index)
{
    const auto& columns = classTable.tableSchema().columns;
    return index >= 0 && index < static_cast<int>(columns.size()) ? columns[index].name : std::string{};
}

bool CClass::saveStudentCourses(const std::vector<studentCourse>& studentCourses, std::wstring& columnText,
                                std::wstring& error)
{
    return saveStoredList(studentCourses, columnText, error);
}

bool CClass::loadStudentCourses(std::vector<studentCourse>& studentCourses, const std::wstring& columnText,
                                std::wstring& error)
{
    return loadStoredList(studentCourses, columnText, error);
}

bool CClass::insertClass(const classInfo& record, std::wstring& error, bool* exists)
{
    return insertClass(record, false, error, exists);
}

bool CClass::insertClass(const classInfo& record, bool excludePlaced, std::wstring& error, bool* exists)
{
    return insertClass(record, saveRules{.excludePlaced = excludePlaced}, error, exists);
}

// Collects first what must hold as the class is stored, then inserts it in one of two ways,
// depending on whether students in other classes are to be refused. `exists` is only ever set to
// true, so the caller must start it as false.
bool CClass::insertClass(const classInfo& record, const saveRules& rules, std::wstring& error, bool* exists)
{
    Parents parents = enrolled(record);
    // The enrolments join the other parents instead of being checked once here, so they must still
    // hold when the row is written.
    if (rules.enrolledOnly && !CStudent::readEnrolledAsParents(studentIdsOf(record.students), record.classYear,
                                                               record.programme, parents, error))
        return false;
    if (rules.streamAndProgrammeListed &&
        !CSchool::readStreamAndProgrammeAsParents(record.stream, record.programme, parents, error))
        return false;
    std::vector<Where> listing;
    if (rules.excludePlaced)
        for (const auto& student : record.students)
            listing.push_back(Where::hasLine({"Students", student.studentID}));
    // The plain insert serves where the rule is off or the class has no students; eitherOf needs
    // at least one condition.
    if (listing.empty()) {
        if (classTable.insertAllUnder({record}, parents, error))
            return true;
    } else {
        // Stored only while no other class of the year lists one of its students, as it is stored.
        const Where otherClasses = Where{{"ClassYear", record.classYear}} && Where::except({"ClassID", record.classID});
        const Where listingOne = eitherOf(listing);
        std::string insert;
        Rows rows;
        // The insert depends on there being no row that lists one of the students. When it is held
        // back that way no error arises, so the number of changed rows is asked for right after
        // it.
        if (classTable.inserting(record, {}, Where::noneIn(classTable.name(), otherClasses && listingOne), insert,
                                 error) &&
            runUnder(parents, {&classTable}, {insert, buildValuesSql({Computed::changes()})}, rows, error)) {
            if (rows.size() != 1)
                return fail(error, unexpectedResults);
            // "1" means that the class was stored. Any other count means that the condition held
            // the insert back, and refuseAnyPlaced finds out why.
            return valueOf(rows.front(), "Value0") == L"1" || refuseAnyPlaced(record, otherClasses, listingOne, error);
        }
    }
    // Both ways get here only after a failed write, with its message in `error`. A message other
    // than that of a duplicate key goes to the caller unchanged.
    if (!isDuplicateKeyError(error))
        return false;
    if (exists)
        *exists = true;
    // "the Class ..." becomes "A Class ...".
    return fail(error, L"A" + nameOf(detailsOf(record)).substr(3) + L" exists already");
}

std::wstring CClass::nameOf(const classDetails& details)
{
    return L"the Class " + details.className + L" of " + details.stream + L" in " + details.year;
}

// Writes the lists of the record over whatever is stored, so changes that another user made to
// them meanwhile are lost; saveClassChanges is the one that merges. With an empty ID it succeeds
// and writes nothing.
bool CClass::updateClass(const classInfo& record, const Progress& progress, std::wstring& error)
{
    if (record.classID.empty())
        return true;
    reportProgress(progress, {14, 28, 42, 57});
    // The stored class is decoded only to tell which people and courses are new, as only those
    // must still exist.
    const auto overwrite = [&](const Row& row, ColumnValues& values, Parents& parents, std::wstring& refusal) {
        Class stored{};
        if (!classTable.decode(row, stored, refusal))
            return false;
        parents = enrolled(record, stored);
        return classTable.valuesOf(record, editableColumns, values, refusal);
    };
    if (!classTable.changeAsStoredUnder(record.classID, editableColumns, overwrite, goneText(asParent(record.classID)),
                                        error))
        return false;
    reportProgress(progress, {71, 85, 100});
    return true;
}

// Sets no rules, and drops the class that the other form hands over after a clash.
bool CClass::saveClassChanges(const classInfo& opened, const classInfo& edited, const Progress& progress,
                              std::wstring& error)
{
    classInfo storedNow;
    return saveClassChanges(opened, edited, {}, progress, storedNow, error);
}

bool CClass::saveClassChanges(const classInfo& opened, const classInfo& edited, const saveRules& rules,
                              const Progress& progress, classInfo& storedNow, std::wstring& error)
{
    reportProgress(progress, {14, 28, 42, 57});
    const std::wstring absent = goneText(asParent(edited.classID));
    // Even a save without changes looks for the class, so that the user learns when it has been
    // deleted.
    if (!changesClass(opened, edited)) {
        Presence presence{};
        if (!classTable.probeKey(edited.classID, presence, error))
            return false;
        if (presence != Presence::present)
            return fail(error, absent);
    } else {
        Parents enrolments;
        if (rules.enrolledOnly) {
            // Only students whom the user adds must be enrolled. One listed when the form was
            // opened does not block the save, even if the enrolment has ended since.
            Texts adding;
            for (const auto& student : edited.students)
                if (!hasStudent(opened.students, student.studentID))
                    adding.push_back(student.studentID);
            if (!CStudent::readEnrolledAsParents(adding, edited.classYear, edited.programme, enrolments, error))
                return false;
        }
        // Kept outside the lambda because it is read after the write has failed, to decide which
        // text the user gets.
        ClassClash clash;
        const auto applyEdit = [&](const Row& row, ColumnValues& values, Parents& parents, std::wstring& refusal) {
            Class stored{};
            if (!classTable.decode(row, stored, refusal))
                return false;
            // Tested on the row as stored now, not on `opened`, so an instructor who lost the
            // class while the form was open is refused.
            if (!rules.leader.empty() && stored.classInstructor.instructorID != rules.leader)
                return fail(refusal, L"Another user gave the Class " + edited.classID +
                                         L" to another instructor meanwhile, and your clearance level does not "
                                         L"permit you to change it any more. Nothing is saved.");
            // The edit is made in a copy. The class as stored is still needed below, to tell which
            // entries are new and which columns differ.
            Class changed = stored;
            if (!applyClassChanges(opened, edited, changed, refusal, clash))
                return false;
            // Compared with the stored class, not with `opened`: a student whom another user has
            // added meanwhile is already listed and needs no new check.
            parents = enrolled(changed, stored);
            parents.insert(parents.end(), enrolments.begin(), enrolments.end());
            return valuesOfChanges(stored, changed, row, values, refusal);
        };
        // Each student whom the user adds is, as the class is written, in no other class of the year.
        std::vector<RowsOf> otherClasses;
        // `added`, `otherClasses` and later `counts` run in parallel: the entry at one index
        // belongs to the same student in all three, so they must be filled together.
        Texts added;
        if (rules.excludePlaced)
            for (const auto& student : edited.students)
                if (!hasStudent(opened.students, student.studentID)) {
                    added.push_back(student.studentID);
                    otherClasses.push_back({&classTable, Where{{"ClassYear", edited.classYear}} &&
                                                             Where::except({"ClassID", edited.classID}) &&
                                                             Where::hasLine({"Students", student.studentID})});
                }
        std::vector<int> counts;
        if (!classTable.changeAsStoredUnder(edited.classID, editableColumns, applyEdit, absent, error, otherClasses,
                                            &counts)) {
            // A field that the other user changed is named with what it holds now, for the form to take it.
            using enum ClassClash::Entry;
            Class now;
            std::wstring ignored;
            // The class is read again with names, because clashText shows what the fields hold
            // now. If that fails, the refusal from the write stays in `error`, which is why the
            // read gets a text of its own. `storedNow` is set in this case alone.
            if ((clash.entry == classInstructor || clash.entry == course) && readClass(edited.classID, now, ignored)) {
                error = clashText(clash, opened, edited, now);
                storedNow = std::move(now);
            }
            return false;
        }
        // The write can come back without an error and still have been held back, because a class
        // of the year lists an added student. The first count above zero tells which student to
        // name.
        for (std::size_t index = 0; index < counts.size(); ++index)
            if (counts[index] > 0)
                return refusePlaced(edited, added[index], otherClasses[index], error);
    }
    reportProgress(progress, {71, 85, 100});
    return true;
}

// Reads through `writes`, so that what is written with it depends on the class staying as read
// here. People have their IDs only, without the names that readClass adds.
bool CClass::readClassKept(const std::wstring& classID, classInfo& record, WritesAsRead& writes, std::wstring& error)
{
    Classes classes;
    if (!classTable.selectKept({{"ClassID", classID}}, classes, writes, error, withDetailsAndLists))
        return false;
    if (classes.size() != 1)
        return fail(error, classes.empty() ? goneText(asParent(classID)) : unexpectedResults);
    record = std::move(classes.front());
    return true;
}

// Adds the statement to `writes` and runs nothing itself. Both columns go together, since taking a
// student off the class also changes the student courses. Other columns of the record are not
// written.
bool CClass::writingStudents(const classInfo& record, WritesAsRead& writes, std::wstring& error)
{
    // The table is listed once, however many classes are written in the same step.
    if (!std::ranges::count(writes.tables, &classTable))
        writes.tables.push_back(&classTable);
    return classTable.updatingAll({record}, {"Students", "StudentCourses"}, writes.statements, error);
}

bool CClass::deleteClass(const std::wstring& classID, std::wstring& error)
{
    return classTable.remove(classID, error);
}

bool CClass::deleteUnusedClass(const std::wstring& classID, const std::vector<RowsOf>& uses, std::vector<int>& counts,
                               std::wstring& error)
{
    return classTable.removeUnused(classID, uses, counts, error);
}

// The column has one ID on a line and the condition asks for a line, so S1 does not find a class
// that lists only S12.
RowsOf CClass::classesListing(const std::wstring& studentID)
{
    return {&classTable, Where::hasLine({"Students", studentID})};
}

RowsOf CClass::classesOfStream(const std::wstring& stream)
{
    return {&classTable, {{"Stream", stream}}};
}

RowsOf CClass::classesOfProgramme(const std::wstring& programme)
{
    return {&classTable, {{"Programme", programme}}};
}

Parent CClass::asParent(const std::wstring& classID)
{
    return {&classTable, classID, L"The Class " + classID};
}

// Builds on the student's own Parent, so the student must exist and also be listed in the class.
// Its text for a missing place speaks of a move or removal rather than of a deleted student.
Parent CClass::placeOf(const std::wstring& studentID, const std::wstring& classID)
{
    Parent place = CStudent::asParent(studentID);
    place.name = L"The place of " + studentID + L" in the Class " + classID;
    place.listedBy = {&classTable, classID, "Students"};
    place.gone = L"The Student " + studentID + L" is no longer listed in the Class " + classID +
                 L": another user moved or removed the student meanwhile";
    return place;
}

// The courses count as unchanged only while both columns hold exactly the text read here. Any
// change to a course, its instructor or those who take it refuses the write that depends on them.
bool CClass::readCoursesAsParent(const std::wstring& classID, Parent& courses, std::wstring& error)
{
    const std::vector<std::string> lists{"Courses", "StudentCourses"};
    Rows rows;
    if (!classTable.selectRows(classTable.withKey(classID), rows, error, {lists}))
        return false;
    if (rows.size() != 1)
        return fail(error, rows.empty() ? goneText(asParent(classID)) : unexpectedResults);
    std::vector<std::string> read;
    // A column missing from the row is taken as empty text. The texts must stay in the order of
    // `lists`, as Where::asRead gets the two side by side.
    for (const auto& list : lists)
        read.push_back(rows.front().contains(list) ? rows.front().at(list) : "");
    courses = asParent(classID);
    courses.gone = L"The Courses of the Class " + classID +
                   L" were changed by another user meanwhile. Nothing is saved: please look at them again.";
    courses.holding = Where::asRead(lists, read);
    return true;
}

namespace {

/// The class while the instructor leads it or teaches the course in it, or any of its courses where `courseText` is
/// empty. A course that the class gives to some of its students holds their lists as they are stored now: they are
/// stored as one text, which the server cannot look into.
bool readTeachingAsParent(const std::wstring& classID, const std::wstring& courseText, const std::wstring& instructorID,
                          Parent& teaching, std::wstring& error)
{
    // Builds the condition but does not judge it: it succeeds even for an instructor without any
    // part in the class, and the write that uses the condition is then refused. Callers replace
    // the `gone` text with one that fits what they do.
    Rows rows;
    if (!classTable.selectRows(classTable.withKey(classID), rows, error, {{"StudentCourses"}}))
        return false;
    if (rows.size() != 1)
        return fail(error, rows.empty() ? goneText(CClass::asParent(classID)) : unexpectedResults);
    const std::string read = rows.front().contains("StudentCourses") ? rows.front().at("StudentCourses") : "";
    Class record;
    if (!classTable.decode(rows.front(), record, error))
        return false;
    teaching = CClass::asParent(classID);
    const std::wstring ownLine = L"$" + instructorID;
    // For T1 and "Mathematics (MATH)" the class must be led by T1 or have the line "Mathematics
    // (MATH)$T1". Without a course text, a line that ends in "$T1" is enough.
    teaching.holding = Where{{"ClassInstructor", instructorID}} ||
                       (courseText.empty() ? Where::hasLineEnding({"Courses", ownLine})
                                           : Where::hasLine({"Courses", courseText + ownLine}));
    for (const auto& [course, students] : record.studentCourses)
        if ((courseText.empty() || course.courseText == courseText) && course.instructor.instructorID == instructorID) {
            // One match is enough, as the condition compares the whole column. It also fails when
            // another user changes a different student course of the class, and the user must then
            // try again.
            teaching.holding = teaching.holding || Where::asRead({"StudentCourses"}, {read});
            break;
        }
    return true;
}

} // namespace

bool CClass::readCourseClearanceAsParent(const std::wstring& classID, const std::wstring& courseText,
                                         const std::wstring& instructorID, Parent& clearance, std::wstring& error)
{
    // The text below must be set after this call, which fills the whole Parent anew.
    if (!readTeachingAsParent(classID, courseText, instructorID, clearance, error))
        return false;
    clearance.gone = L"Another user gave the Class " + classID + L" or its Course " + courseText +
                     L" to another instructor meanwhile, and your clearance level does not permit you to store its "
                     L"marks any more. Nothing is saved.";
    return true;
}

bool CClass::readCourseTeachingAsParent(const std::wstring& courseText, const std::wstring& instructorID,
                                        const std::wstring& noClearance, Parent& clearance, std::wstring& error)
{
    Classes classes;
    if (!selectClassesOfInstructor(instructorID, {}, classes, error))
        return false;
    // Leading a class counts only where the class has the course, while teaching counts only for
    // the course itself.
    const auto givesTheCourse = [&](const Class& record) {
        return std::ranges::any_of(allCoursesOf(record), [&](const auto& course) {
            return course.courseText == courseText &&
                   (leads(instructorID, record) || course.instructor.instructorID == instructorID);
        });
    };
    // The first class that gives the instructor the course carries the clearance, and the
    // condition is on that class alone. Where there is none, the caller's own text refuses at
    // once.
    const auto teaching = std::ranges::find_if(classes, givesTheCourse);
    if (teaching == classes.end())
        return fail(error, noClearance);
    if (!readTeachingAsParent(teaching->classID, courseText, instructorID, clearance, error))
        return false;
    clearance.gone = L"Another user gave the Class " + teaching->classID + L" or its Course " + courseText +
                     L" to another instructor meanwhile, and your clearance level does not permit you to change the "
                     L"Course any more. Nothing is saved.";
    return true;
}

bool CClass::readTeachingClearanceAsParent(const std::wstring& classID, const std::wstring& instructorID,
                                           const std::wstring& doing, Parent& clearance, std::wstring& error)
{
    // The empty course text asks for any course of the class.
    if (!readTeachingAsParent(classID, {}, instructorID, clearance, error))
        return false;
    clearance.gone = L"Another user gave the Class " + classID +
                     L" or its Courses to another instructor meanwhile, and your clearance level does not permit you "
                     L"to " +
                     doing + L" any more. Nothing is saved.";
    return true;
}

// Joins every way in which the instructor may have the student into one condition, and checks on
// the classes just read that at least one of them holds. Unlike the methods above, it puts the
// condition on the student's row, since it is the profile that is to be written.
bool CClass::readStudentClearanceAsParent(const std::wstring& studentID, const std::wstring& instructorID,
                                          const std::wstring& noClearance, Parent& clearance, std::wstring& error)
{
    Classes classes;
    // All columns are read, because the default set has no students.
    if (!selectClassesOfInstructor(instructorID, {}, classes, error, {}))
        return false;
    // Any class that gives him the student will do: one that another user changes meanwhile leaves the others.
    const Where teaching =
        Where{{"ClassInstructor", instructorID}} || Where::hasLineEnding({"Courses", L"$" + instructorID});
    // Covers the classes that the instructor leads or teaches a class course in. Both are lines or
    // plain values, so the database can test them on all classes at once.
    Where cleared = Where::someIn(classTable.name(), Where::hasLine({"Students", studentID}) && teaching);
    bool found = false;
    for (const Class& record : classes) {
        found = found || (hasStudent(record.students, studentID) &&
                          (leads(instructorID, record) || teaches(instructorID, record.courses)));
        // Here the student must take the very course that the instructor teaches; being in the
        // class is not enough.
        const bool teachesTheStudent = std::ranges::any_of(record.studentCourses, [&](const auto& entry) {
            return entry.course.instructor.instructorID == instructorID && hasStudent(entry.students, studentID);
        });
        if (!teachesTheStudent)
            continue;
        Parent inClass;
        if (!readTeachingAsParent(record.classID, {}, instructorID, inClass, error))
            return false;
        // Student courses cannot be searched in the database, so each such class adds its own
        // condition, tied to its key and to the text as it was read.
        cleared = cleared || Where::someIn(classTable.name(), classTable.withKey(record.classID) && inClass.holding);
        found = true;
    }
    if (!found)
        return fail(error, noClearance);
    clearance = CStudent::asParent(studentID);
    clearance.holding = cleared;
    clearance.gone = L"Another user gave the Class of the Student " + studentID +
                     L" to another instructor, or took the student off it, meanwhile, and your clearance level does "
                     L"not permit you to change the student's profile any more. Nothing is saved.";
    return true;
}

Parent CClass::ledAsParent(const std::wstring& classID, const std::wstring& instructorID)
{
    Parent parent = asParent(classID);
    parent.holding = Where{{"ClassInstructor", instructorID}};
    parent.gone = L"Another user gave the Class " + classID +
                  L" to another instructor meanwhile, and your clearance level does not permit you to change it any "
                  L"more. Nothing is saved.";
    return parent;
}

// The reverse of ledAsParent: it finds a row where the class exists and has another instructor,
// for writes that must not happen while such rows exist.
RowsOf CClass::ledByAnother(const std::wstring& classID, const std::wstring& instructorID)
{
    return {&classTable, classTable.withKey(classID) && Where::except({"ClassInstructor", instructorID})};
}

bool CClass::readClass(const std::wstring& classID, classInfo& record, std::wstring& error)
{
    const auto complete = [&](Classes& classes) { return fillInPeople(classes, error); };
    return readOneClass(classID, complete, record, error);
}

bool CClass::readClassForTerm(const std::wstring& classID, const std::wstring& termID, classInfo& record,
                              std::wstring& error)
{
    const auto complete = [&](Classes& classes) { return fillInPeopleOfTerm(classes, termID, error); };
    return readOneClass(classID, complete, record, error);
}

// Only the final step differs from readClassesOfStreamForTerm: here the class lists stay complete,
// whoever is enrolled.
bool CClass::readClassesOfStream(const std::wstring& year, const std::wstring& stream, Classes& classes,
                                 std::wstring& error)
{
    return selectClasses({{"ClassYear", year}, {"Stream", stream}}, classes, error) && fillInPeople(classes, error);
}

bool CClass::readClassesOfStreamForTerm(const CTerm::term& term, const std::wstring& stream, Classes& classes,
                                        std::wstring& error)
{
    return selectClasses({{"ClassYear", term.termYear}, {"Stream", stream}}, classes, error) &&
           fillInPeopleOfTerm(classes, term, error);
}

// The instructor is searched by ID, as the column holds nothing else, and the classes found come
// without people's names. An empty text finds nothing instead of everything.
bool CClass::searchClasses(const std::wstring& text, Classes& classes, std::wstring& error)
{
    classes.clear();
    const SearchColumns searched{.anyCase = {"ClassID", "ClassName", "Stream", "ClassInstructor", "ClassYear"}};
    return text.empty() || classTable.select(matchingSearch(text, searched), classes, error);
}

bool CClass::readAllClassDetails(DetailsById& details, std::wstring& error)
{
    return selectDetails({}, MissingTable::isEmpty, details, error);
}

bool CClass::readClassDetails(const Texts& classIDs, DetailsById& details, std::wstring& error)
{
    return selectDetails(Where::in("ClassID", classIDs), MissingTable::isEmpty, details, error);
}

bool CClass::readClassIds(const std::wstring& year, Texts& classIDs, std::wstring& error)
{
    return selectClassIds({{"ClassYear", year}}, classIDs, error);
}

bool CClass::readClassIdsOfStream(const std::wstring& year, const std::wstring& stream, Texts& classIDs,
                                  std::wstring& error)
{
    return selectClassIds({{"ClassYear", year}, {"Stream", stream}}, classIDs, error);
}

// The record's own class is in the list too if it is stored with these values. A record without an
// ID gives an empty list.
bool CClass::readClassIdsOfStreamAndProgramme(const classInfo& record, Texts& classIDs, std::wstring& error)
{
    classIDs.clear();
    return record.classID.empty() ||
           selectClassIds({{"ClassYear", record.classYear}, {"Stream", record.stream}, {"Programme", record.programme}},
                          classIDs, error);
}

bool CClass::readClassIdsOfClassInstructor(const std::wstring& year, const std::wstring& instructorID, Texts& classIDs,
                                           std::wstring& error)
{
    return selectClassIds({{"ClassYear", year}, {"ClassInstructor", instructorID}}, classIDs, error);
}

bool CClass::readClassIdsOfInstructor(const std::wstring& year, const std::wstring& instructorID, Texts& classIDs,
                                      std::wstring& error)
{
    return selectClassIdsOfInstructor(instructorID, {{"ClassYear", year}}, classIDs, error);
}

bool CClass::readAllClassIdsOfInstructor(const std::wstring& instructorID, Texts& classIDs, std::wstring& error)
{
    return selectClassIdsOfInstructor(instructorID, {}, classIDs, error);
}

// A class appears once with two flags, which may both be set: who leads a class may also teach in
// it. Student courses count as teaching.
bool CClass::readClassRolesOfInstructor(const std::wstring& instructorID, std::vector<instructorClass>& roles,
                                        std::wstring& error)
{
    roles.clear();
    Classes classes;
    if (!selectClassesOfInstructor(instructorID, {}, classes, error))
        return false;
    for (const Class& record : classes)
        roles.push_back({record.classID, leads(instructorID, record), teaches(instructorID, allCoursesOf(record))});
    return true;
}

// The list gets course texts such as "Mathematics (MATH)", not the IDs inside the parentheses.
bool CClass::readCourseIdsOfInstructor(const std::wstring& instructorID, Texts& courseTexts, std::wstring& error)
{
    return selectCourseTextsOfInstructor(instructorID, {}, courseTexts, error);
}

bool CClass::readCoursesOfClassForInstructor(const std::wstring& instructorID, const std::wstring& classID,
                                             Texts& courseTexts, std::wstring& error)
{
    return selectCourseTextsOfInstructor(instructorID, {{"ClassID", classID}}, courseTexts, error);
}

bool CClass::readStudentIdsOfInstructor(const std::wstring& instructorID, Texts& studentIDs, std::wstring& error)
{
    return selectStudentIdsOfInstructor(instructorID, {}, studentIDs, error);
}

bool CClass::readStudentIdsOfInstructorInYear(const std::wstring& instructorID, const std::wstring& year,
                                              Texts& studentIDs, std::wstring& error)
{
    return selectStudentIdsOfInstructor(instructorID, {{"ClassYear", year}}, studentIDs, error);
}

// An instructor sees himself and whoever teaches a course in a class that he leads. Teaching in a
// class led by another makes nobody visible.
bool CClass::readVisibleInstructorIds(const std::wstring& instructorID, Texts& instructorIDs, std::wstring& error)
{
    instructorIDs.clear();
    Presence presence{};
    if (!CInstructor::probeInstructor(instructorID, presence, error))
        return false;
    // An ID without an instructor's record sees nobody, not even itself, and the call still
    // succeeds.
    if (presence != Presence::present)
        return true;

    Classes classes;
    if (!selectClasses({{"ClassInstructor", instructorID}}, classes, error, withCoursesOnly))
        return false;
    DistinctTexts visible;
    visible.add(instructorID);
    for (const Class& record : classes)
        for (const auto& course : allCoursesOf(record))
            visible.add(course.instructor.instructorID);
    instructorIDs = visible.list();
    return true;
}

// Classes count where the instructor leads them. Courses count where he teaches them, by distinct
// text: the same course in three classes is one. With an empty ID nothing is read, both counts are
// 0 and `changed` stays as it was.
bool CClass::countInstructorClassesAndCourses(const std::wstring& instructorID, int& courses, int& classes,
                                              std::wstring& error, RowsOf* changed)
{
    courses = classes = 0;
    Classes records;
    if (!instructorID.empty() && !selectClassesWithCourses(records, error, changed))
        return false;
    DistinctTexts taught;
    for (const Class& record : records) {
        if (leads(instructorID, record))
            ++classes;
        for (const auto& course : allCoursesOf(record))
            if (course.instructor.instructorID == instructorID)
                taught.add(course.courseText);
    }
    courses = static_cast<int>(taught.list().size());
    return true;
}

// Reuses the course type for its result: the course text holds the class ID, and the instructor is
// that of the class. Entries are added to what `classes` already holds.
bool CClass::readClassInstructorsOfStudent(const std::wstring& studentID, std::vector<course>& classes,
                                           std::wstring& error)
{
    Classes records;
    if (!selectClassesOfStudent(studentID, records, error))
        return false;
    Texts instructorIDs;
    for (const Class& record : records)
        instructorIDs.push_back(record.classInstructor.instructorID);
    std::vector<instructor> instructors;
    if (!readEachInstructor(instructorIDs, instructors, error))
        return false;
    // readEachInstructor gives one instructor for each ID in the same order, so the same index
    // belongs to the same class.
    for (std::size_t i = 0; i < records.size(); ++i)
        classes.push_back({records[i].classID, instructors[i]});
    return true;
}

// Narrows the caller's list instead of filling it: it takes out every student whom a class of the
// year lists. S1, S2 and S3 with S2 in a class leave S1 and S3. An empty year finds no class and
// takes out nobody.
bool CClass::readStudentIdsOfYear(Texts& studentIDs, const std::wstring& year, std::wstring& error)
{
    Classes classes;
    if (!selectClasses({{"ClassYear", year}}, classes, error, withStudentsOnly))
        return false;
    DistinctTexts placed;
    for (const Class& record : classes)
        placed.addAll(studentIdsOf(record.students));
    std::erase_if(studentIDs, [&](const std::wstring& studentID) { return placed.contains(studentID); });
    return true;
}

// `count` is set after a failure too, and means something only when the call succeeds.
bool CClass::countClassesOfStudent(const std::wstring& studentID, int& count, std::wstring& error)
{
    Classes classes;
    const bool answered = selectClassesOfStudent(studentID, classes, error);
    count = static_cast<int>(classes.size());
    return answered;
}

bool CClass::readClassCourseUse(const std::wstring& courseText, std::vector<courseUse>& uses, std::wstring& error)
{
    uses.clear();
    Classes classes;
    if (courseText.empty() || !selectClasses({}, classes, error, withCoursesOnly))
        return false;
    std::vector<courseUse> found;
    Texts instructorIDs;
    for (const Class& record : classes)
        if (const auto listings = usesOfCourse(record, courseText); !listings.empty()) {
            // One entry for each class. The listings have the class courses first, so where a
            // class has the course in both ways, the student course is the one reported.
            found.push_back(listings.back());
            instructorIDs.push_back(listings.back().instructorID);
        }

    std::vector<instructor> instructors;
    if (!readEachInstructor(instructorIDs, instructors, error))
        return false;
    // `found` and `instructors` have the same order and length. `uses` gets its entries only after
    // this, so it is empty after a failure.
    for (std::size_t i = 0; i < found.size(); ++i)
        found[i].instructorShortName = instructors[i].shortName;
    uses = std::move(found);
    return true;
}

// Counts listings, not classes: one class that has the course as a class course and for some
// students adds 2.
bool CClass::countClassesOfCourse(const std::wstring& courseText, int& count, std::wstring& error, RowsOf* changed)
{
    count = 0;
    Classes classes;
    if (!courseText.empty() && !selectClassesWithCourses(classes, error, changed))
        return false;
    for (const Class& record : classes)
        count += static_cast<int>(usesOfCourse(record, courseText).size());
    return true;
}

// An empty programme counts 0 without a request, and so does an empty stream below.
bool CClass::countClassesOfProgramme(const std::wstring& programme, int& count, std::wstring& error)
{
    return countClasses({"Programme", programme}, count, error);
}

bool CClass::countClassesOfStream(const std::wstring& stream, int& count, std::wstring& error)
{
    return countClasses({"Stream", stream}, count, error);
}
