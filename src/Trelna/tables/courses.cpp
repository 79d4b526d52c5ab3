/*
 * Describes how a course and its papers are laid out in table columns, and builds the reading,
 * saving, archiving and deleting of courses on that description. The paper columns are generated
 * slot by slot; the same list serves storage, the grouping of edited fields and the check that
 * papers are unchanged, so the three agree on names and order. Saves that depend on another row
 * name it as a parent. Results come back through reference parameters, with false and an error
 * text on failure. Rows of the older layout, which has no scheme or archived column, are moved
 * over by the upgrade at the end.
 */
#include "Trelna/tables/courses.h"

#include "Trelna/core/texts.h"
#include "Trelna/tables/common/search.h"
#include "Trelna/tables/common/upgrade.h"
#include "Trelna/tables/marks/grading.h"

namespace {

using Course = CCourse::course;
using Paper = CCourse::paper;

constexpr const char* schemeColumn = "CourseGradingScheme";
constexpr const char* archivedColumn = "Other1";

// Both the column's flag and the archived filter take their texts from here, so what is written is
// what the filter looks for.
const wchar_t* archivedText(bool archived)
{
    return archived ? L"1" : L"";
}

/// A slot's three columns. They are read in this order, so the name opens a paper and the percentage completes it.
Columns<Course> paperSlot(std::size_t slot)
{
    // A slot past the end of the papers gives empty texts, so a course with 2 papers leaves slots
    // 3 to 16 blank. The accessors capture by value because they are used after this function has
    // returned.
    const auto field = [slot](std::wstring Paper::*text, auto read) {
        return computed<Course>(
            [=](const Course& course) { return slot < course.papers.size() ? course.papers[slot].*text : L""; },
            [=](Course& course, std::wstring value) { read(course.papers, std::move(value)); });
    };
    const auto readName = [](auto& papers, std::wstring name) { papers.push_back({std::move(name)}); };
    const auto readTotal = [](auto& papers, std::wstring total) { papers.back().total = std::move(total); };
    // Runs last for a slot and takes back the paper that the name opened if its name or total is
    // blank. Blank slots therefore leave no gap: with slots 1 and 3 filled, the paper of slot 3
    // becomes the second in the list. A blank percentage is kept.
    const auto readPercentage = [](auto& papers, std::wstring percentage) {
        papers.back().percentage = std::move(percentage);
        if (papers.back().name.empty() || papers.back().total.empty())
            papers.pop_back();
    };

    // Slots count from 0 and column names from 1, in two digits: slot 0 is PaperName01, slot 15 is
    // PaperName16.
    const auto number = toNarrow(padWithZeros(static_cast<int>(slot) + 1, 2));
    return {optional("PaperName" + number, field(&Paper::name, readName)),
            real("PaperTotal" + number, field(&Paper::total, readTotal)),
            real("PaperPerc" + number, field(&Paper::percentage, readPercentage))};
}

Columns<Course> paperSlots()
{
    Columns<Course> columns;
    for (std::size_t slot = 0; slot < CCourse::maxPapers; ++slot)
        columns += paperSlot(slot);
    return columns;
}

// Must stay above the two tables that use it, since objects at this level are initialised in the
// order of their definition.
const Columns<Course> nameColumns{key("CourseID", &Course::courseID), required("CourseName", &Course::courseName)};

const Table<Course> courseTable{
    "Course",
    "02",
    {
        nameColumns,
        required(schemeColumn, &Course::gradingScheme),
        optional(archivedColumn, flag(&Course::archived, archivedText(true), archivedText(false))),
        spares("Other", 2, 3),
        paperSlots(),
    }};

const Table<Course> oldCourseTable{"Course", "01", {nameColumns, paperSlots()}};

Where whereArchived(bool archived)
{
    return {{archivedColumn, archivedText(archived)}};
}

} // namespace

