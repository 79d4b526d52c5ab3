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

/// The entry of a class that another user changed meanwhile, and that kept a save from being made.
struct ClassClash {
    enum class Entry { none, classInstructor, course, place };
    Entry entry = Entry::none; ///< The first of them
    std::wstring courseID;     ///< Of a course.
    /// Where the class instructor or courses clashed, all that did, so that one refusal names every one of them.
    bool classInstructor = false;
    std::vector<std::wstring> courseIDs;
};

/// As applyClassChanges, and tells which entry refused it.
bool applyClassChanges(const CClass::classInfo& opened, const CClass::classInfo& edited, CClass::classInfo& stored,
                       std::wstring& refusal, ClassClash& clash);

/// What a save tells where another user changed the class instructor or courses that the user changed too, naming
/// each field, one line each, and what `stored`, the class as it is stored now with everybody's names, holds there.
/// Empty for any other entry.
std::wstring clashText(const ClassClash& clash, const CClass::classInfo& opened, const CClass::classInfo& edited,
                       const CClass::classInfo& stored);

/// What the form holds once it has been told of a clash: the user's changes from `opened` to `edited` made in
/// `stored`, the class as it is stored now, with the user's change where another user changed the same entry. So a
/// second Save, made from `stored`, writes what the user made, and keeps what else the other user changed.
CClass::classInfo rebasedClassChanges(const CClass::classInfo& opened, const CClass::classInfo& edited,
                                      const CClass::classInfo& stored);
