/*
 * Collects sheets in memory and saves them as one workbook through libxlsxwriter. addSheet gives a
 * sheet a name that the format accepts and no other sheet has, which the later steps rely on.
 * saveBook lets writeBook build a draft in a temporary folder, where BookWriter fills the workbook
 * and keeps the first error, and then copies the finished draft to the wanted file. A failure
 * while building the workbook therefore leaves an existing file as it was.
 */
#include "platform/Sheetor/sheetor.h"

#include "platform/system/failure.h"
#include "platform/system/files.h"
#include "platform/system/text.h"
#include "platform/system/version.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <optional>

namespace {

using Sheets = std::vector<CSheetor::worksheet>;

/// libxlsxwriter prints numbers in the thread's locale, and a decimal comma would spoil the file.
class PlainLocale {
public:
    PlainLocale() = default;
    // A copy would restore the locale and free it a second time.
    PlainLocale(const PlainLocale&) = delete;
    PlainLocale& operator=(const PlainLocale&) = delete;
    ~PlainLocale()
    {
        // The thread has to leave the locale before it is freed.
        uselocale(previous);
        freelocale(plain);
    }

private:
    // The order of these two fields matters: the second one's initializer puts the first into use
    // and keeps the locale that it replaces.
    locale_t plain = newlocale(LC_ALL_MASK, "C", nullptr);
    locale_t previous = uselocale(plain);
};

/// The writer escapes control characters in cells only; anywhere else they would break the XML.
std::wstring withoutControlCharacters(std::wstring text)
{
    std::ranges::replace_if(
        text, [](wchar_t character) { return character < L' '; }, L' ');
    return text;
}

/// A sheet's name has 1 to 31 UTF-16 units, none of []:*?/\ and no apostrophe at either end.
std::wstring acceptableName(const std::wstring& wanted, const std::wstring& suffix)
{
    // Control characters turn into spaces before the trim, so a line break at the end disappears
    // instead of leaving a space.
    std::wstring name = trim(withoutControlCharacters(wanted)).substr(0, LXW_SHEETNAME_MAX);
    if (name.empty())
        name = L"Sheet";
    // The cut above counts wide characters, but the limit is in UTF-16 units of two bytes, and a
    // character such as an emoji takes two of them. The suffix is kept whole: with " (2)", a name
    // of 31 plain letters is cut to 27.
    while (toUtf16Bytes(name + suffix).size() / 2 > LXW_SHEETNAME_MAX)
        name.pop_back();
    name += suffix;

    std::ranges::replace_if(
        name,
        [](wchar_t character) {
            return contains(L"[]:*?/\\", {&character, 1});
        },
        L'_');
    // Comes after the cut, which may have moved an apostrophe to the end. The name is not empty at
    // this point, so front and back exist.
    for (wchar_t* end : {&name.front(), &name.back()})
        if (*end == L'\'')
            *end = L'_';
    return name;
}

/// Names must differ in more than case, and spreadsheet programs keep "History" for themselves.
bool isTaken(const std::wstring& name, const Sheets& sheets)
{
    const std::wstring lowered = toLower(name);
    return lowered == L"history" ||
           std::ranges::any_of(sheets, [&](const auto& sheet) { return toLower(sheet.name) == lowered; });
}

std::optional<double> plainNumber(const std::string& text)
{
    double number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, problem] = std::from_chars(text.data(), end, number, std::chars_format::fixed);
    // The whole text must be a number, so "12 kg", "1,5", "1e5" and an empty text are refused and
    // stay text. from_chars also accepts "inf" and "nan", which a cell cannot hold as numbers.
    if (problem != std::errc{} || stop != end || !std::isfinite(number))
        return std::nullopt;
    return number;
}

/// Fills a workbook and remembers the first thing that went wrong.
class BookWriter {
public:
    explicit BookWriter(lxw_workbook* book) : book{book}
    {
        for (lxw_format* header : {textHeader, numberHeader}) {
            format_set_bold(header);
            format_set_bottom(header, LXW_BORDER_THIN);
        }
        for (lxw_format* format : {numberHeader, wholeNumber, decimalNumber})
            format_set_align(format, LXW_ALIGN_RIGHT);
        format_set_num_format(decimalNumber, "0.00");
    }

    /// Writes the file, and frees the workbook.
    lxw_error write(const Sheets& sheets)
    {
        if (!sheets.empty())
            writeTitle(sheets.front().title);
        for (const auto& sheet : sheets)
            writeSheet(sheet);
        // Has to run after an error too, because it is what frees the workbook. It also writes the
        // file, so its own result counts.
        check(workbook_close(book));
        return firstError;
    }

private:
    // Work goes on after an error, but the first one is returned in the end, so a single cell that
    // the library refuses makes the save fail.
    void check(lxw_error result)
    {
        if (firstError == LXW_NO_ERROR)
            firstError = result;
    }

