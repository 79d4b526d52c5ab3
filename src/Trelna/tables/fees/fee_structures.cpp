/*
 * Stores fee structures at three levels, of a stream, a class and a student, through one table
 * template that holds their common columns and the ways to insert, edit and read them. The public
 * methods choose the level's table, name the holder and list what must exist for a write to go
 * through. Reading also replans: where the term's dates have moved or an instalment is not in
 * whole cents, the caller gets new instalments while the row stays as it is. The function at the
 * end gathers all three levels for one class and reads their common term once.
 */
#include "Trelna/tables/fees/fee_structures.h"

#include "Trelna/tables/classes.h"
#include "Trelna/tables/fees/amounts.h"
#include "Trelna/tables/fees/storage.h"
#include "Trelna/tables/stored_under.h"
#include "Trelna/tables/terms.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

// The archive is handed the values without their names, so their order here is part of the stored
// form: swapping two would misread the lists stored before.
template <class Archive>
void serialize(Archive& archive, FeeStructure::fixedFeeItem& item)
{
    archive(item.description, item.amount);
}

// As with the fixed items, the order of the four values is part of the stored form.
template <class Archive>
void serialize(Archive& archive, FeeStructure::paymentItem& item)
{
    archive(item.amount, item.secondAmount, item.amountText, item.dueDate);
}

namespace {

/// An earlier release kept each instalment as the exact quotient, so that the amounts shown did not add up.
bool plannedInCents(const FeeStructure& fees)
{
    // An exact comparison is enough, because rounding an amount that already holds whole cents
    // gives the same double again. 33.33 passes; a third of 100, 33.333..., does not. An empty
    // plan passes.
    return std::ranges::all_of(fees.paymentItems, [](const FeeStructure::paymentItem& item) {
        return item.amount == roundedToCent(item.amount) && item.secondAmount == roundedToCent(item.secondAmount);
    });
}

/// A student's own plan knows what his courses cost: what the instalments held of them before.
void replan(FeeStructure& fees, const CTerm::term& term, bool ownCourses)
{
    // A plan made for the same dates and in whole cents is kept as it was stored. Either
    // difference alone is enough to plan anew.
    if (fees.termStart == term.termStart && fees.termEnd == term.termEnd && plannedInCents(fees))
        return;
    // Summed before the instalments are replaced below, as nothing else here holds the courses'
    // total. Rounding the sum and not each part keeps the cents: three parts of 33.333... come to
    // 100.00, where three of 33.33 would come to 99.99.
    double courseTotal = 0;
    for (const auto& item : fees.paymentItems)
        courseTotal += item.secondAmount;
    // The new dates go in before the plan is built, since the builders take the term from the
    // structure that they are given.
    fees.termStart = term.termStart;
    fees.termEnd = term.termEnd;
    fees.paymentItems =
        ownCourses ? buildStudentInstalmentPlan(fees, roundedToCent(courseTotal)) : buildInstalmentPlan(fees);
    // The split follows the number of instalments that the new plan really has, so that the two
    // agree even where the new dates give another number than before.
    fees.split = static_cast<int>(fees.paymentItems.size());
}

// The record's type decides at compile time whether the courses' total is carried over: it is for
// a student's structure, and not for a stream's or a class's.
template <class Record>
void followTerm(Record& fees, const CTerm::term& term)
{
    replan(fees, term, std::is_same_v<Record, CStudentFeeStructure::studentFeeStructure>);
}

/// The table of one level. The levels differ in the word that their names begin with, in the columns that say whose
/// fees these are, and in the name of the fixed items' column.
template <class Record>
class StructureTable : public Table<Record> {
public:
    // `level` begins the table's name and the common columns' names: "Class" gives
    // "ClassFeeStructure" and "ClassFeeStructYear". feeColumns is called here while the base is
    // being built, before this class's own members exist, so it must stay static and work from its
    // arguments alone.
    StructureTable(const std::string& level, std::wstring Record::*id, const Columns<Record>& holder,
                   const std::string& fixedItemsName)
        : Table<Record>{level + "FeeStructure",
                        "01",
                        {
                            key(level + "FeeStructID", id),
                            required(level + "FeeStructYear", own(&Record::year)),
                            required(level + "FeeStructTermID", own(&Record::termID)),
                            holder,
                            required(level + "FeeStructCurrency", own(&Record::currency)),
                            feeColumns(level + "FeeStruct", fixedItemsName),
                            spares(level + "FeeStructOther", 1, 10, ColumnType::required),
                        }},
          noun{toWide(level)}, currencyColumn{level + "FeeStructCurrency"}
    {
        // The instalments are planned from the fixed items' total, the charge, the split and the term: those are one
        // field, so that an edit of one and another user's edit of another are never merged into a plan that does not
        // add up to the fees that it splits. The items themselves may change alone, as their names do.
        FormField plan;
        // The columns are built a second time just for their names. Two fields result: the fixed
        // items alone, and the other six columns together. A renamed item changes only the first;
        // a new amount that moves the instalments changes both. A column added to feeColumns joins
        // the plan by itself.
        for (const auto& column : feeColumns(level + "FeeStruct", fixedItemsName))
            if (column.schema.name == level + "FeeStruct" + fixedItemsName)
                feeFields.push_back({column.schema.name});
            else
                plan.push_back(column.schema.name);
        feeFields.push_back(std::move(plan));
    }

