#pragma once

#include "Trelna/tables/classes.h"
#include "Trelna/tables/common/edit_clash.h"

#include <map>

// See Trelna/tables/common/raw_table.h.
struct RowsOf;
struct Parent;

/// The school's courses and their papers. A missing table is an empty one.
class CCourse {
public:
    /// The database keeps the two numbers as reals: "100" reads back as "100.0".
    struct paper {
        std::wstring name;
        std::wstring total;      ///< the mark that the paper is out of
        std::wstring percentage; ///< its weight in the course; may be empty

        bool operator==(const paper&) const = default;
    };

    /// Papers after this many are not stored.
    static constexpr std::size_t maxPapers = 16;

    struct course {
        std::wstring courseName;
        std::wstring courseID;
        std::wstring gradingScheme; ///< Empty when the course is graded by the scheme of its class's stream.
        bool archived = false;
        std::vector<paper> papers; ///< Only those with a name and a total are read back.

        bool operator==(const course&) const = default;
    };

    struct schemeUsage {
        int total = 0;
        int withScheme = 0;
        int withoutScheme = 0;

        bool operator==(const schemeUsage&) const = default;
    };

    struct courseAnalytics {
        std::vector<CClass::courseUse> uses;
        std::map<std::wstring, std::wstring> instructors; ///< short names by instructor ID
        std::wstring yearsInUse;                          ///< "2 of 3 years (2019-2021)"
        std::wstring courseType;                          ///< "Predominantly a Class Course"
        std::wstring predominantInstructor;               ///< "Mr. J. Banda (T1)", or "None"
    };

    /// Whether a save stores the course's grading scheme only while that course scheme exists: a form that offered the
    /// scheme may be saved after another user deleted it ("The Grading Scheme Craft no longer exists").
    enum class Scheme { asGiven, mustExist };

    /// A new course is never archived. One sent again (see Sending) whose row is stored as sent counts as stored.
    static bool insertCourse(const course& record, std::wstring& error, Scheme scheme = Scheme::asGiven,
                             Sending sending = Sending::first);

    /// Writes what the user changed of the name, the scheme and the papers from `opened`, the course as the form read
    /// it, to `edited` into the row as it is stored, and keeps what another client wrote meanwhile to the rest; see
    /// Table::saveFieldChanges. Each paper counts as one field, its name, total and percentage together, so another
    /// user's change of a paper that this user left stays. An archived course stays archived. A course that another
    /// client has deleted meanwhile, or whose field that this user changed another client has changed too, is not
    /// written, and the update fails, saying so; so does a course that, as it will be stored, breaks the rule, where
    /// one is given (papers whose weights add up to 100, say). With `mustExist`, a scheme that the user chose is
    /// checked too; a refusal for another user's change fills `clash`, where given.
    /// Also only while the `clearance`, where given, still permits the change.
    static bool updateCourse(const course& opened, const course& edited, const Progress& progress, std::wstring& error,
                             Scheme scheme = Scheme::asGiven, EditClash<course>* clash = nullptr,
                             const RecordRule<course>& rule = {}, const std::vector<Parent>* clearance = nullptr);

    /// The columns of each field of Edit Course, as updateCourse counts them: the name, the scheme, then each paper.
    static std::vector<FormField> editedFields();

    static bool deleteCourse(const std::wstring& courseID, std::wstring& error);

    /// Deletes the course unless a class lists it: `classes` of them, as counted last. A class that another client
    /// lists it in meanwhile keeps it too; see RawTable::removeAsCounted.
    static bool deleteUnusedCourse(const std::wstring& courseID, const std::wstring& courseText, int& classes,
                                   std::wstring& error);
    static bool setCourseArchived(const std::wstring& courseID, bool archived, std::wstring& error);

    /// An empty ID, or a school without any course, succeeds and leaves the record as it was.
    static bool readCourse(const std::wstring& courseID, course& record, std::wstring& error);

    /// In one request and in stored order, archived ones too. An ID without a course is left out.
    static bool readCourses(const std::vector<std::wstring>& courseIDs, std::vector<course>& courses,
                            std::wstring& error);

    static bool readActiveCourses(std::vector<course>& courses, std::wstring& error);
    static bool readArchivedCourses(std::vector<course>& courses, std::wstring& error);
    /// Every course's ID, archived or not; none before the first course is stored.
    static bool readCourseIDs(std::vector<std::wstring>& courseIDs, std::wstring& error);
    static bool readActiveCoursesOfScheme(const std::wstring& scheme, std::vector<course>& courses,
                                          std::wstring& error);

    /// The courses whose ID is the text, or whose name or scheme is the text in one of its usual letter cases.
    static bool searchCourses(const std::wstring& text, std::vector<course>& courses, std::wstring& error);

    // Both counts include archived courses.
    static bool countCoursesOfScheme(const std::wstring& scheme, int& count, std::wstring& error);

    /// The course as what records are stored under.
    static Parent asParent(const std::wstring& courseID);

    /// Reads the course, and gives it as what a new mark of its papers is stored under: only while its papers are
    /// those read, so that no mark is stored above a total that another user lowered meanwhile. Where another user
    /// changed them, the store is refused: "The Papers of the Course ... were changed by another user meanwhile ...".
    /// A course that is not there fails, naming it.
    static bool readCourseAsParent(const std::wstring& courseID, course& record, Parent& papers, std::wstring& error);

    /// The courses graded by the scheme, as what keeps it from being deleted.
    static RowsOf coursesOfScheme(const std::wstring& scheme);
    static bool countCoursesWithScheme(schemeUsage& usage, std::wstring& error);

    static bool probeCourseId(const std::wstring& courseID, Presence& presence, std::wstring& error);

    /// The distinct course texts, not IDs, of the classes of that year and stream.
    static bool readCourseIdsOfStream(const std::wstring& year, const std::wstring& stream, bool includeStudentCourses,
                                      std::vector<std::wstring>& courseTexts, std::wstring& error);

    /// How the classes of all years use the course.
    static bool analyseCourseUse(const std::wstring& courseText, courseAnalytics& analytics, std::wstring& error);
};

/// "Mathematics (MATH)", as classes name the course.
std::wstring courseTextOf(const CCourse::course& course);

bool probeOldCourseTable(Presence& presence, std::wstring& error);
bool upgradeCourseTable(const Progress& progress, std::wstring& error);
