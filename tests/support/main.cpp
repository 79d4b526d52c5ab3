#include "platform/system/files.h"
#include "support/stuck_engine.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

/// A server announces itself by multicast, so the tests start again in a network that has only loopback.
void leaveTheRealNetwork(int argc, char** argv)
{
    if (std::getenv("TRELNA_LOOPBACK_ONLY"))
        return;
    std::string script = SOURCE_FOLDER "/scripts/loopback-only";
    std::vector<char*> arguments{script.data()};
    arguments.insert(arguments.end(), argv, argv + argc + 1);
    execv(script.c_str(), arguments.data());
    std::perror(script.c_str());
    std::exit(EXIT_FAILURE);
}

/// Gives every test settings, data and temporary folders of its own, and takes them away afterwards. The desktop's
/// shared data, where it looks up file types and their programs, is the test's too: the standard types and no
/// programs, whatever this machine has installed.
class PrivateFolders : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        for (const char* variable : {"HOME", "TMPDIR", "XDG_CONFIG_DIRS", "XDG_CONFIG_HOME", "XDG_DATA_DIRS",
                                     "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
            const auto folder = root.path() / variable;
            std::filesystem::remove_all(folder);
            std::wstring error;
            ASSERT_TRUE(createPrivateFolder(folder, error)) << error;
            setenv(variable, folder.c_str(), 1);
        }
        std::error_code error;
        std::filesystem::create_directory_symlink(FILE_TYPES, root.path() / "XDG_DATA_DIRS" / "mime", error);
        ASSERT_FALSE(error) << FILE_TYPES << ": " << error.message();
    }

    TempFolder root{L"t"};
};

} // namespace

int main(int argc, char** argv)
{
    leaveTheRealNetwork(argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const TempFolder tally{L"tally"};
    setenv(requestTallyVariable, tally.path().c_str(), 1);
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new PrivateFolders);
    return RUN_ALL_TESTS();
}
