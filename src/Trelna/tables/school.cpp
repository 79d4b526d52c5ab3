/*
 * Keeps the school's single database row: its contact details, its payment options as one
 * serialized text, and its streams and programmes as lines of text in two columns, with the logo
 * apart as a blob. Reads unpack the row into a record. An edit of a stream or programme unpacks
 * its column from the row as stored at that moment, changes the entries and packs the whole list
 * again, while the details and options of a form are merged field by field with what is stored.
 * Grading schemes travel along as parents, and rows that would forbid a deletion as uses, so that
 * they are checked with the change. Other tables get conditions on lines of this row, which rely
 * on the same packing.
 */
#include "Trelna/tables/school.h"

#include "Trelna/core/blob_store.h"
#include "Trelna/core/stored_list.h"
#include "Trelna/core/texts.h"
#include "Trelna/tables/common/raw_table.h"
#include "Trelna/tables/marks/grading.h"

#include <algorithm>
#include <functional>
#include <optional>

// Has to stay in the namespace of CSchool, outside the unnamed one below, because
// argument-dependent lookup has to find it from the code that stores lists. The same function
// serves loading and saving, so the two cannot drift apart.
template <class Archive>
void serialize(Archive& archive, CSchool::paymentOption& option)
{
    archive(option.title, option.details);
}

