// Several clients, each with its own connection to the real server, writing numbered records at the same moment.

#include "Trelna/core/executor.h"
#include "Trelna/tables/class_registers.h"
#include "Trelna/tables/fees/discounts.h"
#include "Trelna/tables/fees/payments.h"
#include "Trelna/tables/fees/student_invoices.h"
#include "Trelna/tables/students.h"
#include "Trelna/tables/teaching_logs.h"
#include "local_server/server_process.h"
#include "parents_fixture.h"
#include "platform/system/text.h"
#include "support/scratch.h"
#include "support/server/server_test.h"

#include <atomic>
#include <mutex>
#include <random>
#include <set>
#include <thread>

using testing::Each;
using testing::ElementsAre;
using testing::SizeIs;

namespace {

using Payment = CStudentPayments::studentPayment;

/// Runs the work on that many threads at once, each a client of its own.
void atOnce(const ConnectionSettings& server, int clients, const std::function<void(int client)>& work)
{
    std::vector<std::thread> threads;
    for (int client = 0; client < clients; ++client)
        threads.emplace_back([&, client] {
            std::string error;
            ASSERT_TRUE(connectToServer(server, error)) << error;
            work(client);
            disconnectFromServer();
        });
    for (auto& thread : threads)
        thread.join();
}

/// A payment's or an invoice's record for a student of the one class and term of these tests, made by `author`.
template <class Record>
Record ofTheClass(const std::wstring& studentID, const std::wstring& author)
{
    Record record;
    record.studentID = studentID;
    record.year = L"2026";
    record.termID = L"2026 Term 1";
    record.programmeID = L"SCI";
    record.streamID = L"Form 1";
    record.classID = L"2026 Form 1 Green";
    record.currency = L"US$";
    record.createdBy = record.modifiedBy = author;
    record.dateCreated = record.dateModified = L"29-Dec-2026 10:15";
    return record;
}

Payment paymentOf(const std::wstring& studentID, const std::wstring& mark)
{
    auto payment = ofTheClass<Payment>(studentID, L"cashier");
    payment.description = L"Instalment";
    payment.amount = L"250.000000";
    payment.entryMark = mark;
    return payment;
}

/// An entry and the numbers that the server acknowledged it with, once it has.
struct Entry {
    Payment payment;
    std::wstring paymentNumber;
    std::wstring receiptNumber;
};

bool take(Entry& entry, std::wstring& error)
{
    return CStudentPayments::insertStudentPayment(entry.payment, entry.paymentNumber, entry.receiptNumber, error);
}

Rows query(const std::string& sql)
{
    Rows rows;
    std::string error;
    EXPECT_TRUE(executeSql(rows, error, sql)) << error;
    return rows;
}

/// What must hold of the stored payments however many clients took them at once: each acknowledged entry is stored
/// once, with the numbers that it was acknowledged with; a student's numbers run from 1 without a gap; and each payment
/// has its one receipt, and each receipt its payment.
void expectWhole(const std::vector<Entry>& acknowledged)
{
    std::map<std::string, Row> byMark;
    for (Row& row : query("SELECT Other1, PaymentNumber, ReceiptNumber FROM StudentPayments01"))
        EXPECT_TRUE(byMark.emplace(row.at("Other1"), row).second) << "stored twice: " << row.at("Other1");
    for (const Entry& entry : acknowledged) {
        const auto stored = byMark.find(toNarrow(entry.payment.entryMark));
        ASSERT_NE(stored, byMark.end()) << "acknowledged and lost: " << toNarrow(entry.payment.entryMark);
        EXPECT_EQ(stored->second.at("PaymentNumber"), toNarrow(entry.paymentNumber));
        EXPECT_EQ(stored->second.at("ReceiptNumber"), toNarrow(entry.receiptNumber));
    }
    EXPECT_EQ(byMark.size(), acknowledged.size());

    for (const Row& student : query("SELECT StudentID, count(*) AS payments, count(DISTINCT PaymentNumber) AS numbers, "
                                    "min(CAST(PaymentNumber AS integer)) AS first, "
                                    "max(CAST(PaymentNumber AS integer)) AS last FROM StudentPayments01 "
                                    "GROUP BY StudentID"))
        EXPECT_EQ(student.at("first") + " " + student.at("numbers") + " " + student.at("last"),
                  "1 " + student.at("payments") + " " + student.at("payments"))
            << student.at("StudentID");

    EXPECT_THAT(query("SELECT (SELECT count(*) FROM StudentPayments01) AS payments, "
                      "(SELECT count(DISTINCT ReceiptNumber) FROM StudentPayments01) AS receiptsTaken, "
                      "(SELECT count(*) FROM Receipts01) AS receipts, "
                      "(SELECT count(*) FROM StudentPayments01 p JOIN Receipts01 r "
                      "ON r.ReceiptID = p.ReceiptNumber AND r.PaymentID = p.StudentPaymentID) AS matched"),
                ElementsAre(Each(testing::Field(&Row::value_type::second, std::to_string(acknowledged.size())))));
}

struct Round {
    int cashiers;
    int entriesEach;
    /// The student whom a cashier's entry is for.
    std::wstring (*studentOf)(int cashier, int entry);
};

/// Stores the one class and term of these tests, the course of their logs and the students whom they pay for.
void storeTheClassTerm()
{
    std::vector<std::wstring> students{L"ST-0", L"ST-1", L"ST-2"};
    for (int cashier = 0; cashier < 6; ++cashier)
        for (int student = 0; student < 5; ++student)
            students.push_back(L"ST-" + std::to_wstring(cashier) + L"-" + std::to_wstring(student));
    storeParents({L"2026 Term 1"}, {L"2026 Form 1 Green"}, {L"MUS"}, students, true);
}

class PaymentsAtOnceTest : public ServerTest, public testing::WithParamInterface<Round> {
protected:
    PaymentsAtOnceTest() { storeTheClassTerm(); }
};

TEST_P(PaymentsAtOnceTest, AreEachStoredOnceWithTheNumbersTheyWereAcknowledgedWith)
{
    const Round round = GetParam();
    std::mutex lock;
    std::vector<Entry> acknowledged;
    atOnce(server.clientSettings(), round.cashiers, [&](int cashier) {
        for (int number = 0; number < round.entriesEach; ++number) {
            Entry entry{paymentOf(round.studentOf(cashier, number),
                                  L"c" + std::to_wstring(cashier) + L"-" + std::to_wstring(number))};
            std::wstring error;
            ASSERT_TRUE(take(entry, error)) << toNarrow(error);
            const std::lock_guard hold{lock};
            acknowledged.push_back(entry);
        }
    });
    expectWhole(acknowledged);
}

INSTANTIATE_TEST_SUITE_P(Cashiers, PaymentsAtOnceTest,
                         testing::Values(Round{4, 25, [](int, int) { return std::wstring{L"ST-1"}; }},
                                         Round{6, 20,
                                               [](int, int entry) { return L"ST-" + std::to_wstring(entry % 3); }},
                                         Round{4, 25, [](int cashier, int entry) {
                                                   return L"ST-" + std::to_wstring(cashier) + L"-" +
                                                          std::to_wstring(entry % 5);
                                               }}));

/// The server process is killed, as by kill -9, at random moments while the clients work through their items, and a
/// new one is started on the same file each time. A client whose item was cut off sends it again, as it was, once a
/// new server runs. `take` sends one client's item. Once every item is acknowledged, `check` runs, connected to the
/// last server.
void throughAKilledServer(int clients, std::size_t itemsEach,
                          const std::function<bool(int client, std::size_t item, std::wstring& error)>& take,
                          const std::function<void()>& check)
{
    constexpr int kills = 6;
    const auto file = scratchPath(L"school.tndb");
    std::vector<std::size_t> taken(clients, 0);
    std::mt19937 random{31};
    std::atomic<int> cutOff = 0; // items that a kill interrupted or kept from being sent
    {
        ServerProcess server{{.dbFile = file}};
        std::string reason;
        require(connectToServer(server.clientSettings(), reason), reason);
        storeTheClassTerm();
        disconnectFromServer();
    }

    for (int round = 0;; ++round) {
        // Made while no other thread runs, as a process that forks must be.
        ServerProcess server{{.dbFile = file}};
        std::atomic<bool> killed = false;
        std::vector<std::thread> threads;
        for (int client = 0; client < clients; ++client)
            threads.emplace_back([&, client] {
                std::string reason;
                if (!connectToServer(server.clientSettings(), reason))
                    return;
                for (std::wstring error; taken[client] < itemsEach; ++taken[client])
                    if (!take(client, taken[client], error)) {
                        EXPECT_TRUE(killed) << toNarrow(error);
                        ++cutOff;
                        break;
                    }
                disconnectFromServer();
            });
        const bool last = round == kills;
        if (!last) {
            std::this_thread::sleep_for(std::chrono::milliseconds{std::uniform_int_distribution{20, 100}(random)});
            killed = true;
            server.kill();
        }
        for (auto& thread : threads)
            thread.join();
        if (!last)
            continue;

        // Most kills came while the clients were at work.
        EXPECT_GE(cutOff, kills * clients / 2);
        for (int client = 0; client < clients; ++client)
            ASSERT_EQ(taken[client], itemsEach);
        std::string error;
        ASSERT_TRUE(connectToServer(server.clientSettings(), error)) << error;
        check();
        disconnectFromServer();
        break;
    }
}

TEST(PaymentsThroughAKilledServer, LoseNothingAcknowledgedAndStoreNothingTwice)
{
    constexpr int cashiers = 4, entriesEach = 80;
    std::vector<std::vector<Entry>> entries(cashiers);
    for (int cashier = 0; cashier < cashiers; ++cashier)
        for (int number = 0; number < entriesEach; ++number)
            entries[cashier].push_back({paymentOf(L"ST-" + std::to_wstring(number % 3),
                                                  L"c" + std::to_wstring(cashier) + L"-" + std::to_wstring(number))});
    throughAKilledServer(
        cashiers, entriesEach,
        [&](int cashier, std::size_t entry, std::wstring& error) { return take(entries[cashier][entry], error); },
        [&] {
            std::vector<Entry> acknowledged;
            for (const auto& ofCashier : entries)
                acknowledged.insert(acknowledged.end(), ofCashier.begin(), ofCashier.end());
            expectWhole(acknowledged);
        });
}

/// A log of the one lesson day of these tests.
CLog::log lessonOfTheDay()
{
    return {.Year = L"2026",
            .TermID = L"2026 Term 1",
            .ClassID = L"2026 Form 1 Green",
            .CourseID = L"MUS",
            .LessonDate = L"29-Dec-2026"};
}

/// Each acknowledged log is stored once, with the number and the title that it was acknowledged with, and the day's
/// numbers run from 1 without a gap.
void expectEachStoredOnce(const std::vector<CLog::log>& acknowledged)
{
    std::map<std::string, Row> byKey;
    for (Row& row : query("SELECT LogID, LogNumber, LessonTitle FROM InstructorLog02"))
        byKey.emplace(row.at("LogID"), row);
    std::set<std::wstring> numbers;
    for (const CLog::log& log : acknowledged) {
        EXPECT_TRUE(numbers.insert(log.LogNumber).second) << "given twice: " << toNarrow(log.LogNumber);
        const auto stored = byKey.find(toNarrow(log.LogID));
        ASSERT_NE(stored, byKey.end()) << "acknowledged and lost: " << toNarrow(log.LogID);
        EXPECT_EQ(stored->second.at("LogNumber") + " " + stored->second.at("LessonTitle"),
                  toNarrow(log.LogNumber + L" " + log.LessonTitle));
    }
    EXPECT_EQ(byKey.size(), acknowledged.size());
    EXPECT_THAT(query("SELECT count(DISTINCT LogNumber) AS numbers, max(CAST(LogNumber AS integer)) AS last "
                      "FROM InstructorLog02"),
                ElementsAre(Each(testing::Field(&Row::value_type::second, std::to_string(acknowledged.size())))));
}

// Each teacher sends a log again under the key that its form made, as it was, after the server was killed at it.
TEST(LogsThroughAKilledServer, LoseNothingAcknowledgedAndStoreNothingTwice)
{
    constexpr int teachers = 4, logsEach = 50;
    std::vector<std::vector<std::pair<std::wstring, CLog::log>>> logs(teachers);
    for (int teacher = 0; teacher < teachers; ++teacher)
        for (int lesson = 0; lesson < logsEach; ++lesson) {
            auto log = lessonOfTheDay();
            log.LessonTitle = L"Lesson " + std::to_wstring(lesson) + L" of " + std::to_wstring(teacher);
            logs[teacher].emplace_back(CLog::makeLogId(), log);
        }
    throughAKilledServer(
        teachers, logsEach,
        [&](int teacher, std::size_t lesson, std::wstring& error) {
            auto& [logID, log] = logs[teacher][lesson];
            return CLog::insertInstructorLog(log, logID, error);
        },
        [&] {
            std::vector<CLog::log> acknowledged;
            for (const auto& ofTeacher : logs)
                for (const auto& [logID, log] : ofTeacher)
                    acknowledged.push_back(log);
            expectEachStoredOnce(acknowledged);
        });
}

class NumberedAtOnceTest : public ServerTest {
protected:
    NumberedAtOnceTest() { storeParents({L"2026 Term 1"}, {L"2026 Form 1 Green"}, {L"MUS"}); }

