#include "Trelna/tables/terms.h"

#include "Trelna/tables/common/upgrade.h"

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

} // namespace

bool CTerm::insertTerm(const term& record, std::wstring& error)
{
    return termTable.insert(record, error);
}

bool CTerm::updateTerm(const term& record, const Progress& progress, std::wstring& error)
{
    reportProgress(progress, {25, 50, 75, 100});
    return termTable.updateUnder(record, {"TermStart", "TermEnd", "MarkJournalIntervals"}, {asParent(record.termID)},
                                 error);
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

bool probeOldTermTable(Presence& presence, std::wstring& error)
{
    return oldTermTable.probeTable(presence, error);
}

bool upgradeTermTable(const Progress& progress, std::wstring& error)
{
    return upgradeTable(oldTermTable, termTable, std::identity{}, progress, error);
}
