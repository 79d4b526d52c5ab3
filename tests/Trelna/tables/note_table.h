#pragma once

#include "Trelna/tables/common/table.h"

/// A table of the smallest kind: a key and one text that may be missing.
struct Note {
    std::wstring noteID;
    std::wstring text;
};

inline const Table<Note> noteTable{"Notes", "01", {key("NoteID", &Note::noteID), optional("Text", &Note::text)}};
