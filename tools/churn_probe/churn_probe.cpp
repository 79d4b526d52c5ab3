// Many clients of one school at once, each on a connection of its own, through a server that is killed now and then
// and a line that now and then loses a reply. They add and delete preset comments, move the same students between the
// classes of a stream, edit the other fields of those students and write their term comments. Once they stop, with the
// server up and quiet, it checks that every save that a client was told of holds, that nothing is stored twice, and
// that each student is in exactly one class of the year with his marks and comments under it.
//
// Usage: churn_probe [--clients N] [--seconds N] [--kill-every MIN MAX] [--lose PERCENT] [--check-every N] [--seed N]
// Run it inside a network that has only loopback; it exits 1 where a check failed.

#include "Trelna/tables/marks/marks.h"
#include "Trelna/tables/marks/term_comments.h"
#include "Trelna/tables/preset_lists.h"
#include "Trelna/tables/school.h"
#include "Trelna/tables/student_move.h"
#include "Trelna/tables/students.h"
#include "local_server/local_server.h"
#include "platform/system/numbers.h"
#include "platform/system/text.h"
#include "relay.h"
#include "sample_school/sample_school.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Student = CStudent::student;
using Comments = CStudentTermMarkComments::termComments;
using Writer = CStudentTermMarkComments::Writer;

struct Options {
    int clients = 10;
    int seconds = 180;
    int killAfterMin = 10, killAfterMax = 20; ///< seconds between kills
    double lossRate = 0.05;
    int checkEvery = 5; ///< seconds between the checks made while the clients work, with the line cut; 0 for none
    std::uint32_t seed = 1;
};

// ---------------------------------------------------------------------------------------------------------------------
// The server, in a program of its own that is killed as by kill -9 and started again over the same file.

/// Runs a server over the file until it is killed. Its certificate authority replaces the file at `caFile` whole, so
/// that a client that connects again verifies the server that runs now; the port goes back on `report`.
[[noreturn]] void serve(const fs::path& dbFile, const fs::path& caFile, int report)
{
    LocalServer server{{.dbFile = dbFile}};
    const ConnectionSettings settings = server.clientSettings();
    const fs::path fresh = caFile.string() + ".new";
    fs::copy_file(settings.caCertFile, fresh, fs::copy_options::overwrite_existing);
    fs::rename(fresh, caFile);
    require(write(report, &settings.port, sizeof settings.port) == sizeof settings.port, "The probe has gone");
    close(report);
    for (;;)
        pause();
}

class ServerProgram {
public:
    ServerProgram(fs::path dbFile, fs::path caFile) : db{std::move(dbFile)}, ca{std::move(caFile)} {}
    ServerProgram(const ServerProgram&) = delete;
    ServerProgram& operator=(const ServerProgram&) = delete;
    ~ServerProgram() { kill(); }

    /// Starts the program and gives the port that it listens on. It execs at once after the fork, as a process with
    /// threads must.
    int start()
    {
        int ends[2];
        require(pipe(ends) == 0, "Cannot make a pipe");
        const std::vector<std::string> arguments{"/proc/self/exe", "--serve", db.string(), ca.string(),
                                                 std::to_string(ends[1])};
        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid = fork();
        require(pid >= 0, "Cannot start the server");
        if (pid == 0) {
            close(ends[0]);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(ends[1]);
        int port = 0;
        const bool started = read(ends[0], &port, sizeof port) == sizeof port;
        close(ends[0]);
        require(started, "The server did not start");
        return port;
    }

    void kill()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = 0;
    }

private:
    fs::path db, ca;
    pid_t pid = 0;
};

// ---------------------------------------------------------------------------------------------------------------------
// What the clients do, and the log of it.

enum class Kind { add, remove, move, edit, comment, mark };
const char* const kindNames[] = {"list add", "list delete", "move", "field edit", "term comment", "mark"};

/// One request of a save as a client sent it, and what it was told.
struct Attempt {
    Kind kind{};
    int client = 0;
    std::wstring what;  ///< the entry's text, or the student's ID
    int slot = 0;       ///< the field edited, the writer of the comment or the course of the mark
    std::wstring value; ///< the field's or comment's text, or the class moved to
    bool resend = false;
    Clock::time_point start, end;
    bool acknowledged = false;
    std::wstring error;
};

