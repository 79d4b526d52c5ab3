#include "Trelna/tables/terms.h"

#include "Trelna/tables/common/edit_clash.h"
#include "Trelna/tables/common/upgrade.h"

#include <algorithm>

template <class Archive>
void serialize(Archive& archive, CTerm::markJournalInterval& interval)
{
    archive(interval.intervalID, interval.intervalName, interval.startDate, interval.endDate);
}

namespace {

using Term = CTerm::term;

const Columns<Term> termColumns{
    key("TermID", &Term::termID),          required("TermYear", &Term::termYear),
    required("TermName", &Term::termName), required("TermStart", &Term::termStart),
    required("TermEnd", &Term::termEnd),
};

const Table<Term> termTable{"Term",
                            "03",
                            {
                                termColumns,
                                required("MarkJournalIntervals", storedList(&Term::markJournalIntervals)),
                                spares("Other", 1, 5),
                            },
                            MissingTable::isError};

const Table<Term> oldTermTable{"Term", "02", termColumns};

using Interval = CTerm::markJournalInterval;
using IntervalsChange = std::function<bool(const Term& stored, Term& changed, std::wstring& refusal)>;

/// What the user calls an interval: "The Mark Journal Interval Mark Set 1".
std::wstring nameOf(const Interval& interval)
{
    return L"The Mark Journal Interval " + interval.intervalName;
}

std::wstring intervalGone(const std::wstring& termID, const Interval& interval)
{
    return goneText({&termTable, termID, nameOf(interval)});
}

/// Interval names are compared with the letters A to Z folded, and every other character as it is.
std::wstring foldedName(std::wstring name)
{
    for (wchar_t& c : name)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return name;
}

/// Refuses a name that another interval of the list has.
bool checkNameFree(const std::vector<Interval>& intervals, const Interval& named, std::wstring& refusal)
{
    const bool taken = std::ranges::any_of(intervals, [&](const Interval& other) {
        return other.intervalID != named.intervalID && foldedName(other.intervalName) == foldedName(named.intervalName);
    });
    return !taken || fail(refusal, L"Mark Journal Interval name is not unique");
}

/// The stored interval that a form showed; none, refused, where another user took it out or changed it since.
Interval* findAsShown(const std::wstring& termID, std::vector<Interval>& intervals, const Interval& shown,
                      std::wstring& refusal)
{
    const auto stored = std::ranges::find(intervals, shown.intervalID, &Interval::intervalID);
    if (stored == intervals.end())
        fail(refusal, intervalGone(termID, shown));
    else if (*stored != shown)
        fail(refusal, changedMeanwhileText(nameOf(shown)));
    else
        return &*stored;
    return nullptr;
}

/// Writes what the change makes of the term's dates and intervals as they are stored at that moment.
bool changeTerm(const std::wstring& termID, const IntervalsChange& change, Term& written, const Progress& progress,
                std::wstring& error)
{
    reportProgress(progress, {25, 50, 75});
    const auto apply = [&](const Row& row, ColumnValues& values, std::wstring& refusal) {
        Term stored{.termID = termID};
        std::wstring intervals;
        if (!termTable.decode(row, stored, refusal))
            return false;
        Term changed = stored;
        if (!change(stored, changed, refusal) || !saveStoredList(changed.markJournalIntervals, intervals, refusal))
            return false;
        values = {{"TermStart", changed.termStart}, {"TermEnd", changed.termEnd}, {"MarkJournalIntervals", intervals}};
        written = std::move(changed);
        return true;
    };
    if (!termTable.changeAsStored(termID, {"TermYear", "TermName", "TermStart", "TermEnd", "MarkJournalIntervals"},
                                  apply, goneText(CTerm::asParent(termID)), error))
        return false;
    reportProgress(progress, {100});
    return true;
}

/// One of the term's dates, as the user changed it or as it is stored.
bool takeDate(std::wstring Term::*date, const Term& opened, const Term& edited, const Term& stored, Term& changed,
              std::wstring& refusal)
{
    if (edited.*date == opened.*date)
        return true;
    if (stored.*date != opened.*date && stored.*date != edited.*date)
        return fail(refusal, changedMeanwhileText(L"The Term/Semester " + opened.termID));
    changed.*date = edited.*date;
    return true;
}

/// Whether a start and an end, as they will be stored, run forwards: the start before the end, or on it too where
/// `sameDay` allows it.
bool runsForwards(const std::wstring& start, const std::wstring& end, bool sameDay)
{
    const Date from = storedDate(start);
    const Date to = storedDate(end);
    return sameDay ? isDateNotAfter(from, to) : !isDateNotAfter(to, from);
}

/// What a save tells where each user changed one of the two dates, and the two no longer run forwards: the date that
/// another user stored meanwhile, with what is stored there, beside the one chosen here. `theirsIsStart` tells which of
/// the two is theirs.
std::wstring notForwardsText(const std::wstring& name, const ChangedField& theirs, const ChangedField& mine,
                             bool theirsIsStart, bool sameDay)
{
    const std::wstring record = name.starts_with(L"The ") ? L"the " + name.substr(4) : name;
    const wchar_t* relation = theirsIsStart ? (sameDay ? L"comes after" : L"does not come before")
                                            : (sameDay ? L"comes before" : L"does not come after");
    return L"The " + theirs.label + L" of " + record + L" was changed by another user meanwhile to \"" + theirs.stored +
           L"\", which " + relation + L" the " + mine.label + L" \"" + mine.stored +
           L"\" chosen here. Nothing is saved: Save again to store the dates shown, or choose others.";
}

/// The start and the end of a form, each as one of its fields: as the page labels it, and the column that holds it. An
/// interval, an entry of its term's list, has no columns of its own.
template <class Record>
struct DateField {
    const wchar_t* label;
    std::wstring Record::*value;
    const char* column;
};

/// Refuses a start and an end that, as they will be stored, do not run forwards because another user changed the date
/// that this user left: names that date with what is stored there, and gives it as stored in `reopened`, so that a
/// second Save writes the dates that the form shows. Where that is not so, the record was changed meanwhile.
template <class Record>
bool checkForwards(const DateField<Record> (&dates)[2], const Record& opened, const Record& edited,
                   const Record& stored, const Record& merged, bool sameDay, const std::wstring& name, Record& reopened,
                   std::vector<FormField>& fields, std::wstring& refusal)
{
    const auto& [start, end] = dates;
    if (runsForwards(merged.*start.value, merged.*end.value, sameDay))
        return true;
    for (const bool theirsIsStart : {true, false}) {
        const auto& theirs = theirsIsStart ? start : end;
        const auto& mine = theirsIsStart ? end : start;
        if (edited.*theirs.value == opened.*theirs.value && stored.*theirs.value != opened.*theirs.value &&
            edited.*mine.value != opened.*mine.value) {
            reopened.*theirs.value = stored.*theirs.value;
            fields = {{theirs.column}};
            return fail(refusal, notForwardsText(name, {theirs.label, stored.*theirs.value},
                                                 {mine.label, merged.*mine.value}, theirsIsStart, sameDay));
        }
    }
    return fail(refusal, changedMeanwhileText(name));
}

constexpr DateField<Term> termDates[]{{L"Start Date", &Term::termStart, "TermStart"},
                                      {L"End Date", &Term::termEnd, "TermEnd"}};
constexpr DateField<Interval> intervalDates[]{{L"Start Date", &Interval::startDate, ""},
                                              {L"End Date", &Interval::endDate, ""}};

bool liesWithin(const Interval& interval, const Term& term)
{
    return isDateNotAfter(storedDate(term.termStart), storedDate(interval.startDate)) &&
           isDateNotAfter(storedDate(interval.endDate), storedDate(term.termEnd));
}

bool isBefore(const Date& a, const Date& b)
{
    return !isDateNotAfter(b, a);
}

/// What an interval's save tells where another user's interval keeps it from its place. Intervals that only meet, one
/// ending on the day that the other starts, do not overlap.
std::wstring notBesideText(const Interval& mine, const Interval& theirs)
{
    const bool overlap = isBefore(storedDate(mine.startDate), storedDate(theirs.endDate)) &&
                         isBefore(storedDate(theirs.startDate), storedDate(mine.endDate));
    return std::wstring{overlap ? L"These days overlap" : L"These days do not keep their place beside"} +
           L" the Mark Journal Interval " + theirs.intervalName + L" (" + theirs.startDate + L" to " + theirs.endDate +
           L"), which another user stored meanwhile. Nothing is saved: please choose the days again.";
}

/// Refuses the form's own days where they end before they start. The page keeps them in order as they are chosen, but
/// not where it could not read the term then.
bool checkOwnOrder(const Interval& interval, std::wstring& refusal)
{
    return runsForwards(interval.startDate, interval.endDate, true) ||
           fail(refusal, L"The End Date \"" + interval.endDate + L"\" comes before the Start Date \"" +
                             interval.startDate + L"\". Nothing is saved: please choose the days again.");
}

/// Refuses an interval that does not lie within the term, whose dates another user changed.
bool checkWithinTerm(const Interval& interval, const Term& term, std::wstring& refusal)
{
    return liesWithin(interval, term) ||
           fail(refusal, L"These days no longer lie within the Term/Semester " + term.termID +
                             L", which another user changed meanwhile to run from " + term.termStart + L" to " +
                             term.termEnd + L". Nothing is saved: please choose the days again.");
}

/// Refuses a new interval that does not start after the others as they are stored.
bool checkNewPlace(const Term& term, const Interval& added, std::wstring& refusal)
{
    const Date start = storedDate(added.startDate);
    for (const Interval& other : term.markJournalIntervals)
        if (other.intervalID != added.intervalID && isBefore(start, storedDate(other.endDate)))
            return fail(refusal, notBesideText(added, other));
    if (!hasRoomForInterval(term, added.intervalID))
        return fail(refusal, L"There is no more room within the selected Term/Semester for another Mark Journal "
                             L"Interval. To create some room, shorten the span of the latest Interval first.");
    return checkWithinTerm(added, term, refusal);
}

/// Refuses new dates of a stored interval that leave its place between its neighbours as they are stored. Dates left
/// as they were are not refused, so that an interval is renamed wherever it lies.
bool checkEditedPlace(const Term& term, const Interval& stored, const Interval& edited, std::wstring& refusal)
{
    if (edited.startDate == stored.startDate && edited.endDate == stored.endDate)
        return true;
    const auto [lower, upper] = roomBetweenNeighbours(term, stored);
    const Date start = storedDate(edited.startDate);
    const Date end = storedDate(edited.endDate);
    for (const Interval& other : term.markJournalIntervals) {
        if (other.intervalID == stored.intervalID)
            continue;
        const bool before = isDateNotAfter(storedDate(other.endDate), storedDate(stored.startDate));
        const bool after = isDateNotAfter(storedDate(stored.endDate), storedDate(other.startDate));
        if ((before && isBefore(start, storedDate(other.endDate)) && isBefore(start, lower)) ||
            (after && isBefore(storedDate(other.startDate), end) && isBefore(upper, end)))
            return fail(refusal, notBesideText(edited, other));
    }
    return checkWithinTerm(edited, term, refusal);
}

} // namespace

