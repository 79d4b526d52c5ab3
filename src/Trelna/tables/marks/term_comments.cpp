#include "Trelna/tables/marks/term_comments.h"

#include "Trelna/tables/common/upgrade.h"
#include "Trelna/tables/stored_under.h"

namespace {

using Comments = CStudentTermMarkComments::termComments;

const Columns<Comments> classInstructorColumns{
    required("ClassInstructorComments", &Comments::ClassInstructorComments),
    required("ClassInstructorCreatedBy", &Comments::ClassInstructorCreatedBy),
    required("ClassInstructorDateCreated", &Comments::ClassInstructorDateCreated),
    required("ClassInstructorModifiedBy", &Comments::ClassInstructorModifiedBy),
    required("ClassInstructorDateModified", &Comments::ClassInstructorDateModified),
};

const Columns<Comments> schoolHeadColumns{
    required("SchoolHeadComments", &Comments::SchoolHeadComments),
    required("SchoolHeadCreatedBy", &Comments::SchoolHeadCreatedBy),
    required("SchoolHeadDateCreated", &Comments::SchoolHeadDateCreated),
    required("SchoolHeadModifiedBy", &Comments::SchoolHeadModifiedBy),
    required("SchoolHeadDateModified", &Comments::SchoolHeadDateModified),
};

const Table<Comments> commentsTable{"StudentTermMarkComments",
                                    "02",
                                    {
                                        key("MarkID", &Comments::MarkID),
                                        required("TermID", &Comments::TermID),
                                        required("StudentID", &Comments::StudentID),
                                        required("ClassID", &Comments::ClassID),
                                        classInstructorColumns,
                                        required("ClassInstructorOther", Field<Comments>{}),
                                        schoolHeadColumns,
                                        required("SchoolHeadOther", Field<Comments>{}),
                                        spares("Other", 1, 3, ColumnType::required),
                                    }};

const Table<Comments> oldCommentsTable{
    "StudentTermMarkComments", "01", {key("MarkID", &Comments::MarkID), classInstructorColumns, schoolHeadColumns}};

constexpr const wchar_t* beforeStudent = L" <";
constexpr const wchar_t* afterStudent = L"> ";

/// Removes the text up to the separator, and the separator. Takes nothing when there is none.
std::wstring takeUpTo(std::wstring_view separator, std::wstring& rest)
{
    const auto found = rest.find(separator);
    if (found == rest.npos)
        return {};
    std::wstring taken = rest.substr(0, found);
    rest.erase(0, found + separator.size());
    return taken;
}

/// The old table has the term, the student and the class only inside its key.
Comments parseTermCommentsId(Comments record)
{
    std::wstring rest = record.MarkID;
    record.TermID = takeUpTo(beforeStudent, rest);
    record.StudentID = takeUpTo(afterStudent, rest);
    record.ClassID = rest;
    return record;
}

/// What the comments are stored under.
Parents parentsOfComments(const std::vector<Comments>& records)
{
    std::vector<StoredUnder> under;
    for (const Comments& record : records)
        under.push_back({record.TermID, record.ClassID, {}, record.StudentID});
    return parentsOf(under);
}

void addTable(WritesAsRead& writes)
{
    if (!std::ranges::count(writes.tables, &commentsTable))
        writes.tables.push_back(&commentsTable);
}

} // namespace

bool CStudentTermMarkComments::insertTermComments(const termComments& record, std::wstring& error)
{
    return insertAllTermComments({record}, error);
}

bool CStudentTermMarkComments::insertAllTermComments(const std::vector<termComments>& records, std::wstring& error)
{
    return commentsTable.insertAllUnder(records, parentsOfComments(records), error);
}

bool CStudentTermMarkComments::movingTermComments(const std::vector<termComments>& records, WritesAsRead& writes,
                                                  std::wstring& error)
{
    addTable(writes);
    return commentsTable.insertingAll(records, writes.statements, error);
}

void CStudentTermMarkComments::deletingTermComments(const std::vector<std::wstring>& markIDs, WritesAsRead& writes)
{
    if (markIDs.empty())
        return;
    addTable(writes);
    writes.statements.push_back(buildDeleteSql(commentsTable.name(), Where::in("MarkID", markIDs)));
}

