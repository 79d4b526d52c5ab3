/*
 * Writes the lines of a mark template and reads them back once marks are filled in. Both
 * directions use the same key table and header, so a change to either changes what is written and
 * what is accepted together. Reading checks each line against the sheet for the current choice,
 * and the first line that does not fit rejects the whole file.
 */
#include "Trelna/pages/marks/mark_template.h"

#include "Trelna/pages/marks/course_marks.h"
#include "platform/system/failure.h"
#include "platform/system/numbers.h"
#include "platform/system/text.h"
#include "platform/tovpub/csv.h"

#include <algorithm>

namespace {

using Fields = std::vector<std::wstring>;

/// The first lines say what the file is for: "Year,2026".
struct KeyLine {
    std::wstring name;
    // A pointer to the member, so that one table serves both to write the value and to compare it.
    std::wstring ClassChoice::*text;
};

const KeyLine keyLines[]{{L"Year", &ClassChoice::year},
                         {L"Term", &ClassChoice::termID},
                         {L"Class", &ClassChoice::classID},
                         {L"Course", &ClassChoice::courseText}};

/// The papers' columns follow these.
const Fields studentColumns{L"#", L"Name", L"Surname", L"Student ID"};

constexpr const wchar_t* corruptFile = L"invalid or corrupt file. Please use only a file exported from Trelna and "
                                       L"whose only changes are the student marks.";

Fields headerOf(const MarkTemplate& sheet)
{
    Fields header = studentColumns;
    for (const auto& paper : sheet.papers)
        header.push_back(paper.name);
    return header;
}

std::string lineOf(const Fields& fields)
{
    std::vector<std::string> narrow;
    std::ranges::transform(fields, std::back_inserter(narrow), toNarrow);
    return tovpub::csv::join_line(narrow);
}

// Appends to the fields, so the caller has to clear them between lines.
bool splitLine(const std::string& line, Fields& fields, std::wstring& error)
{
    std::vector<std::string> narrow;
    if (std::string reason; !tovpub::csv::split_line(line, narrow, reason))
        return fail(error, toWide(reason));
    std::ranges::transform(narrow, std::back_inserter(fields), toWide);
    return true;
}

/// A student's line that ends before the ID.
bool isCutOff(const Fields& fields)
{
    // With four student columns, a last line of "7,Ann" counts as cut off: it starts with a number
    // but has two fields.
    return !fields.empty() && fields.size() < studentColumns.size() && isAllDigits(fields.front());
}

/// Text may follow the number. A 0 has to be written out, since "absent" or a spreadsheet's "#REF!" reads as 0 too.
bool isValidMark(const MarkedPaper& paper)
{
    // Out of a total of 50, "45" and "0" pass, while "51", "-3" and "absent" do not.
    const double mark = toDouble(paper.mark);
    return (mark > 0 || trim(paper.mark).starts_with(L'0')) && mark <= toDouble(paper.total);
}

// Serves for one file: the keys seen, the header flag and the marks add up over the lines and are
// not reset. The sheet is held by reference and has to outlive the parser.
class Parser {
public:
    explicit Parser(const MarkTemplate& sheet) : sheet{sheet} {}

    bool parse(const std::vector<std::string>& lines, std::wstring& error)
    {
        // Text saved as UTF-16, for instance, has zero bytes between plain Latin letters.
        if (std::ranges::any_of(lines, [](const std::string& line) { return line.find('\0') != line.npos; }))
            return fail(error, corruptFile);
        // Declared outside the loop because the check for a cut-off end needs the last line's
        // fields.
        Fields fields;
        for (const auto& line : lines) {
            fields.clear();
            if (!splitLine(line, fields, error) || (!fields.empty() && !parseLine(fields, error)))
                return false;
        }
        // The keys form a set, so a repeated Year line does not make up for a missing Term.
        const bool complete = hasHeader && keysSeen.size() == std::size(keyLines) && !isCutOff(fields);
        return complete || fail(error, corruptFile);
    }

