#include "Trelna/app/connect/connection_settings.h"

#include "Dbwire/broadcast.h"
#include "Trelna/pages/common/setting_names.h"
#include "Trelna/pages/common/settings.h"
#include "platform/system/files.h"
#include "platform/system/numbers.h"
#include "platform/system/text.h"
#include "platform/tovnet/certificates.h"

namespace {

struct TextSetting {
    const wchar_t* name;
    std::wstring CAppState::*field;
    std::wstring fallback;
};

const TextSetting textSettings[] = {
    {L"ServerAddress", &CAppState::serverAddress, L"127.0.0.1"},
    {L"ServerPort", &CAppState::serverPort, std::to_wstring(defaultServerPort)},
    {L"ConnectTimeOut", &CAppState::connectTimeOut, L"10"},
    {L"SendReceiveTimeOut", &CAppState::sendReceiveTimeOut, L"20"},
    {L"CACert", &CAppState::caCertPath, L""},
};

constexpr const wchar_t* encryptionSetting = L"Encryption";

} // namespace

void readConnectionSettings(CAppState& state)
{
    const auto settings = ClientSettings::plain();
    for (const auto& [name, field, fallback] : textSettings)
        state.*field = settings.text(name, fallback);
    if (!isRegularFile(toPath(state.caCertPath)))
        state.caCertPath = pathText(state.installFolder / libtov::tovnet::ca_cert_file);
    state.useSsl = settings.text(encryptionSetting, L"SSL") == L"SSL";
    state.autoConnect = settings.text(setting::autoConnect, L"true") == L"true";
}

void saveConnectionSettings(const CAppState& state)
{
    const auto settings = ClientSettings::plain();
    for (const TextSetting& setting : textSettings)
        settings.write(setting.name, state.*setting.field);
    settings.write(encryptionSetting, state.useSsl ? L"SSL" : L"None");
    saveAutoConnect(state);
}

void saveAutoConnect(const CAppState& state)
{
    ClientSettings::plain().write(setting::autoConnect, ClientSettings::flagText(state.autoConnect));
}

ConnectionSettings connectionSettingsOf(const CAppState& state)
{
    return {.serverAddress = state.serverAddress,
            .port = toInt(state.serverPort),
            .connectTimeOut = toInt(state.connectTimeOut),
            .sendReceiveTimeOut = toInt(state.sendReceiveTimeOut),
            .useSsl = state.useSsl,
            .caCertFile = toNarrow(state.caCertPath),
            .machineId = toNarrow(state.machineId)};
}
