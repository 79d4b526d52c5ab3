/*
 * Plays one user of a school database on its own connection, drawing one random action after
 * another until told to stop. An action reads what it needs, waits as if someone were typing, and
 * passes its write as a callback to `save`, which sends it, logs each attempt with its times and
 * outcome, and may send it again. Whatever identifies a write is made before `save`, so a resend
 * carries the same keys and texts. Comments and marks are divided among the clients by `owner`,
 * while students' classes, term dates, payments, logs and scheme weeks are contended for.
 * `runClient` drives a `Client` and hands back its log.
 */
#include "clients.h"

#include "Trelna/tables/fees/payments.h"
#include "Trelna/tables/marks/term_comments.h"
#include "Trelna/tables/preset_lists.h"
#include "Trelna/tables/schemes_of_work.h"
#include "Trelna/tables/student_move.h"
#include "Trelna/tables/teaching_logs.h"
#include "Trelna/tables/terms.h"
#include "platform/system/dates.h"
#include "platform/system/numbers.h"
#include "platform/system/uuid.h"

#include <functional>
#include <random>
#include <thread>

namespace {

using Comments = CStudentTermMarkComments::termComments;
using Writer = CStudentTermMarkComments::Writer;
using Entry = CSchemeOfWorkEntry::weekEntry;

// Records built here from scratch share this one text for their created and modified dates, so
// those fields cannot tell two saves apart; the client number and counter in the other texts do
// that.
const std::wstring stamp = L"03-Jan-2027 10:15";

/// The client who writes the comment of that writer for the student, or the mark of that course: each has one.
int owner(std::size_t student, int slot, int slots, int clients)
{
    // Numbers the pairs row by row and deals them out in turn. With 2 slots and 3 clients, student
    // 0 goes to clients 0 and 1, student 1 to 2 and 0, student 2 to 1 and 2. `clients` must be
    // above zero, as it is the divisor.
    return static_cast<int>((student * static_cast<std::size_t>(slots) + static_cast<std::size_t>(slot)) %
                            static_cast<std::size_t>(clients));
}

/// The students and slots (writers, courses) of which the client is the one owner.
std::vector<std::pair<std::size_t, int>> ownedBy(int client, std::size_t students, int slots, int clients)
{
    // Stays empty when there are more clients than pairs: 2 students with 2 slots make 4 pairs, so
    // of 6 clients, numbers 4 and 5 own nothing. Callers must test for that before they draw an
    // index from the result.
    std::vector<std::pair<std::size_t, int>> owned;
    for (std::size_t student = 0; student < students; ++student)
        for (int slot = 0; slot < slots; ++slot)
            if (owner(student, slot, slots, clients) == client)
                owned.emplace_back(student, slot);
    return owned;
}

// Used by one thread: the random generator, the counters and the log have no lock. The school is
// held by reference and must outlive the client; the connection settings are a copy.
class Client {
public:
    Client(int number, const School& school, const ConnectionSettings& settings, std::uint32_t seed, int clients)
        : number{number}, clients{clients}, school{school}, settings{settings}, random{seed}
    {
    }

    // Connects, acts until `stop` is set, and disconnects. The stop flag is looked at between
    // actions, so an action under way still runs to its own end, including its waits.
    void run(const std::atomic<bool>& stop)
    {
        // `save` reads the flag through this pointer, which is null until now, so it must be set
        // before the first action.
        ending = &stop;
        // Tries again for as long as the server cannot be reached, since it may be down when the
        // client starts. A stop during that time ends the wait, and the loop below then does
        // nothing.
        for (std::string reason; !connectToServer(settings, reason) && !stop;)
            pauseAWhile();
        while (!stop) {
            // The bounds below are cumulative, so an action's share is its bound less the one
            // before: `pick < 43` after `pick < 21` gives moves 22 in 100. The last branch takes
            // 93 to 99, which is 7. Changing one bound also changes the share of the next action.
            const int pick = std::uniform_int_distribution{0, 99}(random);
            if (pick < 15)
                addEntry();
            else if (pick < 21)
                removeEntry();
            else if (pick < 43)
                moveStudent();
            else if (pick < 53)
                editField();
            else if (pick < 61)
                writeComment();
            else if (pick < 69)
                enterMark();
            else if (pick < 77)
                pay();
            else if (pick < 83)
                addLog();
            else if (pick < 88)
                addSchemeEntry();
            else if (pick < 93)
                moveSchemeEntry();
            else
                moveTermDate();
        }
        disconnectFromServer();
    }

