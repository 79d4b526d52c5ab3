/*
 * Compares what the server holds with what the clients report having sent. readBefore takes a
 * snapshot before the clients start; the checks read the same tables again and, given the whole
 * log, let mayStand or the times of the moves tell which values may now be stored. With a null log
 * they test just what must hold while clients are still working, such as that nothing is stored
 * twice. A read that fails stops the run through require, while a wrong value is noted in Checks
 * and the check goes on.
 */
#include "checks.h"

#include "Trelna/tables/preset_lists.h"
#include "local_server/local_server.h"
#include "platform/system/text.h"

#include <algorithm>
#include <functional>
#include <set>

namespace {

std::string narrow(const std::wstring& text)
{
    return toNarrow(text);
}

// The quotes make an empty text visible in a message, as "".
std::string inQuotes(const std::wstring& text)
{
    return "\"" + toNarrow(text) + "\"";
}

// Sorted, as the set is, so the same values read the same in each message; an empty set gives {}.
std::string listOf(const std::set<std::wstring>& texts)
{
    std::string list;
    for (const auto& text : texts)
        list += (list.empty() ? "" : ", ") + inQuotes(text);
    return "{" + list + "}";
}

/// The values that may stand after one owner's saves of one thing, in the order it sent them: the value of the last
/// one acknowledged, or that of a save sent after it, whose reply was lost or which was cut off; without an
/// acknowledged one, also the value from before.
std::set<std::wstring> mayStand(const std::vector<const Attempt*>& saves, const std::wstring& before)
{
    // Rests on one owner sending one save after another. For A acknowledged, B failed, C
    // acknowledged, D failed, the values are C and D: B was sent before C, which has replaced it.
    std::set<std::wstring> values;
    std::size_t from = 0;
    for (std::size_t index = 0; index < saves.size(); ++index)
        if (saves[index]->acknowledged)
            from = index;
    // Also true of no saves at all, which leaves just the value from before. Two failed saves A
    // and B give three values: before, A and B.
    if (std::none_of(saves.begin(), saves.end(), [](const Attempt* save) { return save->acknowledged; }))
        values.insert(before);
    // Without an acknowledged save, from is still 0, so every value sent is allowed.
    for (std::size_t index = from; index < saves.size(); ++index)
        values.insert(saves[index]->value);
    return values;
}

// Callers name Record themselves, since a lambda gives the compiler nothing to deduce it from.
// Records come back only if the read reported success, so a caller need not look at an error.
template <class Record>
std::vector<Record> readOrThrow(const std::function<bool(std::vector<Record>&, std::wstring&)>& read)
{
    std::vector<Record> records;
    std::wstring error;
    require(read(records, error), error);
    return records;
}

// One class that cannot be read fails the whole reading. Were it skipped, its students would look
// as if they had dropped out of their class.
std::vector<CClass::classInfo> classesOfYear(const School& school)
{
    return readOrThrow<CClass::classInfo>([&](auto& classes, std::wstring& error) {
        CClass::Texts classIDs;
        if (!CClass::readClassIds(school.year, classIDs, error))
            return false;
        for (const auto& classID : classIDs)
            if (CClass::classInfo record; CClass::readClass(classID, record, error))
                classes.push_back(record);
            else
                return false;
        return true;
    });
}

} // namespace

// Must run before the first save is sent, as its values count as those from before. Marks and
// comments are taken from marksTerm alone; in commentsTerm, where the clients write, the checks
// start from nothing.
Before readBefore(const School& school)
{
    Before before;
    std::wstring error;
    require(CComments::readCommentList(school.schoolID, before.commentList, error), error);
    std::vector<std::wstring> studentIDs;
    for (const auto& record : classesOfYear(school))
        for (const auto& listed : record.students) {
            // Gives a student who has not moved his expected class, and its keys are the students
            // who must still be listed.
            before.classOf[listed.studentID] = record.classID;
            studentIDs.push_back(listed.studentID);
        }
    // Covers the students that some class lists, so the later checks of fields look at these and
    // no others.
    std::vector<Student> students;
    require(CStudent::readStudents(studentIDs, students, error), error);
    for (const auto& student : students)
        before.students[student.studentID] = student;
    std::vector<CMarks::mark> marks;
    require(CMarks::readMarksOfTerm(school.marksTerm, school.classIDs, marks, error), error);
    for (const auto& mark : marks)
        before.marks[mark.StudentID].push_back(mark);
    std::vector<Comments> comments;
    require(CStudentTermMarkComments::readTermCommentsOfTerm(school.marksTerm, school.classIDs, comments, error),
            error);
    for (const auto& record : comments)
        before.comments[record.StudentID] = record;
    return before;
}

