#pragma once

#include <string>
#include <vector>

/// Writes .xlsx workbooks.
class CSheetor {
public:
    /// In a column of numbers, a cell that is not a plain number ("-", "=1+1") stays a text.
    enum columnKind { text = 0, wholeNumber = 2, decimalNumber = 3 };

    struct column {
        int width = 10; ///< In characters.
        columnKind kind = text;
        std::wstring header;
    };

    struct worksheet {
        std::wstring name;  ///< Altered where the format refuses it, or another sheet has it.
        std::wstring title; ///< The first sheet's title is the document's.
        std::vector<column> columns;
        std::vector<std::vector<std::wstring>> rows;
    };

    void addSheet(worksheet sheet);

    /// The file is not touched until the whole workbook has been put together.
    bool saveBook(const std::wstring& fileName, std::wstring& error) const;

    static std::wstring GetVersion();

    /// The name and version of the writer beneath this class.
    static std::wstring GetVersion_SimpleXlsx();

private:
    std::vector<worksheet> sheets;
};