namespace {

using School = CSchool::school;
using Stream = CSchool::stream;
using Programme = CSchool::programme;
using PaymentOption = CSchool::paymentOption;
using PaymentOptions = std::vector<PaymentOption>;

// Parents and RowsOf values made below carry the address of this object, so it has to outlive
// them, which its static storage gives.
const RawTable schoolTable{schoolTableSchema(), MissingTable::isError};

// Ties a column to its member and its label. Reading, both ways of saving and the report of
// clashes all loop over the array of these, so a contact detail added there takes part in each of
// them.
struct ContactColumn {
    const char* column;
    std::wstring School::*member;
    const wchar_t* name; ///< As the school's pages label it.
};

constexpr ContactColumn contactColumns[] = {
    {"Email", &School::email, L"Email"},
    {"Website", &School::website, L"Website"},
    {"Address", &School::address, L"Physical Address"},
    {"PostalAd", &School::postalAd, L"Postal Address"},
    {"Phone1", &School::phone1, L"Phone 1"},
    {"Phone2", &School::phone2, L"Phone 2"},
};
constexpr const char* streamsColumn = "Streams";
constexpr const char* programmesColumn = "Programmes";
// The whole list of options is one value of this column. Two users who change different options
// therefore write the same column, which is why mergeOptions compares option by option.
constexpr const char* paymentOptionsColumn = "SchoolInfo1";

// Both saves and fetchLogo pass this prefix with the school's ID; a logo stored under one prefix
// is not found under another.
constexpr const wchar_t* logoPrefix = L"sch";

/// The server makes the school's one row with the database; a database without it, or with two, cannot be mended here.
constexpr const wchar_t* notOneSchoolText =
    L"Trelna cannot read the School's information: the database holds no single record of a school. Please have "
    L"the database of Trelna Server checked.";

// A stream's line is "name$scheme", and a programme's "name (ID)$scheme".

std::wstring headOf(const std::wstring& line)
{
    return line.substr(0, line.find(L'$'));
}

// Searches from the right where headOf searches from the left: "East$G1" gives "East" and "G1". A
// line without "$" is all head and has an empty scheme.
std::wstring schemeOf(const std::wstring& line)
{
    const auto separator = line.rfind(L'$');
    return separator == line.npos ? L"" : line.substr(separator + 1);
}

// Blank lines are skipped, so an empty column gives no streams rather than one without a name.
std::vector<Stream> parseStreams(const std::wstring& text)
{
    std::vector<Stream> streams;
    for (const auto& line : split(text, L'\n'))
        if (!line.empty())
            streams.push_back({headOf(line), schemeOf(line)});
    return streams;
}

// The head "Science (SC1)" is taken apart into the name and the ID, and the scheme follows the
// "$". A line with an empty head is skipped, even if it has a scheme.
std::vector<Programme> parseProgrammes(const std::wstring& text)
{
    std::vector<Programme> programmes;
    for (const auto& line : split(text, L'\n'))
        if (const std::wstring head = headOf(line); !head.empty())
            programmes.push_back({textBeforeParenthesis(head), textInParentheses(head), schemeOf(line)});
    return programmes;
}

/// Changes the school's row as it is stored at that moment; see RawTable::changeAsStored. Its key, the school's name,
/// never changes, so it may be read first.
bool changeSchoolRow(const std::vector<std::string>& columns, const ChangeOfRow& change, std::wstring& error,
                     const std::vector<RowsOf>& uses = {}, std::vector<int>* counts = nullptr,
                     const Parents& parents = {})
{
    std::vector<std::wstring> keys;
    if (!schoolTable.selectColumn(schoolTable.keyColumn(), {}, keys, error))
        return false;
    // The key read here picks the row to change, so with no row, or with several, nothing is
    // changed.
    if (keys.size() != 1)
        return fail(error, notOneSchoolText);
    return schoolTable.changeAsStored(keys.front(), columns, change, goneText({.name = L"The School " + keys.front()}),
                                      error, uses, counts, parents);
}

template <class Entry>
using ChangeOfEntries = std::function<bool(std::vector<Entry>& entries, std::wstring& refusal)>;

/// Makes the change to the list of one column as it is stored, and writes the whole list back, rebuilt from its
/// entries. Unless one of the uses has rows, where there are uses.
template <class Entry>
bool changeLines(const char* column, std::vector<Entry> (*parse)(const std::wstring&), auto head,
                 const ChangeOfEntries<Entry>& change, std::wstring& error, const Parents& parents,
                 const std::vector<RowsOf>& uses = {}, std::vector<int>* counts = nullptr)
{
    // The entries come from the row handed in, not from an earlier read, so additions by other
    // users survive the rewrite. When `change` refuses, `values` stays untouched and its message
    // goes out through `refusal`.
    const auto rewrite = [&](const Row& stored, ColumnValues& values, std::wstring& refusal) {
        std::vector<Entry> entries = parse(valueOf(stored, column));
        if (!change(entries, refusal))
            return false;
        std::vector<std::wstring> lines;
        // The inverse of parsing: the entries East with G1 and West without a scheme become
        // "East$G1" and "West$" on two lines. The "$" is written even without a scheme, since the
        // conditions on lines look for it. `head` is a data member for streams and a member
        // function for programmes, which std::invoke treats alike.
        for (const Entry& entry : entries)
            lines.push_back(std::invoke(head, entry) + L"$" + entry.gradingScheme);
        values = {{column, join(lines, L"\n")}};
        return true;
    };
    return changeSchoolRow({column}, rewrite, error, uses, counts, parents);
}

// Names the entry type, so that a caller's lambda converts to ChangeOfEntries; a template could
// not deduce the type from the lambda.
bool changeStreams(const ChangeOfEntries<Stream>& change, std::wstring& error, const Parents& parents = {},
                   const std::vector<RowsOf>& uses = {}, std::vector<int>* counts = nullptr)
{
    return changeLines(streamsColumn, parseStreams, &Stream::name, change, error, parents, uses, counts);
}

bool changeProgrammes(const ChangeOfEntries<Programme>& change, std::wstring& error, const Parents& parents = {},
                      const std::vector<RowsOf>& uses = {}, std::vector<int>* counts = nullptr)
{
    return changeLines(programmesColumn, parseProgrammes, &Programme::displayText, change, error, parents, uses,
                       counts);
}

// With `asGiven` there is no parent, so the change does not depend on the grading scheme being
// stored. Otherwise the change is made only while that scheme exists.
Parents gradedUnder(CSchool::Scheme scheme, const std::wstring& gradingID)
{
    if (scheme == CSchool::Scheme::asGiven)
        return {};
    return {CGrading::asParent(SchemeKind::school, gradingID)};
}

/// The user's move of an entry from the scheme that the form showed to the chosen one, unless another user moved it
/// meanwhile to a third, which is then named and told in `storedNow`.
bool moveScheme(std::wstring& stored, const std::wstring& opened, const std::wstring& chosen, const std::wstring& name,
                std::wstring& refusal, std::wstring* storedNow)
{
    // With "A" opened and "B" chosen, a stored "A" is moved and a stored "B" is accepted as it is,
    // since another user made the same move. A stored "C" is refused, and only then is `storedNow`
    // set.
    if (stored != opened && stored != chosen) {
        if (storedNow)
            *storedNow = stored;
        return fail(refusal, fieldChangedMeanwhileText(L"Grading Scheme", name, stored));
    }
    stored = chosen;
    return true;
}

// "$" ends the head of a line and a line break ends the entry, so either one inside a name or
// scheme would make the list parse into different entries.
bool checkFitsLine(const std::wstring& what, const std::wstring& text, std::wstring& error)
{
    return text.find_first_of(L"$\n") == text.npos || fail(error, what + L" cannot contain \"$\" or a line break");
}

// A programme's head is "name (ID)", and parentheses are what parseProgrammes splits it by. One
// within either part would move the border between name and ID.
bool checkFitsProgrammeHead(const std::wstring& what, const std::wstring& text, std::wstring& error)
{
    return checkFitsLine(what, text, error) &&
           (text.find_first_of(L"()") == text.npos || fail(error, what + L" cannot contain parentheses"));
}

bool checkGradingId(const std::wstring& gradingID, std::wstring& error)
{
    return checkFitsLine(L"Grading scheme name", gradingID, error);
}

/// An entry of the name that an add finds stored is what that add stored before, whose reply was lost, where it was
/// sent again and the entry holds what it sends. The list is then left as it is.
bool isResent(Sending sending, bool storedAsSent)
{
    return sending == Sending::again && storedAsSent;
}

// Captures copies, so the predicate does not depend on how long the caller's strings live.
auto isProgramme(const std::wstring& name, const std::wstring& id)
{
    return [=](const Programme& programme) { return programme.name == name && programme.id == id; };
}

bool readPaymentOptions(const std::wstring& text, PaymentOptions& options, std::wstring& error)
{
    // An empty column means that there are no options and is no failure. The list is cleared
    // first, so no options from an earlier read remain.
    options.clear();
    return text.empty() || loadStoredList(options, text, error) ||
           fail(error, L"Trelna cannot read the School's payment options: they are damaged in the database. Please "
                       L"have the database of Trelna Server checked.");
}

/// What became of each of the options `from` in `to`: its place there, or none where it was deleted. One that is not
/// there as it was, but whose title is, had its details changed. Titles may repeat, so each option of `to` is taken
/// once; those not taken were added.
struct OptionsTrace {
    std::vector<std::optional<std::size_t>> places;
    std::vector<std::size_t> added;
};

OptionsTrace traceOptions(const PaymentOptions& from, const PaymentOptions& to)
{
    OptionsTrace trace{std::vector<std::optional<std::size_t>>(from.size())};
    std::vector<bool> taken(to.size());
    // Each option of `from` takes the first free match, and the test of `places[i]` both ends the
    // search and skips options that an earlier pass placed.
    const auto take = [&](const auto& matches) {
        for (std::size_t i = 0; i < from.size(); ++i)
            for (std::size_t j = 0; !trace.places[i] && j < to.size(); ++j)
                if (!taken[j] && matches(from[i], to[j])) {
                    trace.places[i] = j;
                    taken[j] = true;
                }
    };
    // Exact matches go first, or an option could take the place of an unchanged one with the same
    // title. From Cash/a, Cash/b to Cash/b, Cash/c, the first pass puts the second option at place
    // 0, and the second pass puts the first at place 1, as changed. A new title matches neither
    // pass, so a renamed option counts as one deleted and one added.
    take(std::equal_to{});
    take([](const PaymentOption& one, const PaymentOption& other) { return one.title == other.title; });
    for (std::size_t j = 0; j < to.size(); ++j)
        if (!taken[j])
            trace.added.push_back(j);
    return trace;
}

/// Makes a form's changes of the payment options, from those it `opened` with to those it `edited`, to the options as
/// they are `stored` now, which another user may have changed meanwhile. Refuses where both changed the same option
/// in different ways, naming each such option at once in `clashes`, or where the options would be too many.
/// Where it refuses for options, `reopened` becomes those the form opened with, those options as they are stored now.
bool mergeOptions(const PaymentOptions& opened, const PaymentOptions& edited, const PaymentOptions& stored,
                  PaymentOptions& merged, const std::wstring& schoolName, std::vector<std::wstring>& clashes,
                  std::optional<PaymentOptions>& reopened)
{
    // Both lists are traced from the same `opened`, so one index tells what each user did to the
    // same option.
    const OptionsTrace mine = traceOptions(opened, edited);
    const OptionsTrace theirs = traceOptions(opened, stored);
    // The option as it is in that list now, or nullopt where it was deleted. Deletions thus
    // compare like any other change.
    const auto fate = [](const OptionsTrace& trace, std::size_t index, const PaymentOptions& options) {
        const auto place = trace.places[index];
        return place ? std::optional{options[*place]} : std::nullopt;
    };
    // Optionals let a deletion empty a place without shifting the others, so the places in
    // `theirs` stay valid through the loop.
    std::vector<std::optional<PaymentOption>> kept{stored.begin(), stored.end()};
    std::vector<std::optional<PaymentOption>> reopenedOptions{opened.begin(), opened.end()};
    for (std::size_t index = 0; index < opened.size(); ++index) {
        const auto myOption = fate(mine, index, edited);
        const auto theirOption = fate(theirs, index, stored);
        // Nothing is to be done where this user left the option alone, or where both users ended
        // with the same result, such as both deleting it.
        if (myOption == opened[index] || myOption == theirOption)
            continue;
        if (theirOption != opened[index]) {
            const std::wstring option = L"Payment Option " + opened[index].title;
            // Takes the other user's version as the new starting point. When the form saves again
            // from it, the stored option equals the opened one, and this user's version goes
            // through.
            reopenedOptions[index] = theirOption;
            clashes.push_back(theirOption ? fieldChangedMeanwhileText(option, L"The School " + schoolName,
                                                                      theirOption->title + L": " + theirOption->details)
                                          : L"The " + option + L" of the School " + schoolName +
                                                L" was deleted by another user meanwhile. Nothing is saved: Save "
                                                L"again to store what you typed.");
            continue;
        }
        // The stored option still equals the opened one here, so it has a place. With Cash/10
        // opened, Cash/12 edited, and Cash/10 and Bank/x stored, place 0 becomes Cash/12 and
        // Bank/x stays. An empty `myOption` deletes the option.
        kept[*theirs.places[index]] = myOption;
    }
    if (!clashes.empty()) {
        reopened.emplace();
        for (const auto& option : reopenedOptions)
            if (option)
                reopened->push_back(*option);
        return false;
    }

    // The result keeps the order of the stored list, and this user's additions follow at its end.
    merged.clear();
    for (const auto& option : kept)
        if (option)
            merged.push_back(*option);
    // An option that both users added alike is stored once. Only the other user's additions are
    // compared, so a duplicate of an older option is still added.
    for (const std::size_t place : mine.added)
        if (std::ranges::none_of(theirs.added, [&](std::size_t their) { return stored[their] == edited[place]; }))
            merged.push_back(edited[place]);
    // The form cannot show the other user's options, so only a form opened again lets its user choose among them.
    if (!mine.added.empty() && merged.size() > CSchool::maxPaymentOptions)
        return fail(clashes.emplace_back(),
                    L"The list of Payment Options was changed by another user meanwhile: with the options that you "
                    L"added, the School " +
                        schoolName + L" would have " + std::to_wstring(merged.size()) + L", and at most " +
                        std::to_wstring(CSchool::maxPaymentOptions) +
                        L" are permitted. Nothing is saved: please open Edit School again to see the options as they "
                        L"are stored, and keep at most " +
                        std::to_wstring(CSchool::maxPaymentOptions) + L".");
    return true;
}

// `entries` picks the streams or the programmes. When the read fails the count is 0, so a caller
// has to look at the result before it trusts that the scheme is unused.
template <class Entry>
bool countOfGradingScheme(std::vector<Entry> School::*entries, const std::wstring& gradingID, int& count,
                          std::wstring& error)
{
    error.clear();
    School school;
    const bool read = CSchool::readSchoolInformation(school, error);
    count = static_cast<int>(std::ranges::count(school.*entries, gradingID, &Entry::gradingScheme));
    return read;
}

} // namespace

