#pragma once

#include "Postrel/mail.h"
#include "Trelna/core/texts.h"
#include "Trelna/reports/results/fees/fee_status.h"
#include "Trelna/tables/fees/payments.h"
#include "platform/wux/page.h"

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <typeindex>

/// Whose colour a tile or a page's icon wears, in the order of `CAppState::tileColours`.
enum class Tint {
    courses,
    students,
    instructors,
    instructorLog,
    schemeOfWork,
    instructorProfiles,
    classes,
    classRegister,
    registerOverview,
    manageClasses,
    marks,
    markJournal,
    manageMarks,
    reports,
    termReports,
    streamingReport,
    classScheduleReport,
    newsletters,
    plain,
    studentNewsletter,
    classNewsletter,
    streamNewsletter,
    admin,
    school,
    terms,
    users,
    fees,
    analytics,
    exportData,
    updates,
    help,
    tools,
    options,
    search,
    theme, ///< The product's own colour, also with the colour theme on.
};

/// What the client's windows and page families share. One lives for the whole run, on the GUI thread.
struct CAppState {
    // The look

    static inline const std::wstring appName = L"Tarnwick Trelna";
    static inline const std::wstring fontName = L"Segoe UI";
    static inline const std::wstring lightFontName = L"Segoe UI Light";
    static inline const std::wstring monoFontName = L"Consolas";
    static constexpr double fontSize = 9;
    static constexpr double smallFontSize = 8.25;
    static constexpr double largeFontSize = 11;

    static constexpr Colour clrRed = 0x0000FF;
    static constexpr Colour clrOrange = 0x008CFF;
    static constexpr Colour clrGreen = 0x009600;
    static constexpr Colour clrTheme = 0x8B4F8B;
    static constexpr Colour clrText = 0x000000;
    static constexpr Colour clrTextGrey = 0x646464;

    static constexpr std::array<Colour, 34> tileColours{
        0x4AC38B, 0xC48434, 0x889600, 0x4370FF, 0xA02864, 0xD4BC00, 0x8B7D60, 0x008A44, 0xB0279C,
        0x194AE6, 0x008CFB, 0xB1355E, 0x4F0E88, 0x5A1EE9, 0xC2577E, 0xCD7595, 0xCD7595, 0x4F4737,
        0x000000, 0x6E77EB, 0xE7A350, 0xDC89ED, 0x95AF2D, 0x06A761, 0xB73A67, 0x2257FF, 0xB73A67,
        0xF39621, 0xDC89ED, 0xC48434, 0xC87800, 0x4F4737, 0x645A46, 0x877D5F};
    static constexpr std::array<Colour, 10> chartColours{0xD2965A, 0x46AA6E, 0xFF9696, 0x00C8FF, 0x915A1E,
                                                         0xC896FF, 0x282878, 0x32785A, 0xA06482, 0x4696FA};
    static constexpr int statusBarHeight = 32;
    static constexpr int smallIconSize = 18;

    static constexpr Colour presentColour = 0x46AA6E; ///< Of the students present, in attendance charts.
    static constexpr Colour absentColour = 0x4696FA;

    bool colorTheme = true; ///< Tiles wear their own colours.
    wux::pieChartHover pieChartHoverEffect = wux::pieChartHover::arc;
    bool pieChartDoughnut = true;

    Colour colourOf(Tint tint) const;

    // Folders and files

    std::filesystem::path installFolder;   ///< Where the programs lie.
    std::filesystem::path installLocation; ///< Empty when the client is not installed.
    std::filesystem::path appDataFolder;   ///< Holds the outbox files and a fetched update.
    std::filesystem::path tempFolder;      ///< This run's; removed at exit.

    /// A file in this run's temporary folder. No name can lead out of it.
    std::filesystem::path tempFile(std::wstring_view name) const;

    // The connection

    bool useSsl = false;
    bool autoConnect = true;
    std::wstring caCertPath;
    std::wstring connectTimeOut;
    std::wstring sendReceiveTimeOut;
    std::wstring serverAddress;
    std::wstring serverPort;
    std::wstring machineId;
    std::wstring schoolId; ///< The connected school's name.