    /// "The Fee Structure of Class 2026 Form 1 Green"
    Parent asParent(const std::wstring& key, const std::wstring& holder) const
    {
        // The parent is given the address of this table, which therefore has to outlive it; the
        // three tables below last as long as the program.
        return {this, key, L"The Fee Structure of " + noun + L" " + holder};
    }

    /// The same, only while it is in the currency: what a structure that adds to it must be in. Its currency never
    /// changes, but another user may delete it and store one in another currency.
    Parent inCurrency(const std::wstring& key, const std::wstring& holder, const std::wstring& currency) const
    {
        Parent parent = asParent(key, holder);
        // The condition narrows the parent from a row that exists to a row that exists in this
        // currency.
        parent.holding = Where{{currencyColumn, currency}};
        // substr(4) cuts "The " off the name, so that "The Fee Structure of Class X" reads on
        // after "the ". The name that asParent makes must go on starting with those four
        // characters.
        parent.gone = L"Another user stored the " + parent.name.substr(4) +
                      L" anew meanwhile, in another currency than " + currency +
                      L". Nothing is saved: please add this fee structure again, in its currency.";
        return parent;
    }

    /// Only while what it is stored under exists, and what it adds to, in the step that stores it; and only where no
    /// structure has its key yet (see storeFirst).
    bool insertUnder(const Record& record, const std::wstring& holder, const StoredUnder& under, const Parents& addsTo,
                     std::wstring& error) const
    {
        // Both lists go to storeFirst as one: what the structure is stored under, then what it
        // adds to. A class's structure, for one, needs its term and its class, and may need its
        // stream's structure too.
        Parents parents = parentsOf({under});
        std::ranges::copy(addsTo, std::back_inserter(parents));
        // `this->` is required: the base depends on Record, so a bare keyOf would not be looked up
        // in it.
        return storeFirst(*this, record, parents, asParent(this->keyOf(record), holder).name, error);
    }

    /// Writes what the user changed from `opened`, as stored, to `edited` into the row as it is stored now; see
    /// Table::saveFieldChanges. Only while the row and what it is stored under exist, so that an edit of a structure
    /// that has gone meanwhile is no success. Where another user changed one of the same, `reopened` becomes `opened`
    /// with those as stored.
    bool updateFees(const Record& opened, const Record& edited, const std::wstring& holder, const StoredUnder& under,
                    const Progress& progress, std::wstring& error, FeeStructure* reopened,
                    const Parents& also = {}) const
    {
        reportProgress(progress, {11, 22, 33, 44, 55, 66, 77, 88, 100});
        // The structure's own row must stay first in the list: both messages below are worded from
        // the front parent, and would otherwise name the term or the class as what has gone or
        // changed.
        Parents parents{asParent(this->keyOf(edited), holder)};
        std::ranges::move(parentsOf({under}), std::back_inserter(parents));
        std::ranges::copy(also, std::back_inserter(parents));
        EditClash<Record> clash;
        if (this->saveFieldChanges(opened, edited, feeFields, {}, goneText(parents.front()),
                                   changedMeanwhileText(parents.front().name), error, parents, &clash))
            return true;
        // A failure without a clash, such as a row that has gone, leaves `reopened` as it was. The
        // assignment copies only the FeeStructure part of the record, so the columns that say
        // whose fees these are do not come along. The plan is handed back without being fitted to
        // the term.
        if (reopened && !clash.fields.empty())
            *reopened = clash.stored;
        return false;
    }

