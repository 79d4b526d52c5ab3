/*
 * Makes a CA and a server certificate in a scratch folder and has the openssl command line judge
 * them, then checks the key files' permissions and the error for a folder that cannot be made.
 */
#include "platform/tovnet/certificates.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

#include <ctime>

using namespace libtov::tovnet;

TEST(Certificates, PassStrictVerificationYesterdayAndInTwentyYears)
{
    const auto folder = scratchPath(L"new/keys");
    std::string error;
    ASSERT_TRUE(make_certificate_pair(folder, error)) << error;
    constexpr long hour = 3600;
    // -attime moves openssl's clock, so validity must begin at least 23 hours back and last beyond
    // 20 years of 365 days.
    for (const long offset : {-23 * hour, 20 * 365 * 24 * hour})
        EXPECT_EQ(outputOf("cd " + folder.string() +
                           " && openssl verify -x509_strict -auth_level 2 -purpose sslserver" + " -attime " +
                           std::to_string(std::time(nullptr) + offset) + " -CAfile ca.crt server.crt"),
                  "server.crt: OK\n");
    using enum std::filesystem::perms;
    for (const char* key : {ca_key_file, server_key_file})
        EXPECT_EQ(status(folder / key).permissions(), owner_read | owner_write);
}

TEST(Certificates, ReportAFolderThatCannotBeMade)
{
    std::string error;
    EXPECT_FALSE(make_certificate_pair(scratchFile(L"file", "") / "keys", error));
    EXPECT_THAT(error, testing::HasSubstr("Not a directory"));
}
