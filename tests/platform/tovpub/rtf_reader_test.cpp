/*
 * Feeds short RTF bodies to readRtf and checks the QTextDocument that results: first the plain
 * text, then character formats, then alignment and lists. The fixture wraps each body in the same
 * header and parses it into one shared document, which each read replaces. The lookup helpers
 * search that document by word, so they describe the latest read only.
 */
#include "platform/tovpub/rtf_reader.h"

#include <gmock/gmock.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {

class RtfReaderTest : public testing::Test {
protected:
    std::wstring read(const std::string& body)
    {
        // The header fixes what the bodies refer to: font 0 is the default, font 1 has charset
        // 238, and colour 1 follows an empty entry 0. The charset matters for bytes such as \'a3,
        // which must become Ł in font 1 although the document's code page is 1252.
        readRtf(R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fnil Calibri;}{\f1\fcharset238 Segoe UI;}})"
                R"({\colortbl ;\red0\green130\blue210;})" +
                    body + "}",
                document);
        return document.toPlainText().toStdWString();
    }

    // The found cursor ends after the word and charFormat describes the character before it, so
    // this is the format of the word's last letter. Only the first match counts.
    QTextCharFormat formatOf(const char* word) { return document.find(word).charFormat(); }
    QTextBlock paragraphOf(const char* word) { return document.find(word).block(); }

    QTextDocument document;
};

TEST_F(RtfReaderTest, ReadsTextAndSkipsWhatItDoesNotKnow)
{
    const std::pair<std::string, std::wstring> cases[] = {
        {"one\\par\r\n\\par two\\tab three\\par\r\n", L"one\n\ntwo\tthree"},
        {R"(\{a\\b\} Jos\'e9 \'805 {\f1 \'a3ukasz})", L"{a\\b} José €5 Łukasz"},
        {R"(Dvo\u345?\u225\'e1k {\uc0\u321 x}\u-10179?\u-8704?)", L"Dvořák Łx😀"},
        {"Dvořák", L"Dvořák"},
        {R"({\*\generator x;}{\info{\title t}}{\pict\bin3 }}}00}\unknown7 kept)", L"kept"},
        {R"({\field{\*\fldinst HYPERLINK "u"}{\fldrslt link}})", L"link"},
        {R"(\cf99\cf-1\f7\fs99999999999\ilvl-4 odd}}} after the end)", L"odd"},
        {R"({{\b cut off)", L"cut off"},
    };
    for (const auto& [rtf, text] : cases)
        EXPECT_EQ(read(rtf), text) << rtf;

    // Without the RTF signature the input is taken as plain text, braces included.
    readRtf("not {rich} text", document);
    EXPECT_EQ(document.toPlainText(), "not {rich} text");
}

TEST_F(RtfReaderTest, CharacterFormatsLastUntilTheirGroupEndsOrTheyAreSwitchedOff)
{
    // Sizes are in half-points, so \fs18 is 9 and \fs25 is 12.5. \fs18 stands outside the braces
    // and so still applies to "calm", unlike the bold and italic.
    read(R"(\fs18{\b\i strong} calm \ul\strike marked\ulnone\strike0  clean \cf1\f1\fs25 blue\plain  reset)");

    EXPECT_EQ(formatOf("strong").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf("strong").fontItalic());
    EXPECT_FALSE(formatOf("calm").font().bold() || formatOf("calm").fontItalic());
    EXPECT_EQ(formatOf("calm").fontPointSize(), 9);
    EXPECT_TRUE(formatOf("marked").fontUnderline() && formatOf("marked").fontStrikeOut());
    EXPECT_FALSE(formatOf("clean").fontUnderline() || formatOf("clean").fontStrikeOut());
    EXPECT_EQ(formatOf("blue").foreground().color(), QColor(0, 130, 210));
    EXPECT_EQ(formatOf("blue").fontPointSize(), 12.5);
    // The font from the table comes first, followed by a substitute family.
    EXPECT_EQ(formatOf("blue").fontFamilies().toStringList().join(',').toStdString(), "Segoe UI,Open Sans");
    EXPECT_EQ(formatOf("reset").fontFamilies().toStringList().join(',').toStdString(), "Calibri,Carlito");
    EXPECT_FALSE(formatOf("reset").hasProperty(QTextFormat::ForegroundBrush));
}

TEST_F(RtfReaderTest, ReadsAlignmentAndLists)
{
    // The \pntext and \listtext groups hold ready-made labels for readers without list support and
    // must not reach the text. "pear" and "second" have no \pard of their own, so they continue
    // the list before them, while the \pard before "end" leaves it.
    const auto text = read(R"(\qc title\par)"
                           R"(\pard{\pntext\'B7\tab}{\*\pn\pnlvlblt\pnf1{\pntxtb\'B7}}\fi-360\li360 apple\par)"
                           R"({\pntext\'B7\tab}pear\par)"
                           R"(\pard{\*\pn\pnlvlbody\pnlcltr{\pntxta)}}first\par second\par)"
                           R"({\listtext 1.\tab}\pard\ls1 step\par)"
                           R"(\pard\qr end)");

    EXPECT_EQ(text, L"title\napple\npear\nfirst\nsecond\nstep\nend");
    EXPECT_EQ(paragraphOf("title").blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(paragraphOf("end").blockFormat().alignment(), Qt::AlignRight);
    EXPECT_EQ(paragraphOf("end").textList(), nullptr);

    const auto label = [&](const char* word) {
        const QTextList* list = paragraphOf(word).textList();
        return list ? list->itemText(paragraphOf(word)).toStdString() : "no list";
    };
    // The label is made by Qt from the list format: the second lowercase letter and a full stop,
    // although \pntxta names a bracket.
    EXPECT_EQ(label("second"), "b.");
    EXPECT_EQ(label("step"), "1.");
    ASSERT_NE(paragraphOf("pear").textList(), nullptr);
    // Both bullets belong to one list object, which the lettered items do not join.
    EXPECT_EQ(paragraphOf("pear").textList()->count(), 2);
    EXPECT_EQ(paragraphOf("pear").textList()->format().style(), QTextListFormat::ListDisc);
}

} // namespace
