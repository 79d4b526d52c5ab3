#pragma once

#include <string>

class QTextDocument;

/// The document as RTF that word processors and `readRtf` read back: paragraphs with their alignment and indent,
/// bulleted and numbered lists, fonts, sizes, colours, bold, italic, underline and strike-through. It is plain ASCII:
/// every other character is written as a Unicode escape.
///
/// A character format's first font family is taken as the font's name, as `readRtf` gives it.
std::string writeRtf(const QTextDocument& document);
