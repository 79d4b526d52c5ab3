/*
 * Moves the client's settings between their stores and the state, and does the same for the main
 * window's position. Three stores are used: the plain one, the encrypted one, and one that holds
 * the last seen version under each user's setting name. Saving and restoring the position share
 * one text format, so the writer and parseWindowPosition() must change together.
 */
#include "Trelna/app/user_settings.h"

#include "Trelna/pages/common/setting_names.h"
#include "Trelna/pages/common/settings.h"
#include "Trelna/pages/outbox/daily_count.h"
#include "platform/system/installation.h"
#include "platform/system/numbers.h"

#include <algorithm>

namespace {

const std::wstring positionSetting = L"WindowPosMain";
const std::wstring maximisedSetting = L"WindowMaxMain";

ClientSettings seenVersions()
{
    return ClientSettings::plain(L"LastVersion");
}

void loadOptions(CAppState& state)
{
    const auto settings = ClientSettings::plain();
    state.doubleClickForSettings = settings.flag(setting::doubleClick, false);
    state.pieChartHoverEffect =
        hoverEffectNamed(settings.textOrStore(setting::pieChartHoverEffect, hoverEffectName(wux::pieChartHover::arc)));
    // Any text but exactly "false" counts as true here, so "0" or "False" leaves the doughnut on.
    state.pieChartDoughnut = settings.textOrStore(setting::pieChartDoughnut, L"true") != L"false";
    state.preventNewsletterWhenOffEnrollment = settings.flag(setting::preventNewsletterWhenOffEnrollment, true);
    state.forceAveraging = settings.flag(setting::forceAveraging, false);
    // A number out of range moves to the nearer limit, because lockWhenIdle() uses it as minutes
    // without a check of its own.
    state.autoLockTimeOut = std::clamp(settings.number(setting::autoLockTimeOut, 5), CAppState::autoLockTimeOutMin,
                                       CAppState::autoLockTimeOutMax);
    state.autoGenerateIds = settings.flag(setting::autoGenerateIds, true);
    state.studentIdPrefix = settings.text(setting::studentIdPrefix, L"ST-");
}

// The school's id must be in the state already: it is the display name of the e-mails when none is
// stored.
void loadEncryptedSettings(CAppState& state)
{
    const auto settings = ClientSettings::encrypted();
    state.emailSettings = {.emailAddress = settings.text(setting::emailAddress),
                           .emailDisplayName = settings.text(setting::emailDisplayName, state.schoolId),
                           .emailServer = settings.text(setting::emailServer),
                           .emailPort = settings.number(setting::emailPort, 587),
                           .emailTimeOut = settings.number(setting::emailTimeOut, 30),
                           .emailUsername = settings.text(setting::emailUsername),
                           .emailPassword = settings.text(setting::emailPassword),
                           .emailDailyLimit = settings.number(setting::emailDailyLimit, 99),
                           .emailRecipientsLimit = settings.number(setting::emailRecipientsLimit, 299),
                           .emailEncryption = settings.flag(setting::emailEncryption, true),
                           .emailAutoSync = settings.flag(setting::emailAutoSync, true),
                           .emailSignature = settings.flag(setting::emailSignature, true)};
    state.receiptItemsFootnote = settings.textOrStore(L"ReceiptItemsFootnote", L"Terms and Conditions Apply");
    state.receiptFooter = settings.textOrStore(L"ReceiptFooter", L"Thank you, please call again");
    state.showPendingInReceipts = settings.textOrStore(L"ShowPendingInReceipts", L"false") != L"false";
}

} // namespace

void loadUserSettings(CAppState& state)
{
    state.lastVersion = seenVersions().text(state.userSettingName);
    loadOptions(state);
    loadEncryptedSettings(state);
    updateDailyCount(state);
}

// Only the store changes. The state keeps the version it loaded until loadUserSettings() runs
// again.
void noteNewsSeen(const CAppState& state)
{
    seenVersions().write(state.userSettingName, runningVersion());
}

// Each round reads the number at the front and then drops the text through the next comma. With no
// comma left the text stays, so later rounds read the same number again: "10, 20" gives 10, 20,
// 20, 20.
wux::Rect parseWindowPosition(std::wstring_view text)
{
    constexpr int farthest = 100'000; // Keeps the sums of a damaged text within an int.
    int parts[4];
    for (int& part : parts) {
        part = std::clamp(toInt(text), -farthest, farthest);
        if (const auto comma = text.find(L','); comma != text.npos)
            text.remove_prefix(comma + 1);
    }
    return wux::Rect::at(parts[0], parts[1], parts[2], parts[3]);
}

void restoreWindowPosition(wux_raw& window)
{
    const auto settings = ClientSettings::plain();
    const std::wstring position = settings.text(positionSetting);
    if (position.empty())
        return;
    // A negative left or top, as on a screen to the left of the main one, discards the stored size
    // as well. The window can still be maximised below.
    if (const wux::Rect rect = parseWindowPosition(position); rect.left >= 0 && rect.top >= 0) {
        window.setPosition(rect.width(), rect.height());
        window.setXY(rect.left, rect.top);
    }
    if (settings.text(maximisedSetting) == L"true")
        window.maximise();
}

void saveWindowPosition(const wux_raw& window)
{
    const auto settings = ClientSettings::plain();
    settings.write(maximisedSetting, ClientSettings::flagText(window.isMaximised()));

    // Without a stored position the window would not be maximised again either.
    if (window.isMaximised() && !settings.text(positionSetting).empty())
        return;
    // A maximised window gets here only while no position is stored; otherwise its earlier, normal
    // rectangle is kept.
    const wux::Rect rect = window.windowRect();
    // The last two parts are a size, not the right and bottom edges: a window from 10, 20 to 810,
    // 620 is stored as "10, 20, 800, 600".
    std::wstring position = std::to_wstring(rect.left);
    for (const int part : {rect.top, rect.width(), rect.height()})
        position += L", " + std::to_wstring(part);
    settings.write(positionSetting, position);
}