/// The fields of a student that the clients edit, one client each: a client owns the field of its number, and one
/// beyond them edits none.
const std::vector<std::pair<std::wstring Student::*, const char*>> studentFields{
    {&Student::nationalID, "NationalID"},       {&Student::email, "Email"},
    {&Student::cellNumber, "CellNumber"},       {&Student::phoneNumber, "PhoneNumber"},
    {&Student::residentialAd, "Residential"},   {&Student::postalAd, "Postal"},
    {&Student::medicalCondition, "Medical"},    {&Student::other, "Other"},
    {&Student::guardianPhone, "GuardianPhone"}, {&Student::guardianEmail, "GuardianEmail"},
    {&Student::guardianAd, "GuardianAddress"},  {&Student::guardianName, "GuardianName"},
};

/// What every client shares: the school as it was filled, and the log.
struct School {
    std::wstring schoolID;
    std::wstring year;
    std::wstring stream;
    std::wstring commentsTerm; ///< the term whose comments the clients write; it has none at first
    std::wstring marksTerm;    ///< the term that has marks and comments from the start
    std::vector<std::wstring> classIDs;
    std::vector<std::wstring> contested;      ///< the students whom every client moves, edits and comments on
    std::vector<CMarks::courseMarks> courses; ///< whose marks the clients enter, with papers as the marks term has them
};

std::wstring courseText(const CMarks::courseMarks& course)
{
    return course.courseName + L" (" + course.courseID + L")";
}

/// The class of the stream that lists the student, as a page reads it before a move.
std::optional<std::wstring> classOf(const School& school, const std::wstring& studentID, std::wstring& error)
{
    std::vector<CClass::classInfo> classes;
    if (!CClass::readClassesOfStream(school.year, school.stream, classes, error))
        return std::nullopt;
    for (const auto& record : classes)
        for (const auto& listed : record.students)
            if (listed.studentID == studentID)
                return record.classID;
    error = L"listed in no class";
    return std::nullopt;
}

/// The client who writes the comment of that writer for the student, or the mark of that course: each has one.
int owner(std::size_t student, int slot, int slots, int clients)
{
    return static_cast<int>((student * static_cast<std::size_t>(slots) + static_cast<std::size_t>(slot)) %
                            static_cast<std::size_t>(clients));
}

/// The students and slots (writers, courses) of which the client is the one owner.
std::vector<std::pair<std::size_t, int>> ownedBy(int client, std::size_t students, int slots, int clients)
{
    std::vector<std::pair<std::size_t, int>> owned;
    for (std::size_t student = 0; student < students; ++student)
        for (int slot = 0; slot < slots; ++slot)
            if (owner(student, slot, slots, clients) == client)
                owned.emplace_back(student, slot);
    return owned;
}

class Client {
public:
    Client(int number, const School& school, const ConnectionSettings& settings, std::uint32_t seed, int clients)
        : number{number}, clients{clients}, school{school}, settings{settings}, random{seed}
    {
    }

    void run(const std::atomic<bool>& stop)
    {
        ending = &stop;
        for (std::string reason; !connectToServer(settings, reason) && !stop;)
            pauseAWhile();
        while (!stop) {
            const int pick = std::uniform_int_distribution{0, 99}(random);
            if (pick < 25)
                addEntry();
            else if (pick < 35)
                removeEntry();
            else if (pick < 60)
                moveStudent();
            else if (pick < 75)
                editField();
            else if (pick < 88)
                writeComment();
            else
                enterMark();
        }
        disconnectFromServer();
    }

    std::vector<Attempt> log;

private:
    /// Sends the save, and after a failure does what a user does: sends it again as it was, or moves on.
    void save(Attempt attempt, const std::function<bool(std::wstring& error)>& send)
    {
        attempt.client = number;
        for (int sent = 0;; ++sent) {
            attempt.resend = sent > 0;
            attempt.error.clear();
            attempt.start = Clock::now();
            attempt.acknowledged = send(attempt.error);
            attempt.end = Clock::now();
            log.push_back(attempt);
            if (attempt.acknowledged || *ending)
                return;
            pauseAWhile();
            if (sent == 2 || coin())
                return;
        }
    }

    void addEntry()
    {
        const std::wstring entry = L"Probe c" + std::to_wstring(number) + L" n" + std::to_wstring(++entries);
        save({.kind = Kind::add, .what = entry}, [&](std::wstring& error) {
            bool added = false;
            std::vector<std::wstring> list;
            if (!CComments::addToCommentList(school.schoolID, entry, added, list, {}, error))
                return false;
            mine.push_back(entry);
            return true;
        });
    }

    void removeEntry()
    {
        if (mine.empty())
            return addEntry();
        const std::size_t which = std::uniform_int_distribution<std::size_t>{0, mine.size() - 1}(random);
        const std::wstring entry = mine[which];
        save({.kind = Kind::remove, .what = entry}, [&](std::wstring& error) {
            std::vector<std::wstring> list;
            if (!CComments::deleteFromCommentList(school.schoolID, {entry}, list, {}, error))
                return false;
            std::erase(mine, entry);
            return true;
        });
    }

