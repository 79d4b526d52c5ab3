/*
 * Keeps each school's preset texts in one row per school, with the whole list in a single column.
 * PresetTable holds the logic; its two constant instances, commentTable and reasonTable, serve
 * CComments and CReason, whose methods only pass their arguments on. Texts are put in their stored
 * form by listOf on the way in and turned back by textsOf on the way out. Single additions and
 * removals go through change, which edits the row as stored, while update overwrites it with the
 * caller's list.
 */
#include "Trelna/tables/preset_lists.h"

#include "Trelna/tables/common/table.h"

#include <algorithm>
#include <functional>

namespace {

using Texts = std::vector<std::wstring>;

// Holds only the description of its table and two names. No list is kept between calls, which is
// why its methods can be const and one instance can serve all schools.
class PresetTable {
public:
    PresetTable(const std::string& baseName, const std::string& keyColumn, const std::string& listColumn,
                const std::wstring& listName)
        : table{baseName,
                "01",
                {
                    key(keyColumn, &List::schoolID),
                    required(listColumn, storedList(&List::storedTexts)),
                    spares("Other", 1, 8),
                }},
          listColumn{listColumn}, listName{listName}
    {
    }

    bool insert(const std::wstring& schoolID, const Texts& texts, std::wstring& error) const
    {
        return schoolID.empty() || table.insert(listOf(schoolID, texts), error);
    }

    /// Stores an empty list where the school has none, and reads the list as it is then stored, in one step: a list
    /// that another user stored meanwhile stays, and is the one read.
    bool storeOnce(const std::wstring& schoolID, Texts& texts, std::wstring& error) const
    {
        texts.clear();
        if (schoolID.empty())
            return true;
        // The same condition serves twice: the insert adds a row only where none meets it, and the
        // select then reads the row that does.
        const Where own = table.withKey(schoolID);
        std::string insert;
        if (!table.inserting(listOf(schoolID, {}), {}, Where::noneIn(table.name(), own), insert, error))
            return false;
        Rows rows;
        // The insert has to precede the select. With no row stored, it adds an empty list and the
        // select finds that one; with five texts already stored, it adds nothing and the five are
        // read.
        if (!runUnder({}, {&table}, {insert, buildSelectSql(table.name(), own)}, rows, error))
            return false;
        // Whichever way it went, one row is due under the school's key, so any other number is an
        // error.
        if (rows.size() != 1)
            return fail(error, unexpectedResults);
        List list;
        if (!table.decode(rows.front(), list, error))
            return false;
        texts = textsOf(list);
        return true;
    }

    // Writes the given list without looking at the stored one, so a text added by another user
    // since the caller read the list is overwritten. Use add or remove to keep such texts.
    bool update(const std::wstring& schoolID, const Texts& texts, const Progress& progress, std::wstring& error) const
    {
        if (schoolID.empty())
            return false;
        reportProgress(progress, {50, 100});
        return table.update(listOf(schoolID, texts), table.dataColumnsExcept(), error);
    }

    bool read(const std::wstring& schoolID, Texts& texts, std::wstring& error) const
    {
        texts.clear();
        List list;
        // An empty ID skips the read and leaves the list blank, so the caller gets no texts and
        // true.
        if (!schoolID.empty() && !table.readOne(table.withKey(schoolID), list, error))
            return false;
        texts = textsOf(list);
        return true;
    }

    bool add(const std::wstring& schoolID, const std::wstring& text, bool& added, Texts& texts,
             const Progress& progress, std::wstring& error) const
    {
        // Set before the edit runs, so it is false when the row is never reached. It can already
        // be true when the write then fails, so it counts only together with a true result.
        added = false;
        return change(
            schoolID,
            [&](Texts& stored) {
                // Texts are compared exactly: "Good" and "good" are two different texts, and both
                // can be in the list.
                added = std::ranges::count(stored, text) == 0;
                if (added)
                    stored.push_back(text);
            },
            texts, progress, error);
    }

    // The two vectors removed and texts must be different objects, because change fills texts with
    // the stored list before removed is looked at.
    bool remove(const std::wstring& schoolID, const Texts& removed, Texts& texts, const Progress& progress,
                std::wstring& error) const
    {
        return change(
            schoolID,
            [&](Texts& stored) {
                // Takes out every copy of a matching text; a text that is not in the list is
                // passed over.
                std::erase_if(stored, [&](const std::wstring& text) { return std::ranges::count(removed, text) > 0; });
            },
            texts, progress, error);
    }

    bool probe(const std::wstring& schoolID, Presence& presence, std::wstring& error) const
    {
        return table.probeKey(schoolID, presence, error);
    }

private:
    // The row as the table maps it: the school's ID as the key, and the texts in their stored form
    // rather than as wide strings.
    struct List {
        std::wstring schoolID;
        std::vector<std::string> storedTexts;
    };

    static List listOf(const std::wstring& schoolID, const Texts& texts)
    {
        List list{schoolID};
        std::ranges::transform(texts, std::back_inserter(list.storedTexts), toStoredText);
        return list;
    }

