#include "platform/tovpub/rtf_writer.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <cmath>
#include <map>
#include <vector>

namespace {

using ListStyle = QTextListFormat::Style;

/// As `readRtf` takes them: a text document measures indents in pixels of 1/96 inch.
constexpr int twipsPerPixel = 15;
constexpr int listIndentTwips = 360;

const std::map<ListStyle, const char*> numberings{{ListStyle::ListDecimal, "\\pndec"},
                                                  {ListStyle::ListLowerAlpha, "\\pnlcltr"},
                                                  {ListStyle::ListUpperAlpha, "\\pnucltr"},
                                                  {ListStyle::ListLowerRoman, "\\pnlcrm"},
                                                  {ListStyle::ListUpperRoman, "\\pnucrm"}};

const std::map<Qt::Alignment::Int, const char*> alignments{
    {Qt::AlignLeft, "\\ql"}, {Qt::AlignRight, "\\qr"}, {Qt::AlignHCenter, "\\qc"}, {Qt::AlignJustify, "\\qj"}};

void appendEscaped(std::string& rtf, const QString& text)
{
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (unit == u'\\' || unit == u'{' || unit == u'}')
            rtf += {'\\', static_cast<char>(unit)};
        else if (unit == u'\t')
            rtf += "\\tab ";
        else if (unit == u'\u2028')
            rtf += "\\line ";
        else if (unit == u'\u00A0')
            rtf += "\\~";
        else if (unit >= 0x20 && unit < 0x80)
            rtf += static_cast<char>(unit);
        else if (unit >= 0x80) // Each UTF-16 unit as a signed number, then a question mark for readers without Unicode.
            rtf += "\\u" + std::to_string(static_cast<int16_t>(unit)) + "?";
    }
}

class RtfWriter {
public:
    explicit RtfWriter(const QTextDocument& document) : document{document}
    {
        const QStringList families = document.defaultFont().families();
        defaultFamily = families.isEmpty() ? document.defaultFont().family() : families.front();
        defaultHalfPoints = std::max(1, static_cast<int>(std::lround(document.defaultFont().pointSizeF() * 2)));
        fontIndex(defaultFamily);
    }

    std::string write()
    {
        std::string body;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            if (block != document.begin())
                body += "\\par\n";
            writeParagraph(body, block);
        }

        std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
        for (std::size_t index = 0; index < fonts.size(); ++index) {
            rtf += "{\\f" + std::to_string(index) + "\\fnil ";
            appendEscaped(rtf, fonts[index]);
            rtf += ";}";
        }
        rtf += "}";
        if (!colours.empty()) {
            rtf += "{\\colortbl;";
            for (const QColor& colour : colours)
                rtf += "\\red" + std::to_string(colour.red()) + "\\green" + std::to_string(colour.green()) + "\\blue" +
                       std::to_string(colour.blue()) + ";";
            rtf += "}";
        }
        return rtf + "\n" + body + "}";
    }

private:
    void writeParagraph(std::string& rtf, const QTextBlock& block)
    {
        const QTextBlockFormat format = block.blockFormat();
        rtf += "\\pard";
        const auto horizontal = (format.alignment() & Qt::AlignHorizontal_Mask).toInt();
        if (const auto alignment = alignments.find(horizontal); alignment != alignments.end())
            rtf += alignment->second;

        if (const QTextList* list = block.textList()) {
            writeListMarker(rtf, *list, block);
        } else if (const auto indent = std::lround(format.leftMargin() * twipsPerPixel); indent > 0) {
            rtf += "\\li" + std::to_string(indent);
        }
        if (rtf.back() != '}')
            rtf += ' '; // Ends the last control word.

        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (fragment.fragment().isValid())
                writeRun(rtf, fragment.fragment().charFormat(), fragment.fragment().text());
    }

    void writeListMarker(std::string& rtf, const QTextList& list, const QTextBlock& block)
    {
        const int level = std::max(1, list.format().indent());
        const auto numbering = numberings.find(list.format().style());
        const bool bullet = numbering == numberings.end();
        const std::string font = "\\f" + std::to_string(fontIndex(defaultFamily));

        rtf += "\\fi-" + std::to_string(listIndentTwips) + "\\li" + std::to_string(2 * listIndentTwips * level);
        if (level > 1)
            rtf += "\\ilvl" + std::to_string(level - 1);
        rtf += "{\\pntext" + font + ' ';
        if (bullet)
            rtf += "\\'95";
        else
            appendEscaped(rtf, list.itemText(block));
        rtf += "\\tab}{\\*\\pn" + std::string{bullet ? "\\pnlvlblt" : "\\pnlvlbody"} + "\\pnf" + font.substr(2) +
               "\\pnindent" + std::to_string(listIndentTwips);
        rtf += bullet ? "{\\pntxtb\\'95}}" : "\\pnstart1" + std::string{numbering->second} + "{\\pntxta.}}";
    }

    void writeRun(std::string& rtf, const QTextCharFormat& format, const QString& text)
    {
        const QStringList families = format.fontFamilies().toStringList();
        const QString family = families.isEmpty() ? defaultFamily : families.front();
        const double points = format.fontPointSize();
        const int halfPoints = points > 0 ? static_cast<int>(std::lround(points * 2)) : defaultHalfPoints;

        rtf += "{\\f" + std::to_string(fontIndex(family)) + "\\fs" + std::to_string(halfPoints);
        if (format.fontWeight() >= QFont::DemiBold)
            rtf += "\\b";
        if (format.fontItalic())
            rtf += "\\i";
        if (format.fontUnderline())
            rtf += "\\ul";
        if (format.fontStrikeOut())
            rtf += "\\strike";
        if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
            rtf += "\\cf" + std::to_string(colourIndex(format.foreground().color()));
        rtf += ' ';
        appendEscaped(rtf, text);
        rtf += '}';
    }

    std::size_t fontIndex(const QString& family)
    {
        const auto known = std::ranges::find(fonts, family);
        if (known != fonts.end())
            return static_cast<std::size_t>(known - fonts.begin());
        fonts.push_back(family);
        return fonts.size() - 1;
    }

    /// From 1: the table's first colour is the automatic one.
    std::size_t colourIndex(const QColor& colour)
    {
        const QColor opaque = colour.toRgb();
        const auto known = std::ranges::find(colours, opaque);
        if (known != colours.end())
            return static_cast<std::size_t>(known - colours.begin()) + 1;
        colours.push_back(opaque);
        return colours.size();
    }

    const QTextDocument& document;
    QString defaultFamily;
    int defaultHalfPoints = 18;
    std::vector<QString> fonts;
    std::vector<QColor> colours;
};

} // namespace

std::string writeRtf(const QTextDocument& document)
{
    return RtfWriter{document}.write();
}
