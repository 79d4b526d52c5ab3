#pragma once

#include "Trelna/tables/common/results.h"
#include "Trelna/tables/fees/instalments.h"
#include "Trelna/tables/fees/keys.h"

#include <map>
#include <optional>

// See Trelna/tables/common/raw_table.h.
struct RowsOf;
struct Parent;

// A term's fees are set at three levels, which add up: the stream, the class and the single student. The three modules
// behave alike:
// - An update writes what the user changed of the fees and the instalments, from the structure as it was stored when
//   the form read it (a reader's `asStored`) to the edited one, into the row as it is stored now: see
//   Table::saveFieldChanges. The instalments and all that they are planned from are one field. Key, year, term, holder
//   and currency never change. It is made only while the structure and what it is stored under exist, in the step that
//   writes.
// - The structures that inherit from a stream's or a class's are uses that its delete may check, in the statement that
//   deletes it, so that none is added meanwhile.
// - A reader plans the instalments anew when the term's dates have changed, or when they are not in whole cents (as an
//   earlier release stored them), in the record and not in the table. `asStored`, when given, gets the record before
//   that, which is what an update compares with the row.
// - Reading a key without a row fails, so callers probe first. An empty key or a missing table only empties the
//   record's two lists.

class CStreamFeeStructure {
public:
    struct streamFeeStructure : FeeStructure {
        std::wstring streamFeeStructID; ///< See feeStructureKey.
        std::wstring stream;

        bool operator==(const streamFeeStructure&) const = default;
    };

    static bool insertStreamFeeStructure(const streamFeeStructure& record, std::wstring& error);
    /// Where another user changed one of the same meanwhile, `reopened` becomes `opened` with those as stored; see
    /// EditClash.
    static bool updateStreamFeeStructure(const streamFeeStructure& opened, const streamFeeStructure& edited,
                                         const Progress& progress, std::wstring& error,
                                         FeeStructure* reopened = nullptr);
    static bool deleteStreamFeeStructure(const std::wstring& key, std::wstring& error);
    /// Unless one of the uses has rows; see RawTable::removeUnused.
    static bool deleteUnusedStreamFeeStructure(const std::wstring& key, const std::vector<RowsOf>& uses,
                                               std::vector<int>& counts, std::wstring& error);
    static bool readStreamFeeStructure(const std::wstring& key, streamFeeStructure& record, std::wstring& error,
                                       streamFeeStructure* asStored = nullptr);
    static bool probeStreamFeeStructure(const std::wstring& key, Presence& presence, std::wstring& error);
    static bool countStreamFeeStructuresOfTerm(const std::wstring& termID, int& count, std::wstring& error);

    /// The term's structures as what keeps it from being deleted.
    static RowsOf structuresOfTerm(const std::wstring& termID);
    /// The stream's structure in the term, which those of its classes add to: "The Fee Structure of Stream Form 1".
    static Parent asParent(const std::wstring& termID, const std::wstring& stream);
    /// The same while it is in the currency, which those of its classes must be in.
    static Parent inCurrency(const std::wstring& termID, const std::wstring& stream, const std::wstring& currency);
};

class CClassFeeStructure {
public:
    struct classFeeStructure : FeeStructure {
        std::wstring classFeeStructID; ///< See feeStructureKey.
        std::wstring classID;
        std::wstring streamID;

        bool operator==(const classFeeStructure&) const = default;
    };