bool CTerm::insertTerm(const term& record, std::wstring& error, Sending sending)
{
    return termTable.insert(record, error) || termTable.storedBefore(record, sending, error);
}

bool CTerm::updateTerm(const term& record, const Progress& progress, std::wstring& error)
{
    reportProgress(progress, {25, 50, 75, 100});
    return termTable.updateUnder(record, {"TermStart", "TermEnd", "MarkJournalIntervals"}, {asParent(record.termID)},
                                 error);
}

bool CTerm::saveTermDates(const term& opened, const term& edited, term& written, const Progress& progress,
                          std::wstring& error, EditClash<term>* clash)
{
    if (clash)
        clash->fields.clear();
    const auto takeDates = [&](const Term& stored, Term& changed, std::wstring& refusal) {
        // Both dates are named where both clash, and the form may take them as stored for a second Save.
        Term reopened = opened;
        std::vector<ChangedField> clashed;
        std::vector<FormField> fields;
        const std::wstring name = L"The Term/Semester " + opened.termID;
        for (const auto& [label, date, column] : termDates)
            if (std::wstring ignored; !takeDate(date, opened, edited, stored, changed, ignored)) {
                clashed.push_back({label, stored.*date});
                fields.push_back({column});
                reopened.*date = stored.*date;
            }
        if (!clashed.empty()) {
            if (clash)
                *clash = {std::move(fields), std::move(reopened)};
            return fail(refusal, fieldsChangedMeanwhileText(clashed, name));
        }
        // Each user's date is kept, so the two together, as they will be stored, must still run forwards.
        if (!checkForwards(termDates, opened, edited, stored, changed, false, name, reopened, fields, refusal)) {
            if (clash && !fields.empty())
                *clash = {std::move(fields), std::move(reopened)};
            return false;
        }
        // The intervals lie within the dates as they will be stored. The form keeps its dates around the intervals as
        // it reads them, but not where that read failed, and those that another user added or moved since may not fit
        // them. Dates stored as they were change nothing.
        if (changed.termStart == stored.termStart && changed.termEnd == stored.termEnd)
            return true;
        for (const Interval& interval : stored.markJournalIntervals)
            if (!liesWithin(interval, changed)) {
                const bool theirs = std::ranges::count(opened.markJournalIntervals, interval) == 0;
                return fail(refusal, nameOf(interval) + L" (" + interval.startDate + L" to " + interval.endDate + L")" +
                                         (theirs ? L", which another user added or moved meanwhile," : L"") +
                                         L" does not lie within these dates. Nothing is saved: please choose the "
                                         L"dates again.");
            }
        return true;
    };
    return changeTerm(opened.termID, takeDates, written, progress, error);
}