namespace {

/// A mark as it must stay whatever class it moves to.
std::wstring markContent(const CMarks::mark& mark)
{
    // Leaves out the class and the mark's ID, so a mark that moved with its student still compares
    // equal. Papers are joined in their stored order, so a changed order counts as a change.
    std::wstring content =
        mark.course.courseName + L"(" + mark.course.courseID + L") " + mark.Comments + L" *" + mark.EffortRating;
    for (const auto& paper : mark.course.papers)
        content += L" " + paper.name + L"=" + paper.mark + L"/" + paper.total + L"@" + paper.percentage;
    return content;
}

/// The saves that the clients sent, once all have ended; none for the checks made while they work, which look only at
/// what must hold whatever they sent.
const std::vector<Attempt>& savesOf(const std::vector<Attempt>* log)
{
    // Static, because a reference to it is returned and must outlive the call.
    static const std::vector<Attempt> none;
    return log != nullptr ? *log : none;
}

} // namespace

// With a null log, checks that no entry is stored twice and that those from before are still
// there. With the log, also checks the fate of each entry sent, and that nothing else has
// appeared.
void checkList(const School& school, const Before& before, const std::vector<Attempt>* whole, Checks& checks)
{
    const auto& log = savesOf(whole);
    std::vector<std::wstring> list;
    std::wstring error;
    require(CComments::readCommentList(school.schoolID, list, error), error);
    // An entry has a key here only if it is stored, so contains() below means present in the list.
    std::map<std::wstring, int> stored;
    for (const auto& entry : list)
        ++stored[entry];
    for (const auto& [entry, times] : stored)
        checks.expect(times == 1, "list: " + inQuotes(entry) + " is stored " + std::to_string(times) + " times");
    // Holds at any time, since the clients delete only entries of their own making.
    for (const auto& entry : before.commentList)
        checks.expect(stored.contains(entry), "list: " + inQuotes(entry) + ", there before, has gone");

    // Holds pointers into the log, in the order of the log, which is the order mayStand needs.
    std::map<std::wstring, std::vector<const Attempt*>> byEntry; // each entry has one client, its maker
    for (const auto& attempt : log)
        if (attempt.kind == Kind::add || attempt.kind == Kind::remove)
            byEntry[attempt.what].push_back(&attempt);
    // Turns adds and deletes into saves of the value present or absent, so that mayStand can judge
    // them. An acknowledged add and then a failed delete allow both; an acknowledged delete at the
    // end allows just absent.
    for (auto& [entry, saves] : byEntry) {
        std::vector<Attempt> asValues;
        std::vector<const Attempt*> views;
        for (const Attempt* save : saves) {
            asValues.push_back(*save);
            asValues.back().value = save->kind == Kind::add ? L"present" : L"absent";
        }
        // A loop of its own, after the copies are complete: growing asValues can move its
        // elements, and pointers taken earlier would dangle.
        for (const auto& save : asValues)
            views.push_back(&save);
        // An entry counts as absent before its first save, so it may be missing if none of its
        // adds was acknowledged.
        const auto allowed = mayStand(views, L"absent");
        const std::wstring now = stored.contains(entry) ? L"present" : L"absent";
        std::string history;
        for (const Attempt* save : saves)
            history += std::string{" "} + (save->kind == Kind::add ? "add" : "delete") +
                       (save->acknowledged ? "+ack" : "+fail");
        checks.expect(allowed.contains(now), "list: " + inQuotes(entry) + " of client " +
                                                 std::to_string(saves.front()->client) + " is " + narrow(now) +
                                                 " after" + history);
    }
    // Catches a text that was stored differently from how it was sent, as well as one from
    // nowhere. Without the log nobody can tell, so the test then passes.
    for (const auto& [entry, times] : stored)
        checks.expect(whole == nullptr || byEntry.contains(entry) ||
                          std::find(before.commentList.begin(), before.commentList.end(), entry) !=
                              before.commentList.end(),
                      "list: " + inQuotes(entry) + " was never sent");
}