// This text is also the head of the programme's stored line, and listingProgramme and
// deleteUnusedProgramme take it to find the entry. Changing its form would part them from the
// lines already stored.
std::wstring CSchool::programme::displayText() const
{
    return nameWithId(name, id);
}

bool CSchool::readSchoolInformation(school& record, std::wstring& error)
{
    Rows rows;
    if (!schoolTable.selectRows({}, rows, error))
        return false;
    if (rows.size() != 1)
        return fail(error, notOneSchoolText);

    const Row& row = rows.front();
    // Assigning a fresh record empties every other member, so nothing of an earlier read stays in
    // it.
    record = {valueOf(row, schoolTable.keyColumn())};
    for (const auto& [column, member, name] : contactColumns)
        record.*member = valueOf(row, column);
    // Damaged options end the read before the lists are unpacked: the record then has its contact
    // details but no streams or programmes.
    if (!readPaymentOptions(valueOf(row, paymentOptionsColumn), record.paymentOptions, error))
        return false;
    record.streams = parseStreams(valueOf(row, streamsColumn));
    record.programmes = parseProgrammes(valueOf(row, programmesColumn));
    return true;
}

// Writes every contact detail and the options as given, without comparing them with the stored
// row; the overload that takes `opened` does the merging. Streams and programmes are not among the
// values, so their columns stay as they are.
bool CSchool::saveSchoolInformation(const school& record, bool logoChanged, const std::filesystem::path& logoFile,
                                    const Progress& progress, std::wstring& error)
{
    ColumnValues values;
    for (const auto& [column, member, name] : contactColumns)
        values.push_back({column, record.*member});
    if (!saveStoredList(record.paymentOptions, values.emplace_back(ColumnValue{paymentOptionsColumn}).value, error))
        return false;

    if (!writeWithProgress(progress, values.size(),
                           [&] { return schoolTable.updateValues(record.schoolID, values, error); }))
        return false;
    if (!logoChanged)
        return true;
    // Only the result of storing the file counts; the message from making the blob table is
    // dropped. The logo comes after the row, so a row that could not be written leaves the stored
    // logo alone.
    std::wstring ignored;
    createBlobTable(ignored);
    return putFileAsBlob(logoPrefix, record.schoolID, logoFile, error);
}

