#pragma once

#include "Trelna/tables/classes.h"

struct StudentMove {
    std::wstring studentID;
    std::wstring fromClassID;
    std::wstring toClassID;
    /// Sent again, a student found in the new class and no longer in the old, with none of his rows left there, is
    /// where the first try moved him: the move is done, and writes nothing.
    Sending sending = Sending::first;
};

/// Moves a student to another class, with his or her courses, term marks and term comments.
///
/// The marks and comments are copied, both classes change and the old rows go in one transaction, made to what is
/// stored at that moment and only while it is as it was read: so whatever another user does meanwhile, such as move
/// another student of the class, the student ends in exactly one of the classes with every mark and comment there, and
/// every other entry of the two classes stays as that user left it. A move that an earlier release cut off at its end
/// the same call finishes.
bool moveStudent(const StudentMove& move, const Progress& progress, std::wstring& error);

/// What a move does to the two records. The student keeps every course: one that the new class does not take as a
/// whole becomes, or joins, a student course there. Courses are compared by their whole texts, as the marks' keys are.
void transferStudent(const std::wstring& studentID, CClass::classInfo& from, CClass::classInfo& to);
