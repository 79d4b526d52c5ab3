#pragma once

// The checks of what the probe's clients left, with the server up and quiet. Given the log of the saves, they check
// each acknowledged save too; without one, only what must hold whatever the clients sent.

#include "Trelna/tables/marks/term_comments.h"
#include "saves.h"

#include <map>
#include <string>
#include <vector>

using Comments = CStudentTermMarkComments::termComments;

/// What the school held before the clients began: what every save must keep that it did not mean to change.
struct Before {
    std::vector<std::wstring> commentList;
    std::map<std::wstring, std::wstring> classOf;
    std::map<std::wstring, Student> students;
    std::map<std::wstring, std::vector<CMarks::mark>> marks; ///< of the marks term, by student
    std::map<std::wstring, Comments> comments;               ///< of the marks term, by student
};

/// The count of checks that held, and each one that did not, told in full.
class Checks {
public:
    void expect(bool holds, const std::string& violation)
    {
        if (holds) {
            ++held;
            return;
        }
        violations.push_back(violation);
    }

    int held = 0;
    std::vector<std::string> violations;
};

/// Reads what the school holds now, as it is before the clients begin.
Before readBefore(const School& school);

/// The preset comments: each there once, each client's entry there or not as its last acknowledged add or delete left
/// it (or a later one), and none that nobody sent.
void checkList(const School& school, const Before& before, const std::vector<Attempt>* log, Checks& checks);

/// Each student in one class of the year, once, that of his last acknowledged move or a later one; his fields as their
/// owners' last acknowledged edits left them (or later ones), the rest as they were; his marks and comments whole and
/// under his class, once each, the comments that clients wrote with the text of the last acknowledged save.
void checkClassesAndRecords(const School& school, const Before& before, const std::vector<Attempt>* log,
                            Checks& checks);

/// The marks that the clients entered: under each student's class, once, with the last acknowledged text or a later
/// one.
void checkNewMarks(const School& school, const std::vector<Attempt>* log, Checks& checks);

/// No user may read the database engine's own words.
void checkMessages(const std::vector<Attempt>& log, Checks& checks);

/// The payments, each with its one receipt and numbers that no other has, none stored twice for one entry, and each
/// acknowledged one there; the teaching logs, numbered once within their day, each acknowledged one there; the scheme
/// of work with one entry a week at most; the dates term starting before it ends, each date as the last acknowledged
/// save of it or a later one, or one that another save moved past it.
void checkNumberedRecords(const School& school, const std::vector<Attempt>* log, Checks& checks);