// Merges the form's changes into the stored row and gives in `saved` what is stored after it.
// Contact details are compared one by one and options through mergeOptions; any clash refuses the
// whole save, the logo included. With `clash`, the caller gets a record to use as the next
// `opened`, so that a second Save counts as a deliberate overwrite.
bool CSchool::saveSchoolInformation(const school& opened, const school& edited, bool logoChanged,
                                    const std::filesystem::path& logoFile, const Progress& progress, school& saved,
                                    std::wstring& error, EditClash<school>* clash, bool logoChangedMeanwhile)
{
    const std::wstring logoLine = L"The Logo of the School " + edited.schoolID +
                                  L" was changed by another user meanwhile. Nothing is saved: Save again to store the "
                                  L"logo that you chose.";
    if (clash)
        clash->fields.clear();
    std::vector<std::string> columns;
    bool changed = edited.paymentOptions != opened.paymentOptions;
    for (const auto& [column, member, name] : contactColumns) {
        columns.push_back(column);
        changed = changed || edited.*member != opened.*member;
    }
    columns.push_back(paymentOptionsColumn);

    school now;
    // `now` and `values` are rebuilt from the row handed in, so nothing carries over from before.
    // `now` gets only what `columns` covers: the contact details and the payment options.
    const auto applyEdit = [&](const Row& stored, ColumnValues& values, std::wstring& refusal) {
        now = {edited.schoolID};
        values.clear();
        // Every detail and option that another user changed too is named at once, so that one second Save stores
        // what was typed.
        std::vector<ChangedField> changedDetails;
        // Starts from `opened` and takes the stored value only for clashing fields. The other
        // fields keep their old starting point, so a later change by another user is still noticed
        // on the next Save.
        EditClash<school> found{{}, opened};
        for (const auto& [column, member, name] : contactColumns) {
            now.*member = valueOf(stored, column);
            // A detail that this user left alone is not written, and `now` keeps the stored value,
            // perhaps newer than the one the form showed.
            if (edited.*member == opened.*member)
                continue;
            if (clashes(opened.*member, edited.*member, now.*member)) {
                changedDetails.push_back({name, now.*member});
                found.fields.push_back({column});
                found.stored.*member = now.*member;
                continue;
            }
            now.*member = edited.*member;
            values.push_back({column, now.*member});
        }
        std::vector<std::wstring> lines;
        if (!changedDetails.empty())
            lines.push_back(fieldsChangedMeanwhileText(changedDetails, L"The School " + edited.schoolID));
        // A clash over the logo adds a line but no field, so with this clash alone `clash` is left
        // without fields.
        if (logoChanged && logoChangedMeanwhile)
            lines.push_back(logoLine);
        PaymentOptions storedOptions;
        if (!readPaymentOptions(valueOf(stored, paymentOptionsColumn), storedOptions, refusal))
            return false;
        now.paymentOptions = storedOptions;
        std::optional<PaymentOptions> reopened;
        // Untouched options skip the merge, so the stored ones remain in `now`. `reopened` is
        // filled only for clashes over single options, not where the merged list is too long; that
        // refusal has just its line of text.
        const bool optionsMerged = edited.paymentOptions == opened.paymentOptions ||
                                   mergeOptions(opened.paymentOptions, edited.paymentOptions, storedOptions,
                                                now.paymentOptions, edited.schoolID, lines, reopened);
        if (reopened) {
            found.fields.push_back({paymentOptionsColumn});
            found.stored.paymentOptions = std::move(*reopened);
        }
        if (!lines.empty() || !optionsMerged) {
            if (clash && !found.fields.empty())
                *clash = std::move(found);
            refusal.clear();
            for (const std::wstring& line : lines)
                refusal += (refusal.empty() ? L"" : L"\n") + line;
            return false;
        }
        // The options column is written only if this user changed the options. The text is stored
        // from the merged list in `now`, not from `edited`.
        return edited.paymentOptions == opened.paymentOptions ||
               saveStoredList(now.paymentOptions, values.emplace_back(ColumnValue{paymentOptionsColumn}).value,
                              refusal);
    };
    const auto write = [&] {
        // When only the logo or nothing changed, the row is read instead of written, so that
        // `saved` is still filled. The check of the logo is repeated here because applyEdit does
        // not run.
        if (!changed)
            return (!logoChanged || !logoChangedMeanwhile || fail(error, logoLine)) &&
                   readSchoolInformation(now, error);
        return schoolTable.changeAsStored(edited.schoolID, columns, applyEdit,
                                          goneText({.name = L"The School " + edited.schoolID}), error);
    };
    if (!writeWithProgress(progress, columns.size(), write))
        return false;
    // Set before the logo is stored: if that fails, `saved` still tells what the row now holds.
    saved = std::move(now);
    if (!logoChanged)
        return true;
    std::wstring ignored;
    createBlobTable(ignored);
    return putFileAsBlob(logoPrefix, edited.schoolID, logoFile, error);
}