bool CTerm::addInterval(const std::wstring& termID, const markJournalInterval& interval, term& written,
                        const Progress& progress, std::wstring& error)
{
    const auto add = [&](const Term& stored, Term& changed, std::wstring& refusal) {
        auto& intervals = changed.markJournalIntervals;
        if (!checkOwnOrder(interval, refusal) || !checkNameFree(intervals, interval, refusal) ||
            !checkNewPlace(stored, interval, refusal))
            return false;
        if (const auto stored = std::ranges::find(intervals, interval.intervalID, &Interval::intervalID);
            stored != intervals.end())
            *stored = interval;
        else
            intervals.push_back(interval);
        return true;
    };
    return changeTerm(termID, add, written, progress, error);
}

bool CTerm::editInterval(const std::wstring& termID, const markJournalInterval& opened,
                         const markJournalInterval& edited, term& written, const Progress& progress,
                         std::wstring& error, markJournalInterval* clash)
{
    const auto edit = [&](const Term& term, Term& changed, std::wstring& refusal) {
        auto& intervals = changed.markJournalIntervals;
        if (!checkOwnOrder(edited, refusal))
            return false;
        // Another user who made the same change meanwhile is no hindrance.
        if (std::ranges::count(intervals, edited) > 0)
            return true;
        const auto stored = std::ranges::find(intervals, opened.intervalID, &Interval::intervalID);
        if (stored == intervals.end())
            return fail(refusal, intervalGone(termID, opened));
        // A field that the user left as it was takes what another user stored there meanwhile; one that both changed,
        // each to something else, refuses the edit.
        static constexpr struct {
            const wchar_t* label;
            std::wstring Interval::*value;
        } fields[]{{L"Mark Journal Interval Name", &Interval::intervalName},
                   {L"Start Date", &Interval::startDate},
                   {L"End Date", &Interval::endDate}};
        Interval merged = edited;
        Interval asStored = opened;
        std::vector<ChangedField> clashed;
        for (const auto& [label, value] : fields) {
            if (edited.*value == opened.*value)
                merged.*value = *stored.*value;
            else if (clashes(opened.*value, edited.*value, *stored.*value)) {
                clashed.push_back({label, *stored.*value});
                asStored.*value = *stored.*value;
            }
        }
        if (!clashed.empty()) {
            fail(refusal, fieldsChangedMeanwhileText(clashed, nameOf(opened)));
            if (clash)
                *clash = asStored;
            return false;
        }
        // A date that the user left takes another user's: the two together must still run forwards.
        if (std::vector<FormField> theirs; !checkForwards(intervalDates, opened, edited, *stored, merged, true,
                                                          nameOf(opened), asStored, theirs, refusal)) {
            if (clash && !theirs.empty())
                *clash = asStored;
            return false;
        }
        if (!checkNameFree(intervals, merged, refusal) || !checkEditedPlace(term, *stored, merged, refusal))
            return false;
        *stored = merged;
        return true;
    };
    return changeTerm(termID, edit, written, progress, error);
}

