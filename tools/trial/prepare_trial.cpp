// Sets up a server and its client for scripts/run, which has pointed the settings and data folders into the trial
// folder:
//
//     FOLDER/school.tndb    the sample school, made only when it is missing
//     FOLDER/sign-in.env    DATABASE_PASSWORD, USER_NAME and USER_PASSWORD, as NAME=value lines
//     FOLDER/ca.crt         a link to the certificate that clients need

#include "Confix/settings.h"
#include "Trelna/core/texts.h"
#include "Trelna/tables/users.h"
#include "TrelnaSvr/app/database_files.h"
#include "local_server/local_server.h"
#include "platform/system/numbers.h"
#include "platform/system/text.h"
#include "platform/tovnet/certificates.h"
#include "sample_school/sample_school.h"

#include <iostream>
#include <random>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view databasePasswordEntry = "DATABASE_PASSWORD=";

/// Four groups of four characters that are hard to mistake for one another.
std::wstring randomPassword()
{
    constexpr std::wstring_view characters = L"abcdefghjkmnpqrstuvwxyz23456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick{0, characters.size() - 1};
    std::wstring password = L"xxxx-xxxx-xxxx-xxxx";
    for (wchar_t& character : password)
        if (character != L'-')
            character = characters[pick(random)];
    return password;
}

void fillSchool(const DatabaseSettings& database, int students, const std::wstring& userPassword)
{
    const LocalServer::Options options{.password = database.password, .dbFile = database.file};
    std::wstring error;
    require(createDatabaseFile(database, options.schoolName, error), error);
    const LocalServer server{options};
    server.connectClient();
    if (students > 0)
        fillSampleSchool({.students = students, .password = userPassword});
    else
        require(CUser::insertUser(SampleSchool::administrator, userPassword, positionName(userPosition::administrator),
                                  {}, error),
                error);
    disconnectFromServer();
}

/// The file gets its name last, so that an interrupted run leaves no half-made school.
void makeSchool(const fs::path& file, const fs::path& signInFile, int students)
{
    const DatabaseSettings draft{file.native() + ".draft", randomPassword()};
    const std::wstring userPassword = randomPassword();
    fillSchool(draft, students, userPassword);

    const std::wstring lines = toWide(databasePasswordEntry) + draft.password + L"\nUSER_NAME=" +
                               SampleSchool::administrator + L"\nUSER_PASSWORD=" + userPassword + L"\n";
    std::wstring error;
    require(replacePrivateFile(signInFile, toNarrow(lines), error), error);
    rename(draft.file, file);
}

std::wstring readDatabasePassword(const fs::path& signInFile)
{
    std::string contents;
    std::wstring error;
    require(readFile(signInFile, contents, error), error);
    for (const std::string& line : split(contents, '\n'))
        if (line.starts_with(databasePasswordEntry))
            return toWide(line.substr(databasePasswordEntry.size()));
    throw std::runtime_error{signInFile.native() + " does not hold the database password"};
}

void provideCertificates(const fs::path& folder)
{
    using libtov::tovnet::ca_cert_file;
    if (std::string error; !hasCertificates())
        require(libtov::tovnet::make_certificate_pair(certificateFolder(), error), error);
    if (!is_symlink(folder / ca_cert_file))
        create_symlink(relative(certificateFolder() / ca_cert_file, folder), folder / ca_cert_file);
}

/// The client finds the server's address by itself.
void prepareClient(const fs::path& folder, int port)
{
    // The process has the server's key by now.
    CSettings::SetAppName({});
    CSettings::SetRegistryPath({});
    const CSettings settings{CSettings::enScope::currentUser, CSettings::enEncryptionSetting::plain, clientModule};
    std::wstring error;
    require(settings.WriteConfigValue({}, L"ServerPort", std::to_wstring(port), error) &&
                settings.WriteConfigValue({}, L"CACert", pathText(folder / libtov::tovnet::ca_cert_file), error),
            error);
}

void prepareTrial(const fs::path& folder, int port, int students)
{
    const fs::path database = folder / "school.tndb", signInFile = folder / "sign-in.env";
    if (!exists(database))
        makeSchool(database, signInFile, students);
    provideCertificates(folder);

    // Written at every run: the folder may have been moved, or come from another machine.
    std::wstring error;
    require(saveDatabaseSettings({database, readDatabasePassword(signInFile)}, error), error);
    require(saveNetworkSettings({.port = port}, error), error);
    prepareClient(folder, port);
}

} // namespace

int main(int argc, char** argv)
try {
    require(argc == 4, L"Usage: prepare_trial FOLDER PORT STUDENTS");
    prepareTrial(fs::absolute(argv[1]), toInt(toWide(argv[2])), toInt(toWide(argv[3])));
} catch (const std::exception& exception) {
    std::cerr << "The trial folder could not be prepared: " << exception.what() << '\n';
    return EXIT_FAILURE;
}
