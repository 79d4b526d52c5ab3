#pragma once

#include "Trelna/tables/common/edit_clash.h"
#include "Trelna/tables/common/results.h"
#include "platform/system/dates.h"

#include <string>
#include <utility>
#include <vector>

// See Trelna/tables/common/raw_table.h.
struct RowsOf;
struct Parent;

/// The school's terms (semesters). Before the first term is stored, reading fails with "No such table".
class CTerm {
public:
    /// A named range of days by which the mark journal groups its tests.
    struct markJournalInterval {
        std::wstring intervalID;
        std::wstring intervalName;
        std::wstring startDate;
        std::wstring endDate;

        bool operator==(const markJournalInterval&) const = default;
    };

    struct term {
        std::wstring termID;
        std::wstring termYear;
        std::wstring termName;
        std::wstring termStart;
        std::wstring termEnd;
        std::vector<markJournalInterval> markJournalIntervals;

        bool operator==(const term&) const = default;
    };

    /// A term sent again (see Sending) whose row is stored as sent counts as stored.
    static bool insertTerm(const term& record, std::wstring& error, Sending sending = Sending::first);

    /// Writes the dates and the intervals; a term's year and name never change. A term that another client has deleted
    /// meanwhile is not written, and the update fails, saying so.
    static bool updateTerm(const term& record, const Progress& progress, std::wstring& error);

    // The changes of a form, each made to the term as it is stored at that moment, in one step, so that what another
    // user changed meanwhile stays. `written` becomes the term as the change left it. A term that has gone fails with
    // "The Term/Semester ... no longer exists".

    /// Saves the Edit Term form, which opened on `opened`: writes the dates that its user changed, and keeps the other
    /// as it is stored. Refused where another user changed the same date to another meanwhile, and where the intervals
    /// as stored, whoever stored them, do not lie within the dates as they will be stored. The first names each such
    /// date and fills `clash`.
    static bool saveTermDates(const term& opened, const term& edited, term& written, const Progress& progress,
                              std::wstring& error, EditClash<term>* clash = nullptr);

    /// Adds the interval to the list. One that a save whose reply was lost stored already, under the same ID, takes its
    /// values. Refused where its days end before they start; where another interval has its name, letters A to Z
    /// folded; and where it does not start after the others, or does not lie within the term, as they are stored.
    static bool addInterval(const std::wstring& termID, const markJournalInterval& interval, term& written,
                            const Progress& progress, std::wstring& error);

    /// The interval that the form opened on takes the edited name and dates; a field that the user left as it was
    /// keeps what another user stored there meanwhile. Refused where the edited days end before they start; naming
    /// it, where another user deleted it meanwhile;
    /// where another user changed a field that the user changed too, naming the field and what is stored there, and
    /// telling in `clash` the interval as opened with those fields as stored, from which a second Save writes the
    /// user's values; where another interval has the new name; and where new dates leave its place between its
    /// neighbours, or the term, as they are stored.
    static bool editInterval(const std::wstring& termID, const markJournalInterval& opened,
                             const markJournalInterval& edited, term& written, const Progress& progress,
                             std::wstring& error, markJournalInterval* clash = nullptr);

    /// Takes the intervals, as the list showed them, out of the list. Refused, naming it, where another user deleted or
    /// changed one of them meanwhile; then none is taken out. Sent again, one that has gone is one that the first try
    /// took out.
    static bool deleteIntervals(const std::wstring& termID, const std::vector<markJournalInterval>& shown,
                                term& written, const Progress& progress, std::wstring& error,
                                Sending sending = Sending::first);

    static bool deleteTerm(const std::wstring& termID, std::wstring& error);

    /// Deletes the term unless one of the uses has rows, in one step; see RawTable::removeUnused.
    static bool deleteUnusedTerm(const std::wstring& termID, const std::vector<RowsOf>& uses, std::vector<int>& counts,
                                 std::wstring& error);

    /// The term as what records are stored under.
    static Parent asParent(const std::wstring& termID);

    /// An empty ID succeeds and leaves the record as it was; one without a term fails with "... no longer exists".
    static bool readTerm(const std::wstring& termID, term& record, std::wstring& error);
    static bool readTermsOfYear(const std::wstring& year, std::vector<term>& terms, std::wstring& error);

    /// The IDs of the terms of every year; none before the first term is stored.
    static bool readTermIds(std::vector<std::wstring>& termIDs, std::wstring& error);

    /// The term's intervals as they are stored now, and the term's row while it still holds them so: what is stored in
    /// one step with a count of those rows is stored under an interval that nobody has taken out meanwhile.
    static bool readIntervalsAsStored(const std::wstring& termID, std::vector<markJournalInterval>& intervals,
                                      RowsOf& unchanged, std::wstring& error);

    /// The first and the last day lie within the term. The term that was read is handed over too.
    static bool checkDateInTerm(const std::wstring& termID, const Date& date, bool& inTerm, term& record,
                                std::wstring& error);

    static bool probeTermId(const std::wstring& termID, Presence& presence, std::wstring& error);
};

// How a term's intervals lie: each after the one before, within the term. The pages keep the dates that they offer so,
// and the changes above keep what they store so, on the intervals as stored at that moment.

/// Where a new interval may start: where the latest of the others ends, or at the start of the term. The interval
/// `exceptID` is none of the others: the new one itself, stored already where its form's Save lost its reply.
Date firstFreeDay(const CTerm::term& term, const std::wstring& exceptID = {});

/// Whether another interval fits: none of the others ends at the end of the term already.
bool hasRoomForInterval(const CTerm::term& term, const std::wstring& exceptID = {});

/// The days that the interval, stored as it is, may span between its neighbours: from the end of the latest one that
/// ends before it starts, or the start of the term, to the start of the first one that starts after it ends, or the end
/// of the term. It is no neighbour of itself, so that one of 0 days can still grow.
std::pair<Date, Date> roomBetweenNeighbours(const CTerm::term& term, const CTerm::markJournalInterval& stored);

bool probeOldTermTable(Presence& presence, std::wstring& error);
bool upgradeTermTable(const Progress& progress, std::wstring& error);