bool CTerm::deleteIntervals(const std::wstring& termID, const std::vector<markJournalInterval>& shown, term& written,
                            const Progress& progress, std::wstring& error, Sending sending)
{
    const auto remove = [&](const Term&, Term& changed, std::wstring& refusal) {
        auto& intervals = changed.markJournalIntervals;
        const auto isGone = [&](const Interval& interval) {
            return std::ranges::count(intervals, interval.intervalID, &Interval::intervalID) == 0;
        };
        for (const Interval& interval : shown)
            if (!(sending == Sending::again && isGone(interval)) && !findAsShown(termID, intervals, interval, refusal))
                return false;
        std::erase_if(intervals, [&](const Interval& stored) { return std::ranges::count(shown, stored) > 0; });
        return true;
    };
    return changeTerm(termID, remove, written, progress, error);
}

bool CTerm::deleteTerm(const std::wstring& termID, std::wstring& error)
{
    return termTable.remove(termID, error);
}

bool CTerm::deleteUnusedTerm(const std::wstring& termID, const std::vector<RowsOf>& uses, std::vector<int>& counts,
                             std::wstring& error)
{
    return termTable.removeUnused(termID, uses, counts, error);
}

Parent CTerm::asParent(const std::wstring& termID)
{
    return {&termTable, termID, L"The Term/Semester " + termID};
}

