/*
 * Fills a QTextDocument from RTF in one pass over its tokens. `group` holds the formatting in
 * force; an opening brace pushes a copy of it and a closing one brings that back. Control words
 * change `group` or its destination, and addText() sends text to the document, the font table, the
 * colour table or the list marker, or drops it. A paragraph's format is set when the paragraph
 * ends, as its control words may come at any point before that. Escaped bytes are held back until
 * another kind of token comes, and are then decoded together.
 */
#include "platform/tovpub/rtf_reader.h"

#include "platform/system/fonts.h"
#include "platform/system/text.h"
#include "platform/tovpub/qt_support.h"
#include "platform/tovpub/rtf_tokens.h"

#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

using ListStyle = QTextListFormat::Style;

/// A text document measures indents in pixels of 1/96 inch.
constexpr double twipsPerPixel = 15;
constexpr int largestHalfPoints = 3276;

/// Where a group's text goes.
enum class Destination { body, fontTable, colourTable, listMarker, nowhere };

const std::set<std::string_view> skippedGroups{"footer",  "footerf", "footerl", "footerr",   "footnote",   "header",
                                               "headerf", "headerl", "headerr", "info",      "nonshppict", "object",
                                               "pict",    "pntxta",  "pntxtb",  "stylesheet"};

// `cell` becomes a tab and `row` ends the paragraph, so a table row comes out as one paragraph
// with tabs.
const std::map<std::string_view, char16_t> namedCharacters{
    {"tab", u'\t'},   {"cell", u'\t'},  {"line", u'\u2028'}, {"~", u'\u00A0'},   {"_", u'\u2011'},
    {"bullet", u'•'}, {"endash", u'–'}, {"emdash", u'—'},    {"enspace", u' '},  {"emspace", u' '},
    {"lquote", u'‘'}, {"rquote", u'’'}, {"ldblquote", u'“'}, {"rdblquote", u'”'}};

const std::map<std::string_view, Qt::Alignment> alignments{
    {"ql", Qt::AlignLeft}, {"qr", Qt::AlignRight}, {"qc", Qt::AlignHCenter}, {"qj", Qt::AlignJustify}};

// The last word wins: `pnlvlbody` followed by `pnucrm` gives upper-case Roman numerals.
// `pnlvlcont` sets the style back to none.
const std::map<std::string_view, ListStyle> listStyles{
    {"pnlvlblt", ListStyle::ListDisc},      {"pnlvlbody", ListStyle::ListDecimal},
    {"pndec", ListStyle::ListDecimal},      {"pnlcltr", ListStyle::ListLowerAlpha},
    {"pnucltr", ListStyle::ListUpperAlpha}, {"pnlcrm", ListStyle::ListLowerRoman},
    {"pnucrm", ListStyle::ListUpperRoman},  {"pnlvlcont", ListStyle::ListStyleUndefined}};

const std::set<std::string_view> underlines{"ul", "uld", "uldash", "uldb", "ulth", "ulw", "ulwave"};

const std::map<int, int> codePageOfCharset{{128, 932},  {129, 949},  {134, 936},  {136, 950},  {161, 1253},
                                           {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257},
                                           {204, 1251}, {222, 874},  {238, 1250}};

struct FontEntry {
    // As it stands in the table, with the semicolon that ends it; characterFormat() cuts that off.
    QString name;
    int codePage = 0; ///< 0: the document's.
};

struct Paragraph {
    QTextBlockFormat format;
    ListStyle listStyle = ListStyle::ListStyleUndefined;
    bool styledByMarker = false; ///< In a list whose look is kept in a table that is not read here.
    int listLevel = 0;
};

/// What a group inherits from the one around it.
struct Group {
    Destination destination = Destination::body;
    QTextCharFormat characters;
    Paragraph paragraph;
    std::optional<int> font;
    int substituteLength = 1; ///< How many characters follow a Unicode escape for readers that know none.
};

ListStyle styleOfMarker(const QString& marker)
{
    const QString label = marker.trimmed();
    // A lone character counts as a bullet even if it is a letter, such as an "o"; "1." is decimal
    // and "b)" lower alpha.
    if (label.size() < 2 || !label.front().isLetterOrNumber())
        return ListStyle::ListDisc;
    if (label.front().isDigit())
        return ListStyle::ListDecimal;
    return label.front().isUpper() ? ListStyle::ListUpperAlpha : ListStyle::ListLowerAlpha;
}

QStringList familiesFor(const QString& name)
{
    QStringList families{name};
    if (const Typeface* typeface = findTypeface(name.toStdWString()))
        families << toQt(toWide(typeface->family));
    return families;
}

class RtfReader {
public:
    explicit RtfReader(QTextDocument& document) : cursor{&document} {}