bool CCourse::insertCourse(const course& record, std::wstring& error, Scheme scheme, Sending sending)
{
    course stored = record;
    stored.archived = false;
    // A paper without a name is blanked but keeps its place, so the papers after it stay in their
    // slots and no total or percentage is stored without a name.
    for (paper& paper : stored.papers)
        if (paper.name.empty())
            paper = {};
    const bool inserted = scheme == Scheme::asGiven || stored.gradingScheme.empty()
                              ? courseTable.insert(stored, error)
                              : courseTable.insertAllUnder(
                                    {stored}, {CGrading::asParent(SchemeKind::course, stored.gradingScheme)}, error);
    // Asked only when the insert failed. It gets the adjusted copy, not the caller's record,
    // because that is what an earlier sending would have stored.
    return inserted || courseTable.storedBefore(stored, sending, error);
}

bool CCourse::readCourseIDs(std::vector<std::wstring>& courseIDs, std::wstring& error)
{
    return courseTable.selectColumn("CourseID", {}, courseIDs, error, MissingTable::isEmpty);
}

std::vector<FormField> CCourse::editedFields()
{
    FormField papers;
    for (const auto& column : paperSlots())
        papers.push_back(column.schema.name);
    FormField kept = papers;
    kept.push_back(archivedColumn); // changed only by setCourseArchived
    // Leaves the name and the scheme, one field each; the slots follow as groups of three. The
    // list of paper columns runs slot by slot, so slot 2 takes its entries 6, 7 and 8.
    auto fields = fieldsOf(courseTable.dataColumnsExcept(kept));
    // A paper takes three columns, which change together.
    for (std::size_t slot = 0; slot < maxPapers; ++slot)
        fields.emplace_back(papers.begin() + 3 * slot, papers.begin() + 3 * slot + 3);
    return fields;
}

bool CCourse::updateCourse(const course& opened, const course& edited, const Progress& progress, std::wstring& error,
                           Scheme scheme, EditClash<course>* clash, const RecordRule<course>& rule,
                           const std::vector<Parent>* clearance)
{
    if (edited.courseID.empty())
        return true;
    constexpr auto steps = 2 + maxPapers; // the name, the scheme and each slot
    reportSteps(progress, 1, steps, steps);
    const Parent itself = asParent(edited.courseID);
    // The course itself must still be there. The scheme joins it only when the user chose a
    // different, non-empty one, so a scheme deleted meanwhile does not block an edit that leaves
    // it alone.
    Parents parents{itself};
    if (scheme == Scheme::mustExist && edited.gradingScheme != opened.gradingScheme && !edited.gradingScheme.empty())
        parents.push_back(CGrading::asParent(SchemeKind::course, edited.gradingScheme));
    if (clearance)
        parents.insert(parents.end(), clearance->begin(), clearance->end());
    return courseTable.saveFieldChanges(opened, edited, editedFields(), {}, goneText(itself),
                                        changedMeanwhileText(itself.name), error, parents, clash, rule);
}

bool CCourse::deleteCourse(const std::wstring& courseID, std::wstring& error)
{
    return courseTable.remove(courseID, error);
}

bool CCourse::deleteUnusedCourse(const std::wstring& courseID, const std::wstring& courseText, int& classes,
                                 std::wstring& error)
{
    bool used = false;
    return courseTable.removeAsCounted(
        courseID,
        [&](bool& listed, std::vector<RowsOf>& changed, std::wstring& error) {
            // The count fills the first entry with the rows it depends on, so that entry must
            // exist before the call. Both outputs are set afresh here, and the caller's number of
            // classes is overwritten by each count.
            changed.resize(1);
            listed = false;
            if (!CClass::countClassesOfCourse(courseText, classes, error, &changed.front()))
                return false;
            listed = classes > 0;
            return true;
        },
        used, error);
}

bool CCourse::setCourseArchived(const std::wstring& courseID, bool archived, std::wstring& error)
{
    // The record holds only the ID and the new state. Naming the one column to write keeps its
    // blank name, scheme and papers out of the stored row.
    return courseID.empty() || courseTable.updateUnder({.courseID = courseID, .archived = archived}, {archivedColumn},
                                                       {asParent(courseID)}, error);
}

bool CCourse::readCourse(const std::wstring& courseID, course& record, std::wstring& error)
{
    return courseID.empty() ||
           courseTable.readOne(courseTable.withKey(courseID), record, error, {}, goneText(asParent(courseID)));
}

bool CCourse::readCourses(const std::vector<std::wstring>& courseIDs, std::vector<course>& courses, std::wstring& error)
{
    courses.clear();
    return courseIDs.empty() || courseTable.select(Where::in(courseTable.keyColumn(), courseIDs), courses, error);
}

