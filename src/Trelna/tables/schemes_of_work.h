#pragma once

#include "Trelna/tables/common/edit_clash.h"
#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/common/results.h"
#include "Trelna/tables/common/stamps.h"
#include "Trelna/tables/terms.h"

#include <vector>

// A scheme of work plans one course of one class for one term: a cover, and an entry for each teaching week. An entry
// has the fields of the template that it was made from.

/// Templates are named by their ID, and are only ever added.
class CSchemeOfWorkTemplate {
public:
    struct templateField {
        std::wstring fieldName;
        std::wstring fieldDescription;

        bool operator==(const templateField&) const = default;
    };

    struct schemeOfWorkTemplate {
        std::wstring templateID;
        std::wstring templateDescription;
        std::wstring title;
        std::wstring titleDescription;
        std::vector<templateField> fields;

        bool operator==(const schemeOfWorkTemplate&) const = default;
    };

    /// Stores the record under `templateID`, whatever its own; with an empty ID it succeeds and stores nothing. One
    /// sent again (see Sending) whose row is stored as sent counts as stored.
    static bool insertSchemeOfWorkTemplate(const std::wstring& templateID, schemeOfWorkTemplate record,
                                           std::wstring& error, Sending sending = Sending::first);

    /// With an empty ID, or before the first template is stored, it succeeds with an empty record.
    static bool readSchemeOfWorkTemplate(const std::wstring& templateID, schemeOfWorkTemplate& record,
                                         std::wstring& error);

    static bool readSchemeOfWorkTemplateIds(std::vector<std::wstring>& templateIDs, std::wstring& error);
    static bool probeSchemeOfWorkTemplate(const std::wstring& templateID, Presence& presence, std::wstring& error);
};

/// What an instructor wrote on a cover, or under one field of an entry.
struct SchemeContent {
    std::wstring contentType; ///< "RTF"
    std::string content;

    bool operator==(const SchemeContent&) const = default;
};

/// What covers and entries have in common. Of these, an update writes only the modification stamp, and only while the
/// record, its term, its class and its course exist. It writes what the user changed from `opened`, the record as the
/// editor read it, to `edited`, into the row as it is stored; see saveStoredUnder.
struct SchemeItem : ChangeStamps {
    std::wstring year;
    std::wstring termID;
    std::wstring programmeID;
    std::wstring streamID;
    std::wstring classID;
    std::wstring courseID;
    std::wstring templateID;

    bool operator==(const SchemeItem&) const = default;
};

class CSchemeOfWorkEntry {
public:
    using fieldData = SchemeContent;

    /// One field of the template, filled in.
    struct schemeOfWorkEntry {
        std::wstring fieldName;
        std::wstring fieldDescription;
        fieldData data;

        bool operator==(const schemeOfWorkEntry&) const = default;
    };

    struct weekEntry : SchemeItem {
        std::wstring entryID;
        std::wstring startDate;
        std::wstring endDate;
        std::wstring weekNumber; ///< A label: "Week 3", or "Week 3 - Week 4".
        std::vector<schemeOfWorkEntry> entryData;

        bool operator==(const weekEntry&) const = default;
    };

    /// "SCHENT-" and ten characters: the key of a new entry, which its editor makes once as it opens.
    static std::wstring makeEntryId();

    /// What a store tells where the scheme has another entry of the week.
    inline static const std::wstring weekTaken = L"An entry with these parameters already exists for the selected week";

    /// Stores the entry under `entryID`, the key that its editor made (a new one when it is empty), and gives the
    /// record that key. An entry that a Save whose reply was lost stored under that key already is not stored again:
    /// it takes the record's dates, week, fields and modification stamp, as an update would. One request. Nothing is
    /// stored where the scheme has another entry of the same week by then: that is refused, and `other` holds it.
    /// Only while the parents `also` exist too, such as termOfSpan.
    static bool insertSchemeOfWorkEntry(weekEntry& record, const std::wstring& entryID, std::wstring& error,
                                        weekEntry* other = nullptr, const Parents& also = {});
    /// Where another user changed one of the same fields meanwhile, `clash` tells which; see EditClash. The dates and
    /// the week are one field, the span, so that the start of one user and the end of another never make a span that
    /// ends before it starts, nor a week that its days do not lie in. An entry moved onto another week is written only
    /// while the scheme has no other entry of that week: that is refused with weekTaken, and `other` holds the other.
    static bool updateSchemeOfWorkEntry(const weekEntry& opened, const weekEntry& edited, const Progress& progress,
                                        std::wstring& error, EditClash<weekEntry>* clash = nullptr,
                                        weekEntry* other = nullptr, const Parents& also = {});

    /// The term as an editor read it, as what the span that the editor kept within it is stored under: only while
    /// the term still has those dates, from whose first day its weeks are counted. Refused with termChanged.
    static Parent termOfSpan(const CTerm::term& term);
    static std::wstring termChanged(const std::wstring& termID);
    static bool deleteSchemeOfWorkEntry(const std::wstring& entryID, std::wstring& error);
    /// The stored row of the entry, as a question about deleting it shows it; none where it is gone.
    static bool readSchemeOfWorkEntryAsShown(const std::wstring& entryID, Rows& shown, std::wstring& error);
    /// Deletes the entry only while it holds just what was read as `shown`, in one transaction with a read of what
    /// stays: `kept` tells that another user changed it meanwhile, and it stays. One that is gone is no failure.
    static bool deleteSchemeOfWorkEntryAsShown(const std::wstring& entryID, const Rows& shown, bool& kept,
                                               std::wstring& error);