    static constexpr int clients = 6;
    std::mutex lock;
};

TEST_F(NumberedAtOnceTest, TeachingLogsOfOneDayTakeOneNumberEachAndAreStoredOnceWhenSentAgain)
{
    std::vector<CLog::log> logs;
    atOnce(server.clientSettings(), clients, [&](int client) {
        for (int lesson = 0; lesson < 10; ++lesson) {
            CLog::log log = lessonOfTheDay();
            const std::wstring logID = CLog::makeLogId();
            // Every other log is sent again, with its title changed, as a Save is after a lost reply.
            std::wstring number;
            for (int sent = 0; sent <= lesson % 2; ++sent) {
                log.LessonTitle = L"Lesson " + std::to_wstring(lesson) + L" of " + std::to_wstring(client) +
                                  L", sent " + std::to_wstring(sent);
                std::wstring error;
                ASSERT_TRUE(CLog::insertInstructorLog(log, logID, error)) << toNarrow(error);
                EXPECT_EQ(log.LogID, logID);
                EXPECT_TRUE(!sent || log.LogNumber == number) << "numbered again: " << toNarrow(log.LogNumber);
                number = log.LogNumber;
            }
            const std::lock_guard hold{lock};
            logs.push_back(log);
        }
    });
    expectEachStoredOnce(logs);
}

TEST_F(NumberedAtOnceTest, InvoicesAreOneForOneStudentUnchangedAndTwoForTwoStudents)
{
    std::vector<CStudent::student> students;
    for (const auto* id : {L"ST-1", L"ST-2", L"ST-3"})
        students.push_back({.studentID = id, .name = L"Pupil", .surname = id});
    ASSERT_OK(CStudent::insertStudents(students, error));
    listInClasses({L"2026 Form 1 Green"}, {L"ST-1", L"ST-2", L"ST-3"});

    // Every client asks for the same student's invoice, and for one of another student's, several times over.
    std::vector<std::pair<std::wstring, std::wstring>> issued; // student, number
    atOnce(server.clientSettings(), clients, [&](int client) {
        for (const std::wstring studentID : {L"ST-1", client % 2 ? L"ST-2" : L"ST-3"})
            for (int again = 0; again < 3; ++again) {
                auto request = ofTheClass<CStudentInvoices::studentInvoice>(studentID, L"clerk");
                request.total = request.pending = L"1000.000000";
                CInvoice::invoice invoice;
                std::wstring error;
                ASSERT_TRUE(CStudentInvoices::getOrCreateStudentInvoice(request, {.totalFees = 1000}, invoice, error))
                    << toNarrow(error);
                EXPECT_EQ(invoice.invoiceRef, studentID);
                const std::lock_guard hold{lock};
                issued.emplace_back(studentID, invoice.invoiceID);
            }
    });
    std::map<std::wstring, std::set<std::wstring>> numbers;
    for (const auto& [studentID, number] : issued)
        numbers[studentID].insert(number);
    ASSERT_THAT(numbers, SizeIs(3));
    for (const auto& [studentID, ofStudent] : numbers)
        EXPECT_THAT(ofStudent, SizeIs(1)) << toNarrow(studentID);
    EXPECT_EQ(scalar("SELECT count(*) || ' ' || count(DISTINCT InvoiceID) || ' ' || max(CAST(InvoiceID AS integer)) "
                     "FROM Invoices01"),
              "3 3 3");
    EXPECT_EQ(rowCount("StudentInvoices01"), 3);
}

TEST_F(NumberedAtOnceTest, ARegisterAndADiscountEnabledOrStoredByAllAtOnceAreOneEach)
{
    ASSERT_OK(CStudent::insertStudents({{.studentID = L"ST-1", .name = L"Pupil", .surname = L"ST-1"}}, error));
    listInClasses({L"2026 Form 1 Green"}, {L"ST-1"});
    std::vector<std::wstring> shown; // who created the register that each client was shown
    std::atomic<int> toldTheirs = 0, discountsSaved = 0;
    atOnce(server.clientSettings(), clients, [&](int client) {
        const std::wstring author = L"client " + std::to_wstring(client);
        const auto make = [&](const CTerm::term& term, const CClass::classInfo& classInfo,
                              CClassRegister::classRegister& record, std::wstring&) {
            record = {.termID = term.termID, .classID = classInfo.classID, .date = L"05-Feb-2026"};
            record.createdBy = author;
            return true;
        };
        CClassRegister::classRegister stored;
        bool theirs = false;
        std::wstring error;
        ASSERT_TRUE(CClassRegister::enableRegister(L"2026 Term 1", L"2026 Form 1 Green", L"05-Feb-2026", make, stored,
                                                   theirs, error))
            << toNarrow(error);
        EXPECT_EQ(theirs, stored.createdBy != author);
        toldTheirs += theirs;

        const CStudentDiscount::studentDiscount fresh{.studentDiscountID =
                                                          studentFeeKey(L"2026 Term 1", L"2026 Form 1 Green", L"ST-1"),
                                                      .year = L"2026",
                                                      .termID = L"2026 Term 1",
                                                      .classID = L"2026 Form 1 Green",
                                                      .studentID = L"ST-1",
                                                      .currency = L"US$"};
        auto discount = fresh;
        discount.description = author;
        // Each changes the same field from the fresh record: all but the first are told of another's.
        if (CStudentDiscount::saveFirstStudentDiscount(fresh, discount, {}, error))
            ++discountsSaved;
        else
            EXPECT_THAT(toNarrow(error), testing::HasSubstr("was changed by another user meanwhile"));
        const std::lock_guard hold{lock};
        shown.push_back(stored.createdBy);
    });
    EXPECT_EQ(rowCount("ClassRegister01"), 1);
    EXPECT_THAT(std::set(shown.begin(), shown.end()), SizeIs(1)) << "All were shown the one stored";
    EXPECT_EQ(toldTheirs, clients - 1);
    EXPECT_EQ(rowCount("StudentDiscount01"), 1);
    EXPECT_EQ(discountsSaved, 1);
}

} // namespace
