#pragma once

#include "Trelna/pages/classes/class_edits.h"
#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"

// The lists and fields that several of the class pages show.

using Menu = std::vector<wux::contextMenuItem>;

/// "Mary Ann Smith (S1)"
std::wstring displayNameOf(const CClass::student& student);

/// The place of one of two lists that share the width of a page, and grow with it.
struct ListPlace {
    wux::Rect rect;
    wux::onResize resize;
};

void addCourseList(const wux::Page& page, int id, const ListPlace& place, const Menu& menu);
void addStudentList(const wux::Page& page, int id, const ListPlace& place, const Menu& menu);
void fillCourseList(const wux::Page& page, int id, const CClass::classInfo& record);
void fillStudentList(const wux::Page& page, int id, const Students& students);

/// Where the selected rows stood when the list was filled, counted from 0, however the user has sorted it since.
std::vector<std::size_t> selectedPositions(const wux::Page& page, int listId);

/// The position of the one selected row, with the messages of `singleKey`.
std::optional<std::size_t> singlePosition(const Action& action, int listId, const std::wstring& noun);

void viewSelectedStudent(const wux::Page& page, int listId, const std::vector<int>& busyControls = {});

/// A value that leads to the record that it names.
void addLink(const wux::Page& page, Form& form, const std::wstring& label, int id);

/// Opens the instructor's profile, if there is an instructor.
void viewInstructor(const wux::Page& page, int linkId, const CClass::instructor& instructor);

/// A field that another page fills, followed by the tools that choose and clear its value.
void addChoiceField(const wux::Page& page, Form& form, const std::wstring& label, int id,
                    const std::vector<Tool>& tools);

void addCourseInstructorField(const wux::Page& page, Form& form, int id, int chooseId, int clearId);