    /// With an empty ID, or before the first entry is stored, it succeeds and leaves the record as it was. An entry
    /// that another user deleted is told so.
    static bool readSchemeOfWorkEntry(const std::wstring& entryID, weekEntry& record, std::wstring& error);

    static bool readSchemeOfWorkEntryList(const std::wstring& termID, const std::wstring& classID,
                                          const std::wstring& courseID, std::vector<weekEntry>& entries,
                                          std::wstring& error);

    /// Only the ID, the dates and the week of each: what a list shows, without the fields' texts.
    static bool readSchemeOfWorkEntryKeys(const std::wstring& termID, const std::wstring& classID,
                                          const std::wstring& courseID, std::vector<weekEntry>& entries,
                                          std::wstring& error);

    /// In one request, in the order of the IDs; an ID that has no entry is left out.
    static bool readSchemeOfWorkEntries(const std::vector<std::wstring>& entryIDs, std::vector<weekEntry>& entries,
                                        std::wstring& error);

    /// Whether the scheme has an entry with this label, without reading it. No label has none. The entry `besides`
    /// is not counted: the one that a Save stored already, whose reply was lost, is no other.
    static bool hasSchemeOfWorkEntryOfWeek(const std::wstring& termID, const std::wstring& classID,
                                           const std::wstring& courseID, const std::wstring& weekNumber, bool& exists,
                                           std::wstring& error, const std::wstring& besides = {});

    /// The label is compared whole: "Week 3" does not find "Week 3 - Week 4".
    static bool readSchemeOfWorkEntriesOfWeek(const std::wstring& termID, const std::wstring& classID,
                                              const std::wstring& courseID, const std::wstring& weekNumber,
                                              std::vector<weekEntry>& entries, std::wstring& error);
};

class CSchemeOfWorkCover {
public:
    using coverData = SchemeContent;

    struct schemeOfWorkCover : SchemeItem {
        std::wstring coverID;
        coverData data;

        bool operator==(const schemeOfWorkCover&) const = default;
    };

    /// "SCHCVR-" and ten characters: the key of a new cover, which its editor makes once as it opens.
    static std::wstring makeCoverId();

    /// Stores the cover under `coverID`, the key that its editor made (a new one when it is empty), and gives the
    /// record that key. A cover that a Save whose reply was lost stored under that key already is not stored again: it
    /// takes the record's content and modification stamp, as an update would. One request. Nothing is stored where the
    /// scheme has another cover by then, whatever its year: that is refused, and `other` holds it.
    /// Only while the parents `also` exist too.
    static bool insertSchemeOfWorkCover(schemeOfWorkCover& record, const std::wstring& coverID, std::wstring& error,
                                        schemeOfWorkCover* other = nullptr, const Parents& also = {});
    /// Where another user changed the cover meanwhile, `clash` tells it; see EditClash. Its scheme stays, so it stays
    /// the one cover of it.
    static bool updateSchemeOfWorkCover(const schemeOfWorkCover& opened, const schemeOfWorkCover& edited,
                                        const Progress& progress, std::wstring& error,
                                        EditClash<schemeOfWorkCover>* clash = nullptr, const Parents& also = {});
    static bool deleteSchemeOfWorkCover(const std::wstring& coverID, std::wstring& error);
    /// As for an entry.
    static bool readSchemeOfWorkCoverAsShown(const std::wstring& coverID, Rows& shown, std::wstring& error);
    static bool deleteSchemeOfWorkCoverAsShown(const std::wstring& coverID, const Rows& shown, bool& kept,
                                               std::wstring& error);

    /// With an empty ID, or before the first cover is stored, it succeeds and leaves the record as it was. A cover
    /// that another user deleted is told so.
    static bool readSchemeOfWorkCover(const std::wstring& coverID, schemeOfWorkCover& record, std::wstring& error);

    static bool readSchemeOfWorkCoverList(const std::wstring& termID, const std::wstring& classID,
                                          const std::wstring& courseID, std::vector<schemeOfWorkCover>& covers,
                                          std::wstring& error);

    /// Only the IDs, without the covers' texts.
    static bool readSchemeOfWorkCoverIds(const std::wstring& termID, const std::wstring& classID,
                                         const std::wstring& courseID, std::vector<std::wstring>& coverIDs,
                                         std::wstring& error);

    /// Whether the scheme has a cover, without reading it. A scheme that is not fully named has none. The cover
    /// `besides` is not counted: the one that a Save stored already, whose reply was lost, is no other.
    static bool hasSchemeOfWorkCover(const std::wstring& termID, const std::wstring& classID,
                                     const std::wstring& courseID, bool& exists, std::wstring& error,
                                     const std::wstring& besides = {});
};
