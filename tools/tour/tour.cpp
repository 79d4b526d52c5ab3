/*
 * Runs the registered walks one after another and reports what went wrong. Family objects fill a
 * map before main starts; main then takes one walk or all of them, and problemsOf gives each its
 * own folders and its own Tour. The walk drives the windows and calls the stops, which print the
 * pictures' paths to standard output and gather layout problems. Problems go to standard error and
 * make the exit status a failure, but the next walk still runs.
 */
#include "tour.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <map>

namespace {

using Walk = void (*)(Tour&);

// The map is made on first use, because Family objects in other files are built in no fixed order
// before main. It is sorted, so walks run by name and not by registration.
std::map<std::string, Walk>& families()
{
    static std::map<std::string, Walk> walks;
    return walks;
}

/// Keeps the walk away from the user's own settings and data.
void usePrivateFolders(const TempFolder& root)
{
    for (const char* variable : {"XDG_CONFIG_DIRS", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
        const auto folder = root.path() / variable;
        std::wstring error;
        require(createPrivateFolder(folder, error), error);
        // The 1 replaces the value left by the walk before, so each walk gets its new folders.
        setenv(variable, folder.c_str(), 1);
    }
}

/// Waits for the program, and says whether it succeeded.
bool runProgram(std::vector<std::string> words)
{
    // The pointers lead into words, which is a copy of the caller's list and lives until the child
    // has ended. The list must end with a null pointer.
    std::vector<char*> arguments;
    for (auto& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    pid_t child = 0;
    int status = 0;
    // A status of 0 means that the child exited with 0 and was not killed by a signal. A program
    // that cannot be started also counts as a failure.
    return posix_spawnp(&child, arguments.front(), nullptr, nullptr, arguments.data(), environ) == 0 &&
           waitpid(child, &status, 0) == child && status == 0;
}

std::vector<std::string> problemsOf(Walk walk, const std::filesystem::path& picturePrefix)
{
    try {
        // Declared before the tour, so that it is destroyed after the client and server that use
        // its folders.
        const TempFolder root{L"t"};
        usePrivateFolders(root);
        std::filesystem::create_directories(picturePrefix.parent_path());
        Tour tour{picturePrefix};
        walk(tour);
        return tour.problems;
    } catch (const std::exception& failure) {
        // The tour is gone by now with the problems it had gathered, so this message stands alone
        // for the walk.
        return {failure.what()};
    }
}

} // namespace

Tour::Family::Family(Walk walk, std::source_location file)
{
    // The default argument is evaluated where the Family is defined, so "tools/tour/school.cpp"
    // registers as "school". File names must differ, since a second walk of the same name replaces
    // the first.
    families()[std::filesystem::path{file.file_name()}.stem()] = walk;
}

Tour::Tour(std::filesystem::path picturePrefix) : picturePrefix{std::move(picturePrefix)}
{
    // The order matters: filling the school needs the connection, and signing in needs the
    // school's administrator.
    server.connectClient();
    school = fillSampleSchool();
    signIn(SampleSchool::administrator);
}

WindowDriver& Tour::signIn(const std::wstring& userName)
{
    return client.signIn(userName, SampleSchoolOptions{}.password);
}

void Tour::checkLayout(const std::string& place)
{
    // With the name that main puts in front, a line reads "school: edit, enlarged: " and then the
    // problem.
    for (const auto& problem : user.layoutProblems())
        problems.push_back(place + ": " + problem);
}

void Tour::stop(const std::string& name)
{
    // The large size comes first, so that the window is left at 1000 by 600 for the picture.
    user.resize(1920, 1040);
    checkLayout(name + ", enlarged");
    user.resize(1000, 600);
    stopAsItIs(name);
}

void Tour::stopAsItIs(const std::string& name)
{
    // The prefix FOLDER/school and the stop "edit" give FOLDER/school-edit.png.
    const std::string picture = picturePrefix.string() + "-" + name + ".png";
    user.screenshot(picture);
    std::cout << picture << std::endl;
    checkLayout(name);
}

void Tour::stopAtPdfExport(const std::string& name)
{
    stopAtDocument(name, [&](const auto& file) { user.chooseFile(file).click("No"); });
}

void Tour::stopAtDocument(const std::string& name, const std::function<void(const std::filesystem::path&)>& writePdf)
{
    const std::string stem = picturePrefix.string() + "-" + name;
    // Otherwise a PDF from an earlier run could be drawn as if it were new when nothing has been
    // written.
    removeQuietly(stem + ".pdf");
    writePdf(stem + ".pdf");
    // pdftoppm adds ".png" itself, and with -singlefile no page number, so it gets the bare stem.
    if (runProgram({"pdftoppm", "-png", "-r", "110", "-singlefile", stem + ".pdf", stem}))
        std::cout << stem << ".png" << std::endl;
    else
        problems.push_back(name + ": pdftoppm could not draw the document");
}

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3 || (argc == 3 && !families().contains(argv[2]))) {
        std::cerr << "Usage: tour FOLDER [FAMILY]\nFamilies:";
        for (const auto& [name, walk] : families())
            std::cerr << ' ' << name;
        std::cerr << '\n';
        return EXIT_FAILURE;
    }
    // Qt reads this when an application starts, so it is set before any walk opens a window.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    int result = EXIT_SUCCESS;
    for (const auto& [name, walk] : families()) {
        if (argc == 3 && name != argv[2])
            continue;
        // The family's name is the start of the file names and not a folder: problemsOf creates
        // only FOLDER, the prefix's parent.
        for (const auto& problem : problemsOf(walk, std::filesystem::absolute(argv[1]) / name)) {
            std::cerr << name << ": " << problem << '\n';
            result = EXIT_FAILURE;
        }
    }
    return result;
}
