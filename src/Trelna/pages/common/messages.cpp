#include "Trelna/pages/common/messages.h"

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
    return text;
}

void showError(wux_raw& window, const Message& message)
{
    window.msgBox({.title = message.title, .text = readableError(message.text), .icon = icon::error});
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