    static Texts textsOf(const List& list)
    {
        Texts texts;
        std::ranges::transform(list.storedTexts, std::back_inserter(texts), fromStoredText);
        return texts;
    }

    /// Makes the edit to the list as it is stored at that moment, and gives the list as it is then stored.
    bool change(const std::wstring& schoolID, const std::function<void(Texts&)>& edit, Texts& texts,
                const Progress& progress, std::wstring& error) const
    {
        if (schoolID.empty())
            return false;
        // Starts as false so that a failure before the edit has run, such as a missing row, is not
        // taken for an edit without effect.
        bool unchanged = false;
        const auto apply = [&](List& list, std::wstring&) {
            // The untouched copy is what the edited list is compared with below. Because texts is
            // filled from it on each run, the caller gets the current list even when nothing is
            // written.
            const Texts stored = textsOf(list);
            texts = stored;
            edit(texts);
            list = listOf(schoolID, texts);
            // Declining the write is how an edit that changes nothing writes nothing.
            unchanged = texts == stored;
            return !unchanged;
        };
        reportProgress(progress, {50});
        // A declined write must not be reported as a failure, so a false result counts as one only
        // if the edit did change something.
        if (!table.changeRecordAsStored(schoolID, {listColumn}, apply, goneText({.name = listName}), error) &&
            !unchanged)
            return false;
        reportProgress(progress, {100});
        return true;
    }

    Table<List> table;
    // The one column that change asks to have written.
    std::string listColumn;
    std::wstring listName; ///< "The list of preset comments"
};

// Both instances run the same code, so a change in PresetTable affects comments and absence
// reasons alike. The last argument is the name used in the message about a list that is gone.
const PresetTable commentTable{"Comments", "CommentID", "CommentList", L"The list of preset comments"};
const PresetTable reasonTable{"Reasons", "ReasonID", "ReasonList", L"The list of preset absence reasons"};

} // namespace

bool CComments::insertCommentList(const std::wstring& schoolID, const Texts& comments, std::wstring& error)
{
    return commentTable.insert(schoolID, comments, error);
}

bool CComments::storeCommentListOnce(const std::wstring& schoolID, Texts& comments, std::wstring& error)
{
    return commentTable.storeOnce(schoolID, comments, error);
}

bool CComments::updateCommentList(const std::wstring& schoolID, const Texts& comments, const Progress& progress,
                                  std::wstring& error)
{
    return commentTable.update(schoolID, comments, progress, error);
}

bool CComments::addToCommentList(const std::wstring& schoolID, const std::wstring& comment, bool& added,
                                 Texts& comments, const Progress& progress, std::wstring& error)
{
    return commentTable.add(schoolID, comment, added, comments, progress, error);
}

// Texts are matched whole: deleting "Good" leaves "Good work" in the list.
bool CComments::deleteFromCommentList(const std::wstring& schoolID, const Texts& deleted, Texts& comments,
                                      const Progress& progress, std::wstring& error)
{
    return commentTable.remove(schoolID, deleted, comments, progress, error);
}

bool CComments::readCommentList(const std::wstring& schoolID, Texts& comments, std::wstring& error)
{
    return commentTable.read(schoolID, comments, error);
}

bool CComments::checkCommentListExists(const std::wstring& schoolID, Presence& presence, std::wstring& error)
{
    return commentTable.probe(schoolID, presence, error);
}

bool CReason::insertReasons(const std::wstring& schoolID, const Texts& reasons, std::wstring& error)
{
    return reasonTable.insert(schoolID, reasons, error);
}

bool CReason::storeReasonsOnce(const std::wstring& schoolID, Texts& reasons, std::wstring& error)
{
    return reasonTable.storeOnce(schoolID, reasons, error);
}

// An empty vector is stored as an empty list; the school's row stays.
bool CReason::updateReasons(const std::wstring& schoolID, const Texts& reasons, const Progress& progress,
                            std::wstring& error)
{
    return reasonTable.update(schoolID, reasons, progress, error);
}

// When the reason is already there, the result is still true and reasons holds the stored list;
// only added tells the two cases apart.
bool CReason::addReason(const std::wstring& schoolID, const std::wstring& reason, bool& added, Texts& reasons,
                        const Progress& progress, std::wstring& error)
{
    return reasonTable.add(schoolID, reason, added, reasons, progress, error);
}

bool CReason::deleteReasons(const std::wstring& schoolID, const Texts& deleted, Texts& reasons,
                            const Progress& progress, std::wstring& error)
{
    return reasonTable.remove(schoolID, deleted, reasons, progress, error);
}

bool CReason::readReasons(const std::wstring& schoolID, Texts& reasons, std::wstring& error)
{
    return reasonTable.read(schoolID, reasons, error);
}

bool CReason::probeReasons(const std::wstring& schoolID, Presence& presence, std::wstring& error)
{
    return reasonTable.probe(schoolID, presence, error);
}
