#pragma once

#include "Trelna/tables/attachments.h"
#include "Trelna/tables/attendance.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/common/edit_clash.h"
#include "Trelna/tables/common/results.h"
#include "Trelna/tables/common/stamps.h"

#include <map>

/// The daily registers: who of a class was present on a date of a term, with the day's notes and attachments.
class CClassRegister {
public:
    using student = AttendanceEntry;
    using studentStatus = AttendanceStatus;
    using attachment = FileAttachment;

    struct classRegister : ChangeStamps {
        std::wstring registerID;
        std::wstring year;
        std::wstring termID;
        std::wstring programmeID;
        std::wstring streamID;
        std::wstring classID;
        std::wstring date;
        std::wstring notes;
        std::vector<attachment> attachments;
        std::vector<student> attendance;
        std::wstring attendanceRatio;

        bool operator==(const classRegister&) const = default;
    };

    /// How often the registers of a term list a student.
    struct studentAttendance {
        std::wstring names;
        std::wstring surname;
        std::wstring studentID;
        int present = 0;
        int absent = 0;
        int total = 0;

        bool operator==(const studentAttendance&) const = default;
    };

    /// "T2 <C7> 05-Feb-2020": a class has one register a day.
    static std::wstring makeRegisterId(const std::wstring& termID, const std::wstring& classID,
                                       const std::wstring& date);

    static bool registerExists(const std::wstring& termID, const std::wstring& classID, const std::wstring& date,
                               bool& exists, std::wstring& error);
    static bool probeRegisterId(const std::wstring& registerID, Presence& presence, std::wstring& error);

    /// Gives the record its ID, from its term, class and date.
    static bool insertClassRegister(classRegister& record, std::wstring& error);

    /// Makes the register to enable from its term (its ID and dates) and its class as they are stored at that moment,
    /// or refuses, leaving the refusal in the text.
    using MakeRegister = std::function<bool(const CTerm::term& term, const CClass::classInfo& classInfo,
                                            classRegister& record, std::wstring& refusal)>;

    /// Enables the register of the class on the date: stores what `make` makes of the term and the class, in one step
    /// and only while they are still as `make` found them, so that whatever it checks of them holds where the register
    /// is stored. `stored` becomes the register as stored. Where another user enabled it meanwhile, nothing is stored,
    /// `stored` is theirs and `enabledMeanwhile` tells so.
    static bool enableRegister(const std::wstring& termID, const std::wstring& classID, const std::wstring& date,
                               const MakeRegister& make, classRegister& stored, bool& enabledMeanwhile,
                               std::wstring& error);

    /// Whether the register may be disabled, by its class as stored at that moment; or the refusal.
    using MayDisable = std::function<bool(const CClass::classInfo& classInfo, std::wstring& refusal)>;

    /// Deletes the register, in one step. With `shown`, the register as the page showed it, only while it is still so:
    /// where another user changed it meanwhile, nothing is deleted, `stored` is the register as it is now and
    /// `changedMeanwhile` tells so. With `mayDisable`, only while that holds on its class as it is stored then. A
    /// register that has gone meanwhile leaves nothing to delete.
    static bool disableRegister(const std::wstring& registerID, const std::wstring& classID, const classRegister* shown,
                                const MayDisable& mayDisable, classRegister& stored, bool& changedMeanwhile,
                                std::wstring& error);

    /// "The Register of 03-Jan-2027 for 2026 Form 1 Green"
    static std::wstring nameOf(const std::wstring& classID, const std::wstring& date);

    /// Writes what the user changed of the notes, the attendance with its ratio and the attachments from `opened`, the
    /// register as the form read it, to `edited`, with the modification stamp, into the row as it is stored: the
    /// attendance is one field. Only while the register, its term and its class exist; see saveStoredUnder, which
    /// fills `clash` where given. With a class instructor, only while the class still has that one, as an Instructor
    /// edits only his class's register.
    static bool updateClassRegister(const classRegister& opened, const classRegister& edited, const Progress& progress,
                                    std::wstring& error, const std::wstring& classInstructorID = {},
                                    EditClash<classRegister>* clash = nullptr);

    /// "The Class Instructor of the Class ... was changed by another user meanwhile": where an Instructor's register
    /// is refused because the class is no longer his.
    static std::wstring classInstructorChangedText(const std::wstring& classID);

    static bool deleteClassRegister(const std::wstring& registerID, std::wstring& error);

    /// With an empty ID, or before the first register is stored, it succeeds and leaves the record as it was. One that
    /// is not enabled fails with notEnabledText.
    static bool readClassRegister(const std::wstring& registerID, classRegister& record, std::wstring& error);

    /// "The Register of 03-Jan-2027 for 2026 Form 1 Green is not enabled: ...", by its key, and what to do.
    static std::wstring notEnabledText(const std::wstring& registerID);

    /// The overview is by student ID. A student who has been deleted since is counted, without names.
    static bool readRegisterOverview(const std::wstring& termID, const std::wstring& classID,
                                     std::map<std::wstring, studentAttendance>& overview, std::wstring& error);
};
