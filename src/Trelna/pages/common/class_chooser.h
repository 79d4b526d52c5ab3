#pragma once

#include "Trelna/pages/common/action.h"
#include "Trelna/pages/common/form.h"
#include "Trelna/tables/classes.h"

/// What a ClassChooser's boxes show. A text is empty while nothing is chosen, or when the chooser lacks that box.
struct ClassChoice {
    std::wstring year;
    std::wstring termID;
    std::wstring classID;
    std::wstring courseText;
    std::wstring stream;
    std::wstring intervalName; ///< Of a mark journal interval of the term.
};

/// The "Year" and "Term" boxes and, as the page needs, "Mark Journal Interval", "Class", "Course" or "Stream". A
/// handle, like the page.
class ClassChooser {
public:
    /// A box without an id is left out. Each box sends its id to the page.
    struct Ids {
        int year = 0;
        int term = 0;
        int classBox = 0;
        int course = 0;
        int stream = 0;
        int interval = 0; ///< Stands between the term and the class.
    };

    /// Which classes an Instructor is offered. Everybody else is offered all.
    enum class Offer { all, taught, led };

    ClassChooser(wux::Page page, Ids ids) : page{std::move(page)}, ids{ids} {}

    /// One box under the other.
    void add(Form& form) const { add(form, form); }

    /// Alternately on two forms that stand side by side.
    void add(Form& left, Form& right) const;

    ClassChoice choice() const;

    // These two give the choice when it is complete, and otherwise ask for the first box that is empty. Nothing asks
    // for an interval.

    std::optional<ClassChoice> require(const Action& action) const;
    std::optional<ClassChoice> requireFromTerm(const Action& action) const; ///< Does not ask for the year.

    /// For the year's command: empties the boxes below it, and offers the year's terms and classes.
    /// Gives the number of classes; none without a year, or after a failure. That is shown under the action's title,
    /// unless reading the classes has a title of its own.
    std::optional<std::size_t> listYear(const Action& action, Offer offer = Offer::all,
                                        const std::wstring& classFailureTitle = {}) const;

    /// Offers the class's courses; to an Instructor only his or her own.
    bool listCourses(const CClass::classInfo& record, std::wstring& error) const;

    /// Reads the chosen class as it is in the chosen term, and offers its courses if asked to; otherwise the course box
    /// keeps its choice. Asks for the class and the term when they are not chosen.
    bool readChosenClass(const Action& action, bool offerCourses) const;
    void clearCourses() const;

    bool listStreams(std::wstring& error) const;

    /// Offers the names of the chosen term's mark journal intervals.
    bool listIntervals(std::wstring& error) const;
    void clearIntervals() const;

private:
    std::optional<ClassChoice> requireFrom(const Action& action, std::size_t firstBox) const;

    wux::Page page;
    Ids ids;
};

/// The TermIDs of the year; none for a school that has no terms yet.
bool readTermIdsOfYear(const std::wstring& year, std::vector<std::wstring>& termIDs, std::wstring& error);

/// The ClassIDs of the year that the signed-in user is offered.
bool readOfferedClassIds(const CAppState& state, const std::wstring& year, ClassChooser::Offer offer,
                         std::vector<std::wstring>& classIDs, std::wstring& error);
