#include "Trelna/app/connect/commands.h"
#include "Trelna/app/connect/connection_settings.h"
#include "Trelna/pages/common/messages.h"
#include "Trelna/pages/common/status_line.h"
#include "Trelna/pages/updates/update_package.h"
#include "Trelna/tables/courses.h"
#include "Trelna/tables/marks/marks.h"
#include "Trelna/tables/marks/term_comments.h"
#include "Trelna/tables/school.h"
#include "Trelna/tables/teaching_logs.h"
#include "Trelna/tables/terms.h"
#include "Trelna/tables/users.h"
#include "platform/system/text.h"
#include "platform/wux/busy_guard.h"

namespace connecting {

namespace {

/// What went wrong in a step, if anything did.
using Failure = std::optional<Message>;

Failure openConnection(CAppState& state, const StatusLine& status)
{
    const std::wstring title = L"Connection to Server Failed";
    if (!isConnected()) {
        status.showWork(L"Connecting to server ...");
        if (std::string error; !connectToServer(connectionSettingsOf(state), error))
            return Message{title, toWide(error)};
    }
    if (state.schoolId.empty()) {
        CSchool::school school;
        if (std::wstring error; !CSchool::readSchoolInformation(school, error))
            return Message{title, error};
        state.schoolId = school.schoolID;
    }
    return {};
}

/// A package that cannot be had, or cannot be applied, keeps nobody from working with this version.
bool fetchedUpdate(const CAppState& state, const StatusLine& status)
{
    setAutoUpdates(true);
    status.showWork(L"Checking for updates ...");
    return fetchUpdate(state, KnownFailure::passOver).outcome == Fetched::stored;
}

Failure upgradeIfOld(const std::wstring& table, bool (*probe)(Presence&, std::wstring&),
                     bool (*upgrade)(const Progress&, std::wstring&), const StatusLine& status)
{
    status.showWork(L"Checking database state ...");
    Presence oldTable = Presence::absent;
    std::wstring error;
    if (!probe(oldTable, error))
        return Message{L"Checking Database State Failed", error};
    if (oldTable != Presence::present)
        return {};

    const std::wstring upgrading = L"Upgrading " + table + L" table ";
    status.showWork(upgrading + L"...");
    const auto showUpgradeProgress = [&](int percent) {
        status.showWork(upgrading + L"(" + std::to_wstring(percent) + L"%) ...", percent);
    };
    if (!upgrade(showUpgradeProgress, error))
        return Message{L"Upgrading " + table + L" Table Failed", error};
    return {};
}

Failure clearOldLog(const StatusLine& status)
{
    status.showWork(L"Cleaning up old Log table ...");
    if (std::wstring error; !upgradeInstructorLogTable(error))
        return Message{L"Clearing Old Log Table Failed", error};
    return {};
}

/// Every step runs, and the last failure is the one reported.
Failure upgradeTables(const StatusLine& status)
{
    const Failure steps[] = {
        upgradeIfOld(L"Marks", CMarks::detectOldMarksTable, CMarks::upgradeOldMarksTable, status),
        upgradeIfOld(L"Courses", probeOldCourseTable, upgradeCourseTable, status),
        upgradeIfOld(L"Comments", probeStudentTermMarkComments01Table, upgradeTermMarkCommentsTable, status),
        clearOldLog(status),
        upgradeIfOld(L"Terms", probeOldTermTable, upgradeTermTable, status),
    };
    Failure last;
    for (const Failure& failure : steps)
        if (failure)
            last = failure;
    return last;
}

Failure prepareDatabase(int& userCount, const StatusLine& status)
{
    if (const Failure failure = upgradeTables(status))
        return failure;
    status.showWork(L"Sending log-in request ...");
    if (std::wstring error; !CUser::countUsers(userCount, error))
        return Message{L"Sending Log-in Request Failed", error};
    return {};
}

} // namespace

void connectAndPrepare(wux_raw& window)
{
    CAppState& state = stateOf(window);
    const wux::Page page{window, firstPageName};
    const CBusyGuard busy{page, {id::connect, id::address}};
    const StatusLine status{page};
    const auto report = [&](const std::wstring& summary, const Message& failure) {
        showConnection(window);
        status.showFailure(summary);
        showError(window, failure);
    };

    if (const Failure failure = openConnection(state, status))
        return report(L"Connection to " + state.serverAddress + L" failed!", *failure);
    showConnection(window);
    if (fetchedUpdate(state, status)) {
        saveConnectionSettings(state);
        return restartClient(window);
    }
    int userCount = -1;
    if (const Failure failure = prepareDatabase(userCount, status))
        return report(L"Upgrading database failed!", *failure);

    status.showSuccess(L"Connected to " + state.serverAddress);
    saveConnectionSettings(state);
    if (userCount == 0)
        openNewAdminPage(window);
    else
        openLogInPage(window);
}

} // namespace connecting