    bool read(const std::wstring& id, Record& record, std::wstring& error, Record* asStored) const
    {
        // The lists are emptied before anything can fail, so a caller never sees the instalments
        // of the structure read before. The record's other members stay as they were until a row
        // has been found and its term read.
        record.fixedFeeItems.clear();
        record.paymentItems.clear();
        Record stored;
        // The row is read into a record of its own, so that a failure on the way does not leave
        // half of it in the caller's.
        if (!id.empty() && !this->readOne(this->withKey(id), stored, error))
            return false;
        // No key means that no row was read, as after an empty `id`. That is a success with the
        // two lists empty, and `asStored` is left untouched.
        if (this->keyOf(stored).empty())
            return true;

        CTerm::term term;
        if (!CTerm::readTerm(stored.termID, term, error))
            return false;
        // Copied before followTerm, which may overwrite the dates, the split and the instalments:
        // afterwards the values of the row itself would be gone.
        if (asStored)
            *asStored = stored;
        followTerm(stored, term);
        record = std::move(stored);
        return true;
    }

private:
    /// An inherited member as a member of the record, which is what a column needs.
    template <class Value>
    static Value Record::*own(Value FeeStructure::*member)
    {
        return member;
    }

    // Called twice for each table, for the columns themselves and for the names that make up the
    // fields of an edit, so that the two cannot drift apart.
    static Columns<Record> feeColumns(const std::string& prefix, const std::string& fixedItemsName)
    {
        // One column holds both the flag and the amount, and only the amount is written. An empty
        // text reads back as no charge, any other as a charge: with the flag off but "50" left in
        // the amount, the record would come back with the flag on.
        const auto charge = computed<Record>([](const Record& record) { return record.chargePerCourseAmount; },
                                             [](Record& record, const std::wstring& text) {
                                                 record.chargePerCourse = !text.empty();
                                                 record.chargePerCourseAmount = text;
                                             });
        return {
            required(prefix + "ChargePerCourse", charge),
            required(prefix + fixedItemsName, itemList(own(&Record::fixedFeeItems))),
            required(prefix + "Split", own(&Record::split)),
            required(prefix + "SplitFixed", trueOrFalse(own(&Record::splitFixed))),
            required(prefix + "TermStart", own(&Record::termStart)),
            required(prefix + "TermEnd", own(&Record::termEnd)),
            required(prefix + "PaymentItems", itemList(own(&Record::paymentItems))),
        };
    }

    std::wstring noun; ///< "Class"
    std::string currencyColumn;
    // Filled once by the constructor. updateFees passes these fields and no others, so the year,
    // the term, the holder and the currency are not among what an edit changes.
    std::vector<FormField> feeFields;
};

using StreamFees = CStreamFeeStructure::streamFeeStructure;
using ClassFees = CClassFeeStructure::classFeeStructure;
using StudentFees = CStudentFeeStructure::studentFeeStructure;

const StructureTable<StreamFees> streamFeeTable{
    "Stream", &StreamFees::streamFeeStructID, required("StreamFeeStructStream", &StreamFees::stream), "FixedFeeItems"};

// The row holds its class's stream as well as the class, which lets classFeesOfStream find the
// structures of a stream without asking the table of classes.
const StructureTable<ClassFees> classFeeTable{"Class",
                                              &ClassFees::classFeeStructID,
                                              {
                                                  required("ClassFeeStructClassID", &ClassFees::classID),
                                                  required("ClassFeeStructStreamID", &ClassFees::streamID),
                                              },
                                              "FixedClassFeeItems"};

// Here the fixed items' column has the level inside its name, "FixedStudentFeeItems", as the
// class's has; the stream's is plain "FixedFeeItems". That is why the constructor takes the name
// as an argument.
const StructureTable<StudentFees> studentFeeTable{"Student",
                                                  &StudentFees::studentFeeStructID,
                                                  {
                                                      required("StudentFeeStructClassID", &StudentFees::classID),
                                                      required("StudentFeeStructStudentID", &StudentFees::studentID),
                                                  },
                                                  "FixedStudentFeeItems"};

// The count and structuresOfStream both use this condition, so that they speak of the same rows.
Where classFeesOfStream(const std::wstring& termID, const std::wstring& stream)
{
    return {{"ClassFeeStructTermID", termID}, {"ClassFeeStructStreamID", stream}};
}

// Shared by the count, by structuresOfClass and by both functions that read a class's student
// structures, so that they agree on which rows belong to the class.
Where studentFeesOfClass(const std::wstring& termID, const std::wstring& classID)
{
    return {{"StudentFeeStructTermID", termID}, {"StudentFeeStructClassID", classID}};
}

} // namespace