bool CSchool::fetchLogo(const std::wstring& schoolID, const std::filesystem::path& targetFile, std::wstring& error)
{
    return getBlobToFile(logoPrefix, schoolID, targetFile, error);
}

bool CSchool::countStreamsOfGradingScheme(const std::wstring& gradingID, int& count, std::wstring& error)
{
    return countOfGradingScheme(&school::streams, gradingID, count, error);
}

bool CSchool::countProgrammesOfGradingScheme(const std::wstring& gradingID, int& count, std::wstring& error)
{
    return countOfGradingScheme(&school::programmes, gradingID, count, error);
}

// The "$" after the name makes the match a whole one: "East$" finds the line "East$G1" but not
// "East Wing$G1".
Parent CSchool::listingStream(const std::wstring& schoolID, const std::wstring& name)
{
    return {.table = &schoolTable,
            .key = schoolID,
            .name = L"The Stream " + name,
            .gone = L"The Stream " + name + L" was deleted by another user meanwhile. Nothing is saved.",
            .holding = Where::hasLineStarting({streamsColumn, name + L"$"})};
}

namespace {

/// The school's row while it lists the stream, where one is given, and each of the programmes.
bool readListingAsParents(const std::wstring* stream, const std::vector<std::wstring>& programmes,
                          std::vector<Parent>& parents, std::wstring& error)
{
    std::vector<std::wstring> keys;
    if (!schoolTable.selectColumn(schoolTable.keyColumn(), {}, keys, error))
        return false;
    if (keys.size() != 1)
        return fail(error, L"The school's record could not be read. Please check the school's information first.");
    // Every parent names the same row and differs in the line it has to hold, so the message can
    // tell which stream or programme is gone. They are added to `parents`, and what the caller had
    // there stays.
    const auto listing = [&](const char* column, const std::wstring& line, const std::wstring& name) {
        parents.push_back({.table = &schoolTable,
                           .key = keys.front(),
                           .name = name,
                           .gone = name + L" no longer exists: another user deleted it meanwhile. Nothing is saved.",
                           .holding = Where::hasLineStarting({column, line + L"$"})});
    };
    if (stream)
        listing(streamsColumn, *stream, L"The Stream " + *stream);
    for (const auto& programme : programmes)
        listing(programmesColumn, programme, L"The Programme " + programme);
    return true;
}

} // namespace

