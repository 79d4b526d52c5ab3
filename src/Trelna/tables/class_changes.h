#pragma once

#include "Trelna/tables/classes.h"

// A form's edit of a class, made to the class as it is stored when the form is saved. Courses are known by their IDs,
// and people by theirs.

/// What the class's lists store of it: its instructor, students and courses, with people by their IDs alone, and
/// nothing else.
CClass::classInfo storedPartOf(const CClass::classInfo& record);

/// Whether the user changed anything that the class's lists store.
bool changesClass(const CClass::classInfo& opened, const CClass::classInfo& edited);

/// Makes in `stored`, the class as it is stored now, what the user changed from `opened`, the class as the form read
/// it, to `edited`: the class instructor, each student added or removed, each course added, removed or given another
/// instructor, and who takes a student course. What the user left alone stays as another user left it. Where another
/// user changed the same entry meanwhile, or removed a student's place or a course that the change needs, it refuses
/// with a text that names the entry, and `stored` stays as it was.
bool applyClassChanges(const CClass::classInfo& opened, const CClass::classInfo& edited, CClass::classInfo& stored,
                       std::wstring& refusal);
