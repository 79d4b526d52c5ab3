#pragma once

#include "Trelna/tables/students.h"
#include "platform/wux/window.h"

// The one way from a page family to another: its procedure, and the commands that others may send it.

void analyticsPage(wux_raw& window, int command, void* data);
void classRegisterPage(wux_raw& window, int command, void* data);
void courseAnalyticInfoPage(wux_raw& window, int command, void* data);
void coursesPage(wux_raw& window, int command, void* data);
void emailPage(wux_raw& window, int command, void* data);
void exportPage(wux_raw& window, int command, void* data);
void feesPage(wux_raw& window, int command, void* data);
void gradingSchemesPage(wux_raw& window, int command, void* data);
void instructorAnalyticInfoPage(wux_raw& window, int command, void* data);
void instructorLogPage(wux_raw& window, int command, void* data);
void instructorsPage(wux_raw& window, int command, void* data);
void manageClassesPage(wux_raw& window, int command, void* data);
void manageMarksPage(wux_raw& window, int command, void* data);
void markJournalPage(wux_raw& window, int command, void* data);
void newslettersPage(wux_raw& window, int command, void* data);
void optionsPage(wux_raw& window, int command, void* data);
void programmesPage(wux_raw& window, int command, void* data);
void schemeOfWorkPage(wux_raw& window, int command, void* data);
void schoolPage(wux_raw& window, int command, void* data);
void streamFeeStructurePage(wux_raw& window, int command, void* data);
void studentPaymentPage(wux_raw& window, int command, void* data);
void streamsPage(wux_raw& window, int command, void* data);
void studentAnalyticInfoPage(wux_raw& window, int command, void* data);
void studentsPage(wux_raw& window, int command, void* data);
void termReportsPage(wux_raw& window, int command, void* data);
void termsPage(wux_raw& window, int command, void* data);
void updatesPage(wux_raw& window, int command, void* data);
void usersPage(wux_raw& window, int command, void* data);

/// A modal form that stores a new student who is enrolled in the programme, "name (ID)", during the year. Gives the
/// student as stored, or nothing when the user closes the form. Where another user stored a student of the typed ID
/// meanwhile, the user may take that student for the class instead, and `storedByAnother` is set.
std::optional<CStudent::student> newClassStudent(wux_raw& window, int year, const std::wstring& programme,
                                                 bool* storedByAnother = nullptr);

/// Opens a page: `entry::terms(window)`.
struct EntryPoint {
    void (*procedure)(wux_raw& window, int command, void* data);
    int command;

    void operator()(wux_raw& window) const { procedure(window, command, nullptr); }
};

/// Opens a page on one record: `entry::viewStudent(window, studentID)`.
struct RecordEntryPoint {
    void (*procedure)(wux_raw& window, int command, void* data);
    int command;

    void operator()(wux_raw& window, std::wstring key) const { procedure(window, command, &key); }
};

/// The key that a RecordEntryPoint has sent.
inline std::wstring keyOf(const void* data)
{
    return data ? *static_cast<const std::wstring*>(data) : L"";
}

namespace entry {

// Setting up the school
constexpr EntryPoint school{schoolPage, 14005};
constexpr EntryPoint gradingSchemes{gradingSchemesPage, 15005};
constexpr EntryPoint streams{streamsPage, 16005};
constexpr EntryPoint programmes{programmesPage, 17005};
constexpr EntryPoint terms{termsPage, 8005};
constexpr EntryPoint users{usersPage, 18005};
constexpr EntryPoint options{optionsPage, 11004};
constexpr EntryPoint updates{updatesPage, 13004};

// Courses
constexpr EntryPoint courses{coursesPage, 4005};
constexpr RecordEntryPoint viewCourse{coursesPage, 4394};
constexpr RecordEntryPoint editCourse{coursesPage, 4357};
constexpr RecordEntryPoint courseAnalyticInfo{courseAnalyticInfoPage, 4430};

// Students
constexpr EntryPoint students{studentsPage, 5005};
constexpr RecordEntryPoint viewStudent{studentsPage, 5211};
constexpr RecordEntryPoint editStudent{studentsPage, 5013};
constexpr RecordEntryPoint studentAnalyticInfo{studentAnalyticInfoPage, 5262};

// Instructors
constexpr EntryPoint instructorProfiles{instructorsPage, 6009};
constexpr RecordEntryPoint viewInstructor{instructorsPage, 6317};
constexpr RecordEntryPoint editInstructor{instructorsPage, 6293};
constexpr RecordEntryPoint instructorAnalyticInfo{instructorAnalyticInfoPage, 6339};
constexpr EntryPoint instructorLog{instructorLogPage, 6005};
constexpr EntryPoint schemeOfWork{schemeOfWorkPage, 34005};

// Classes
constexpr EntryPoint manageClasses{manageClassesPage, 29005};
constexpr RecordEntryPoint viewClass{manageClassesPage, 29266};
constexpr RecordEntryPoint editClass{manageClassesPage, 29225};
constexpr EntryPoint classRegister{classRegisterPage, 30005};
constexpr EntryPoint registerOverview{classRegisterPage, 30105};

// Marks
constexpr EntryPoint manageMarks{manageMarksPage, 31005};
constexpr EntryPoint markJournal{markJournalPage, 32005};

// Reports
constexpr EntryPoint termReports{termReportsPage, 10004};
constexpr EntryPoint streamingReport{termReportsPage, 10005};
constexpr EntryPoint classScheduleReport{termReportsPage, 10006};
constexpr EntryPoint analytics{analyticsPage, 27005};
constexpr EntryPoint exportData{exportPage, 13004};

// Fees
constexpr EntryPoint fees{feesPage, 23003};
constexpr EntryPoint streamFeeStructure{streamFeeStructurePage, 22003};
/// What a page that has changed fees sends, so that the Fees page computes its class's fees status again.
constexpr EntryPoint recomputeFees{feesPage, 23043};
// For the student selected on the Fees page.
constexpr EntryPoint payFees{studentPaymentPage, 28003};
constexpr EntryPoint viewPayments{studentPaymentPage, 28037};

// E-mail
constexpr EntryPoint outbox{emailPage, 12025};
constexpr EntryPoint studentNewsletter{newslettersPage, 20004};
constexpr EntryPoint classNewsletter{newslettersPage, 20005};
constexpr EntryPoint streamNewsletter{newslettersPage, 20006};

} // namespace entry
