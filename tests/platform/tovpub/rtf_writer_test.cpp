/*
 * Tests writeRtf mainly by round trip: RTF is read into one document, written out, and read again
 * into a second one that must match. Paragraphs are reduced to text, list style and alignment so
 * that whole documents compare at once, while fonts, sizes and colours are looked up by word.
 * Because the reader takes part in both halves, expected values are also spelled out, as two
 * equally wrong readings would agree with each other.
 */
#include "platform/tovpub/rtf_reader.h"
#include "platform/tovpub/rtf_writer.h"

#include <gmock/gmock.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <fstream>
#include <sstream>

namespace {

using namespace testing;

// Binary mode keeps the line endings as stored. A file that cannot be opened gives an empty
// string, which then shows up as a mismatch in the paragraphs.
std::string fixture(const char* name)
{
    std::ifstream file{std::string{FIXTURES} + "/" + name, std::ios::binary};
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

/// What a reader of the document sees of each paragraph.
struct Paragraph {
    std::string text;
    // Undefined stands for a paragraph outside any list.
    QTextListFormat::Style list = QTextListFormat::ListStyleUndefined;
    Qt::Alignment alignment;

    bool operator==(const Paragraph&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Paragraph. It makes a failed comparison print readable values.
void PrintTo(const Paragraph& paragraph, std::ostream* stream)
{
    *stream << '"' << paragraph.text << "\" list " << paragraph.list << " alignment " << paragraph.alignment;
}

std::vector<Paragraph> paragraphsOf(const QTextDocument& document)
{
    std::vector<Paragraph> paragraphs;
    // Even an empty document has one block, so the result always holds at least one paragraph. The
    // mask drops vertical alignment flags, which would otherwise take part in the comparison.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        paragraphs.push_back(
            {block.text().toStdString(),
             block.textList() ? block.textList()->format().style() : QTextListFormat::ListStyleUndefined,
             block.blockFormat().alignment() & Qt::AlignHorizontal_Mask});
    return paragraphs;
}

class RtfWriterTest : public Test {
protected:
    /// Writes the document and reads what was written into `copy`.
    std::string roundTrip(const QTextDocument& original)
    {
        // The RTF is returned as well, for tests that check the written characters themselves.
        // Each call replaces what the copy held before.
        const std::string rtf = writeRtf(original);
        readRtf(rtf, copy);
        return rtf;
    }

    QTextCharFormat formatIn(const QTextDocument& document, const char* word)
    {
        // A missing word is reported here, since its empty format would satisfy checks such as
        // "not italic".
        const auto cursor = document.find(QString::fromUtf8(word));
        EXPECT_FALSE(cursor.isNull()) << word;
        return cursor.charFormat();
    }

    QTextDocument document;
    QTextDocument copy;
};

TEST_F(RtfWriterTest, WhatItWritesReadsBackWithItsParagraphsListsAndCharacters)
{
    // Each list item repeats \pard and its own \pn group, so the reader has to join neighbouring
    // items of the same kind into one list.
    readRtf(R"({\rtf1\ansi{\fonttbl{\f0 Calibri;}{\f1 Consolas;}}{\colortbl;\red0\green130\blue210;})"
            R"(\pard\qc{\b Bold} {\i italic} {\ul under} {\strike gone} {\cf1 blue} {\f1\fs32 big}\par)"
            R"(\pard Dvo\u345?\u225?k \u923?\u941?\u958?\u951? \{a\\b\}\tab x\line y\par)"
            R"(\pard{\pntext\'95\tab}{\*\pn\pnlvlblt{\pntxtb\'95}}one\par)"
            R"(\pard{\pntext\'95\tab}{\*\pn\pnlvlblt{\pntxtb\'95}}two\par)"
            R"(\pard{\pntext 1.\tab}{\*\pn\pnlvlbody\pndec{\pntxta.}}first\par)"
            R"(\pard{\pntext 2.\tab}{\*\pn\pnlvlbody\pndec{\pntxta.}}second\par)"
            R"(\pard\qj\li720 indented})",
            document);
    const std::string rtf = roundTrip(document);

    // Text beyond ASCII must be written as escapes. The cast is needed where char is signed,
    // because a byte such as C5 would be negative there and pass the test.
    EXPECT_TRUE(std::ranges::all_of(rtf, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) << rtf;
    EXPECT_EQ(paragraphsOf(copy), paragraphsOf(document));
    using Style = QTextListFormat::Style;
    // These values come from the RTF above rather than from the first document. \line is a break
    // within the paragraph, so it appears as U+2028 and adds no entry.
    EXPECT_THAT(
        paragraphsOf(copy),
        ElementsAre(Field(&Paragraph::alignment, Qt::AlignHCenter),
                    Field(&Paragraph::text, "Dvořák Λέξη {a\\b}\tx\u2028y"), Field(&Paragraph::list, Style::ListDisc),
                    Field(&Paragraph::list, Style::ListDisc), Field(&Paragraph::list, Style::ListDecimal),
                    Field(&Paragraph::list, Style::ListDecimal),
                    AllOf(Field(&Paragraph::text, "indented"), Field(&Paragraph::alignment, Qt::AlignJustify))));
    // The third and fourth paragraphs are the two bullets. Equal styles would not reveal that each
    // had ended up in a list of its own, so the list objects are compared.
    EXPECT_EQ(copy.begin().next().next().textList(), copy.begin().next().next().next().textList()) << "one list";
    EXPECT_EQ(copy.lastBlock().blockFormat().leftMargin(), document.lastBlock().blockFormat().leftMargin());

    EXPECT_EQ(formatIn(copy, "Bold").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatIn(copy, "italic").fontItalic());
    EXPECT_TRUE(formatIn(copy, "under").fontUnderline());
    EXPECT_TRUE(formatIn(copy, "gone").fontStrikeOut());
    EXPECT_EQ(formatIn(copy, "blue").foreground().color(), QColor(0, 130, 210));
    // \fs32 counts half-points, which makes 16 points.
    EXPECT_EQ(formatIn(copy, "big").fontPointSize(), 16);
    // Only the first family is compared, as the reader may add a substitute after it.
    EXPECT_EQ(formatIn(copy, "big").fontFamilies().toStringList().value(0), "Consolas");
    EXPECT_EQ(formatIn(copy, "Bold").fontFamilies().toStringList().value(0), "Calibri");
    // Shows that bold ended with its own word and did not run on into the next.
    EXPECT_EQ(formatIn(copy, "italic").fontWeight(), QFont::Normal);
}

TEST_F(RtfWriterTest, AnEmptyDocumentStaysEmptyAndTextWithoutAFontTakesTheDefault)
{
    QFont font{"Calibri"};
    font.setPointSize(9);
    document.setDefaultFont(font);
    // An empty document must not gain a paragraph or text on the way through.
    roundTrip(document);
    EXPECT_TRUE(copy.isEmpty());

    document.setPlainText("plain");
    const std::string rtf = roundTrip(document);
    // Plain text carries no font of its own, so font and size come from the document's default: 9
    // points are written as \fs18, and Calibri takes the first place in the font table.
    EXPECT_THAT(rtf, HasSubstr("{\\f0\\fs18 plain}"));
    EXPECT_EQ(formatIn(copy, "plain").fontFamilies().toStringList().value(0), "Calibri");
}

TEST_F(RtfWriterTest, ReadsWhatAWordProcessorWroteAndKeepsItsStylesAndLists)
{
    readRtf(fixture("weekly-plan.rtf"), document);
    // The same expectations run twice. The first pass checks the fixture as read and ends by
    // filling the copy, which the second pass then checks.
    for (const QTextDocument* read : {&document, &copy}) {
        using Style = QTextListFormat::Style;
        EXPECT_THAT(
            paragraphsOf(*read),
            ElementsAre(
                Field(&Paragraph::text, "Week 3: Fractions"),
                Field(&Paragraph::text, "Pupils compare equivalent fractions and simplify them. "
                                        "Dvořák, Ελληνικά."),
                AllOf(Field(&Paragraph::text, "Halves and quarters"), Field(&Paragraph::list, Style::ListDisc)),
                AllOf(Field(&Paragraph::text, "Thirds"), Field(&Paragraph::list, Style::ListDisc)),
                AllOf(Field(&Paragraph::text, "Warm-up"), Field(&Paragraph::list, Style::ListDecimal)),
                AllOf(Field(&Paragraph::text, "Group work"), Field(&Paragraph::list, Style::ListDecimal)),
                AllOf(Field(&Paragraph::text, "Homework on page 12"), Field(&Paragraph::alignment, Qt::AlignHCenter))));
        // The search ignores case, so this would match "fractions" in the body too. It finds the
        // bold heading because that comes first.
        EXPECT_EQ(formatIn(*read, "Fractions").fontWeight(), QFont::Bold);
        EXPECT_TRUE(formatIn(*read, "equivalent").fontItalic());
        EXPECT_TRUE(formatIn(*read, "simplify").fontUnderline());
        EXPECT_FALSE(formatIn(*read, "Pupils").fontItalic());
        EXPECT_EQ(formatIn(*read, "Homework").fontPointSize(), 16);
        // Must stay at the end of the first pass, as the copy is still empty until then.
        if (read == &document)
            roundTrip(document);
    }
}

} // namespace