    void moveStudent()
    {
        const std::wstring& studentID = pickStudent();
        std::wstring readError;
        const auto from = classOf(school, studentID, readError);
        if (!from)
            return pauseAWhile();
        std::wstring to = *from;
        while (to == *from)
            to = school.classIDs[std::uniform_int_distribution<std::size_t>{0, school.classIDs.size() - 1}(random)];
        const StudentMove move{studentID, *from, to};
        think();
        save({.kind = Kind::move, .what = studentID, .value = to},
             [&](std::wstring& error) { return ::moveStudent(move, {}, error); });
    }

    void editField()
    {
        const int field = number;
        if (field >= static_cast<int>(studentFields.size()))
            return moveStudent();
        const std::wstring& studentID = pickStudent();
        Student opened;
        if (std::wstring error; !CStudent::readStudent(studentID, opened, error))
            return pauseAWhile();
        Student edited = opened;
        const std::wstring value = L"c" + std::to_wstring(number) + L" v" + std::to_wstring(++values);
        edited.*studentFields[static_cast<std::size_t>(field)].first = value;
        think();
        save({.kind = Kind::edit, .what = studentID, .slot = field, .value = value},
             [&](std::wstring& error) { return CStudent::updateStudent(opened, edited, false, {}, {}, error); });
    }

    void writeComment()
    {
        const auto ownComments = ownedBy(number, school.contested.size(), 2, clients);
        if (ownComments.empty())
            return moveStudent();
        const auto [student, writer] =
            ownComments[std::uniform_int_distribution<std::size_t>{0, ownComments.size() - 1}(random)];
        const std::wstring& studentID = school.contested[student];

        std::wstring readError;
        const auto classID = classOf(school, studentID, readError);
        Comments opened;
        if (!classID || !CStudentTermMarkComments::readTermComments(
                            makeTermCommentsId(school.commentsTerm, studentID, *classID), opened, readError))
            return pauseAWhile();
        const bool stored = !opened.MarkID.empty();
        if (!stored)
            opened = {.MarkID = makeTermCommentsId(school.commentsTerm, studentID, *classID),
                      .TermID = school.commentsTerm,
                      .StudentID = studentID,
                      .ClassID = *classID};
        const std::wstring text = L"c" + std::to_wstring(number) + L" note " + std::to_wstring(++values);
        think();
        save({.kind = Kind::comment, .what = studentID, .slot = writer, .value = text}, [&](std::wstring& error) {
            Comments saved;
            return CStudentTermMarkComments::saveComment(opened, stored, static_cast<Writer>(writer), text,
                                                         L"client" + std::to_wstring(number), saved, {}, error);
        });
    }

    /// A new mark for the student in his class, or an edit of the one that he has there, as the marks page saves it.
    void enterMark()
    {
        const int courses = static_cast<int>(school.courses.size());
        const auto ownMarks = ownedBy(number, school.contested.size(), courses, clients);
        if (ownMarks.empty())
            return moveStudent();
        const auto [student, course] =
            ownMarks[std::uniform_int_distribution<std::size_t>{0, ownMarks.size() - 1}(random)];
        const std::wstring& studentID = school.contested[student];

        std::wstring readError;
        const auto classID = classOf(school, studentID, readError);
        if (!classID)
            return pauseAWhile();
        const CMarks::courseMarks& marked = school.courses[static_cast<std::size_t>(course)];
        const std::wstring markID = makeMarkId(school.commentsTerm, courseText(marked), studentID, *classID);
        CMarks::mark opened;
        std::vector<MarkedPaper> slots;
        if (!CMarks::readMarkWithSlots(markID, opened, slots, readError))
            return pauseAWhile();
        const std::wstring text = L"c" + std::to_wstring(number) + L" mark " + std::to_wstring(++values);
        const std::wstring author = L"client" + std::to_wstring(number), stamp = L"03-Jan-2027 10:15";
        CMarks::mark edited = opened;
        if (opened.MarkID.empty()) {
            edited = {markID, school.commentsTerm, studentID, *classID, text, author, stamp, author, stamp, L"3",
                      marked};
            for (auto& paper : edited.course.papers)
                paper.mark = std::to_wstring(std::uniform_int_distribution{0, toInt(paper.total)}(random));
        } else {
            edited.Comments = text;
            edited.ModifiedBy = author;
        }
        think();
        save({.kind = Kind::mark, .what = studentID, .slot = course, .value = text}, [&](std::wstring& error) {
            return opened.MarkID.empty() ? CMarks::insertMarks(edited, {}, error)
                                         : CMarks::saveMarkChanges(opened, edited, slots, {}, error);
        });
    }

