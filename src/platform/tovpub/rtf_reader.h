#pragma once

#include <string_view>

class QTextDocument;

/// Replaces the document's contents, and forgets its undo steps. Reads paragraphs, alignment, indents, lists, font,
/// size, colour, bold, italic, underline, strike-through and escaped characters, and skips the rest; what the RTF
/// leaves open comes from the document's default font. A text that is not RTF is taken as plain text.
///
/// A character format's first font family is the name in the RTF, and its second the installed font that stands for it.
void readRtf(std::string_view rtf, QTextDocument& document);