bool CStreamFeeStructure::insertStreamFeeStructure(const streamFeeStructure& record, std::wstring& error)
{
    // A stream's structure needs only its term to exist and adds to no other structure, so the
    // second list is empty.
    return streamFeeTable.insertUnder(record, record.stream, {record.termID}, {}, error);
}

bool CStreamFeeStructure::updateStreamFeeStructure(const streamFeeStructure& opened, const streamFeeStructure& edited,
                                                   const Progress& progress, std::wstring& error,
                                                   FeeStructure* reopened)
{
    return streamFeeTable.updateFees(opened, edited, edited.stream, {edited.termID}, progress, error, reopened);
}

bool CStreamFeeStructure::deleteStreamFeeStructure(const std::wstring& key, std::wstring& error)
{
    return streamFeeTable.remove(key, error);
}

bool CStreamFeeStructure::deleteUnusedStreamFeeStructure(const std::wstring& key, const std::vector<RowsOf>& uses,
                                                         std::vector<int>& counts, std::wstring& error)
{
    return streamFeeTable.removeUnused(key, uses, counts, error);
}

bool CStreamFeeStructure::readStreamFeeStructure(const std::wstring& key, streamFeeStructure& record,
                                                 std::wstring& error, streamFeeStructure* asStored)
{
    return streamFeeTable.read(key, record, error, asStored);
}

bool CStreamFeeStructure::probeStreamFeeStructure(const std::wstring& key, Presence& presence, std::wstring& error)
{
    return streamFeeTable.probeKey(key, presence, error);
}

bool CStreamFeeStructure::countStreamFeeStructuresOfTerm(const std::wstring& termID, int& count, std::wstring& error)
{
    // Set first, so that an empty term ID gives 0 and success without a query.
    count = 0;
    return termID.empty() || streamFeeTable.count({{"StreamFeeStructTermID", termID}}, count, error);
}

// Gives the table and the condition and queries nothing itself. The condition is the one that
// countStreamFeeStructuresOfTerm counts by, and the type is what the deleteUnused methods take as
// `uses`.
RowsOf CStreamFeeStructure::structuresOfTerm(const std::wstring& termID)
{
    return {&streamFeeTable, {{"StreamFeeStructTermID", termID}}};
}

Parent CStreamFeeStructure::asParent(const std::wstring& termID, const std::wstring& stream)
{
    // The key is made from the same term and stream that the structure is stored for, so the
    // parent can be named without reading the structure first.
    return streamFeeTable.asParent(feeStructureKey(termID, stream), stream);
}

Parent CStreamFeeStructure::inCurrency(const std::wstring& termID, const std::wstring& stream,
                                       const std::wstring& currency)
{
    return streamFeeTable.inCurrency(feeStructureKey(termID, stream), stream, currency);
}

bool CClassFeeStructure::insertClassFeeStructure(const classFeeStructure& record, std::wstring& error)
{
    return insertClassFeeStructure(record, {}, error);
}

bool CClassFeeStructure::insertClassFeeStructure(const classFeeStructure& record, const Parents& addsTo,
                                                 std::wstring& error)
{
    return classFeeTable.insertUnder(record, record.classID, {record.termID, record.classID}, addsTo, error);
}