    // Holds one element for each send, not for each action: a save that fails twice and then
    // succeeds leaves three, the last two with `resend` set.
    std::vector<Attempt> log;

private:
    /// Sends the save, and after a failure does what a user does: sends it again as it was, or moves on.
    void save(Attempt attempt, const std::function<bool(std::wstring& error)>& send)
    {
        // `attempt` is a copy of its own, so the callers name only the kind and the values. The
        // error and the times are set afresh for each send, while `what`, `slot` and `value` stay
        // the same through the resends.
        attempt.client = number;
        for (int sent = 0;; ++sent) {
            attempt.resend = sent > 0;
            attempt.error.clear();
            // The two times enclose the call closely, because the checks decide from them whether
            // one save began after another had ended. Work moved between them would make saves
            // look as if they overlapped.
            attempt.start = Clock::now();
            attempt.acknowledged = send(attempt.error);
            attempt.end = Clock::now();
            log.push_back(attempt);
            // A stop ends the resends too. The attempt is logged before this test, so that a last
            // failed save, which may have been carried out all the same, is still known to the
            // checks.
            if (attempt.acknowledged || *ending)
                return;
            pauseAWhile();
            // At most three sends: `sent` is 2 after the third. After the first and the second
            // failure a coin decides whether to go on, so about half of the failed saves are never
            // sent again.
            if (sent == 2 || coin())
                return;
        }
    }

    void addEntry()
    {
        // The client number and a counter that only grows make the text unique within a run:
        // client 2 sends "Probe c2 n1", then "Probe c2 n2". A text is not used again after it was
        // deleted, so a stored one points to a single add.
        const std::wstring entry = L"Probe c" + std::to_wstring(number) + L" n" + std::to_wstring(++entries);
        save({.kind = Kind::add, .what = entry}, [&](std::wstring& error) {
            bool added = false;
            std::vector<std::wstring> list;
            if (!CComments::addToCommentList(school.schoolID, entry, added, list, {}, error))
                return false;
            // Noted only after an acknowledged add. An add whose reply was lost may be in the
            // list, but this client will not try to delete it.
            mine.push_back(entry);
            return true;
        });
    }

    void removeEntry()
    {
        // With nothing of its own to delete the client adds instead, which also keeps `mine.size()
        // - 1` below from wrapping round to a huge index.
        if (mine.empty())
            return addEntry();
        const std::size_t which = std::uniform_int_distribution<std::size_t>{0, mine.size() - 1}(random);
        // A copy, not a reference: the callback erases this element from `mine` and still compares
        // against the text while it does so.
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
        // Draws until the class differs from the present one, so the school needs at least two
        // different class IDs; with one alone this loop would not end.
        while (to == *from)
            to = school.classIDs[std::uniform_int_distribution<std::size_t>{0, school.classIDs.size() - 1}(random)];
        // The class that was read goes along with the new one. Other clients move the same
        // students, so it may be out of date by the time the save is sent, after `think`.
        const StudentMove move{studentID, *from, to};
        think();
        // The leading `::` is needed: without it the name would mean this member function, which
        // hides the free one.
        save({.kind = Kind::move, .what = studentID, .value = to},
             [&](std::wstring& error) { return ::moveStudent(move, {}, error); });
    }

    void editField()
    {
        // Each client edits the one field whose index is its own number, so two clients do not
        // write the same field of a student, though they may save the same student at once.
        // Clients numbered past the last field move a student instead.
        const int field = number;
        if (field >= static_cast<int>(studentFields.size()))
            return moveStudent();
        const std::wstring& studentID = pickStudent();
        Student opened;
        if (std::wstring error; !CStudent::readStudent(studentID, opened, error))
            return pauseAWhile();
        // Both states are kept: the save gets the student as opened and as edited, and the two
        // differ in a single field. Setting the field in `opened` would leave no difference
        // between them.
        Student edited = opened;
        // `values` is shared by the edits, comments, marks and logs, so a number is not used twice
        // by one client: after "c2 v7" its next comment reads "c2 note 8".
        const std::wstring value = L"c" + std::to_wstring(number) + L" v" + std::to_wstring(++values);
        edited.*studentFields[static_cast<std::size_t>(field)].first = value;
        think();
        save({.kind = Kind::edit, .what = studentID, .slot = field, .value = value},
             [&](std::wstring& error) { return CStudent::updateStudent(opened, edited, false, {}, {}, error); });
    }

