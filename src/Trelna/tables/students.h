#pragma once

#include "Trelna/tables/classes.h"
#include "Trelna/tables/common/edit_clash.h"
#include "Trelna/tables/enrolments.h"
#include "Trelna/tables/terms.h"

#include <filesystem>

/// The school's students and their photos. Before the first one is stored, every reader finds an empty table.
class CStudent {
public:
    using enrolment = Enrolment;

    struct student {
        std::wstring studentID;
        std::wstring name;
        std::wstring secondName;
        std::wstring surname;
        std::wstring nationalID;
        std::wstring email;
        std::wstring dob; ///< Date of birth.
        std::wstring cellNumber;
        std::wstring phoneNumber;
        std::wstring gender;
        std::wstring maritalStatus;
        std::wstring nationality;
        std::wstring residentialAd;
        std::wstring postalAd;
        std::wstring medicalCondition;
        std::wstring other; ///< Additional information.
        std::wstring guardianName;
        std::wstring guardianSurname;
        std::wstring relationship; ///< The guardian's, to the student.
        std::wstring guardianPhone;
        std::wstring guardianEmail;
        std::wstring guardianAd;
        EnrolmentSlots enrolmentSlots;

        std::wstring firstNames() const;  ///< "Mary Ann"
        std::wstring displayName() const; ///< "Mary Ann Smith (S1)"

        /// The slots that are in use.
        std::vector<enrolment> enrolments() const;

        /// One enrolment in the programme covers the whole term.
        bool isEnrolledInTerm(const std::wstring& programme, const CTerm::term& term) const;
        bool isEnrolledOnDate(const std::wstring& programme, const Date& date) const;

        bool operator==(const student&) const = default;
    };

    struct studentDetails {
        CStudent::student student;
        std::vector<CClass::course> classes; ///< Each class's ID as the course text, with its class instructor.
        std::vector<enrolment> enrolments;
    };

    struct genderCounts {
        int total = 0;
        int male = 0;
        int others = 0;

        bool operator==(const genderCounts&) const = default;
    };

    // A photo file that is absent or empty means no photo.

    /// Whether a new student is stored only while the school lists each programme of the enrolments: a form that
    /// offered a programme may be saved after another user deleted it ("The Programme Arts (A) no longer exists").
    enum class Programmes { asGiven, mustExist };

    /// A student sent again (see Sending) whose row is stored as sent counts as stored now, and its photo is stored
    /// with it: the first try, whose reply was lost, had stored the row alone.
    static Inserted insertStudent(const student& record, const std::filesystem::path& photoFile, std::wstring& error,
                                  Programmes programmes = Programmes::asGiven, Sending sending = Sending::first);

    /// One statement, and no photos: all the students are stored, or none.
    static bool insertStudents(const std::vector<student>& records, std::wstring& error);

    /// Writes what the user changed from `opened`, the student as the form read it, to `edited` into the row as it is
    /// stored, and keeps what another client wrote meanwhile to the rest; see Table::saveFieldChanges. The enrolments
    /// count as one field. A student whom another client has deleted meanwhile, or whose field that this user changed
    /// another client has changed too, is not written, nor is the photo, and the update fails, saying so. The photo is
    /// stored after the row, in a request of its own. A field changed by both fills `clash`, where given. With
    /// `mustExist`, a programme that the user enrols the student in anew must be listed by the school as the row is
    /// written, which takes a request more. The row is written only while each of `clearance` holds, such as an
    /// Instructor's, from CClass::readStudentClearanceAsParent.
    static bool updateStudent(const student& opened, const student& edited, bool photoChanged,
                              const std::filesystem::path& photoFile, const Progress& progress, std::wstring& error,
                              EditClash<student>* clash = nullptr, Programmes programmes = Programmes::asGiven,
                              const std::vector<Parent>* clearance = nullptr);

    /// Removes the row and the photo. Class lists, marks and fees are the caller's to clear.
    static bool deleteStudent(const std::wstring& studentID, std::wstring& error);

    /// The student as what records are stored under.
    static Parent asParent(const std::wstring& studentID);

    /// The students as what a class of the year in the programme, "name (ID)", lists them under: each only while his
    /// enrolments are as they are read here, which enrol him in the programme and in the year, as the students whom a
    /// class is offered. Refused for one who is not so enrolled, or has no record: "The Student ... is not enrolled
    /// ...". One request, whatever their number.
    static bool readEnrolledAsParents(const std::vector<std::wstring>& studentIDs, const std::wstring& year,
                                      const std::wstring& programme, std::vector<Parent>& parents, std::wstring& error);

    /// The students enrolled in the programme, as what keeps it from being deleted.
    static RowsOf studentsInProgramme(const std::wstring& programme);

    /// Deletes the student and the photo unless one of the uses has rows, in one step; see RawTable::removeUnused.
    static bool deleteUnusedStudent(const std::wstring& studentID, const std::vector<RowsOf>& uses,
                                    std::vector<int>& counts, std::wstring& error);

    /// Fails also when the student has no photo.
    static bool fetchPhoto(const std::wstring& studentID, const std::filesystem::path& targetFile, std::wstring& error);

    /// An ID without a row fails. An empty ID or a missing table succeeds and leaves the record as it was.
    static bool readStudent(const std::wstring& studentID, student& record, std::wstring& error);
    static bool readStudentFullName(const std::wstring& studentID, std::wstring& firstNames, std::wstring& surname,
                                    std::wstring& error);

    static bool readStudentDetails(const std::wstring& studentID, studentDetails& details, std::wstring& error);

    /// Every student's ID; none before the first student is stored.
    static bool readStudentIDs(std::vector<std::wstring>& studentIDs, std::wstring& error);

    /// A long list comes much sooner without the fields that it does not show.
    enum class Fields { all, names, namesAndEnrolments };

    /// Those of the IDs that have a row, in one request and in the table's order.
    static bool readStudents(const std::vector<std::wstring>& studentIDs, std::vector<student>& students,
                             std::wstring& error, Fields fields = Fields::all);

    /// The same with only what a term report shows: the ID, date of birth, gender, address and enrolments.
    static bool readStudentsForReports(const std::vector<std::wstring>& studentIDs, std::vector<student>& students,
                                       std::wstring& error);

    static bool searchStudents(const std::wstring& text, std::vector<student>& students, std::wstring& error);

    /// Appends to the list.
    static bool readStudentsEnrolledInYear(const std::wstring& year, std::vector<student>& students,
                                           std::wstring& error, Fields fields = Fields::all);

    /// Appends to the list. The enrolment that covers the year need not be the one in the programme.
    static bool readStudentsInProgramme(const std::wstring& year, const std::wstring& programme,
                                        std::vector<student>& students, std::wstring& error);

    static bool checkStudentEnrolledInTerm(const std::wstring& studentID, const std::wstring& programme,
                                           const std::wstring& termID, bool& enrolled, std::wstring& error);
    static bool checkStudentEnrolledOnDate(const std::wstring& studentID, const std::wstring& programme,
                                           const Date& date, bool& enrolled, std::wstring& error);

    /// An empty programme counts every student.
    static bool countStudentsInProgramme(const std::wstring& programme, int& count, std::wstring& error);
    static bool countStudentsByGender(bool onlyEnrolledToday, genderCounts& counts, std::wstring& error);
};