bool CSchool::readStreamAndProgrammeAsParents(const std::wstring& stream, const std::wstring& programme,
                                              std::vector<Parent>& parents, std::wstring& error)
{
    return readListingAsParents(&stream, {programme}, parents, error);
}

// Without programmes it succeeds without reading the school's row.
bool CSchool::readProgrammesAsParents(const std::vector<std::wstring>& programmes, std::vector<Parent>& parents,
                                      std::wstring& error)
{
    return programmes.empty() || readListingAsParents(nullptr, programmes, parents, error);
}

// `displayText` has to be the full "name (ID)", as programme::displayText gives it; the name alone
// does not match.
RowsOf CSchool::listingProgramme(const std::wstring& displayText)
{
    return {&schoolTable, Where::hasLineStarting({programmesColumn, displayText + L"$"})};
}

// The leading "$" keeps the match to whole names: "G1" finds "East$G1" but not "East$AG1".
RowsOf CSchool::streamsOfGradingScheme(const std::wstring& gradingID)
{
    return {&schoolTable, Where::hasLineEnding({streamsColumn, L"$" + gradingID})};
}

RowsOf CSchool::programmesOfGradingScheme(const std::wstring& gradingID)
{
    return {&schoolTable, Where::hasLineEnding({programmesColumn, L"$" + gradingID})};
}

