#include "Postrel/mail.h"
#include "platform/system/failure.h"
#include "platform/system/text.h"

#include <set>

bool CMail::extractRecepient(const std::wstring& text, recipient& out, std::wstring& error)
{
    recipient found;
    if (!contains(text, L"<")) {
        found.address = text;
    } else if (const auto bracket = text.find(L" <"); bracket != text.npos) {
        const std::wstring rest = text.substr(bracket + 2);
        found = {.address = rest.substr(0, rest.find(L'>')), .name = text.substr(0, bracket)};
    }
    std::erase(found.address, L' ');

    const bool usable = contains(found.address, L"@") && contains(found.address, L".");
    out = usable ? found : recipient{};
    return usable || fail(error, L"Invalid email address: " + found.address);
}

void CMail::extractRecipients(const std::wstring& text, std::vector<recipient>& out)
{
    out.clear();
    std::wstring ignored;
    for (const auto& item : split(text, L';'))
        if (recipient found; extractRecepient(item, found, ignored))
            out.push_back(std::move(found));
}

std::wstring CMail::formatFromRecipients(const std::vector<recipient>& list)
{
    std::set<std::wstring> written;
    std::vector<std::wstring> items;
    for (const auto& [address, name] : list)
        if (written.insert(address).second)
            items.push_back((name.empty() ? address : name + L" <" + address + L">") + L";");
    return join(items, L" ");
}
