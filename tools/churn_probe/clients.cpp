#include "clients.h"

#include "Trelna/tables/marks/term_comments.h"
#include "Trelna/tables/preset_lists.h"
#include "Trelna/tables/student_move.h"
#include "platform/system/numbers.h"

#include <functional>
#include <random>
#include <thread>

namespace {

using Comments = CStudentTermMarkComments::termComments;
using Writer = CStudentTermMarkComments::Writer;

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

} // namespace

std::vector<Attempt> runClient(int number, int clients, const School& school, const ConnectionSettings& settings,
                               std::uint32_t seed, const std::atomic<bool>& stop)
{
    Client client{number, school, settings, seed, clients};
    client.run(stop);
    return std::move(client.log);
}
