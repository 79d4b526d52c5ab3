/*
 * Compares the payments, logs, scheme entries and term dates in the database with rules that must
 * hold whatever the clients did, and with the log of what they were told. Rules on the tables
 * alone, such as one receipt for each payment, are checked even when the log is null. With a log,
 * an acknowledged save must also be found. A failed save proves nothing either way, as it may have
 * been carried out before its reply was lost.
 */
#include "Trelna/core/executor.h"
#include "Trelna/core/statements.h"
#include "Trelna/tables/schemes_of_work.h"
#include "Trelna/tables/terms.h"
#include "checks.h"
#include "local_server/local_server.h"
#include "platform/system/dates.h"
#include "platform/system/text.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

Rows selected(const std::string& table, const Where& where, const std::vector<std::string>& columns)
{
    Rows rows;
    std::string error;
    require(executeSql(rows, error, buildSelectSql(table, where, columns)), error);
    return rows;
}

// The pointers lead into `*log`, which must stay unchanged while they are in use. A null log gives
// an empty list, so the callers' loops over acknowledged saves simply do nothing.
std::vector<const Attempt*> savesOf(const std::vector<Attempt>* log, Kind kind)
{
    std::vector<const Attempt*> saves;
    if (log)
        for (const auto& attempt : *log)
            if (attempt.kind == kind)
                saves.push_back(&attempt);
    return saves;
}

/// The values that may stand after saves of one thing by several clients at once: that of each save that no
/// acknowledged one began after it had ended, or the value from before where none was acknowledged.
std::set<std::wstring> mayStandAmong(const std::vector<const Attempt*>& saves, const std::wstring& before)
{
    std::set<std::wstring> values;
    const auto supersededBy = [&](const Attempt& save) {
        // Only an acknowledged save that began strictly later rules out an earlier one;
        // overlapping saves may have been carried out in either order. With A at 0 to 10, B at 5
        // to 12 and C at 20 to 25, all acknowledged, only C's value may stand. If C failed, any of
        // the three may.
        return std::ranges::any_of(
            saves, [&](const Attempt* other) { return other->acknowledged && other->start > save.end; });
    };
    // Also true of an empty list, so with no saves at all the value from before is the only one
    // allowed.
    if (std::ranges::none_of(saves, [](const Attempt* save) { return save->acknowledged; }))
        values.insert(before);
    // Failed saves count here as well, since the server may have stored a value without the client
    // learning it.
    for (const Attempt* save : saves)
        if (!supersededBy(*save))
            values.insert(save->value);
    return values;
}

void checkPayments(const School& school, const std::vector<Attempt>* log, Checks& checks)
{
    const Rows payments = selected("StudentPayments01", {{"TermID", school.commentsTerm}},
                                   {"StudentPaymentID", "StudentID", "ReceiptNumber", "Other1"});
    // Read without the term, unlike the payments; the loop over receipts below picks out those of
    // the term by the text of their payment's key.
    const Rows receipts = selected("Receipts01", {}, {"ReceiptID", "PaymentID"});
    std::map<std::string, std::string> paymentOfReceipt;
    for (const Row& receipt : receipts)
        paymentOfReceipt[receipt.at("ReceiptID")] = receipt.at("PaymentID");

    std::map<std::string, int> entries;
    std::set<std::string> paid;
    for (const Row& payment : payments) {
        const std::string& key = payment.at("StudentPaymentID");
        paid.insert(key);
        const auto receipt = paymentOfReceipt.find(payment.at("ReceiptNumber"));
        // The link must hold both ways: the payment names a receipt, and that receipt names the
        // payment. If two payments shared a receipt number, the map would lead to one of them and
        // the other would fail here.
        checks.expect(receipt != paymentOfReceipt.end() && receipt->second == key,
                      "payment: " + key + " has no receipt of its own (" + payment.at("ReceiptNumber") + ")");
        ++entries[payment.at("Other1")];
    }
    // The opposite direction: a receipt left behind without its payment. It relies on the
    // payment's key containing the term's ID.
    for (const auto& [receipt, payment] : paymentOfReceipt)
        if (payment.find(toNarrow(school.commentsTerm)) != std::string::npos)
            checks.expect(paid.contains(payment),
                          "receipt: " + receipt + " is for " + payment + ", which is not stored");
    // The same mark on two rows means that a resend was stored as a second payment.
    for (const auto& [mark, count] : entries)
        checks.expect(count == 1, "payment: the entry " + mark + " is stored " + std::to_string(count) + " times");
    for (const Attempt* save : savesOf(log, Kind::payment))
        if (save->acknowledged)
            checks.expect(entries.contains(toNarrow(save->what)), "payment: the acknowledged entry " +
                                                                      toNarrow(save->what) + " of " +
                                                                      toNarrow(save->value) + " is not stored");
}