// Reads the classes first, because the marks and comments are then held against the class each
// student is in now. With a null log, the allowed values of moves, edits and comments are left
// unchecked; the single listing, the untouched fields and the old marks and comments are still
// tested.
void checkClassesAndRecords(const School& school, const Before& before, const std::vector<Attempt>* whole,
                            Checks& checks)
{
    const auto& log = savesOf(whole);
    // Every student of the year is in exactly one class, once.
    std::map<std::wstring, std::vector<std::wstring>> classesOf;
    for (const auto& record : classesOfYear(school))
        for (const auto& listed : record.students)
            classesOf[listed.studentID].push_back(record.classID);
    for (const auto& [studentID, classID] : before.classOf) {
        // A student whom no class lists gets an empty listing here, and so is reported as listed 0
        // times.
        const auto& listing = classesOf[studentID];
        std::string where;
        for (const auto& listed : listing)
            where += " " + inQuotes(listed);
        checks.expect(listing.size() == 1, "class: " + narrow(studentID) + " is listed " +
                                               std::to_string(listing.size()) + " times:" + where);
    }
    // Gives an empty text for a student in no class, which matches no real class ID, so his
    // records are reported too.
    const auto classNow = [&](const std::wstring& studentID) {
        const auto& listing = classesOf[studentID];
        return listing.empty() ? std::wstring{} : listing.front();
    };

    // The class is that of the last acknowledged move, or of a move that may have been stored after it.
    std::map<std::wstring, std::vector<const Attempt*>> movesOf;
    for (const auto& attempt : log)
        if (attempt.kind == Kind::move)
            movesOf[attempt.what].push_back(&attempt);
    // Judged by time, not by order as in mayStand, because moves of one student can overlap. Say A
    // ran from 1 to 3 and B from 2 to 5, both acknowledged, and C failed from 0 to 1. The last
    // acknowledged start is 2, so A and B are allowed, as either may have been stored last, and C
    // is not.
    for (const auto& [studentID, moves] : movesOf) {
        std::optional<Clock::time_point> lastAcknowledged;
        for (const Attempt* move : moves)
            if (move->acknowledged && (!lastAcknowledged || move->start > *lastAcknowledged))
                lastAcknowledged = move->start;
        std::set<std::wstring> allowed;
        // With no acknowledged move the student may still be where he was, and every attempted
        // class is allowed as well.
        if (!lastAcknowledged)
            allowed.insert(before.classOf.at(studentID));
        for (const Attempt* move : moves)
            if (!lastAcknowledged || move->end >= *lastAcknowledged)
                allowed.insert(move->value);
        checks.expect(allowed.contains(classNow(studentID)), "move: " + narrow(studentID) + " is in " +
                                                                 inQuotes(classNow(studentID)) + ", not one of " +
                                                                 listOf(allowed));
    }

    // Each edited field holds its owner's last acknowledged value, or a later one; every other field is as it was.
    std::vector<std::wstring> studentIDs;
    // Asks for the students of the snapshot, so one who has gone shows as a missing record in the
    // count below.
    for (const auto& [studentID, student] : before.students)
        studentIDs.push_back(studentID);
    std::vector<Student> students;
    std::wstring error;
    require(CStudent::readStudents(studentIDs, students, error), error);
    // The slot of an edit is the index of its field in studentFields, so each field has its own
    // history.
    std::map<std::pair<std::wstring, int>, std::vector<const Attempt*>> editsOf;
    for (const auto& attempt : log)
        if (attempt.kind == Kind::edit)
            editsOf[{attempt.what, attempt.slot}].push_back(&attempt);
    for (const auto& student : students) {
        const Student& was = before.students.at(student.studentID);
        for (int field = 0; field < static_cast<int>(studentFields.size()); ++field) {
            const auto [member, name] = studentFields[static_cast<std::size_t>(field)];
            const auto edits = editsOf.find({student.studentID, field});
            // While clients work, an edit may be stored that no log tells of yet, so the edited
            // fields wait for the end.
            if (whole == nullptr)
                continue;
            // A field that nobody edited may hold just its old value.
            const std::set<std::wstring> allowed =
                edits == editsOf.end() ? std::set{was.*member} : mayStand(edits->second, was.*member);
            checks.expect(allowed.contains(student.*member), "edit: " + narrow(student.studentID) + " " + name +
                                                                 " is " + inQuotes(student.*member) + ", not one of " +
                                                                 listOf(allowed));
        }
        // Sets the editable fields back to their old values in a copy. Whatever still differs lies
        // in a field that no client edits, so this can be tested at any time.
        Student untouched = student;
        for (const auto& [member, name] : studentFields)
            untouched.*member = was.*member;
        checks.expect(untouched == was,
                      "edit: a field of " + narrow(student.studentID) + " that nobody edited changed");
    }
    // The loop above sees just the students that came back; this is what notices the others.
    checks.expect(students.size() == before.students.size(),
                  "edit: " + std::to_string(before.students.size() - students.size()) + " students have gone");

    // The marks and comments that were there went with each student, whole, and lie under his class.
    std::vector<CMarks::mark> marks;
    require(CMarks::readMarksOfTerm(school.marksTerm, school.classIDs, marks, error), error);
    // A multiset, so that a mark stored twice differs from the same mark stored once.
    std::map<std::wstring, std::multiset<std::wstring>> marksNow;
    for (const auto& mark : marks) {
        marksNow[mark.StudentID].insert(markContent(mark));
        checks.expect(mark.ClassID == classNow(mark.StudentID),
                      "marks: " + narrow(mark.StudentID) + "'s mark of " + narrow(mark.course.courseID) + " is under " +
                          inQuotes(mark.ClassID) + ", he is in " + inQuotes(classNow(mark.StudentID)));
    }
    // Comparing the whole sets finds a lost, doubled or altered mark alike. Equal counts in the
    // message therefore mean that a value has changed.
    for (const auto& [studentID, was] : before.marks) {
        std::multiset<std::wstring> contents;
        for (const auto& mark : was)
            contents.insert(markContent(mark));
        checks.expect(marksNow[studentID] == contents,
                      "marks: " + narrow(studentID) + " had " + std::to_string(contents.size()) + " marks, now " +
                          std::to_string(marksNow[studentID].size()) + " or other values");
    }

    // Both terms go into one vector: the marks' term, whose comments must stay as they were, and
    // the one in which the clients write new ones.
    std::vector<Comments> comments;
    for (const auto& term : {school.marksTerm, school.commentsTerm}) {
        std::vector<Comments> ofTerm;
        require(CStudentTermMarkComments::readTermCommentsOfTerm(term, school.classIDs, ofTerm, error), error);
        comments.insert(comments.end(), ofTerm.begin(), ofTerm.end());
    }
    // Filled after comments has its final size, as it points into it.
    std::map<std::pair<std::wstring, std::wstring>, std::vector<const Comments*>> rowsOf; // student, term
    for (const auto& record : comments) {
        rowsOf[{record.StudentID, record.TermID}].push_back(&record);
        checks.expect(record.ClassID == classNow(record.StudentID),
                      "comments: " + narrow(record.StudentID) + "'s comments of " + narrow(record.TermID) +
                          " are under " + inQuotes(record.ClassID) + ", he is in " +
                          inQuotes(classNow(record.StudentID)) + " (" + inQuotes(record.ClassInstructorComments) +
                          " / " + inQuotes(record.SchoolHeadComments) + ")");
    }
    // The instructor's and the head's comments share a row, so two first saves at once could leave
    // two rows. This is where that would show.
    for (const auto& [key, rows] : rowsOf)
        checks.expect(rows.size() == 1, "comments: " + narrow(key.first) + " has " + std::to_string(rows.size()) +
                                            " rows of comments for " + narrow(key.second));
    for (const auto& [studentID, was] : before.comments) {
        // A key exists only with at least one row, so front() below is sound once the key is
        // found.
        const auto rows = rowsOf.find({studentID, school.marksTerm});
        checks.expect(
            rows != rowsOf.end() && rows->second.front()->ClassInstructorComments == was.ClassInstructorComments &&
                rows->second.front()->SchoolHeadComments == was.SchoolHeadComments,
            "comments: " + narrow(studentID) + "'s comments of " + narrow(school.marksTerm) + " are gone or changed");
    }

    // Slot 0 is the instructor and any other the head. Each writes a field of his own, so their
    // saves are judged apart even though they share a row.
    std::map<std::pair<std::wstring, int>, std::vector<const Attempt*>> writesOf;
    for (const auto& attempt : log)
        if (attempt.kind == Kind::comment)
            writesOf[{attempt.what, attempt.slot}].push_back(&attempt);
    for (const auto& [key, writes] : writesOf) {
        const auto& [studentID, writer] = key;
        // Stays empty if there is no row, or none under the student's present class. A comment
        // left behind by a move thus counts as lost.
        std::wstring stored;
        if (const auto rows = rowsOf.find({studentID, school.commentsTerm}); rows != rowsOf.end())
            for (const Comments* row : rows->second)
                if (row->ClassID == classNow(studentID))
                    stored = writer == 0 ? row->ClassInstructorComments : row->SchoolHeadComments;
        // Nothing stood there before, so empty is allowed only while no save was acknowledged: "x"
        // acknowledged and "y" failed allow those two.
        const auto allowed = mayStand(writes, {});
        checks.expect(allowed.contains(stored), "comment: " + narrow(studentID) + "'s " +
                                                    (writer == 0 ? "instructor's" : "head's") + " comment is " +
                                                    inQuotes(stored) + ", not one of " + listOf(allowed));
    }
}