    /// Stored only while its term and its class exist, in the step that stores it; see runUnder.
    static bool insertClassFeeStructure(const classFeeStructure& record, std::wstring& error);
    /// The same, and only while each structure that it adds to exists too, such as its stream's.
    static bool insertClassFeeStructure(const classFeeStructure& record, const std::vector<Parent>& addsTo,
                                        std::wstring& error);
    /// As updateStreamFeeStructure, and only while the parents `also` exist too, such as ledBy.
    static bool updateClassFeeStructure(const classFeeStructure& opened, const classFeeStructure& edited,
                                        const Progress& progress, std::wstring& error, FeeStructure* reopened = nullptr,
                                        const std::vector<Parent>& also = {});
    /// The class while the instructor still leads it, as what an Instructor's structure of it is stored under.
    static Parent ledBy(const std::wstring& classID, const std::wstring& instructorID);
    static bool deleteClassFeeStructure(const std::wstring& key, std::wstring& error);
    /// Unless one of the uses has rows; see RawTable::removeUnused.
    static bool deleteUnusedClassFeeStructure(const std::wstring& key, const std::vector<RowsOf>& uses,
                                              std::vector<int>& counts, std::wstring& error);
    static bool readClassFeeStructure(const std::wstring& key, classFeeStructure& record, std::wstring& error,
                                      classFeeStructure* asStored = nullptr);
    static bool probeClassFeeStructure(const std::wstring& key, Presence& presence, std::wstring& error);
    static bool countClassFeeStructuresOfStream(const std::wstring& termID, const std::wstring& stream, int& count,
                                                std::wstring& error);

    /// Those of the stream's classes in the term, which inherit from the stream's structure.
    static RowsOf structuresOfStream(const std::wstring& termID, const std::wstring& stream);
    /// The class's structure in the term, which those of its students add to: "The Fee Structure of Class 2026 Form 1
    /// Green".
    static Parent asParent(const std::wstring& termID, const std::wstring& classID);
    /// The same while it is in the currency, which those of its students must be in.
    static Parent inCurrency(const std::wstring& termID, const std::wstring& classID, const std::wstring& currency);
};

class CStudentFeeStructure {
public:
    struct studentFeeStructure : FeeStructure {
        std::wstring studentFeeStructID; ///< See studentFeeKey.
        std::wstring classID;
        std::wstring studentID;

        bool operator==(const studentFeeStructure&) const = default;
    };

    /// Stored only while its term, its class and its student exist and the class lists the student, in the step that
    /// stores it; see runUnder. So is an update.
    static bool insertStudentFeeStructure(const studentFeeStructure& record, std::wstring& error);
    /// The same, and only while each structure that it adds to exists too, such as its class's.
    static bool insertStudentFeeStructure(const studentFeeStructure& record, const std::vector<Parent>& addsTo,
                                          std::wstring& error);
    /// As updateStreamFeeStructure, and only while the parents `also` exist too.
    static bool updateStudentFeeStructure(const studentFeeStructure& opened, const studentFeeStructure& edited,
                                          const Progress& progress, std::wstring& error,
                                          FeeStructure* reopened = nullptr, const std::vector<Parent>& also = {});
    static bool deleteStudentFeeStructure(const std::wstring& key, std::wstring& error);
    /// Unless one of the uses has rows; see RawTable::removeUnused.
    static bool deleteUnusedStudentFeeStructure(const std::wstring& key, const std::vector<RowsOf>& uses,
                                                std::vector<int>& counts, std::wstring& error);
    static bool readStudentFeeStructure(const std::wstring& key, studentFeeStructure& record, std::wstring& error,
                                        studentFeeStructure* asStored = nullptr);
    static bool probeStudentFeeStructure(const std::wstring& key, Presence& presence, std::wstring& error);
    static bool countStudentFeeStructuresOfClass(const std::wstring& termID, const std::wstring& classID, int& count,
                                                 std::wstring& error);
    /// Those of the class's students in the term, which inherit from the class's structure.
    static RowsOf structuresOfClass(const std::wstring& termID, const std::wstring& classID);

    /// By student ID, in at most two requests.
    static bool readStudentFeeStructuresOfClass(const std::wstring& termID, const std::wstring& classID,
                                                std::map<std::wstring, studentFeeStructure>& structures,
                                                std::wstring& error);
};

/// The structures that apply to one class in a term, at each of the three levels.
struct FeeStructuresOfClass {
    /// Only where exactly one row has the key: several count as none.
    std::optional<CStreamFeeStructure::streamFeeStructure> streamFees;
    std::optional<CClassFeeStructure::classFeeStructure> classFees;
    std::map<std::wstring, CStudentFeeStructure::studentFeeStructure> studentFees; ///< By student ID.
};

/// In at most four requests, whatever the size of the class.
bool readFeeStructuresOfClass(const std::wstring& termID, const std::wstring& stream, const std::wstring& classID,
                              FeeStructuresOfClass& structures, std::wstring& error);