bool CCourse::readActiveCourses(std::vector<course>& courses, std::wstring& error)
{
    return courseTable.select(whereArchived(false), courses, error);
}

bool CCourse::readArchivedCourses(std::vector<course>& courses, std::wstring& error)
{
    return courseTable.select(whereArchived(true), courses, error);
}

bool CCourse::readActiveCoursesOfScheme(const std::wstring& scheme, std::vector<course>& courses, std::wstring& error)
{
    courses.clear();
    // An empty scheme finds nothing. Without this test it would match the active courses that have
    // no scheme of their own.
    return scheme.empty() || courseTable.select(Where{{schemeColumn, scheme}} && whereArchived(false), courses, error);
}

bool CCourse::searchCourses(const std::wstring& text, std::vector<course>& courses, std::wstring& error)
{
    courses.clear();
    const SearchColumns searched{.asTyped = {"CourseID"}, .anyCase = {"CourseName", schemeColumn}};
    return text.empty() || courseTable.select(matchingSearch(text, searched), courses, error);
}

Parent CCourse::asParent(const std::wstring& courseID)
{
    // The name becomes part of messages about a missing or changed course, such as "The Course
    // MATH".
    return {&courseTable, courseID, L"The Course " + courseID};
}

bool CCourse::readCourseAsParent(const std::wstring& courseID, course& record, Parent& papers, std::wstring& error)
{
    papers = asParent(courseID);
    // The row is fetched undecoded because its stored texts are needed twice: for the record and
    // for the later comparison of the papers.
    Rows rows;
    if (!courseTable.selectRows(courseTable.withKey(courseID), rows, error))
        return false;
    if (rows.empty())
        return fail(error, goneText(papers));
    // The slot readers append to the papers, so a record that is used again must be emptied first.
    record = {};
    if (!courseTable.decode(rows.front(), record, error))
        return false;
    // Blank slots are included, so a paper that another user adds in one counts as a change too.
    std::vector<std::string> columns;
    for (const auto& slot : paperSlots())
        columns.push_back(slot.schema.name);
    papers.holding = holdingAsRead(rows.front(), columns);
    // Needs the decoded name and ID, so it comes after the decoding.
    papers.gone = L"The Papers of the Course " + courseTextOf(record) +
                  L" were changed by another user meanwhile. Nothing is saved: please look at them again.";
    return true;
}

RowsOf CCourse::coursesOfScheme(const std::wstring& scheme)
{
    return {&courseTable, {{schemeColumn, scheme}}};
}

bool CCourse::countCoursesOfScheme(const std::wstring& scheme, int& count, std::wstring& error)
{
    count = 0;
    // An empty scheme counts as 0, not as the number of courses without one;
    // countCoursesWithScheme gives that number.
    return scheme.empty() || courseTable.count({{schemeColumn, scheme}}, count, error);
}

bool CCourse::countCoursesWithScheme(schemeUsage& usage, std::wstring& error)
{
    usage = {};
    std::vector<std::wstring> schemes;
    if (!courseTable.selectColumn(schemeColumn, {}, schemes, error))
        return false;
    // Relies on one entry per course, repeated schemes included: "Craft", "" and "Craft" give a
    // total of 3, 1 without and 2 with a scheme.
    usage.total = static_cast<int>(schemes.size());
    usage.withoutScheme = static_cast<int>(std::ranges::count(schemes, L""));
    usage.withScheme = usage.total - usage.withoutScheme;
    return true;
}

bool CCourse::probeCourseId(const std::wstring& courseID, Presence& presence, std::wstring& error)
{
    return courseTable.probeKey(courseID, presence, error);
}

std::wstring courseTextOf(const CCourse::course& course)
{
    return nameWithId(course.courseName, course.courseID);
}

bool probeOldCourseTable(Presence& presence, std::wstring& error)
{
    return oldCourseTable.probeTable(presence, error);
}

bool upgradeCourseTable(const Progress& progress, std::wstring& error)
{
    // Both layouts share one record type, so nothing is converted: the scheme stays empty and the
    // course unarchived, as the old columns set neither.
    return upgradeTable(oldCourseTable, courseTable, std::identity{}, progress, error);
}