    void writeComment()
    {
        // Two slots for each student, one for each writer; the slot is cast to `Writer` in the
        // save below.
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
        // An empty `MarkID` after a good read means that the student has no comments in this class
        // yet. This must be settled before the next step fills in the key, and it tells the save
        // which case it has.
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
        // The slots here are the courses, so each mark has one client that writes it. The
        // student's class is not part of that division: if he moves, the same client writes his
        // mark in the new class under another `markID`.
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
        const std::wstring author = L"client" + std::to_wstring(number);
        CMarks::mark edited = opened;
        // `opened` is left empty for a new mark, because the callback tests it again on each send
        // to choose between an insert and a change. Filling it here would turn the insert into a
        // change of a row that was never read.
        if (opened.MarkID.empty()) {
            edited = {markID, school.commentsTerm, studentID, *classID, text, author, stamp, author, stamp, L"3",
                      marked};
            // Each paper gets a mark from 0 to its total, both included, so a total of 50 gives 0
            // to 50. The papers are those of the copy in `edited`; the course in the shared school
            // stays as it was.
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

    /// A payment of the student's fees under the class that lists him as the form reads it, with the mark that the
    /// entry keeps for its resends, as the payment page sends it.
    void pay()
    {
        const std::wstring& studentID = pickStudent();
        std::wstring readError;
        const auto classID = classOf(school, studentID, readError);
        if (!classID)
            return pauseAWhile();
        const std::wstring author = L"client" + std::to_wstring(number);
        // Built once, outside the callback, so that each resend carries the same amount and the
        // same `entryMark`. A mark made inside the callback would make a resend look like a second
        // payment.
        const CStudentPayments::studentPayment payment{
            .studentID = studentID,
            .year = school.year,
            .termID = school.commentsTerm,
            .programmeID = school.programmeID,
            .streamID = school.stream,
            .classID = *classID,
            .description = L"Probe payment",
            .amount = storedAmountText(std::uniform_int_distribution{1, 500}(random)),
            .currency = L"USD",
            .createdBy = author,
            .dateCreated = stamp,
            .modifiedBy = author,
            .dateModified = stamp,
            .entryMark = generateUuidText()};
        think();
        // The entry's mark serves as `what`, since the payment number is given out only by the
        // insert and is unknown when the reply is lost. The checks look for this mark among the
        // stored rows.
        save({.kind = Kind::payment, .what = payment.entryMark, .value = studentID}, [&](std::wstring& error) {
            std::wstring paymentNumber, receiptNumber;
            return CStudentPayments::insertStudentPayment(payment, paymentNumber, receiptNumber, error);
        });
    }

    /// A teaching log of the first class on one of a few days, so that many clients number the logs of one day at
    /// once; its key is made once, as its form opens.
    void addLog()
    {
        const std::wstring author = L"client" + std::to_wstring(number);
        // Filled by position after the first braces, so the order of the values must follow the
        // order in which the log's fields are declared.
        const CLog::log record{{.createdBy = author, .dateCreated = stamp, .modifiedBy = author, .dateModified = stamp},
                               {},
                               {},
                               school.year,
                               school.commentsTerm,
                               school.programmeID,
                               school.stream,
                               school.classIDs.front(),
                               L"Probe lesson",
                               L"Lesson",
                               school.planCourse,
                               L"c" + std::to_wstring(number) + L" lesson " + std::to_wstring(++values),
                               dateToText(addDays(school.commentsStart, std::uniform_int_distribution{0, 4}(random))),
                               L"09:00 AM",
                               L"10:00 AM",
                               L"Room 1"};
        const std::wstring logID = CLog::makeLogId();
        think();
        save({.kind = Kind::log, .what = logID, .value = record.LessonTitle}, [&](std::wstring& error) {
            // A fresh copy for each send, so that a resend starts from the record as it was first
            // made, whatever the insert does to its argument.
            CLog::log sent = record;
            return CLog::insertInstructorLogInTerm(sent, logID, error);
        });
    }

    /// The scheme of work's entry of a week, as the entry editor makes it: the week's seven days from the term's start.
    Entry entryOfWeek(int week) const
    {
        Entry entry;
        // Assigns only the `SchemeItem` part of the entry; the dates and the week's label are left
        // to `placeInWeek`.
        static_cast<SchemeItem&>(entry) = {{.createdBy = L"client" + std::to_wstring(number),
                                            .dateCreated = stamp,
                                            .modifiedBy = L"client" + std::to_wstring(number),
                                            .dateModified = stamp},
                                           school.year,
                                           school.commentsTerm,
                                           school.programmeID,
                                           school.stream,
                                           school.classIDs.front(),
                                           school.planCourse,
                                           {}};
        placeInWeek(entry, week);
        return entry;
    }

    // Sets the dates and the label together, for new and for moved entries alike, so that they
    // always agree. Weeks count from 1: week 1 covers days 0 to 6 from the term's start, week 3
    // covers days 14 to 20.
    void placeInWeek(Entry& entry, int week) const
    {
        entry.startDate = dateToText(addDays(school.commentsStart, 7 * (week - 1)));
        entry.endDate = dateToText(addDays(school.commentsStart, 7 * (week - 1) + 6));
        entry.weekNumber = L"Week " + std::to_wstring(week);
    }

    int pickWeek() { return std::uniform_int_distribution{1, schemeWeeks}(random); }

    void addSchemeEntry()
    {
        // The week is drawn without looking at which ones are taken, so clients often ask for the
        // same one. A refusal is then an ordinary outcome, and `save` logs it as a failed attempt.
        const Entry entry = entryOfWeek(pickWeek());
        const std::wstring entryID = CSchemeOfWorkEntry::makeEntryId();
        think();
        save({.kind = Kind::schemeEntry, .what = entryID, .value = entry.weekNumber}, [&](std::wstring& error) {
            Entry sent = entry;
            return CSchemeOfWorkEntry::insertSchemeOfWorkEntry(sent, entryID, error);
        });
    }

    /// An entry moved onto the days of another week, as Edit Scheme Entry saves it.
    void moveSchemeEntry()
    {
        std::vector<Entry> entries;
        std::wstring readError;
        if (!CSchemeOfWorkEntry::readSchemeOfWorkEntryKeys(school.commentsTerm, school.classIDs.front(),
                                                           school.planCourse, entries, readError))
            return pauseAWhile();
        if (entries.empty())
            return addSchemeEntry();
        const std::wstring entryID =
            entries[std::uniform_int_distribution<std::size_t>{0, entries.size() - 1}(random)].entryID;
        Entry opened;
        // The read can succeed without finding the entry, which shows as an empty `entryID`; there
        // is then nothing to move.
        if (!CSchemeOfWorkEntry::readSchemeOfWorkEntry(entryID, opened, readError) || opened.entryID.empty())
            return pauseAWhile();
        Entry edited = opened;
        placeInWeek(edited, pickWeek());
        think();
        save({.kind = Kind::schemeWeek, .what = entryID, .value = edited.weekNumber}, [&](std::wstring& error) {
            return CSchemeOfWorkEntry::updateSchemeOfWorkEntry(opened, edited, {}, error);
        });
    }

    /// The start or the end of the term moved, as Edit Term saves it: each day that the form offers lies on the right
    /// side of the other date as the form shows it; another user may have moved that one meanwhile.
    void moveTermDate()
    {
        CTerm::term opened;
        std::wstring readError;
        if (!CTerm::readTerm(school.datesTerm, opened, readError))
            return pauseAWhile();
        const Date start = storedDate(opened.termStart), end = storedDate(opened.termEnd);
        // Keeps the dates within 30 days outside the term's first ones, so that a long run does
        // not let them drift away.
        const Date earliest = addDays(school.datesStart, -30), latest = addDays(school.datesEnd, 30);
        CTerm::term edited = opened;
        const bool movesStart = coin();
        // With a term from day 0 to day 90, the start may go to days -30 to 89 and the end to days
        // 1 to 120. The 1 in each range keeps the two dates from falling on the same day.
        const Date day =
            movesStart ? addDays(earliest, std::uniform_int_distribution{0, daysBetween(earliest, end) - 1}(random))
                       : addDays(start, std::uniform_int_distribution{1, daysBetween(start, latest)}(random));
        (movesStart ? edited.termStart : edited.termEnd) = dateToText(day);
        think();
        // Slot 0 stands for the start and 1 for the end; `checkTermDates` sorts the saves by these
        // same numbers.
        save({.kind = Kind::termDate, .what = school.datesTerm, .slot = movesStart ? 0 : 1, .value = dateToText(day)},
             [&](std::wstring& error) {
                 CTerm::term written;
                 return CTerm::saveTermDates(opened, edited, written, {}, error);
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
    // Points to the caller's flag, which must live until `run` returns.
    const std::atomic<bool>* ending = nullptr;
    std::vector<std::wstring> mine; ///< the entries that this client added and was told so, and did not delete since
    int entries = 0;
    int values = 0;
    static constexpr int schemeWeeks = 6;
};

} // namespace

std::vector<Attempt> runClient(int number, int clients, const School& school, const ConnectionSettings& settings,
                               std::uint32_t seed, const std::atomic<bool>& stop)
{
    Client client{number, school, settings, seed, clients};
    client.run(stop);
    // The log is a member of a local object, so it would be copied without the explicit move.
    return std::move(client.log);
}
