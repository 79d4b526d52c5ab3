#include "Trelna/pages/common/messages.h"

void showError(wux_raw& window, const Message& message)
{
    window.msgBox({.title = message.title, .text = message.text, .icon = icon::error});
}

void showSuccess(wux_raw& window, const Message& message)
{
    window.msgBox({.title = message.title, .text = message.text, .icon = icon::success});
}

bool confirm(wux_raw& window, const Message& question)
{
    return window.msgBox({question.title, question.text, wux::msgBoxType::yesNo, icon::attention}) == wux::msgBoxYes;
}

void notifySuccess(wux_raw& window, const Message& message)
{
    window.notX({.title = message.title, .text = message.text, .icon = icon::success});
}

void showNotAvailable(wux_raw& window, const std::wstring& pageName)
{
    window.msgBox({.title = pageName,
                   .text = pageName + L" is not available in this version of Trelna.",
                   .icon = icon::attention});
}

std::wstring counted(std::size_t count, const std::wstring& singular, const std::wstring& plural)
{
    return std::to_wstring(count) + L" " + (count == 1 ? singular : plural.empty() ? singular + L"s" : plural);
}
