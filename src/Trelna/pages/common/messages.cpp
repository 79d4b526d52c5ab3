#include "Trelna/pages/common/messages.h"

#include "Trelna/core/connection.h"
#include "Trelna/tables/common/results.h"

#include <regex>

namespace {

/// The engine's words for a statement that it could not run: a table or column that is not as the statement expects,
/// a statement that it cannot read, a file that another process holds or that it cannot read or write, a statement
/// that it may not run, a value out of range (also the failure of a transaction's condition, which the stores tell in
/// their own words).
bool isEngineFailure(const std::wstring& text)
{
    static const std::wregex engineWords{
        LR"(constraint failed|no such (table|column|function)|sql logic error|syntax error|near "|database is locked|)"
        LR"(not authorized|integer overflow|disk i/o error|database or disk is full|readonly database|disk image is )"
        LR"(malformed|file is (encrypted or is )?not a database|string or blob too big|datatype mismatch|interrupted|)"
        LR"(too complex to compile|out of memory|unable to open database)",
        std::regex::icase};
    return std::regex_search(text, engineWords);
}

} // namespace

std::wstring readableError(const std::wstring& text)
{
    // A name that the page says "is not unique" is the page's own text; the engine says it of a column.
    static const std::wregex duplicateKey{LR"(unique constraint failed|columns? \S+ (is|are) not unique)",
                                          std::regex::icase};
    if (std::regex_search(text, duplicateKey))
        return L"The server refused to save it: a record with the same key is stored already.";
    if (isEngineFailure(text))
        return L"The server could not do it: the database refused the request.";
    // A read that wants one record and finds none, or more: where a page does not name the record in its own words.
    if (text == unexpectedResults)
        return L"A record that this needs is not stored as Trelna expected: another user may have deleted or changed "
               L"it meanwhile. Please open the page again to see it as it is stored now.";
    return text;
}

std::wstring noReplyTitle(const std::wstring& failureTitle)
{
    std::wstring doing = failureTitle;
    if (constexpr std::wstring_view failed = L" Failed"; doing.ends_with(failed))
        doing.resize(doing.size() - failed.size());
    else if (constexpr std::wstring_view failedTo = L"Failed to "; doing.starts_with(failedTo))
        doing.erase(0, failedTo.size());
    while (!doing.empty() && doing.back() == L' ')
        doing.pop_back();
    return doing.empty() ? L"No Reply from the Server" : doing + L": No Reply from the Server";
}

void showError(wux_raw& window, const Message& message)
{
    const bool unanswered = isUnansweredFailure(message.text);
    window.msgBox({.title = unanswered ? noReplyTitle(message.title) : message.title,
                   .text = readableError(message.text),
                   .icon = unanswered ? icon::attention : icon::error});
}

void showSavedNotShown(wux_raw& window, const Message& success, const std::wstring& readError)
{
    window.msgBox(
        {.title = success.title,
         .text = success.text + L"\n\nThe page could not read it back to show it, though: " + readableError(readError),
         .icon = icon::success});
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
