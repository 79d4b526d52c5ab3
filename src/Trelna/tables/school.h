#pragma once

#include "Trelna/tables/common/edit_clash.h"
#include "Trelna/tables/common/results.h"

#include <filesystem>
#include <string>
#include <vector>

/// The school's own record: one row, which the server makes together with the database.
struct RowsOf; // see Trelna/tables/common/raw_table.h
struct Parent;

class CSchool {
public:
    /// As many payment options as invoices and receipts have room for.
    static constexpr std::size_t maxPaymentOptions = 3;

    /// A cluster of classes in the same programme, such as Form 1.
    struct stream {
        std::wstring name;
        std::wstring gradingScheme;

        bool operator==(const stream&) const = default;
    };

    struct programme {
        std::wstring name;
        std::wstring id;
        std::wstring gradingScheme;

        /// "name (ID)": how classes and enrolments name their programme.
        std::wstring displayText() const;

        bool operator==(const programme&) const = default;
    };

    /// A way to pay that invoices and receipts print, such as a bank and an account there.
    struct paymentOption {
        std::wstring title;
        std::wstring details;

        bool operator==(const paymentOption&) const = default;
    };

    struct school {
        std::wstring schoolID; ///< The school's name. It never changes.
        std::wstring email;
        std::wstring website;
        std::wstring address;
        std::wstring postalAd;
        std::wstring phone1;
        std::wstring phone2;
        std::vector<stream> streams;
        std::vector<programme> programmes;
        std::vector<paymentOption> paymentOptions;

        bool operator==(const school&) const = default;
    };

    static bool readSchoolInformation(school& record, std::wstring& error);

    /// Writes the contact details and the payment options, but not the streams and programmes. With `logoChanged`, an
    /// absent or empty file removes the logo. For a record made whole, such as a new school's.
    static bool saveSchoolInformation(const school& record, bool logoChanged, const std::filesystem::path& logoFile,
                                      const Progress& progress, std::wstring& error);

    /// Saves a form's edit of the record that it opened with: only what its user changed, into the record as it is
    /// stored at that moment, so that another user's change of another detail or payment option stays. Where another
    /// user changed the same one meanwhile, it stores nothing, the logo neither, and says so. `saved` becomes the
    /// contact details and payment options as they are then stored. Such a refusal names every such detail and option
    /// at once, and what is stored there now; `clash` then gives back `opened` with those as stored, so that one second
    /// Save made from it stores what was typed. With `logoChangedMeanwhile`, where another user stored another logo
    /// since the form showed it, the save is refused in the same way, and names the logo with the rest.
    static bool saveSchoolInformation(const school& opened, const school& edited, bool logoChanged,
                                      const std::filesystem::path& logoFile, const Progress& progress, school& saved,
                                      std::wstring& error, EditClash<school>* clash = nullptr,
                                      bool logoChangedMeanwhile = false);

    /// Fails also when the school has no logo.
    static bool fetchLogo(const std::wstring& schoolID, const std::filesystem::path& targetFile, std::wstring& error);

    static bool countStreamsOfGradingScheme(const std::wstring& gradingID, int& count, std::wstring& error);
    static bool countProgrammesOfGradingScheme(const std::wstring& gradingID, int& count, std::wstring& error);

    /// The school's record where a stream or a programme is graded by the scheme, as what keeps it from being deleted.
    static RowsOf streamsOfGradingScheme(const std::wstring& gradingID);
    static RowsOf programmesOfGradingScheme(const std::wstring& gradingID);

    // Streams and programmes are stored as lines of text, so a new text may hold no "$" or line feed, and a programme's
    // name and ID no parenthesis. Each change is made to the list as it is stored at that moment, so that what another
    // user added, changed or deleted meanwhile stays. Deleting one that is not there succeeds.

    /// Whether an add or a move stores its grading scheme only while the school has it: a form that offered the scheme
    /// may be saved after another user deleted it ("The Grading Scheme Standard no longer exists").
    enum class Scheme { asGiven, mustExist };

    /// Refused where a stream has the name ("Stream name is not unique"), unless the add is sent again and that stream
    /// holds its grading scheme: it is then the one that the first try stored, and the list stays as it is.
    static bool addStream(const std::wstring& name, const std::wstring& gradingID, std::wstring& error,
                          Scheme scheme = Scheme::asGiven, Sending sending = Sending::first);

    /// Moves the stream from the scheme that the user saw, `openedGradingID`, to `gradingID`. Refused where the stream
    /// has gone ("The Stream Form 1 no longer exists"), or where another user moved it meanwhile to another scheme,
    /// which is named and told in `storedGradingID`: a second Save from there moves it to `gradingID`.
    static bool updateStream(const std::wstring& name, const std::wstring& openedGradingID,
                             const std::wstring& gradingID, std::wstring& error, Scheme scheme = Scheme::asGiven,
                             std::wstring* storedGradingID = nullptr);
    static bool deleteStream(const std::wstring& name, std::wstring& error);

    /// The school's record, of its name `schoolID`, while it lists the stream: what a record kept for a stream, such as
    /// its head auto-fill comments, is stored under ("The Stream Form 1 was deleted by another user
    /// meanwhile. Nothing is saved.").
    static Parent listingStream(const std::wstring& schoolID, const std::wstring& name);

    /// Deletes the stream unless one of the uses has rows, in one step; see RawTable::changeAsStored.
    static bool deleteUnusedStream(const std::wstring& name, const std::vector<RowsOf>& uses, std::vector<int>& counts,
                                   std::wstring& error);

    /// Refused where a programme has the ID ("Programme ID is not unique"), unless the add is sent again and that
    /// programme holds its name and grading scheme, as addStream.
    static bool addProgramme(const std::wstring& name, const std::wstring& programmeID, const std::wstring& gradingID,
                             std::wstring& error, Scheme scheme = Scheme::asGiven, Sending sending = Sending::first);

    /// As updateStream, for the programme with that name and ID: "The Programme Science (SCI) no longer exists".
    static bool updateProgramme(const std::wstring& name, const std::wstring& programmeID,
                                const std::wstring& openedGradingID, const std::wstring& gradingID, std::wstring& error,
                                Scheme scheme = Scheme::asGiven, std::wstring* storedGradingID = nullptr);
    static bool deleteProgramme(const std::wstring& displayText, std::wstring& error);

    /// The school's row as what a class of the stream and the programme, by its text ("Arts (A)"), is stored under:
    /// only while it lists both, which another user may delete while a form offers them. One request.
    static bool readStreamAndProgrammeAsParents(const std::wstring& stream, const std::wstring& programme,
                                                std::vector<Parent>& parents, std::wstring& error);

    /// The same for the programmes alone, such as those of a student's enrolments; none needs no request.
    static bool readProgrammesAsParents(const std::vector<std::wstring>& programmes, std::vector<Parent>& parents,
                                        std::wstring& error);

    /// The school's row while it lists the programme, by its text ("Arts (A)"): what a student is enrolled under.
    static RowsOf listingProgramme(const std::wstring& displayText);

    /// The same, unless one of the uses has rows.
    static bool deleteUnusedProgramme(const std::wstring& displayText, const std::vector<RowsOf>& uses,
                                      std::vector<int>& counts, std::wstring& error);
};
