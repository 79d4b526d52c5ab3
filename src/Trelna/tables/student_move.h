#pragma once

#include "Trelna/tables/classes.h"

struct StudentMove {
    std::wstring studentID;
    std::wstring fromClassID;
    std::wstring toClassID;
};

/// Moves a student to another class, with his or her courses, term marks and term comments.
///
/// The marks and comments are copied, then both classes change in one statement, and only then do the old rows go. So
/// wherever a move is cut off, the student is in exactly one of the classes and has every mark and comment there, and
/// the same call finishes it.
bool moveStudent(const StudentMove& move, const Progress& progress, std::wstring& error);

/// What a move does to the two records. The student keeps every course: one that the new class does not take as a
/// whole becomes, or joins, a student course there. Courses are compared by their whole texts, as the marks' keys are.
void transferStudent(const std::wstring& studentID, CClass::classInfo& from, CClass::classInfo& to);
