#pragma once

#include "Trelna/pages/common/field_control.h"
#include "Trelna/pages/common/field_grid.h"
#include "Trelna/tables/instructors.h"

// What the instructor's form and the instructor's pane both show, in the same places of a grid.

struct InstructorField {
    std::wstring label;
    std::wstring CInstructor::instructor::*member;
    FieldInput input;
    GridPlace place;
    std::wstring whenEmpty; ///< What the user hears. A field without it is optional.
    std::vector<std::wstring> choices;
};

constexpr int instructorFieldCount = 9;

/// In reading order, the ID first.
const std::array<InstructorField, instructorFieldCount>& instructorFields();

constexpr GridPlace instructorPhotoPlace{0, 0, 1, 3};
constexpr GridPlace instructorButtonsPlace{6, 0, 3};

/// Of the additional information.
constexpr int instructorNoteLines = 5;

/// `rowHeight` is that of a field of one line, with its label and the gap beneath it.
FieldGrid instructorGrid(const wux::Page& page, wux::Rect area, int rowHeight, wux::onResize resize = {});