    const std::wstring& pickStudent()
    {
        return school.contested[std::uniform_int_distribution<std::size_t>{0, school.contested.size() - 1}(random)];
    }

    bool coin() { return std::uniform_int_distribution{0, 1}(random) == 0; }

    /// As a user types into the form that has opened, before Save.
    void think()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds{std::uniform_int_distribution{0, 600}(random)});
    }

    /// As a user looks at the message before trying again.
    void pauseAWhile()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds{std::uniform_int_distribution{100, 400}(random)});
    }

    int number;
    int clients;
    const School& school;
    ConnectionSettings settings;
    std::mt19937 random;
    const std::atomic<bool>* ending = nullptr;
    std::vector<std::wstring> mine; ///< the entries that this client added and was told so, and did not delete since
    int entries = 0;
    int values = 0;
};

// ---------------------------------------------------------------------------------------------------------------------
// The checks, with the server up and quiet.

/// What the school held before the clients began: what every save must keep that it did not mean to change.
struct Before {
    std::vector<std::wstring> commentList;
    std::map<std::wstring, std::wstring> classOf;
    std::map<std::wstring, Student> students;
    std::map<std::wstring, std::vector<CMarks::mark>> marks; ///< of the marks term, by student
    std::map<std::wstring, Comments> comments;               ///< of the marks term, by student
};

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

std::string narrow(const std::wstring& text)
{
    return toNarrow(text);
}

std::string inQuotes(const std::wstring& text)
{
    return "\"" + toNarrow(text) + "\"";
}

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
    std::set<std::wstring> values;
    std::size_t from = 0;
    for (std::size_t index = 0; index < saves.size(); ++index)
        if (saves[index]->acknowledged)
            from = index;
    if (std::none_of(saves.begin(), saves.end(), [](const Attempt* save) { return save->acknowledged; }))
        values.insert(before);
    for (std::size_t index = from; index < saves.size(); ++index)
        values.insert(saves[index]->value);
    return values;
}

template <class Record>
std::vector<Record> readOrThrow(const std::function<bool(std::vector<Record>&, std::wstring&)>& read)
{
    std::vector<Record> records;
    std::wstring error;
    require(read(records, error), error);
    return records;
}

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

