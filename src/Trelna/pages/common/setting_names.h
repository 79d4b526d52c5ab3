#pragma once

#include "platform/wux/controls.h"

/// The names of the settings that the Options page writes and others read.
namespace setting {

// Plain
inline constexpr auto doubleClick = L"AppSettingsDoubleClick";
inline constexpr auto autoConnect = L"AutoConnect";
inline constexpr auto preventNewsletterWhenOffEnrollment = L"PreventNewsletterWhenOffEnrollment";
inline constexpr auto forceAveraging = L"ForceAveraging";
inline constexpr auto autoGenerateIds = L"AutoGenerateIDs";
inline constexpr auto studentIdPrefix = L"StudentIDPrefix";
inline constexpr auto autoLockTimeOut = L"AutoLockTimeOut";
inline constexpr auto colorTheme = L"ColorTheme";
inline constexpr auto pieChartDoughnut = L"PieChartDoughnut";
inline constexpr auto pieChartHoverEffect = L"PieChartHoverEffect";

// Encrypted
inline constexpr auto emailEncryption = L"EmailEncryption";
inline constexpr auto emailServer = L"EmailServer";
inline constexpr auto emailPort = L"EmailPort";
inline constexpr auto emailTimeOut = L"EmailTimeOut";
inline constexpr auto emailAddress = L"EmailAddress";
inline constexpr auto emailDisplayName = L"EmailDisplayName";
inline constexpr auto emailUsername = L"EmailUsername";
inline constexpr auto emailPassword = L"EmailPassword";
inline constexpr auto emailSignature = L"EmailSignature";
inline constexpr auto emailAutoSync = L"EmailAutoSync";
inline constexpr auto emailDailyLimit = L"EmailDailyLimit";
inline constexpr auto emailRecipientsLimit = L"EmailRecipientsLimit";

} // namespace setting

/// How a pie chart's hover effect is stored.
constexpr const wchar_t* hoverEffectName(wux::pieChartHover effect)
{
    using enum wux::pieChartHover;
    return effect == grow ? L"Grow" : effect == arc ? L"Arc" : effect == shrinkOthers ? L"ShrinkOthers" : L"None";
}

/// An unknown name means no effect.
constexpr wux::pieChartHover hoverEffectNamed(std::wstring_view name)
{
    using enum wux::pieChartHover;
    for (const auto effect : {grow, arc, shrinkOthers})
        if (name == hoverEffectName(effect))
            return effect;
    return none;
}