bool CTerm::readTerm(const std::wstring& termID, term& record, std::wstring& error)
{
    return termID.empty() ||
           termTable.readOne(termTable.withKey(termID), record, error, {}, goneText(asParent(termID)));
}

bool CTerm::readTermsOfYear(const std::wstring& year, std::vector<term>& terms, std::wstring& error)
{
    terms.clear();
    return year.empty() || termTable.select({{"TermYear", year}}, terms, error);
}

bool CTerm::readTermIds(std::vector<std::wstring>& termIDs, std::wstring& error)
{
    return termTable.selectColumn("TermID", {}, termIDs, error, MissingTable::isEmpty);
}

bool CTerm::readIntervalsAsStored(const std::wstring& termID, std::vector<markJournalInterval>& intervals,
                                  RowsOf& unchanged, std::wstring& error)
{
    Rows rows;
    Term term;
    if (!termTable.selectRows(termTable.withKey(termID), rows, error, {{"MarkJournalIntervals"}}))
        return false;
    if (rows.empty())
        return fail(error, goneText(asParent(termID)));
    if (!termTable.decode(rows.front(), term, error))
        return false;
    intervals = std::move(term.markJournalIntervals);
    unchanged = {&termTable, termTable.withKey(termID) &&
                                 Where::asRead({"MarkJournalIntervals"}, {rows.front()["MarkJournalIntervals"]})};
    return true;
}

bool CTerm::checkDateInTerm(const std::wstring& termID, const Date& date, bool& inTerm, term& record,
                            std::wstring& error)
{
    inTerm = false;
    if (!readTerm(termID, record, error))
        return false;
    inTerm = isDateNotAfter(storedDate(record.termStart), date) && isDateNotAfter(date, storedDate(record.termEnd));
    return true;
}

bool CTerm::probeTermId(const std::wstring& termID, Presence& presence, std::wstring& error)
{
    return termTable.probeKey(termID, presence, error);
}

Date firstFreeDay(const CTerm::term& term, const std::wstring& exceptID)
{
    Date start = storedDate(term.termStart);
    for (const auto& interval : term.markJournalIntervals)
        if (const Date end = storedDate(interval.endDate); interval.intervalID != exceptID && isBefore(start, end))
            start = end;
    return start;
}

bool hasRoomForInterval(const CTerm::term& term, const std::wstring& exceptID)
{
    const Date termEnd = storedDate(term.termEnd);
    return std::ranges::none_of(term.markJournalIntervals, [&](const Interval& interval) {
        return interval.intervalID != exceptID && !isBefore(storedDate(interval.endDate), termEnd);
    });
}

std::pair<Date, Date> roomBetweenNeighbours(const CTerm::term& term, const CTerm::markJournalInterval& stored)
{
    Date lower = storedDate(term.termStart);
    Date upper = storedDate(term.termEnd);
    const Date start = storedDate(stored.startDate);
    const Date end = storedDate(stored.endDate);
    for (const auto& other : term.markJournalIntervals) {
        if (other.intervalID == stored.intervalID)
            continue;
        if (const Date otherEnd = storedDate(other.endDate);
            isDateNotAfter(otherEnd, start) && isBefore(lower, otherEnd))
            lower = otherEnd;
        if (const Date otherStart = storedDate(other.startDate);
            isDateNotAfter(end, otherStart) && isBefore(otherStart, upper))
            upper = otherStart;
    }
    return {lower, upper};
}

bool probeOldTermTable(Presence& presence, std::wstring& error)
{
    return oldTermTable.probeTable(presence, error);
}

bool upgradeTermTable(const Progress& progress, std::wstring& error)
{
    return upgradeTable(oldTermTable, termTable, std::identity{}, progress, error);
}
