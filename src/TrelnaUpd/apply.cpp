#include "TrelnaUpd/apply.h"

#include "TrelnaUpd/package/package.h"
#include "platform/system/failure.h"
#include "platform/system/files.h"
#include "platform/system/installation.h"

#include <algorithm>
#include <ranges>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// Inside the installation, because a rename cannot cross file systems.
constexpr char workFolderName[] = ".update";

/// Changes a folder one rename at a time, and can take every step back. Only `undo` does not throw.
class Replacement {
public:
    explicit Replacement(fs::path keepingFolder) : keepingFolder{std::move(keepingFolder)} {}

    void moveInto(const fs::path& source, const fs::path& target)
    {
        for (const fs::path& name : namesInOrder(source)) {
            const fs::path from = source / name, to = target / name;
            const fs::file_status present = symlink_status(to);
            if (!exists(present))
                move(from, {to});
            else if (present.type() != symlink_status(from).type()) // A link too: it could lead out of the folder.
                throw fs::filesystem_error{"something else is in the way", to, make_error_code(std::errc::file_exists)};
            else if (is_directory(present))
                moveInto(from, to);
            else
                move(from, {to, keep(to)});
        }
    }

    bool undo()
    {
        bool complete = true;
        for (const Step& step : steps | std::views::reverse) {
            std::error_code failure;
            if (step.oldFile.empty())
                remove_all(step.target, failure);
            else
                rename(step.oldFile, step.target, failure);
            complete = complete && !failure;
        }
        return complete;
    }

private:
    struct Step {
        fs::path target;
        fs::path oldFile; ///< Empty when the target is new.
    };

    /// The version comes last, so that an update cut short by a crash is offered again.
    static std::vector<fs::path> namesInOrder(const fs::path& folder)
    {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator{folder})
            names.push_back(entry.path().filename());
        std::ranges::sort(names, {}, [](const fs::path& name) { return std::pair{name == versionFileName, name}; });
        return names;
    }

    /// Leaves the file where it is, so that its name is never missing.
    fs::path keep(const fs::path& file) const
    {
        const fs::path kept = keepingFolder / (std::to_string(steps.size()) + '-' + file.filename().native());
        create_directories(keepingFolder);
        std::error_code noLink;
        create_hard_link(file, kept, noLink);
        if (noLink)
            copy_file(file, kept);
        return kept;
    }

    void move(const fs::path& source, Step step)
    {
        rename(source, step.target);
        steps.push_back(std::move(step));
    }

    fs::path keepingFolder;
    std::vector<Step> steps;
};

std::wstring textOf(const fs::filesystem_error& failure)
{
    const fs::path& path = failure.path2().empty() ? failure.path1() : failure.path2();
    return systemErrorText(failure.code().value()) + L": " + pathText(path);
}

} // namespace

bool applyPackage(const fs::path& package, const fs::path& folder, std::wstring& version, std::wstring& error)
{
    const fs::path work = folder / workFolderName, newFiles = work / "new", oldFiles = work / "old";
    Replacement replacement{oldFiles};
    bool applied = false;
    try {
        remove_all(work); // A crash may have left one.
        create_directory(work);
        if (unpackPackage(package, newFiles, version, error)) {
            replacement.moveInto(newFiles, folder);
            applied = true;
        }
    } catch (const fs::filesystem_error& failure) {
        error = textOf(failure);
    }
    if (!applied && !replacement.undo())
        return fail(error, error + L"\n\nSome old files could not be put back. They are in " + pathText(oldFiles));
    removeQuietly(work);
    return applied;
}
