#include "Confix/machine_key.h"
#include "Trelna/app/connect_window.h"
#include "platform/system/digests.h"
#include "platform/system/files.h"
#include "platform/system/text.h"
#include "platform/wux/desktop.h"

#include <algorithm>

namespace {

std::wstring digestOf(const std::wstring& text)
{
    return toWide(sha512Hex(toNarrow(text)));
}

/// An outbox file that cannot be read is nothing to hold up signing in for.
void restoreOutbox(CAppState& state)
{
    std::vector<CMail::emailMessage> messages;
    if (std::wstring ignored; !isRegularFile(state.outboxFile) ||
                              !state.mail.restoreEmails(pathText(state.outboxFile), state.outboxPassPhrase, messages,
                                                        wux::keep_alive, ignored))
        return;
    for (auto& message : messages)
        if (std::ranges::none_of(state.outbox,
                                 [&](const CMail::email& queued) { return queued.message.subject == message.subject; }))
            state.outbox.push_back({std::move(message)});
}

} // namespace

void adoptUser(CAppState& state, const std::wstring& userName)
{
    const std::wstring installationText = toWide(machineKeyText(clientModule));
    state.userName = userName;
    state.userSettingName = digestOf(userName).substr(0, 24);
    state.outboxFile = state.appDataFolder / toPath(digestOf(userName + state.schoolId).substr(0, 36));
    state.outboxPassPhrase = digestOf(installationText + state.schoolId + userName);
    restoreOutbox(state);
}
