#pragma once

// What the probe's clients share: the school as it was filled, and the log of the saves that they sent.

#include "Trelna/tables/marks/marks.h"
#include "Trelna/tables/students.h"
#include "platform/system/dates.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;
using Student = CStudent::student;

enum class Kind { add, remove, move, edit, comment, mark, payment, log, schemeEntry, schemeWeek, termDate };
inline const char* const kindNames[] = {"list add",     "list delete", "move",     "field edit",
                                        "term comment", "mark",        "payment",  "teaching log",
                                        "scheme entry", "scheme week", "term date"};

/// One request of a save as a client sent it, and what it was told.
struct Attempt {
    Kind kind{};
    int client = 0;
    std::wstring what;  ///< the entry's text, the student's ID, or the key or mark of the record stored
    int slot = 0;       ///< the field edited, the writer of the comment, the course of the mark or the date moved
    std::wstring value; ///< the field's or comment's text, the class moved to, or the date or week saved
    bool resend = false;
    Clock::time_point start, end;
    bool acknowledged = false;
    std::wstring error;
};

/// The fields of a student that the clients edit, one client each: a client owns the field of its number, and one
/// beyond them edits none.
inline const std::vector<std::pair<std::wstring Student::*, const char*>> studentFields{
    {&Student::nationalID, "NationalID"},       {&Student::email, "Email"},
    {&Student::cellNumber, "CellNumber"},       {&Student::phoneNumber, "PhoneNumber"},
    {&Student::residentialAd, "Residential"},   {&Student::postalAd, "Postal"},
    {&Student::medicalCondition, "Medical"},    {&Student::other, "Other"},
    {&Student::guardianPhone, "GuardianPhone"}, {&Student::guardianEmail, "GuardianEmail"},
    {&Student::guardianAd, "GuardianAddress"},  {&Student::guardianName, "GuardianName"},
};

/// The school as it was filled, which every client works on.
struct School {
    std::wstring schoolID;
    std::wstring year;
    std::wstring stream;
    std::wstring commentsTerm; ///< the term whose comments the clients write; it has none at first
    std::wstring marksTerm;    ///< the term that has marks and comments from the start
    std::wstring datesTerm;    ///< the term whose start and end the clients move
    std::wstring programmeID;  ///< of the stream's classes
    std::wstring planCourse;   ///< the course of the first class whose logs and scheme of work the clients write
    Date commentsStart;        ///< the first day of the comments term, as filled
    Date datesStart, datesEnd; ///< those of the dates term, as filled
    std::vector<std::wstring> classIDs;
    std::vector<std::wstring> contested;      ///< the students whom every client moves, edits and comments on
    std::vector<CMarks::courseMarks> courses; ///< whose marks the clients enter, with papers as the marks term has them
};

/// "Mathematics (MATH)", as a class lists its courses.
inline std::wstring courseText(const CMarks::courseMarks& course)
{
    return course.courseName + L" (" + course.courseID + L")";
}

/// The class of the stream that lists the student, as a page reads it before a move.
std::optional<std::wstring> classOf(const School& school, const std::wstring& studentID, std::wstring& error);