bool CSchool::addStream(const std::wstring& name, const std::wstring& gradingID, std::wstring& error, Scheme scheme,
                        Sending sending)
{
    const auto append = [&](std::vector<stream>& streams, std::wstring& refusal) {
        // Names are compared exactly, in the list as stored at the moment of the change, so a
        // stream that another user has just added is found too.
        if (const auto stored = std::ranges::find(streams, name, &stream::name); stored != streams.end())
            return isResent(sending, stored->gradingScheme == gradingID) || fail(refusal, L"Stream name is not unique");
        streams.push_back({name, gradingID});
        return true;
    };
    return checkFitsLine(L"Stream name", name, error) && checkGradingId(gradingID, error) &&
           changeStreams(append, error, gradedUnder(scheme, gradingID));
}

// Only the scheme is checked for its characters, because the name just looks up an entry and is
// not written anew. A stream that is gone is refused, not added again.
bool CSchool::updateStream(const std::wstring& name, const std::wstring& openedGradingID, const std::wstring& gradingID,
                           std::wstring& error, Scheme scheme, std::wstring* storedGradingID)
{
    const std::wstring what = L"The Stream " + name;
    const auto move = [&](std::vector<stream>& streams, std::wstring& refusal) {
        const auto found = std::ranges::find(streams, name, &stream::name);
        return found == streams.end()
                   ? fail(refusal, goneText({.name = what}))
                   : moveScheme(found->gradingScheme, openedGradingID, gradingID, what, refusal, storedGradingID);
    };
    return checkGradingId(gradingID, error) && changeStreams(move, error, gradedUnder(scheme, gradingID));
}