    void writeTitle(const std::wstring& title)
    {
        std::string text = toNarrow(withoutControlCharacters(title));
        lxw_doc_properties properties{.title = text.data()};
        check(workbook_set_properties(book, &properties));
    }

    void writeSheet(const CSheetor::worksheet& sheet)
    {
        lxw_worksheet* target = workbook_add_worksheet(book, toNarrow(sheet.name).c_str());
        // The library also returns null for a name that is invalid or used twice. addSheet has
        // ruled those out, so lack of memory is the cause reported.
        if (!target)
            return check(LXW_ERROR_MEMORY_MALLOC_FAILED);
        writeHeaders(target, sheet.columns);
        for (std::size_t row = 0; row < sheet.rows.size(); ++row)
            for (std::size_t column = 0; column < sheet.rows[row].size(); ++column) {
                // A row may be longer than the list of columns, and its extra cells are written as
                // text.
                const auto kind = column < sheet.columns.size() ? sheet.columns[column].kind : CSheetor::text;
                // Row 0 belongs to the headers, so the first row of data goes into row 1.
                writeCell(target, row + 1, column, kind, toNarrow(sheet.rows[row][column]));
            }
    }

    void writeHeaders(lxw_worksheet* target, const std::vector<CSheetor::column>& columns)
    {
        for (std::size_t index = 0; index < columns.size(); ++index) {
            // Binds by position, so the names must follow the order of the fields in
            // CSheetor::column.
            const auto& [width, kind, header] = columns[index];
            check(worksheet_set_column(target, index, index, width, nullptr));
            check(worksheet_write_string(target, 0, index, toNarrow(header).c_str(),
                                         kind == CSheetor::text ? textHeader : numberHeader));
        }
        // Keeps the header row in view while the rows below it scroll.
        worksheet_freeze_panes(target, 1, 0);
    }

    void writeCell(lxw_worksheet* target, lxw_row_t row, lxw_col_t column, CSheetor::columnKind kind,
                   const std::string& text)
    {
        if (kind == CSheetor::text)
            return check(worksheet_write_string(target, row, column, text.c_str(), nullptr));

        // The format is used for text that is not a number as well, so such a cell lines up with
        // the rest of its column.
        lxw_format* format = kind == CSheetor::decimalNumber ? decimalNumber : wholeNumber;
        if (const auto number = plainNumber(text))
            check(worksheet_write_number(target, row, column, *number, format));
        else
            check(worksheet_write_string(target, row, column, text.c_str(), format));
    }

    // Must stay the first field: the formats below are created from it, before the constructor's
    // body sets them up.
    lxw_workbook* book;
    lxw_format* textHeader = workbook_add_format(book);
    lxw_format* numberHeader = workbook_add_format(book);
    lxw_format* wholeNumber = workbook_add_format(book);
    lxw_format* decimalNumber = workbook_add_format(book);
    lxw_error firstError = LXW_NO_ERROR;
};

lxw_error writeBook(const Sheets& sheets, const std::filesystem::path& file)
{
    // Has to last until the workbook is closed, since that is when the numbers are printed into
    // the file.
    const PlainLocale locale;
    // The library's own temporary files go beside the draft. The string is a variable because the
    // options hold a pointer into it.
    std::string workFolder = file.parent_path();
    lxw_workbook_options options{.tmpdir = workFolder.data()};
    lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
    return book ? BookWriter{book}.write(sheets) : LXW_ERROR_MEMORY_MALLOC_FAILED;
}

} // namespace

void CSheetor::addSheet(worksheet sheet)
{
    std::wstring name = acceptableName(sheet.name, L"");
    // Each try starts from the wanted name, so suffixes do not pile up: three sheets called
    // "Marks" become "Marks", "Marks (2)" and "Marks (3)". A single sheet called "History" becomes
    // "History (2)".
    for (int number = 2; isTaken(name, sheets); ++number)
        name = acceptableName(sheet.name, L" (" + std::to_wstring(number) + L")");
    sheet.name = std::move(name);
    sheets.push_back(std::move(sheet));
}

bool CSheetor::saveBook(const std::wstring& fileName, std::wstring& error) const
{
    const TempFolder folder{L"Sheetor"};
    if (folder.path().empty())
        return fail(error, L"A temporary folder for the workbook could not be created");

    const auto draft = folder.file(L"book.xlsx");
    if (const lxw_error result = writeBook(sheets, draft); result != LXW_NO_ERROR)
        return fail(error, L"The workbook could not be written: " + toWide(lxw_strerror(result)));

    std::string contents;
    // The target is first touched here, when the complete draft is already in memory.
    return readFile(draft, contents, error) && writeFile(toPath(fileName), contents, error);
}

std::wstring CSheetor::GetVersion()
{
    return L"Tarnwick Workbook Writer " + std::wstring{libraryVersion};
}

std::wstring CSheetor::GetVersion_SimpleXlsx()
{
    return L"libxlsxwriter " + toWide(lxw_version());
}
