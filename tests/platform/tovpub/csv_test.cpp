/*
 * Checks the CSV helpers in both directions: joined records must land on disk as exact bytes and
 * come back as the same fields, and files in looser dialects must still split as expected.
 * recordsOf chains read and split_line, so a test can compare a whole file with nested lists of
 * fields.
 */
#include "platform/tovpub/csv.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

namespace csv = tovpub::csv;
using testing::ElementsAre;
using Texts = std::vector<std::string>;

namespace {

std::vector<Texts> recordsOf(const std::filesystem::path& file)
{
    Texts lines;
    std::string error;
    // EXPECT rather than ASSERT, because the fatal macros need a function that returns void.
    EXPECT_TRUE(csv::read(file, lines, error)) << error;
    std::vector<Texts> records;
    for (const auto& line : lines)
        EXPECT_TRUE(csv::split_line(line, records.emplace_back(), error)) << error;
    return records;
}

TEST(Csv, QuotesOnlyWhatNeedsItAndReadsItBack)
{
    const Texts first{"Łukasz", " a ", "Smith, Jr.", "\"Bo\"", "two\r\nlines", ""};
    const Texts second{"", ""};
    const auto file = scratchPath(L"Dvořák į.csv");
    std::string error;
    ASSERT_TRUE(csv::write(file, {csv::join_line(first), csv::join_line(second)}, error)) << error;

    // A comma, quote or line break forces quoting, while spaces and accents do not. Quotes inside
    // are doubled, and two empty fields leave a lone comma.
    EXPECT_EQ(contentsOf(file), "Łukasz, a ,\"Smith, Jr.\",\"\"\"Bo\"\"\",\"two\r\nlines\",\r\n,\r\n");
    EXPECT_THAT(recordsOf(file), ElementsAre(first, second));
}

TEST(Csv, ReadsWhatOtherProgramsWrite)
{
    // The byte order mark is dropped, a blank line is a record without fields, and the lone byte
    // EB, which is not valid UTF-8, still reads as ë.
    EXPECT_THAT(recordsOf(scratchFile(L"a.csv", "\xEF\xBB\xBF\"a\",b\n\nZo\xEB,5\" nail\r\n\"\",end")),
                ElementsAre(Texts{"a", "b"}, Texts{}, Texts{"Zoë", "5\" nail"}, Texts{"", "end"}));
    EXPECT_THAT(recordsOf(scratchFile(L"empty.csv", "")), testing::IsEmpty());

    // The explicit length keeps the zero byte, where a plain literal would end.
    const std::string binary{"a\0b", 3};
    EXPECT_THAT(recordsOf(scratchFile(L"b.csv", binary)), ElementsAre(Texts{binary}));
}

TEST(Csv, ReportsFailures)
{
    Texts texts;
    std::string split, read, write;
    // The doubled quote stands for one literal quote, so the field is never closed.
    EXPECT_FALSE(csv::split_line("a,\"b\"\"", texts, split));
    EXPECT_FALSE(csv::read(scratchPath(L"missing.csv"), texts, read));
    EXPECT_FALSE(csv::write(scratchPath(L"missing") / "a.csv", {"a"}, write));
    EXPECT_THAT((Texts{split, read, write}), testing::Each(testing::Not("")));
}

} // namespace