bool CSchool::deleteStream(const std::wstring& name, std::wstring& error)
{
    std::vector<int> counts;
    return deleteUnusedStream(name, {}, counts, error);
}

bool CSchool::deleteUnusedStream(const std::wstring& name, const std::vector<RowsOf>& uses, std::vector<int>& counts,
                                 std::wstring& error)
{
    // Sized before anything can return, so `counts` has a number for each of `uses` even when an
    // empty name ends the call at once.
    counts.assign(uses.size(), 0);
    const auto remove = [&](std::vector<stream>& streams, std::wstring&) {
        // A stream that is already gone is no failure: the list is written back without it either
        // way.
        std::erase_if(streams, [&](const stream& entry) { return entry.name == name; });
        return true;
    };
    return name.empty() || changeStreams(remove, error, {}, uses, &counts);
}

bool CSchool::addProgramme(const std::wstring& name, const std::wstring& programmeID, const std::wstring& gradingID,
                           std::wstring& error, Scheme scheme, Sending sending)
{
    const auto append = [&](std::vector<programme>& programmes, std::wstring& refusal) {
        // The ID alone has to be unique, so two programmes may share a name. A repeated sending
        // counts as stored only if the name and the scheme agree as well.
        if (const auto stored = std::ranges::find(programmes, programmeID, &programme::id); stored != programmes.end())
            return isResent(sending, stored->name == name && stored->gradingScheme == gradingID) ||
                   fail(refusal, L"Programme ID is not unique");
        programmes.push_back({name, programmeID, gradingID});
        return true;
    };
    return checkFitsProgrammeHead(L"Programme name", name, error) &&
           checkFitsProgrammeHead(L"Programme ID", programmeID, error) && checkGradingId(gradingID, error) &&
           changeProgrammes(append, error, gradedUnder(scheme, gradingID));
}

bool CSchool::updateProgramme(const std::wstring& name, const std::wstring& programmeID,
                              const std::wstring& openedGradingID, const std::wstring& gradingID, std::wstring& error,
                              Scheme scheme, std::wstring* storedGradingID)
{
    const std::wstring what = L"The Programme " + nameWithId(name, programmeID);
    const auto move = [&](std::vector<programme>& programmes, std::wstring& refusal) {
        // Looks for the name and the ID together. An entry with the same ID under another name is
        // not moved but told as gone.
        const auto found = std::ranges::find_if(programmes, isProgramme(name, programmeID));
        return found == programmes.end()
                   ? fail(refusal, goneText({.name = what}))
                   : moveScheme(found->gradingScheme, openedGradingID, gradingID, what, refusal, storedGradingID);
    };
    return checkGradingId(gradingID, error) && changeProgrammes(move, error, gradedUnder(scheme, gradingID));
}

bool CSchool::deleteProgramme(const std::wstring& displayText, std::wstring& error)
{
    std::vector<int> counts;
    return deleteUnusedProgramme(displayText, {}, counts, error);
}

bool CSchool::deleteUnusedProgramme(const std::wstring& displayText, const std::vector<RowsOf>& uses,
                                    std::vector<int>& counts, std::wstring& error)
{
    counts.assign(uses.size(), 0);
    const auto remove = [&](std::vector<programme>& programmes, std::wstring&) {
        // Splits the text with the same helpers as parseProgrammes, so a text from displayText
        // gives back the name and ID that the entry was parsed with.
        std::erase_if(programmes, isProgramme(textBeforeParenthesis(displayText), textInParentheses(displayText)));
        return true;
    };
    return displayText.empty() || changeProgrammes(remove, error, {}, uses, &counts);
}
