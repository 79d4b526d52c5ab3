/*
 * Checks the mark sheet that is exported for a class and course and read back once filled in. One
 * sheet serves as the source of the exported lines and as the measure for the parser, which takes
 * students, papers and totals from it and the marks from the file. A file either gives its
 * filled-in lines or fails as a whole with one message.
 */
#include "Trelna/pages/marks/mark_template.h"
#include "platform/system/text.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

// The commas in the course, a paper and a surname force quoted fields, and the accented letters
// test the conversion to and from narrow text.
const MarkTemplate sheet{{L"2026", L"2026 Term 1", L"2026 Form 1 A", L"Art, Design (ART)"},
                         {{L"Theory", L"", L"80.0", L"40.0"}, {L"Život, kresba", L"", L"20.0", L"60.0"}},
                         {{L"1", {L"S1", L"Łukasz", L"Smith, Jr."}}, {L"2", {L"S2", L"Ann", L"Li"}}}};

// The line with a lone comma parts the keys from the table of marks.
const std::string keys = "Year,2026\nTerm,2026 Term 1\nClass,2026 Form 1 A\nCourse,\"Art, Design (ART)\"\n,\n";
const std::string header = "#,Name,Surname,Student ID,Theory,\"Život, kresba\"\n";
const std::string goodLine = "1,Łukasz,\"Smith, Jr.\",S1,80,0\n";

// For files that must parse: gives the students whose marks were taken, in the order of the file.
std::vector<std::wstring> studentsIn(const std::string& file)
{
    std::vector<CMarks::mark> marks;
    std::wstring error;
    EXPECT_TRUE(parseTemplate(split(file, '\n'), sheet, marks, error)) << error;
    std::vector<std::wstring> studentIDs;
    for (const auto& mark : marks)
        studentIDs.push_back(mark.StudentID);
    return studentIDs;
}

TEST(MarkTemplate, HasALineForEachStudentAndImportsNothingUntilItIsFilledIn)
{
    const std::string file = join(templateLines(sheet), "\n");
    EXPECT_EQ(file, keys + header + "1,Łukasz,\"Smith, Jr.\",S1,,\n2,Ann,Li,S2,,");
    EXPECT_THAT(studentsIn(file), testing::IsEmpty());
}

TEST(MarkTemplate, GivesTheMarksAsWrittenWithTheCoursesPapers)
{
    std::vector<CMarks::mark> marks;
    std::wstring error;
    // The student is found by ID alone, as both names are blank. Text after a number stays in the
    // mark, the field beyond the last paper is ignored, and totals and percentages come from the
    // sheet.
    ASSERT_TRUE(parseTemplate(split(keys + header + "2,,,S2,12.5 resit,20,extra", '\n'), sheet, marks, error)) << error;
    const CMarks::mark expected{
        .MarkID = L"2026 Term 1 <Art, Design (ART)> S2 <2026 Form 1 A>",
        .TermID = L"2026 Term 1",
        .StudentID = L"S2",
        .ClassID = L"2026 Form 1 A",
        .course = {L"Art, Design",
                   L"ART",
                   {{L"Theory", L"12.5 resit", L"80.0", L"40.0"}, {L"Život, kresba", L"20", L"20.0", L"60.0"}}}};
    EXPECT_THAT(marks, ElementsAre(expected));
}

TEST(MarkTemplate, SkipsLinesWithoutEveryMarkInAnyOrderOfLines)
{
    // Header and keys may follow the marks. Lines with a blank mark, without an ID or with too few
    // fields to be a student's are passed over without an error.
    EXPECT_THAT(studentsIn(goodLine + header + "2,Ann,Li,S2,50,\n3,No,ID,,1,1\n,,,\na note\n" + keys),
                ElementsAre(L"S1"));
    // A spreadsheet makes all lines equally long.
    EXPECT_THAT(studentsIn(replaceAll(keys, "\n", ",,,,\n") + header + goodLine), ElementsAre(L"S1"));
}

TEST(MarkTemplate, GivesNothingOfAFileThatDoesNotFit)
{
    const std::string corrupt = "invalid or corrupt file. Please use only a file exported from Trelna and whose only "
                                "changes are the student marks.";
    const std::string good = keys + header + goodLine;
    // The explicit length 9 keeps the zero bytes in the string. Most cases add one bad line to a
    // good file, whose marks 80 and 0 lie on the limits; 20.5 is refused because that paper is out
    // of 20.
    const std::pair<std::string, std::string> cases[]{
        {"", corrupt},
        {std::string{"PK\3\4\0\0,\"\xFF", 9}, corrupt},
        {good + std::string(8, '\0'), corrupt},
        {keys + goodLine, corrupt},
        {good.substr(good.find("Term,")), corrupt},
        {good + "2,Ann,L", corrupt},
        {good + "2,\"An", "A quoted field has no closing quote"},
        {good + "2,Ann,Li,S2,50", "Marks don't match the Course papers for Student S2"},
        {"Year", "Year mis-match"},
        {replaceAll(good, "Term 1", "Term 2"), "Term mis-match"},
        {replaceAll(good, "Form 1 A", "Form 1 B"), "Class mis-match"},
        {replaceAll(good, "(ART)", "(AD)"), "Course mis-match"},
        {keys + "#", "Column mis-match for 'Name'"},
        {keys + "#,Name,Family,Student ID", "Column mis-match for 'Surname'"},
        {keys + "#,Name,Surname", "Column mis-match for 'Student ID'"},
        {keys + "#,Name,Surname,Student ID,Theory", "Column mis-match for Život, kresba"},
        {good + "2,Ann,Li,S2,-1,5", "Invalid marks for Student S2"},
        {good + "2,Ann,Li,S2,1,20.5", "Invalid marks for Student S2"},
        {good + "2,Ann,Li,S2,abc,5", "Invalid marks for Student S2"},
        {good + "2,Ann,Li,S2,5, ", "Invalid marks for Student S2"},
        {good + "3,Bo,Ito,S3,1,1", "The student S3 is not part of the selected Class"},
    };
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file);
        std::vector<CMarks::mark> marks;
        std::wstring error;
        EXPECT_FALSE(parseTemplate(split(file, '\n'), sheet, marks, error));
        EXPECT_EQ(toNarrow(error), "Parsing error: " + message);
        // The good line before the bad one must not come through either.
        EXPECT_TRUE(marks.empty());
    }
}

} // namespace
