#pragma once

#include "Trelna/pages/common/class_chooser.h"
#include "Trelna/tables/marks/marks.h"

// The CSV file in which a class's marks for one course are captured offline. Nothing here opens a window or a file.

struct MarkTemplate {
    struct Line {
        std::wstring number;
        CClass::student student;
    };

    ClassChoice choice;
    std::vector<MarkedPaper> papers; ///< The course's, without marks.
    std::vector<Line> students;
};

std::vector<std::string> templateLines(const MarkTemplate& sheet);

/// The marks of the students who have one for every paper, in the file's order and without stamps. A file that does
/// not fit the template gives none; the error text then begins with "Parsing error: ".
bool parseTemplate(const std::vector<std::string>& lines, const MarkTemplate& sheet, std::vector<CMarks::mark>& marks,
                   std::wstring& error);