// Looks at the marks that the clients add in commentsTerm; those from before, in marksTerm, are
// left to checkClassesAndRecords. With a null log it tests the class of each mark and that a
// student has one per course.
void checkNewMarks(const School& school, const std::vector<Attempt>* whole, Checks& checks)
{
    const auto& log = savesOf(whole);
    // Here a student listed twice keeps the class read last; the double listing itself is reported
    // by checkClassesAndRecords.
    std::map<std::wstring, std::wstring> classNow;
    for (const auto& record : classesOfYear(school))
        for (const auto& listed : record.students)
            classNow[listed.studentID] = record.classID;
    std::vector<CMarks::mark> marks;
    std::wstring error;
    require(CMarks::readMarksOfTerm(school.commentsTerm, school.classIDs, marks, error), error);
    // Points into marks, which must not grow from here on.
    std::map<std::pair<std::wstring, std::wstring>, std::vector<const CMarks::mark*>> rowsOf; // student, course ID
    for (const auto& mark : marks) {
        rowsOf[{mark.StudentID, mark.course.courseID}].push_back(&mark);
        // An unlisted student gets an empty class here, so his mark is reported.
        checks.expect(mark.ClassID == classNow[mark.StudentID],
                      "new mark: " + narrow(mark.StudentID) + "'s mark of " + narrow(mark.course.courseID) +
                          " is under " + inQuotes(mark.ClassID) + ", he is in " + inQuotes(classNow[mark.StudentID]) +
                          " (" + inQuotes(mark.Comments) + ")");
    }
    for (const auto& [key, rows] : rowsOf)
        checks.expect(rows.size() == 1, "new mark: " + narrow(key.first) + " has " + std::to_string(rows.size()) +
                                            " marks of " + narrow(key.second));

    // From here on the name means this map and hides the function, which was called above for the
    // log.
    std::map<std::pair<std::wstring, int>, std::vector<const Attempt*>> savesOf;
    for (const auto& attempt : log)
        if (attempt.kind == Kind::mark)
            savesOf[{attempt.what, attempt.slot}].push_back(&attempt);
    for (const auto& [key, saves] : savesOf) {
        const auto& [studentID, course] = key;
        // A mark's slot is the index of its course in school.courses, so that list must keep its
        // order during a run.
        const std::wstring& courseID = school.courses[static_cast<std::size_t>(course)].courseID;
        // A save is recognised by the mark's comment, which carries the value sent. As with
        // comments, a row under another class does not count.
        std::wstring stored;
        if (const auto rows = rowsOf.find({studentID, courseID}); rows != rowsOf.end())
            for (const CMarks::mark* row : rows->second)
                if (row->ClassID == classNow[studentID])
                    stored = row->Comments;
        const auto allowed = mayStand(saves, {});
        checks.expect(allowed.contains(stored), "new mark: " + narrow(studentID) + "'s mark of " + narrow(courseID) +
                                                    " says " + inQuotes(stored) + ", not one of " + listOf(allowed));
    }
}

// Takes the log itself, not a pointer that may be null, as it has nothing else to look at.
void checkMessages(const std::vector<Attempt>& log, Checks& checks)
{
    for (const auto& attempt : log) {
        // An attempt without an error has an empty text, which contains none of the words and
        // passes.
        const std::string error = narrow(attempt.error);
        bool engine = false;
        // Upper and lower case differ: "Select a class" passes, while "UNIQUE constraint failed"
        // is reported.
        for (const char* word :
             {"UNIQUE", "constraint", "SQL", "no such", "syntax error", "SELECT", "INSERT", "UPDATE"})
            engine = engine || error.find(word) != std::string::npos;
        // The name is found by the kind's number, so kindNames must stay in the order of Kind.
        checks.expect(!engine, std::string{"message: "} + kindNames[static_cast<int>(attempt.kind)] + " of " +
                                   narrow(attempt.what) + (attempt.resend ? ", sent again," : "") +
                                   " told the engine's text: " + error);
    }
}