    // The signed-in user

    std::wstring userName;
    std::wstring userPassword; ///< As typed, for the periodic check of the account.
    std::wstring userPositionName;
    std::wstring userSettingName; ///< Names this user's own settings.

    bool userIs(userPosition position) const { return userPositionName == positionName(position); }

    /// Administrator, Head or Registrar: those who may add, change and delete the school's records.
    bool mayManageRecords() const;

    // E-mail

    struct EmailSettings {
        std::wstring emailAddress;
        std::wstring emailDisplayName;
        std::wstring emailServer;
        int emailPort = 587;
        int emailTimeOut = 30; ///< seconds
        std::wstring emailUsername;
        std::wstring emailPassword;
        int emailDailyLimit = 1;
        int emailRecipientsLimit = 1;
        bool emailEncryption = true;
        bool emailAutoSync = true;
        bool emailSignature = true;
    } emailSettings;

    static constexpr int emailInterval = 1100; ///< Milliseconds between two ticks of the outbox.

    CMail mail;
    std::vector<CMail::email> outbox;       ///< Handed over by pages, and not yet listed. The subject is the key.
    std::vector<CMail::email> outboxStatus; ///< Listed, as last known.
    std::vector<std::wstring> outboxDeleteSubjects;
    std::filesystem::path outboxFile;
    std::wstring outboxPassPhrase;
    int emailsSentToday = 0;

    // Fees

    /// The Fees page's last computation, which it alone writes. Payments and invoices go by `fees.combinedFees`.
    FeeStatus fees;
    CStudentPayments::studentPayment selectedPayment; ///< The payment whose receipt the receipt commands act on.
    std::vector<CStudentPayments::studentPayment> paymentHistory; ///< As the payment history lists them.

    // Options

    static constexpr int autoLockTimeOutMin = 1;
    static constexpr int autoLockTimeOutMax = 15;

    int autoLockTimeOut = 5; ///< minutes
    bool doubleClickForSettings = false;
    bool preventNewsletterWhenOffEnrollment = true;
    bool forceAveraging = false;
    bool autoGenerateIds = false;
    /// Terms are divided into mark journal intervals. Only the Terms/Semesters page makes intervals, so with this off
    /// the Mark Journal has none to file tests under.
    bool markJournalEnabled = true;
    std::wstring studentIdPrefix;
    std::wstring receiptItemsFootnote;
    std::wstring receiptFooter;
    bool showPendingInReceipts = false;
    std::wstring lastVersion; ///< The version whose news this user has seen.

    /// Registers keep files, but no page shows them unless this is set before the register pages are first opened.
    /// Nothing sets it yet.
    bool registerAttachmentsEnabled = false;
    /// The same for the teaching logs' pages. Their documents embed the files whatever it says.
    bool logAttachmentsSwitch = false;

    // Limits

    static constexpr wux::Size logoImageSize{320, 320};
    static constexpr wux::Size photoImageSize{480, 480};
    static constexpr wux::Size emailImageSize{240, 240};
    static constexpr int commentMaxLength = 60;
    static constexpr int absenceReasonMaxLength = 30;

    static inline const std::wstring digitChars = L"0123456789";
    static inline const std::wstring decimalChars = digitChars + L".";
    static inline const std::wstring phoneChars = digitChars + L"+ -";
    static inline const std::wstring emailChars =
        L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ" + digitChars + L"@.!#$%&'*+-/=?^_`{|}~";
    static inline const std::wstring forbiddenNameChars{::forbiddenNameChars};

    bool restart = false; ///< The launcher starts the client again once it has ended.

    /// A page family's own record, made at its first use, so that its type can stay in the family's folder.
    template <class Record>
    Record& working()
    {
        auto& record = workingRecords[typeid(Record)];
        if (!record)
            record = std::make_shared<Record>();
        return *static_cast<Record*>(record.get());
    }

private:
    std::map<std::type_index, std::shared_ptr<void>> workingRecords;
};

inline CAppState& stateOf(const wux_raw& window)
{
    return *window.getState<CAppState>();
}