void checkLogs(const School& school, const std::vector<Attempt>* log, Checks& checks)
{
    const Rows logs =
        selected("InstructorLog02", {{"ClassID", school.classIDs.front()}, {"CourseID", school.planCourse}},
                 {"LogID", "LogNumber", "LessonDate"});
    std::set<std::pair<std::string, std::string>> numbers;
    std::set<std::string> stored;
    for (const Row& row : logs) {
        stored.insert(row.at("LogID"));
        // `emplace` reports false when the pair is already there. Number 2 may stand on two
        // different days, but twice on one day is a failure.
        checks.expect(numbers.emplace(row.at("LessonDate"), row.at("LogNumber")).second,
                      "log: two logs of " + row.at("LessonDate") + " have the number " + row.at("LogNumber"));
    }
    for (const Attempt* save : savesOf(log, Kind::log))
        if (save->acknowledged)
            checks.expect(stored.contains(toNarrow(save->what)),
                          "log: the acknowledged log " + toNarrow(save->what) + " is not stored");
}

void checkSchemeWeeks(const School& school, const std::vector<Attempt>* log, Checks& checks)
{
    std::vector<CSchemeOfWorkEntry::weekEntry> entries;
    std::wstring error;
    require(CSchemeOfWorkEntry::readSchemeOfWorkEntryKeys(school.commentsTerm, school.classIDs.front(),
                                                          school.planCourse, entries, error),
            error);
    std::map<std::wstring, int> ofWeek;
    std::set<std::wstring> stored;
    for (const auto& entry : entries) {
        ++ofWeek[entry.weekNumber];
        stored.insert(entry.entryID);
    }
    // Weeks without an entry are not in the map and so are not reported; only a week with two or
    // more entries fails.
    for (const auto& [week, count] : ofWeek)
        checks.expect(count == 1, "scheme: " + toNarrow(week) + " has " + std::to_string(count) + " entries");
    for (const Attempt* save : savesOf(log, Kind::schemeEntry))
        if (save->acknowledged)
            checks.expect(stored.contains(save->what),
                          "scheme: the acknowledged entry " + toNarrow(save->what) + " is not stored");
}

void checkTermDates(const School& school, const std::vector<Attempt>* log, Checks& checks)
{
    CTerm::term term;
    std::wstring error;
    require(CTerm::readTerm(school.datesTerm, term, error), error);
    const Date start = storedDate(term.termStart), end = storedDate(term.termEnd);
    // The start must lie strictly before the end; equal dates fail as well. Two clients who each
    // move one date, both judging by the old other date, could otherwise leave them crossed.
    checks.expect(isDateNotAfter(start, end) && !(start == end), "term: " + toNarrow(school.datesTerm) + " runs from " +
                                                                     toNarrow(term.termStart) + " to " +
                                                                     toNarrow(term.termEnd));
    // Without a log the step below would allow only the term's first dates and report each
    // legitimate move as wrong.
    if (!log)
        return;
    const auto saves = savesOf(log, Kind::termDate);
    for (const int slot : {0, 1}) {
        std::vector<const Attempt*> ofSlot;
        std::ranges::copy_if(saves, std::back_inserter(ofSlot),
                             [&](const Attempt* save) { return save->slot == slot; });
        // Written again by `dateToText`, as the clients wrote the values in their log, so that the
        // comparison of texts is one of dates.
        const std::wstring stored = dateToText(slot == 0 ? start : end);
        const auto allowed = mayStandAmong(ofSlot, dateToText(slot == 0 ? school.datesStart : school.datesEnd));
        checks.expect(allowed.contains(stored), std::string{"term: its "} + (slot == 0 ? "start" : "end") + " is " +
                                                    toNarrow(stored) + ", which no save left standing");
    }
}

} // namespace

// To be run once no client is saving: related rows are read one query after another, and a payment
// stored between two of them would show up as a receipt without its payment.
void checkNumberedRecords(const School& school, const std::vector<Attempt>* log, Checks& checks)
{
    checkPayments(school, log, checks);
    checkLogs(school, log, checks);
    checkSchemeWeeks(school, log, checks);
    checkTermDates(school, log, checks);
}
