#pragma once

#include <optional>
#include <string>
#include <vector>

struct Parent; // see Trelna/tables/common/raw_table.h

/// The comments from which the head's term comments of a stream's students are filled in. To change a stream's entry,
/// delete it and insert the new one.
class CStreamAutoFillComments {
public:
    struct auto_fill_comment {
        int threshold = 0; ///< The band's exclusive upper limit; a band that ends at 100 takes 100 too.
        std::wstring comment;

        bool operator==(const auto_fill_comment&) const = default;
    };

    struct entry {
        std::vector<auto_fill_comment> autoFillComments; ///< With rising thresholds.
        bool useRawAverage = true;                       ///< Otherwise the percentage of courses passed decides.

        bool operator==(const entry&) const = default;
    };

    static bool insertStreamAutoFillComments(const std::wstring& stream, const entry& record, std::wstring& error);

    /// The same, only while `listed` exists (see runUnder), such as the school's record while it lists the stream.
    static bool insertStreamAutoFillComments(const std::wstring& stream, const entry& record, const Parent& listed,
                                             std::wstring& error);
    static bool deleteStreamAutoFillComments(const std::wstring& stream, std::wstring& error);

    /// Deletes the stream's entry only while it is stored as `shown`, the one that the user was asked about: one that
    /// another user defined anew meanwhile stays, and then `kept` holds it. One that is gone already is no failure.
    static bool deleteStreamAutoFillCommentsAsShown(const std::wstring& stream, const entry& shown,
                                                    std::optional<entry>& kept, std::wstring& error);

    /// A stream without an entry gives no comments, and leaves `useRawAverage` as it was.
    static bool readStreamAutoFillComments(const std::wstring& stream, entry& record, std::wstring& error);
};

/// The comment of the first band that holds the figure's whole-number part; empty when none does.
std::wstring chooseAutoFillComment(double figure, const CStreamAutoFillComments::entry& entry);
