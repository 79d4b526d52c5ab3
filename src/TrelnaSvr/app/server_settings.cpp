/*
 * Reads and writes what the server keeps between runs, and names the folders for its certificates
 * and updates. Each value is a named text in the current user's settings; numbers are converted on
 * the way in and out. A missing value gives its default, so the readers report no errors, while
 * the savers pass on the first one.
 */
#include "TrelnaSvr/app/server_settings.h"

#include "Confix/settings.h"
#include "platform/system/files.h"
#include "platform/system/numbers.h"
#include "platform/tovnet/certificates.h"

#include <algorithm>

namespace {

struct Setting {
    const wchar_t* name;
    CSettings::enEncryptionSetting encryption = CSettings::enEncryptionSetting::plain;

    // Made anew for each access, so a Setting holds just a name and an encryption mode and can be
    // a constant.
    CSettings store() const { return {CSettings::enScope::currentUser, encryption, serverModule}; }

    // A failed read gives the fallback, just as a missing value does.
    std::wstring read(const std::wstring& fallback = {}) const
    {
        std::wstring value;
        return store().ReadConfigValue(L"", name, value) ? value : fallback;
    }

    bool write(const std::wstring& value, std::wstring& error) const
    {
        return store().WriteConfigValue(L"", name, value, error);
    }
};

constexpr Setting fileSetting{L"DatabaseFile"};
constexpr Setting passwordSetting{L"DatabasePassword", CSettings::enEncryptionSetting::encrypted};
constexpr Setting portSetting{L"Port"};
constexpr Setting encryptionSetting{L"Encryption"};
constexpr Setting statementTimeSetting{L"StatementTimeLimit"};
constexpr Setting connectionSetting{L"ConnectionLimit"};
constexpr Setting addressConnectionSetting{L"AddressConnectionLimit"};
constexpr Setting receiveBudgetSetting{L"ReceiveBudget"};
constexpr Setting replyBudgetSetting{L"ReplyBudget"};
constexpr Setting addressReceiveBudgetSetting{L"AddressReceiveBudget"};
constexpr Setting addressReplyBudgetSetting{L"AddressReplyBudget"};

// The fallback goes in as text for a missing value and is used again for one that is zero or
// negative: with a fallback of 500, a stored "-5" gives 500.
int readPositive(const Setting& setting, int fallback)
{
    const int value = toInt(setting.read(std::to_wstring(fallback)));
    return value > 0 ? value : fallback;
}

std::filesystem::path dataFolder()
{
    return userDataFolder() / "TrelnaSvr";
}

} // namespace

DatabaseSettings readDatabaseSettings()
{
    return {toPath(fileSetting.read()), passwordSetting.read()};
}

// The password goes first; if it cannot be written, the file's setting is left untouched.
bool saveDatabaseSettings(const DatabaseSettings& database, std::wstring& error)
{
    return passwordSetting.write(database.password, error) && fileSetting.write(pathText(database.file), error);
}

// A missing encryption setting means SSL, but any stored text other than exactly "SSL" turns it
// off. The port's range is not checked here; tryToStart does that.
NetworkSettings readNetworkSettings()
{
    return {toInt(portSetting.read(std::to_wstring(defaultServerPort))),
            encryptionSetting.read(sslEncryption) == sslEncryption};
}

bool saveNetworkSettings(const NetworkSettings& network, std::wstring& error)
{
    return portSetting.write(std::to_wstring(network.port), error) &&
           encryptionSetting.write(network.useSsl ? sslEncryption : noEncryption, error);
}

ServerLimits readServerLimits()
{
    const ServerLimits defaults;
    // Read ahead of the rest, as the budgets for one address derive from them: 512 gives 128. A
    // budget of 3 would give 3 / 4 = 0, which the lower bound raises to 1.
    const int receive = readPositive(receiveBudgetSetting, defaults.receiveMegabytes);
    const int reply = readPositive(replyBudgetSetting, defaults.replyMegabytes);
    return {readPositive(statementTimeSetting, defaults.statementSeconds),
            readPositive(connectionSetting, defaults.connections),
            readPositive(addressConnectionSetting, defaults.addressConnections),
            receive,
            reply,
            readPositive(addressReceiveBudgetSetting, std::max(receive / 4, 1)),
            readPositive(addressReplyBudgetSetting, std::max(reply / 4, 1))};
}

std::filesystem::path certificateFolder()
{
    return dataFolder() / "certificates";
}

std::filesystem::path updateFolder()
{
    return dataFolder() / "updates";
}

// The authority's key is not asked for, since serving does not need it.
bool hasCertificates()
{
    using namespace libtov::tovnet;
    const auto folder = certificateFolder();
    return isRegularFile(folder / ca_cert_file) && isRegularFile(folder / server_cert_file) &&
           isRegularFile(folder / server_key_file);
}