bool CStudentTermMarkComments::updateTermComments(const termComments& record, const Progress& progress,
                                                  std::wstring& error)
{
    if (record.MarkID.empty())
        return true;
    const auto columns = commentsTable.dataColumnsExcept({"TermID", "StudentID", "ClassID"});
    reportSteps(progress, 1, columns.size(), columns.size());
    return commentsTable.update(record, columns, error);
}

bool CStudentTermMarkComments::editTermComments(const termComments& record, const Progress& progress,
                                                std::wstring& error)
{
    const auto columns = commentsTable.dataColumnsExcept({"TermID", "StudentID", "ClassID"});
    reportSteps(progress, 1, columns.size(), columns.size());
    return updateStoredUnder(commentsTable, record, columns, L"The Comments of " + record.StudentID,
                             {record.TermID, record.ClassID, {}, record.StudentID}, error);
}

bool CStudentTermMarkComments::storeSchoolHeadComments(const std::vector<termComments>& changed,
                                                       const std::vector<termComments>& added, std::wstring& error)
{
    std::vector<std::string> columns;
    for (const auto& column : schoolHeadColumns)
        columns.push_back(column.schema.name);
    // The changed rows are stored already; the new ones need what they are stored under.
    const Parents parents = parentsOfComments(added);
    std::vector<std::string> statements;
    Rows none;
    return commentsTable.updatingAll(changed, columns, statements, error) &&
           commentsTable.insertingAll(added, statements, error) &&
           (statements.empty() || runUnder(parents, {&commentsTable}, std::move(statements), none, error));
}

bool CStudentTermMarkComments::deleteTermComments(const std::wstring& markID, std::wstring& error)
{
    return commentsTable.remove(markID, error);
}

bool CStudentTermMarkComments::deleteAllTermComments(const std::vector<std::wstring>& markIDs, std::wstring& error)
{
    return markIDs.empty() || commentsTable.removeAll(Where::in("MarkID", markIDs), error);
}

bool CStudentTermMarkComments::readTermComments(const std::wstring& markID, termComments& record, std::wstring& error)
{
    std::optional<termComments> found;
    const bool read = markID.empty() || commentsTable.find(commentsTable.withKey(markID), found, error,
                                                           {.missingTable = MissingTable::isError});
    record = found.value_or(termComments{});
    return read;
}

bool CStudentTermMarkComments::readTermCommentsOfStudentInClass(const std::wstring& studentID,
                                                                const std::wstring& classID,
                                                                std::vector<termComments>& records, std::wstring& error,
                                                                WritesAsRead* kept)
{
    records.clear();
    const Where where{{"StudentID", studentID}, {"ClassID", classID}};
    return studentID.empty() || classID.empty() ||
           (kept ? commentsTable.selectKept(where, records, *kept, error)
                 : commentsTable.select(where, records, error));
}

bool CStudentTermMarkComments::readTermCommentsOfTerm(const std::wstring& termID,
                                                      const std::vector<std::wstring>& classIDs,
                                                      std::vector<termComments>& records, std::wstring& error)
{
    auto columns = commentsTable.dataColumnsExcept();
    columns.push_back(commentsTable.keyColumn());
    return commentsTable.select(Where{{"TermID", termID}} && Where::in("ClassID", classIDs), records, error, {columns});
}

bool CStudentTermMarkComments::checkTermCommentsExist(const std::wstring& markID, Presence& presence,
                                                      std::wstring& error)
{
    return commentsTable.probeKey(markID, presence, error);
}

std::wstring makeTermCommentsId(const std::wstring& termID, const std::wstring& studentID, const std::wstring& classID)
{
    return termID + beforeStudent + studentID + afterStudent + classID;
}

bool probeStudentTermMarkComments01Table(Presence& presence, std::wstring& error)
{
    return oldCommentsTable.probeTable(presence, error);
}

bool upgradeTermMarkCommentsTable(const Progress& progress, std::wstring& error)
{
    return upgradeTable(oldCommentsTable, commentsTable, parseTermCommentsId, progress, error);
}