    std::vector<CMarks::mark> marks;

private:
    bool parseLine(const Fields& fields, std::wstring& error)
    {
        // The caller passes no empty line, so the first field exists. Key lines may come in any
        // order, and columns after the value are ignored.
        if (const auto key = std::ranges::find(keyLines, fields[0], &KeyLine::name); key != std::end(keyLines)) {
            keysSeen.insert(key->name);
            return (fields.size() > 1 && fields[1] == sheet.choice.*key->text) ||
                   fail(error, key->name + L" mis-match");
        }
        if (fields[0] == studentColumns[0])
            return parseHeader(fields, error);
        // Lines with fewer than four fields are skipped, among them the separator that
        // templateLines writes.
        return fields.size() < studentColumns.size() || parseStudent(fields, error);
    }

    bool parseHeader(const Fields& fields, std::wstring& error)
    {
        hasHeader = true;
        const Fields header = headerOf(sheet);
        // Finds the first expected column that is missing or different. If the papers are P1 and
        // P2 and the file stops after P1, this is P2. Extra columns at the end are accepted.
        const auto wrong = std::ranges::mismatch(header, fields).in1;
        if (wrong == header.end())
            return true;
        const bool isPaper = wrong - header.begin() >= std::ssize(studentColumns);
        return fail(error, L"Column mis-match for " + (isPaper ? *wrong : L"'" + *wrong + L"'"));
    }

    bool parseStudent(const Fields& fields, std::wstring& error)
    {
        const std::wstring& studentID = fields[studentColumns.size() - 1];
        // A copy of the sheet's papers, so that marks are checked against the totals of the course
        // and not against anything in the file.
        auto papers = sheet.papers;
        if (fields.size() < studentColumns.size() + papers.size())
            return studentID.empty() || fail(error, L"Marks don't match the Course papers for Student " + studentID);

        for (std::size_t column = studentColumns.size(); auto& paper : papers) {
            paper.mark = fields[column++];
            // One blank mark leaves the student out without an error, so a template returned half
            // filled still gives the marks of the finished rows.
            if (paper.mark.empty())
                return true;
            if (!isValidMark(paper))
                return fail(error, L"Invalid marks for Student " + studentID);
        }
        if (studentID.empty())
            return true;
        if (std::ranges::none_of(sheet.students, [&](const auto& line) { return line.student.studentID == studentID; }))
            return fail(error, L"The student " + studentID + L" is not part of the selected Class");
        // A student listed twice is added twice here; insertMissingMarks then keeps the first.
        marks.push_back(newMark(sheet.choice, studentID, std::move(papers)));
        return true;
    }

    const MarkTemplate& sheet;
    std::set<std::wstring> keysSeen;
    bool hasHeader = false;
};

} // namespace

std::vector<std::string> templateLines(const MarkTemplate& sheet)
{
    std::vector<std::string> lines;
    for (const auto& [name, text] : keyLines)
        lines.push_back(lineOf({name, sheet.choice.*text}));
    // Two empty fields separate the keys from the table.
    lines.push_back(lineOf(Fields(2)));

    const Fields header = headerOf(sheet);
    lines.push_back(lineOf(header));
    for (const auto& [number, student] : sheet.students) {
        Fields fields{number, student.name, student.surname, student.studentID};
        // Adds empty cells for the papers: with two papers each row has six fields. parseStudent
        // refuses a shorter row that has an ID.
        fields.resize(header.size());
        lines.push_back(lineOf(fields));
    }
    return lines;
}

bool parseTemplate(const std::vector<std::string>& lines, const MarkTemplate& sheet, std::vector<CMarks::mark>& marks,
                   std::wstring& error)
{
    // Cleared first and filled only after the whole file has passed, so a failure leaves no marks
    // from its earlier lines.
    marks.clear();
    Parser parser{sheet};
    if (std::wstring reason; !parser.parse(lines, reason))
        return fail(error, L"Parsing error: " + reason);
    marks = std::move(parser.marks);
    return true;
}