bool CClassFeeStructure::updateClassFeeStructure(const classFeeStructure& opened, const classFeeStructure& edited,
                                                 const Progress& progress, std::wstring& error, FeeStructure* reopened,
                                                 const Parents& also)
{
    return classFeeTable.updateFees(opened, edited, edited.classID, {edited.termID, edited.classID}, progress, error,
                                    reopened, also);
}

// The class's usual parent with a condition added: a write that carries it goes through only while
// this instructor still leads the class. `gone` is replaced because the class may well exist and
// just have another instructor.
Parent CClassFeeStructure::ledBy(const std::wstring& classID, const std::wstring& instructorID)
{
    Parent parent = CClass::asParent(classID);
    parent.holding = Where{{"ClassInstructor", instructorID}};
    parent.gone = L"The Class Instructor of the Class " + classID + L" was changed by another user meanwhile";
    return parent;
}

bool CClassFeeStructure::deleteClassFeeStructure(const std::wstring& key, std::wstring& error)
{
    return classFeeTable.remove(key, error);
}

bool CClassFeeStructure::deleteUnusedClassFeeStructure(const std::wstring& key, const std::vector<RowsOf>& uses,
                                                       std::vector<int>& counts, std::wstring& error)
{
    return classFeeTable.removeUnused(key, uses, counts, error);
}

bool CClassFeeStructure::readClassFeeStructure(const std::wstring& key, classFeeStructure& record, std::wstring& error,
                                               classFeeStructure* asStored)
{
    return classFeeTable.read(key, record, error, asStored);
}

bool CClassFeeStructure::probeClassFeeStructure(const std::wstring& key, Presence& presence, std::wstring& error)
{
    return classFeeTable.probeKey(key, presence, error);
}

bool CClassFeeStructure::countClassFeeStructuresOfStream(const std::wstring& termID, const std::wstring& stream,
                                                         int& count, std::wstring& error)
{
    count = 0;
    // With either ID empty the count stays 0 and no query is made, which is a success.
    return termID.empty() || stream.empty() || classFeeTable.count(classFeesOfStream(termID, stream), count, error);
}

RowsOf CClassFeeStructure::structuresOfStream(const std::wstring& termID, const std::wstring& stream)
{
    return {&classFeeTable, classFeesOfStream(termID, stream)};
}

Parent CClassFeeStructure::asParent(const std::wstring& termID, const std::wstring& classID)
{
    return classFeeTable.asParent(feeStructureKey(termID, classID), classID);
}

Parent CClassFeeStructure::inCurrency(const std::wstring& termID, const std::wstring& classID,
                                      const std::wstring& currency)
{
    return classFeeTable.inCurrency(feeStructureKey(termID, classID), classID, currency);
}

bool CStudentFeeStructure::insertStudentFeeStructure(const studentFeeStructure& record, std::wstring& error)
{
    return insertStudentFeeStructure(record, {}, error);
}

bool CStudentFeeStructure::insertStudentFeeStructure(const studentFeeStructure& record, const Parents& addsTo,
                                                     std::wstring& error)
{
    Parents parents = addsTo;
    // That the class and the student both exist is not enough: the place in the class is required
    // as well, so a student who was moved out meanwhile gets no structure there.
    parents.push_back(CClass::placeOf(record.studentID, record.classID));
    return studentFeeTable.insertUnder(record, record.studentID, {record.termID, record.classID, {}, record.studentID},
                                       parents, error);
}

bool CStudentFeeStructure::updateStudentFeeStructure(const studentFeeStructure& opened,
                                                     const studentFeeStructure& edited, const Progress& progress,
                                                     std::wstring& error, FeeStructure* reopened, const Parents& also)
{
    // The caller's list is constant, so the place in the class is added to a copy. updateFees puts
    // the row itself and what it is stored under in front of these.
    Parents parents = also;
    parents.push_back(CClass::placeOf(edited.studentID, edited.classID));
    return studentFeeTable.updateFees(opened, edited, edited.studentID,
                                      {edited.termID, edited.classID, {}, edited.studentID}, progress, error, reopened,
                                      parents);
}

bool CStudentFeeStructure::deleteStudentFeeStructure(const std::wstring& key, std::wstring& error)
{
    return studentFeeTable.remove(key, error);
}