    void read(std::string_view rtf)
    {
        cursor.beginEditBlock();
        while (readToken(rtf)) {
        }
        // A final `par` leaves nothing open, so it adds no empty paragraph; text without one is
        // formatted here.
        if (!paragraphEnded)
            formatParagraph();
        cursor.endEditBlock();
    }

private:
    bool readToken(std::string_view& rtf)
    {
        const RtfToken token = takeRtfToken(rtf);
        // Comes before the token is acted on, while the font that the bytes belong to is still
        // set. Bytes must gather first: \'82\'a0 is one character in code page 932.
        if (token.kind != RtfToken::escapedByte)
            decodeEscapedBytes();
        // Substitutes end at a brace or control word, even if fewer came than announced.
        if (token.kind != RtfToken::escapedByte && token.kind != RtfToken::text)
            substitutesLeft = 0;

        switch (token.kind) {
        case RtfToken::end: return false;
        case RtfToken::groupStart: outerGroups.push_back(group); break;
        case RtfToken::groupEnd:
            // There is a group to close: readRtf() passes on only text that opens with a brace,
            // and reading stops once the outermost group has closed.
            group = outerGroups.back();
            outerGroups.pop_back();
            return !outerGroups.empty();
        case RtfToken::control: control(token, rtf); break;
        case RtfToken::escapedByte:
            if (const char byte = static_cast<char>(*token.number); !withoutSubstitutes({&byte, 1}).empty())
                escapedBytes += byte;
            break;
        case RtfToken::text: addText(toQt(toWide(withoutSubstitutes(token.characters)))); break;
        }
        return true;
    }

    std::string_view withoutSubstitutes(std::string_view text)
    {
        const auto skipped = std::min(substitutesLeft, text.size());
        substitutesLeft -= skipped;
        return text.substr(skipped);
    }

    void decodeEscapedBytes()
    {
        if (escapedBytes.isEmpty())
            return;
        const int fontCodePage = fonts[group.font.value_or(defaultFont)].codePage;
        const auto encoding = "windows-" + std::to_string(fontCodePage ? fontCodePage : codePage);
        QStringDecoder decoder{encoding.c_str()};
        // When Qt has no decoder for the code page, each byte becomes one Latin-1 character.
        addText(decoder.isValid() ? QString{decoder(escapedBytes)} : QString::fromLatin1(escapedBytes));
        escapedBytes.clear();
    }

    void control(const RtfToken& token, std::string_view following)
    {
        const auto word = token.characters;
        if (group.destination == Destination::nowhere)
            return;
        // `following` is a copy, so looking at the next token does not consume it. Of the groups
        // marked as optional only `pn`, an old list style, is read; groups inside a dropped one
        // are dropped with it.
        if (skippedGroups.contains(word) || (word == "*" && takeRtfToken(following).characters != "pn"))
            group.destination = Destination::nowhere;
        else if (word == "u")
            addUnicode(token.number.value_or('?'));
        else if (const auto named = namedCharacters.find(word); named != namedCharacters.end())
            addText(QChar{named->second});
        else if (group.destination == Destination::colourTable)
            colourControl(word, token.number.value_or(0));
        else {
            // Each of the three ignores words it does not know. Character words default to 1, as
            // `b` alone switches bold on and `b0` off.
            documentControl(word, token.number.value_or(0));
            characterControl(word, token.number.value_or(1));
            paragraphControl(word, token.number.value_or(0));
        }
    }

    void documentControl(std::string_view word, int number)
    {
        if (word == "fonttbl")
            group.destination = Destination::fontTable;
        else if (word == "colortbl")
            group.destination = Destination::colourTable;
        else if (word == "pntext" || word == "listtext") {
            // Kept out of the body, since the list draws its own marker; formatParagraph() may
            // still read the style from it.
            group.destination = Destination::listMarker;
            listMarker.clear();
        } else if (word == "ansicpg")
            codePage = number;
        else if (word == "deff")
            defaultFont = number;
        else if (word == "uc")
            group.substituteLength = std::max(number, 0);
        else if (word == "fcharset" && codePageOfCharset.contains(number))
            fonts[group.font.value_or(defaultFont)].codePage = codePageOfCharset.at(number);
    }

    // In `;\red255\green0\blue0;` the first semicolon leaves entry 0 invalid and opens entry 1,
    // which becomes red. `cf1` is then red and `cf0` the automatic colour.
    void colourControl(std::string_view word, int number)
    {
        const int part = std::clamp(number, 0, 255);
        if (word == "red")
            colours.back().setRed(part);
        else if (word == "green")
            colours.back().setGreen(part);
        else if (word == "blue")
            colours.back().setBlue(part);
    }

    // In the font table, `f` picks the entry that the following name and charset go into; in the
    // body it picks the font in use. Sizes are in half points: `fs21` is 10.5.
    void characterControl(std::string_view word, int number)
    {
        QTextCharFormat& format = group.characters;
        if (word == "plain") {
            format = {};
            group.font.reset();
        } else if (word == "f")
            group.font = number;
        else if (word == "fs" && number > 0)
            format.setFontPointSize(std::min(number, largestHalfPoints) / 2.0);
        else if (word == "b")
            format.setFontWeight(number ? QFont::Bold : QFont::Normal);
        else if (word == "i")
            format.setFontItalic(number);
        else if (underlines.contains(word) || word == "ulnone")
            format.setFontUnderline(number && word != "ulnone");
        else if (word == "strike" || word == "striked")
            format.setFontStrikeOut(number);
        else if (word == "cf" && colours.value(number).isValid())
            format.setForeground(colours[number]);
        else if (word == "cf")
            format.clearForeground();
    }

