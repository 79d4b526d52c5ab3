#include "Trelna/tables/school.h"

#include "Trelna/core/blob_store.h"
#include "Trelna/core/stored_list.h"
#include "Trelna/core/texts.h"
#include "Trelna/tables/common/raw_table.h"

#include <algorithm>

template <class Archive>
void serialize(Archive& archive, CSchool::paymentOption& option)
{
    archive(option.title, option.details);
}

namespace {

using School = CSchool::school;
using Stream = CSchool::stream;
using Programme = CSchool::programme;

const RawTable schoolTable{schoolTableSchema(), MissingTable::isError};

constexpr std::pair<const char*, std::wstring School::*> contactColumns[] = {
    {"Email", &School::email},       {"Website", &School::website}, {"Address", &School::address},
    {"PostalAd", &School::postalAd}, {"Phone1", &School::phone1},   {"Phone2", &School::phone2},
};
constexpr const char* streamsColumn = "Streams";
constexpr const char* programmesColumn = "Programmes";
constexpr const char* paymentOptionsColumn = "SchoolInfo1";

constexpr const wchar_t* logoPrefix = L"sch";

// A stream's line is "name$scheme", and a programme's "name (ID)$scheme".

std::wstring headOf(const std::wstring& line)
{
    return line.substr(0, line.find(L'$'));
}

std::wstring schemeOf(const std::wstring& line)
{
    const auto separator = line.rfind(L'$');
    return separator == line.npos ? L"" : line.substr(separator + 1);
}

std::vector<Stream> parseStreams(const std::wstring& text)
{
    std::vector<Stream> streams;
    for (const auto& line : split(text, L'\n'))
        if (!line.empty())
            streams.push_back({headOf(line), schemeOf(line)});
    return streams;
}

std::vector<Programme> parseProgrammes(const std::wstring& text)
{
    std::vector<Programme> programmes;
    for (const auto& line : split(text, L'\n'))
        if (const std::wstring head = headOf(line); !head.empty())
            programmes.push_back({textBeforeParenthesis(head), textInParentheses(head), schemeOf(line)});
    return programmes;
}

template <class Entry>
/// Unless one of the uses has rows, where there are uses.
bool writeLines(const std::wstring& schoolID, const char* column, const std::vector<Entry>& entries, auto head,
                std::wstring& error, const std::vector<RowsOf>& uses = {}, std::vector<int>* counts = nullptr)
{
    std::vector<std::wstring> lines;
    for (const Entry& entry : entries)
        lines.push_back(std::invoke(head, entry) + L"$" + entry.gradingScheme);
    const ColumnValues values{{column, join(lines, L"\n")}};
    return counts ? schoolTable.updateUnused(schoolID, values, uses, *counts, error)
                  : schoolTable.updateValues(schoolID, values, error);
}

bool writeStreams(const School& school, std::wstring& error, const std::vector<RowsOf>& uses = {},
                  std::vector<int>* counts = nullptr)
{
    return writeLines(school.schoolID, streamsColumn, school.streams, &Stream::name, error, uses, counts);
}

bool writeProgrammes(const School& school, std::wstring& error, const std::vector<RowsOf>& uses = {},
                     std::vector<int>* counts = nullptr)
{
    return writeLines(school.schoolID, programmesColumn, school.programmes, &Programme::displayText, error, uses,
                      counts);
}

bool checkFitsLine(const std::wstring& what, const std::wstring& text, std::wstring& error)
{
    return text.find_first_of(L"$\n") == text.npos || fail(error, what + L" cannot contain \"$\" or a line break");
}

bool checkFitsProgrammeHead(const std::wstring& what, const std::wstring& text, std::wstring& error)
{
    return checkFitsLine(what, text, error) &&
           (text.find_first_of(L"()") == text.npos || fail(error, what + L" cannot contain parentheses"));
}

bool checkGradingId(const std::wstring& gradingID, std::wstring& error)
{
    return checkFitsLine(L"Grading scheme name", gradingID, error);
}

auto isProgramme(const std::wstring& name, const std::wstring& id)
{
    return [=](const Programme& programme) { return programme.name == name && programme.id == id; };
}

template <class Entry>
bool countOfGradingScheme(std::vector<Entry> School::*entries, const std::wstring& gradingID, int& count,
                          std::wstring& error)
{
    error.clear();
    School school;
    const bool read = CSchool::readSchoolInformation(school, error);
    count = static_cast<int>(std::ranges::count(school.*entries, gradingID, &Entry::gradingScheme));
    return read;
}

} // namespace

std::wstring CSchool::programme::displayText() const
{
    return nameWithId(name, id);
}

bool CSchool::readSchoolInformation(school& record, std::wstring& error)
{
    Rows rows;
    if (!schoolTable.selectRows({}, rows, error))
        return false;
    if (rows.size() != 1)
        return fail(error, unexpectedResults);

    const Row& row = rows.front();
    record = {valueOf(row, schoolTable.keyColumn())};
    for (const auto& [column, member] : contactColumns)
        record.*member = valueOf(row, column);
    if (const std::wstring options = valueOf(row, paymentOptionsColumn);
        !options.empty() && !loadStoredList(record.paymentOptions, options, error))
        return false;
    record.streams = parseStreams(valueOf(row, streamsColumn));
    record.programmes = parseProgrammes(valueOf(row, programmesColumn));
    return true;
}