bool CStudentFeeStructure::deleteUnusedStudentFeeStructure(const std::wstring& key, const std::vector<RowsOf>& uses,
                                                           std::vector<int>& counts, std::wstring& error)
{
    return studentFeeTable.removeUnused(key, uses, counts, error);
}

bool CStudentFeeStructure::readStudentFeeStructure(const std::wstring& key, studentFeeStructure& record,
                                                   std::wstring& error, studentFeeStructure* asStored)
{
    return studentFeeTable.read(key, record, error, asStored);
}

bool CStudentFeeStructure::probeStudentFeeStructure(const std::wstring& key, Presence& presence, std::wstring& error)
{
    return studentFeeTable.probeKey(key, presence, error);
}

bool CStudentFeeStructure::countStudentFeeStructuresOfClass(const std::wstring& termID, const std::wstring& classID,
                                                            int& count, std::wstring& error)
{
    count = 0;
    return termID.empty() || classID.empty() ||
           studentFeeTable.count(studentFeesOfClass(termID, classID), count, error);
}

RowsOf CStudentFeeStructure::structuresOfClass(const std::wstring& termID, const std::wstring& classID)
{
    return {&studentFeeTable, studentFeesOfClass(termID, classID)};
}

bool CStudentFeeStructure::readStudentFeeStructuresOfClass(const std::wstring& termID, const std::wstring& classID,
                                                           std::map<std::wstring, studentFeeStructure>& structures,
                                                           std::wstring& error)
{
    structures.clear();
    std::vector<studentFeeStructure> records;
    if (!studentFeeTable.select(studentFeesOfClass(termID, classID), records, error))
        return false;
    CTerm::term term;
    // The term is read once for all the rows, and not at all where the class has none: an empty
    // result does not depend on the term being readable.
    if (!records.empty() && !CTerm::readTerm(termID, term, error))
        return false;
    for (auto& record : records) {
        // Fitted to the term before it is copied into the map; later, only the local record would
        // change.
        followTerm(record, term);
        structures.emplace(record.studentID, record);
    }
    return true;
}

namespace {

/// The one row of the key, if exactly one has it.
template <class Record>
bool selectSingle(const StructureTable<Record>& table, const std::wstring& key, std::optional<Record>& record,
                  std::wstring& error)
{
    // Emptied first, so that after a failure the caller does not hold the structure of an earlier
    // call. No row and more than one row both leave it empty and count as success, so a level
    // without fees does not stop the reading of the others.
    record.reset();
    std::vector<Record> records;
    if (!table.select(table.withKey(key), records, error))
        return false;
    if (records.size() == 1)
        record = std::move(records.front());
    return true;
}

} // namespace

bool readFeeStructuresOfClass(const std::wstring& termID, const std::wstring& stream, const std::wstring& classID,
                              FeeStructuresOfClass& structures, std::wstring& error)
{
    structures = {};
    std::vector<StudentFees> students;
    // The queries stop at the first that fails. By then the stream's structure may already be
    // filled in, so after a failure `structures` is not to be used.
    if (!selectSingle(streamFeeTable, feeStructureKey(termID, stream), structures.streamFees, error) ||
        !selectSingle(classFeeTable, feeStructureKey(termID, classID), structures.classFees, error) ||
        !studentFeeTable.select(studentFeesOfClass(termID, classID), students, error))
        return false;
    // With no fees at any level there is nothing to fit to a term, so the term is not read.
    if (!structures.streamFees && !structures.classFees && students.empty())
        return true;

    // Every structure here is of the same term.
    CTerm::term term;
    if (!CTerm::readTerm(termID, term, error))
        return false;
    // The stored plans are fitted in place. Each level is checked on its own, since a class may
    // have fees where its stream has none, and the other way round.
    if (structures.streamFees)
        followTerm(*structures.streamFees, term);
    if (structures.classFees)
        followTerm(*structures.classFees, term);
    // std::move in the loop is only a cast: the map's key is copied from the student ID before the
    // rest of the record is moved into the value.
    for (auto& record : students) {
        followTerm(record, term);
        // A key names the student: a row whose key says otherwise is not his.
        if (record.studentFeeStructID == studentFeeKey(termID, classID, record.studentID))
            structures.studentFees.emplace(record.studentID, std::move(record));
    }
    return true;
}