    // `li720` gives 48 pixels, half an inch. Levels are held to 0 to 8, since joinList() sizes a
    // vector by them.
    void paragraphControl(std::string_view word, int number)
    {
        Paragraph& paragraph = group.paragraph;
        if (word == "par" || word == "row")
            endParagraph();
        else if (word == "pard")
            paragraph = {};
        else if (alignments.contains(word))
            paragraph.format.setAlignment(alignments.at(word));
        else if (word == "li")
            paragraph.format.setLeftMargin(std::max(number, 0) / twipsPerPixel);
        else if (word == "ls")
            paragraph.styledByMarker = true;
        else if (word == "ilvl")
            paragraph.listLevel = std::clamp(number, 0, 8);
        else if (listStyles.contains(word)) // Stands in a group of its own, but is about the paragraph around it.
            paragraph.listStyle = outerGroups.back().paragraph.listStyle = listStyles.at(word);
    }

    void addUnicode(int unit)
    {
        // RTF writes units above 32767 as negative numbers; the cast turns -10179 into 0xD83D. A
        // surrogate pair comes as two escapes.
        addText(QChar{static_cast<char16_t>(unit)});
        // Set last, as readToken() has just cleared it for this control word.
        substitutesLeft = group.substituteLength;
    }

    void addText(const QString& text)
    {
        if (text.isEmpty())
            return;
        switch (group.destination) {
        case Destination::body:
            continueParagraph();
            cursor.insertText(text, characterFormat());
            break;
        case Destination::fontTable: fonts[group.font.value_or(defaultFont)].name += text; break;
        case Destination::colourTable: colours.resize(colours.size() + text.count(u';')); break;
        case Destination::listMarker: listMarker += text; break;
        case Destination::nowhere: break;
        }
    }

    QTextCharFormat characterFormat()
    {
        QTextCharFormat format = group.characters;
        if (const auto name = fonts[group.font.value_or(defaultFont)].name.section(u';', 0, 0); !name.isEmpty())
            format.setFontFamilies(familiesFor(name.trimmed()));
        return format;
    }

    /// A paragraph mark ends a paragraph; the next one begins only when there is something to put into it.
    void continueParagraph()
    {
        // Empty formats keep the new block out of the list of the one before.
        if (std::exchange(paragraphEnded, false))
            cursor.insertBlock({}, {});
        // Gives an empty paragraph its height and a list marker its font.
        if (cursor.atBlockStart())
            cursor.setBlockCharFormat(characterFormat());
        // Kept apart, because at the end of the text the groups have closed and `group` is back at
        // its defaults.
        lastParagraph = group.paragraph;
    }

    void endParagraph()
    {
        if (group.destination != Destination::body)
            return;
        // Two `par` in a row need this: the second one opens the block for the empty paragraph.
        continueParagraph();
        formatParagraph();
        paragraphEnded = true;
    }

    void formatParagraph()
    {
        ListStyle style = lastParagraph.listStyle;
        if (style == ListStyle::ListStyleUndefined && lastParagraph.styledByMarker)
            style = styleOfMarker(listMarker);

        if (style == ListStyle::ListStyleUndefined) {
            cursor.setBlockFormat(lastParagraph.format);
            // Plain text between two lists makes the second one count from the start.
            openLists.clear();
        } else {
            lastParagraph.format.setLeftMargin(0); // A list brings its own indent.
            // Must come before joinList(), as setting this format afterwards would take the block
            // out of its list.
            cursor.setBlockFormat(lastParagraph.format);
            joinList(style, lastParagraph.listLevel);
        }
    }

    void joinList(ListStyle style, int level)
    {
        // Levels 0, 1, 0, 1: going back to 0 drops the inner list, so the last item starts a new
        // one, while level 0 counts on.
        openLists.resize(level + 1);
        QTextList*& list = openLists.back();
        if (list && list->format().style() == style)
            return list->add(cursor.block());
        QTextListFormat format;
        format.setStyle(style);
        format.setIndent(level + 1);
        list = cursor.createList(format);
    }

    QTextCursor cursor;
    Group group;
    std::vector<Group> outerGroups;

    std::map<int, FontEntry> fonts;
    QList<QColor> colours{QColor{}}; ///< An invalid colour is the automatic one.
    int defaultFont = 0;
    int codePage = 1252;

    QByteArray escapedBytes; ///< Gathered, as some code pages take two for a character.
    std::size_t substitutesLeft = 0;

    Paragraph lastParagraph;
    bool paragraphEnded = false;
    QString listMarker;
    std::vector<QTextList*> openLists; ///< By level.
};

} // namespace

void readRtf(std::string_view rtf, QTextDocument& document)
{
    // Undo is off while the text goes in, so that no step of the filling is recorded; the caller's
    // setting comes back at the end.
    const bool undoable = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    if (rtf.starts_with("{\\rtf"))
        RtfReader{document}.read(rtf);
    else
        document.setPlainText(toQt(toWide(rtf)));
    document.setUndoRedoEnabled(undoable);
}