bool CSchool::saveSchoolInformation(const school& record, bool logoChanged, const std::filesystem::path& logoFile,
                                    const Progress& progress, std::wstring& error)
{
    ColumnValues values;
    for (const auto& [column, member] : contactColumns)
        values.push_back({column, record.*member});
    if (!saveStoredList(record.paymentOptions, values.emplace_back(ColumnValue{paymentOptionsColumn}).value, error))
        return false;

    if (!writeWithProgress(progress, values.size(),
                           [&] { return schoolTable.updateValues(record.schoolID, values, error); }))
        return false;
    if (!logoChanged)
        return true;
    std::wstring ignored;
    createBlobTable(ignored);
    return putFileAsBlob(logoPrefix, record.schoolID, logoFile, error);
}

bool CSchool::fetchLogo(const std::wstring& schoolID, const std::filesystem::path& targetFile, std::wstring& error)
{
    return getBlobToFile(logoPrefix, schoolID, targetFile, error);
}

bool CSchool::countStreamsOfGradingScheme(const std::wstring& gradingID, int& count, std::wstring& error)
{
    return countOfGradingScheme(&school::streams, gradingID, count, error);
}

bool CSchool::countProgrammesOfGradingScheme(const std::wstring& gradingID, int& count, std::wstring& error)
{
    return countOfGradingScheme(&school::programmes, gradingID, count, error);
}

RowsOf CSchool::streamsOfGradingScheme(const std::wstring& gradingID)
{
    return {&schoolTable, Where::hasLineEnding({streamsColumn, L"$" + gradingID})};
}

RowsOf CSchool::programmesOfGradingScheme(const std::wstring& gradingID)
{
    return {&schoolTable, Where::hasLineEnding({programmesColumn, L"$" + gradingID})};
}

bool CSchool::addStream(const std::wstring& name, const std::wstring& gradingID, std::wstring& error)
{
    school record;
    if (!checkFitsLine(L"Stream name", name, error) || !checkGradingId(gradingID, error) ||
        !readSchoolInformation(record, error))
        return false;
    if (std::ranges::count(record.streams, name, &stream::name))
        return fail(error, L"Stream name is not unique");
    record.streams.push_back({name, gradingID});
    return writeStreams(record, error);
}

bool CSchool::updateStream(const std::wstring& name, const std::wstring& gradingID, std::wstring& error)
{
    school record;
    if (!checkGradingId(gradingID, error) || !readSchoolInformation(record, error))
        return false;
    if (const auto found = std::ranges::find(record.streams, name, &stream::name); found != record.streams.end())
        found->gradingScheme = gradingID;
    return writeStreams(record, error);
}

bool CSchool::deleteStream(const std::wstring& name, std::wstring& error)
{
    std::vector<int> counts;
    return deleteUnusedStream(name, {}, counts, error);
}

bool CSchool::deleteUnusedStream(const std::wstring& name, const std::vector<RowsOf>& uses, std::vector<int>& counts,
                                 std::wstring& error)
{
    counts.assign(uses.size(), 0);
    if (name.empty())
        return true;
    school record;
    if (!readSchoolInformation(record, error))
        return false;
    std::erase_if(record.streams, [&](const stream& entry) { return entry.name == name; });
    return writeStreams(record, error, uses, &counts);
}

bool CSchool::addProgramme(const std::wstring& name, const std::wstring& programmeID, const std::wstring& gradingID,
                           std::wstring& error)
{
    school record;
    if (!checkFitsProgrammeHead(L"Programme name", name, error) ||
        !checkFitsProgrammeHead(L"Programme ID", programmeID, error) || !checkGradingId(gradingID, error) ||
        !readSchoolInformation(record, error))
        return false;
    if (std::ranges::count(record.programmes, programmeID, &programme::id))
        return fail(error, L"Programme ID is not unique");
    record.programmes.push_back({name, programmeID, gradingID});
    return writeProgrammes(record, error);
}

bool CSchool::updateProgramme(const std::wstring& name, const std::wstring& programmeID, const std::wstring& gradingID,
                              std::wstring& error)
{
    school record;
    if (!checkGradingId(gradingID, error) || !readSchoolInformation(record, error))
        return false;
    if (const auto found = std::ranges::find_if(record.programmes, isProgramme(name, programmeID));
        found != record.programmes.end())
        found->gradingScheme = gradingID;
    return writeProgrammes(record, error);
}

bool CSchool::deleteProgramme(const std::wstring& displayText, std::wstring& error)
{
    std::vector<int> counts;
    return deleteUnusedProgramme(displayText, {}, counts, error);
}

bool CSchool::deleteUnusedProgramme(const std::wstring& displayText, const std::vector<RowsOf>& uses,
                                    std::vector<int>& counts, std::wstring& error)
{
    counts.assign(uses.size(), 0);
    if (displayText.empty())
        return true;
    school record;
    if (!readSchoolInformation(record, error))
        return false;
    std::erase_if(record.programmes, isProgramme(textBeforeParenthesis(displayText), textInParentheses(displayText)));
    return writeProgrammes(record, error, uses, &counts);
}