Before readBefore(const School& school)
{
    Before before;
    std::wstring error;
    require(CComments::readCommentList(school.schoolID, before.commentList, error), error);
    std::vector<std::wstring> studentIDs;
    for (const auto& record : classesOfYear(school))
        for (const auto& listed : record.students) {
            before.classOf[listed.studentID] = record.classID;
            studentIDs.push_back(listed.studentID);
        }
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

/// A mark as it must stay whatever class it moves to.
std::wstring markContent(const CMarks::mark& mark)
{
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
    static const std::vector<Attempt> none;
    return log != nullptr ? *log : none;
}

void checkList(const School& school, const Before& before, const std::vector<Attempt>* whole, Checks& checks)
{
    const auto& log = savesOf(whole);
    std::vector<std::wstring> list;
    std::wstring error;
    require(CComments::readCommentList(school.schoolID, list, error), error);
    std::map<std::wstring, int> stored;
    for (const auto& entry : list)
        ++stored[entry];
    for (const auto& [entry, times] : stored)
        checks.expect(times == 1, "list: " + inQuotes(entry) + " is stored " + std::to_string(times) + " times");
    for (const auto& entry : before.commentList)
        checks.expect(stored.contains(entry), "list: " + inQuotes(entry) + ", there before, has gone");

    std::map<std::wstring, std::vector<const Attempt*>> byEntry; // each entry has one client, its maker
    for (const auto& attempt : log)
        if (attempt.kind == Kind::add || attempt.kind == Kind::remove)
            byEntry[attempt.what].push_back(&attempt);
    for (auto& [entry, saves] : byEntry) {
        std::vector<Attempt> asValues;
        std::vector<const Attempt*> views;
        for (const Attempt* save : saves) {
            asValues.push_back(*save);
            asValues.back().value = save->kind == Kind::add ? L"present" : L"absent";
        }
        for (const auto& save : asValues)
            views.push_back(&save);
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
    for (const auto& [entry, times] : stored)
        checks.expect(whole == nullptr || byEntry.contains(entry) ||
                          std::find(before.commentList.begin(), before.commentList.end(), entry) !=
                              before.commentList.end(),
                      "list: " + inQuotes(entry) + " was never sent");
}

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
        const auto& listing = classesOf[studentID];
        std::string where;
        for (const auto& listed : listing)
            where += " " + inQuotes(listed);
        checks.expect(listing.size() == 1, "class: " + narrow(studentID) + " is listed " +
                                               std::to_string(listing.size()) + " times:" + where);
    }
    const auto classNow = [&](const std::wstring& studentID) {
        const auto& listing = classesOf[studentID];
        return listing.empty() ? std::wstring{} : listing.front();
    };

    // The class is that of the last acknowledged move, or of a move that may have been stored after it.
    std::map<std::wstring, std::vector<const Attempt*>> movesOf;
    for (const auto& attempt : log)
        if (attempt.kind == Kind::move)
            movesOf[attempt.what].push_back(&attempt);
    for (const auto& [studentID, moves] : movesOf) {
        std::optional<Clock::time_point> lastAcknowledged;
        for (const Attempt* move : moves)
            if (move->acknowledged && (!lastAcknowledged || move->start > *lastAcknowledged))
                lastAcknowledged = move->start;
        std::set<std::wstring> allowed;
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
    for (const auto& [studentID, student] : before.students)
        studentIDs.push_back(studentID);
    std::vector<Student> students;
    std::wstring error;
    require(CStudent::readStudents(studentIDs, students, error), error);
    std::map<std::pair<std::wstring, int>, std::vector<const Attempt*>> editsOf;
    for (const auto& attempt : log)
        if (attempt.kind == Kind::edit)
            editsOf[{attempt.what, attempt.slot}].push_back(&attempt);
    for (const auto& student : students) {
        const Student& was = before.students.at(student.studentID);
        for (int field = 0; field < static_cast<int>(studentFields.size()); ++field) {
            const auto [member, name] = studentFields[static_cast<std::size_t>(field)];
            const auto edits = editsOf.find({student.studentID, field});
            if (whole == nullptr)
                continue;
            const std::set<std::wstring> allowed =
                edits == editsOf.end() ? std::set{was.*member} : mayStand(edits->second, was.*member);
            checks.expect(allowed.contains(student.*member), "edit: " + narrow(student.studentID) + " " + name +
                                                                 " is " + inQuotes(student.*member) + ", not one of " +
                                                                 listOf(allowed));
        }
        Student untouched = student;
        for (const auto& [member, name] : studentFields)
            untouched.*member = was.*member;
        checks.expect(untouched == was,
                      "edit: a field of " + narrow(student.studentID) + " that nobody edited changed");
    }
    checks.expect(students.size() == before.students.size(),
                  "edit: " + std::to_string(before.students.size() - students.size()) + " students have gone");

    // The marks and comments that were there went with each student, whole, and lie under his class.
    std::vector<CMarks::mark> marks;
    require(CMarks::readMarksOfTerm(school.marksTerm, school.classIDs, marks, error), error);
    std::map<std::wstring, std::multiset<std::wstring>> marksNow;
    for (const auto& mark : marks) {
        marksNow[mark.StudentID].insert(markContent(mark));
        checks.expect(mark.ClassID == classNow(mark.StudentID),
                      "marks: " + narrow(mark.StudentID) + "'s mark of " + narrow(mark.course.courseID) + " is under " +
                          inQuotes(mark.ClassID) + ", he is in " + inQuotes(classNow(mark.StudentID)));
    }
    for (const auto& [studentID, was] : before.marks) {
        std::multiset<std::wstring> contents;
        for (const auto& mark : was)
            contents.insert(markContent(mark));
        checks.expect(marksNow[studentID] == contents,
                      "marks: " + narrow(studentID) + " had " + std::to_string(contents.size()) + " marks, now " +
                          std::to_string(marksNow[studentID].size()) + " or other values");
    }

    std::vector<Comments> comments;
    for (const auto& term : {school.marksTerm, school.commentsTerm}) {
        std::vector<Comments> ofTerm;
        require(CStudentTermMarkComments::readTermCommentsOfTerm(term, school.classIDs, ofTerm, error), error);
        comments.insert(comments.end(), ofTerm.begin(), ofTerm.end());
    }
    std::map<std::pair<std::wstring, std::wstring>, std::vector<const Comments*>> rowsOf; // student, term
    for (const auto& record : comments) {
        rowsOf[{record.StudentID, record.TermID}].push_back(&record);
        checks.expect(record.ClassID == classNow(record.StudentID),
                      "comments: " + narrow(record.StudentID) + "'s comments of " + narrow(record.TermID) +
                          " are under " + inQuotes(record.ClassID) + ", he is in " +
                          inQuotes(classNow(record.StudentID)) + " (" + inQuotes(record.ClassInstructorComments) +
                          " / " + inQuotes(record.SchoolHeadComments) + ")");
    }
    for (const auto& [key, rows] : rowsOf)
        checks.expect(rows.size() == 1, "comments: " + narrow(key.first) + " has " + std::to_string(rows.size()) +
                                            " rows of comments for " + narrow(key.second));
    for (const auto& [studentID, was] : before.comments) {
        const auto rows = rowsOf.find({studentID, school.marksTerm});
        checks.expect(
            rows != rowsOf.end() && rows->second.front()->ClassInstructorComments == was.ClassInstructorComments &&
                rows->second.front()->SchoolHeadComments == was.SchoolHeadComments,
            "comments: " + narrow(studentID) + "'s comments of " + narrow(school.marksTerm) + " are gone or changed");
    }

    std::map<std::pair<std::wstring, int>, std::vector<const Attempt*>> writesOf;
    for (const auto& attempt : log)
        if (attempt.kind == Kind::comment)
            writesOf[{attempt.what, attempt.slot}].push_back(&attempt);
    for (const auto& [key, writes] : writesOf) {
        const auto& [studentID, writer] = key;
        std::wstring stored;
        if (const auto rows = rowsOf.find({studentID, school.commentsTerm}); rows != rowsOf.end())
            for (const Comments* row : rows->second)
                if (row->ClassID == classNow(studentID))
                    stored = writer == 0 ? row->ClassInstructorComments : row->SchoolHeadComments;
        const auto allowed = mayStand(writes, {});
        checks.expect(allowed.contains(stored), "comment: " + narrow(studentID) + "'s " +
                                                    (writer == 0 ? "instructor's" : "head's") + " comment is " +
                                                    inQuotes(stored) + ", not one of " + listOf(allowed));
    }
}

/// The marks that the clients entered lie under each student's class, once, with the text of the last acknowledged save
/// of each or a later one.
void checkNewMarks(const School& school, const std::vector<Attempt>* whole, Checks& checks)
{
    const auto& log = savesOf(whole);
    std::map<std::wstring, std::wstring> classNow;
    for (const auto& record : classesOfYear(school))
        for (const auto& listed : record.students)
            classNow[listed.studentID] = record.classID;
    std::vector<CMarks::mark> marks;
    std::wstring error;
    require(CMarks::readMarksOfTerm(school.commentsTerm, school.classIDs, marks, error), error);
    std::map<std::pair<std::wstring, std::wstring>, std::vector<const CMarks::mark*>> rowsOf; // student, course ID
    for (const auto& mark : marks) {
        rowsOf[{mark.StudentID, mark.course.courseID}].push_back(&mark);
        checks.expect(mark.ClassID == classNow[mark.StudentID],
                      "new mark: " + narrow(mark.StudentID) + "'s mark of " + narrow(mark.course.courseID) +
                          " is under " + inQuotes(mark.ClassID) + ", he is in " + inQuotes(classNow[mark.StudentID]) +
                          " (" + inQuotes(mark.Comments) + ")");
    }
    for (const auto& [key, rows] : rowsOf)
        checks.expect(rows.size() == 1, "new mark: " + narrow(key.first) + " has " + std::to_string(rows.size()) +
                                            " marks of " + narrow(key.second));

    std::map<std::pair<std::wstring, int>, std::vector<const Attempt*>> savesOf;
    for (const auto& attempt : log)
        if (attempt.kind == Kind::mark)
            savesOf[{attempt.what, attempt.slot}].push_back(&attempt);
    for (const auto& [key, saves] : savesOf) {
        const auto& [studentID, course] = key;
        const std::wstring& courseID = school.courses[static_cast<std::size_t>(course)].courseID;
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

/// No user may read the database engine's own words.
void checkMessages(const std::vector<Attempt>& log, Checks& checks)
{
    for (const auto& attempt : log) {
        const std::string error = narrow(attempt.error);
        bool engine = false;
        for (const char* word :
             {"UNIQUE", "constraint", "SQL", "no such", "syntax error", "SELECT", "INSERT", "UPDATE"})
            engine = engine || error.find(word) != std::string::npos;
        checks.expect(!engine, std::string{"message: "} + kindNames[static_cast<int>(attempt.kind)] + " of " +
                                   narrow(attempt.what) + (attempt.resend ? ", sent again," : "") +
                                   " told the engine's text: " + error);
    }
}

// ---------------------------------------------------------------------------------------------------------------------

/// The checks that hold whatever the clients sent, made on their own connection to the server while no client reaches
/// it. Each violation is named with the moment. Where one shows, they are made again a second later, when whatever
/// the server still ran of the clients' requests has surely ended, and that second look is what counts: a check reads
/// in several requests, and a write between them would show what was never stored at once.
void checkQuiet(const School& school, const Before& before, int port, const fs::path& caFile, const std::string& when,
                Checks& checks)
{
    std::string reason;
    require(connectToServer(localClientSettings(port, caFile), reason), reason);
    Checks quiet;
    for (int look = 0; look < 2 && (look == 0 || !quiet.violations.empty()); ++look) {
        if (look > 0)
            std::this_thread::sleep_for(std::chrono::seconds{1});
        quiet = {};
        checkList(school, before, nullptr, quiet);
        checkClassesAndRecords(school, before, nullptr, quiet);
        checkNewMarks(school, nullptr, quiet);
    }
    disconnectFromServer();
    checks.held += quiet.held;
    for (const auto& violation : quiet.violations)
        checks.violations.push_back(when + ": " + violation);
}

Options readOptions(int argc, char** argv)
{
    Options options;
    for (int index = 1; index < argc; ++index) {
        const std::string name = argv[index];
        const auto next = [&] {
            require(index + 1 < argc, "A value is missing after " + name);
            return std::string{argv[++index]};
        };
        if (name == "--clients")
            options.clients = std::stoi(next());
        else if (name == "--seconds")
            options.seconds = std::stoi(next());
        else if (name == "--kill-every") {
            options.killAfterMin = std::stoi(next());
            options.killAfterMax = std::stoi(next());
        } else if (name == "--lose")
            options.lossRate = std::stod(next()) / 100;
        else if (name == "--check-every")
            options.checkEvery = std::stoi(next());
        else if (name == "--seed")
            options.seed = static_cast<std::uint32_t>(std::stoul(next()));
        else
            require(false, "Unknown option " + name);
    }
    require(options.clients >= 1 && options.killAfterMin >= 1 && options.killAfterMax >= options.killAfterMin &&
                options.checkEvery >= 0,
            "Give at least one client, kill intervals of a second or more, and no negative check interval");
    return options;
}

School fillSchool(int port, const fs::path& caFile)
{
    std::string reason;
    require(connectToServer(localClientSettings(port, caFile), reason), reason);
    const SampleSchool sample = fillSampleSchool({.students = 40, .studentsPerClass = 8, .termsWithMarks = 1});
    School school{.year = sample.year,
                  .stream = sample.streams.front(),
                  .commentsTerm = sample.termIDs.at(1),
                  .marksTerm = sample.termIDs.at(0)};
    CSchool::school record;
    std::wstring error;
    require(CSchool::readSchoolInformation(record, error), error);
    school.schoolID = record.schoolID;
    for (const auto& classID : sample.classIDs) {
        CClass::classInfo info;
        require(CClass::readClass(classID, info, error), error);
        if (info.stream != school.stream)
            continue;
        school.classIDs.push_back(classID);
        // Two of each class: moved to and fro, they meet in every class.
        for (std::size_t index = 0; index < 2 && index < info.students.size(); ++index)
            school.contested.push_back(info.students[index].studentID);
    }
    // The courses that every one of those students takes, as their marks show them.
    std::vector<CMarks::mark> marks;
    require(CMarks::readMarksOfTerm(school.marksTerm, school.classIDs, marks, error), error);
    std::map<std::wstring, std::set<std::wstring>> takers; // by course ID
    for (const auto& mark : marks)
        if (std::ranges::count(school.contested, mark.StudentID) > 0 &&
            takers[mark.course.courseID].insert(mark.StudentID).second &&
            takers[mark.course.courseID].size() == school.contested.size())
            school.courses.push_back(mark.course);
    require(!school.courses.empty(), "The sample school has no marks to follow");
    return school;
}

int probe(const Options& options)
{
    const char* scratch = std::getenv("TMPDIR");
    const fs::path folder = scratch != nullptr ? scratch : fs::temp_directory_path();
    const fs::path caFile = folder / "probe-ca.crt";
    ServerProgram server{folder / "probe-school.tndb", caFile};
    int serverPort = server.start();
    const School school = fillSchool(serverPort, caFile);
    const Before before = readBefore(school);
    disconnectFromServer();

    std::cout << "clients " << options.clients << ", " << options.seconds << " s, a kill every " << options.killAfterMin
              << "-" << options.killAfterMax << " s, " << options.lossRate * 100 << "% of replies lost, seed "
              << options.seed << "\n"
              << "school: " << school.classIDs.size() << " classes of " << narrow(school.stream) << ", "
              << before.classOf.size() << " students, " << school.contested.size() << " moved by every client\n"
              << std::flush;

    Relay relay{options.lossRate, options.seed};
    relay.pointAt(serverPort);
    std::mt19937 random{options.seed};
    std::atomic<bool> stop = false;
    std::vector<std::unique_ptr<Client>> clients;
    for (int number = 0; number < options.clients; ++number)
        clients.push_back(std::make_unique<Client>(number, school, localClientSettings(relay.port(), caFile),
                                                   options.seed * 1000 + static_cast<std::uint32_t>(number),
                                                   options.clients));
    std::vector<std::thread> threads;
    for (auto& client : clients)
        threads.emplace_back([&client, &stop] { client->run(stop); });

    int kills = 0, outages = 0;
    Checks checks;
    const auto deadline = Clock::now() + std::chrono::seconds{options.seconds};
    for (;;) {
        const auto killAt =
            Clock::now() +
            std::chrono::seconds{std::uniform_int_distribution{options.killAfterMin, options.killAfterMax}(random)};
        if (killAt >= deadline)
            break;
        // Between kills the line goes down now and then, for as long as a check takes.
        for (auto checkAt = Clock::now() + std::chrono::seconds{options.checkEvery};
             options.checkEvery > 0 && checkAt + std::chrono::seconds{1} < killAt;
             checkAt = Clock::now() + std::chrono::seconds{options.checkEvery}) {
            std::this_thread::sleep_until(checkAt);
            relay.pointAt(0);
            relay.cutAll();
            ++outages;
            // What the server had received before the cut runs to its end; it takes far less than this.
            std::this_thread::sleep_for(std::chrono::milliseconds{500});
            checkQuiet(school, before, serverPort, caFile, "in outage " + std::to_string(outages), checks);
            relay.pointAt(serverPort);
        }
        std::this_thread::sleep_until(killAt);
        relay.pointAt(0);
        server.kill();
        ++kills;
        serverPort = server.start();
        // No client reaches the new server yet: what must hold at any quiet moment is checked now, on what the
        // clients left at the kill.
        checkQuiet(school, before, serverPort, caFile, "after kill " + std::to_string(kills), checks);
        relay.pointAt(serverPort);
        std::cout << "killed the server (" << kills << ") and started it again\n" << std::flush;
    }
    std::this_thread::sleep_until(deadline);
    stop = true;
    for (auto& thread : threads)
        thread.join();
    relay.setLossRate(0);

    std::vector<Attempt> log;
    for (const auto& client : clients)
        log.insert(log.end(), client->log.begin(), client->log.end());
    std::sort(log.begin(), log.end(), [](const Attempt& one, const Attempt& other) { return one.start < other.start; });

    std::string reason;
    require(connectToServer(localClientSettings(serverPort, caFile), reason), reason);
    checkList(school, before, &log, checks);
    checkClassesAndRecords(school, before, &log, checks);
    checkNewMarks(school, &log, checks);
    checkMessages(log, checks);
    disconnectFromServer();

    struct Count {
        int saves = 0, resends = 0, acknowledged = 0, failed = 0;
    };
    std::map<int, Count> counts;
    std::map<std::string, int> failures;
    for (const auto& attempt : log) {
        Count& count = counts[static_cast<int>(attempt.kind)];
        ++count.saves;
        count.resends += attempt.resend ? 1 : 0;
        (attempt.acknowledged ? count.acknowledged : count.failed) += 1;
        if (!attempt.acknowledged)
            ++failures[std::string{kindNames[static_cast<int>(attempt.kind)]} + ": " + narrow(attempt.error)];
    }
    Count total;
    std::cout << "\nsaves sent (of them resends), acknowledged, failed:\n";
    for (const auto& [kind, count] : counts) {
        std::cout << "  " << kindNames[kind] << ": " << count.saves << " (" << count.resends << "), "
                  << count.acknowledged << ", " << count.failed << "\n";
        total.saves += count.saves;
        total.resends += count.resends;
        total.acknowledged += count.acknowledged;
        total.failed += count.failed;
    }
    std::cout << "  all: " << total.saves << " (" << total.resends << "), " << total.acknowledged << ", "
              << total.failed << "\n"
              << "server kills: " << kills << ", outages of the line with a check: " << outages
              << ", requests through the line: " << relay.requests() << ", replies lost: " << relay.lostReplies()
              << "\n"
              << "failures, by what the client was told:\n";
    for (const auto& [text, times] : failures)
        std::cout << "  " << times << " x " << text << "\n";
    std::cout << "checks held: " << checks.held << ", violations: " << checks.violations.size() << "\n";
    for (const auto& violation : checks.violations)
        std::cout << "  VIOLATION " << violation << "\n";
    return checks.violations.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (argc == 5 && std::string{argv[1]} == "--serve")
            serve(argv[2], argv[3], std::stoi(argv[4]));
        return probe(readOptions(argc, argv));
    } catch (const std::exception& failure) {
        std::cerr << "churn_probe: " << failure.what() << "\n";
        return 2;
    }
}
