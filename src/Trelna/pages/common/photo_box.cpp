#include "Trelna/pages/common/photo_box.h"

#include "Trelna/core/blob_store.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/tables/instructors.h"
#include "Trelna/tables/school.h"
#include "Trelna/tables/students.h"
#include "platform/system/digests.h"
#include "platform/system/failure.h"
#include "platform/system/files.h"
#include "platform/system/uuid.h"

struct PhotoKind {
    std::wstring name; ///< In the titles of dialogs.
    std::wstring tooltip;
    std::wstring noun; ///< In the buttons' tooltips.
    std::vector<wux::fileType> fileTypes;
    int placeholder;
    wux::imgFormat format;
    wux::Size size;
    bool (*fetch)(const std::wstring& ownerId, const std::filesystem::path& targetFile, std::wstring& error);
};

namespace {

const wux::fileType jpg{L"jpg", L"JPEG Image"};
const wux::fileType jpeg{L"jpeg", L"JPEG Image"};
const wux::fileType png{L"png", L"PNG Image"};
const wux::fileType bmp{L"bmp", L"Bitmap Image"};

PhotoKind portrait(const std::wstring& name, decltype(PhotoKind::fetch) fetch)
{
    return {.name = name,
            .tooltip = name,
            .noun = L"image",
            .fileTypes = {jpg, jpeg, png, bmp},
            .placeholder = icon::photoPlaceholder,
            .format = wux::imgFormat::jpeg,
            .size = CAppState::photoImageSize,
            .fetch = fetch};
}

enum class Change { none, chosen, removed };

Change& pendingChange(const wux::Page& page, int id)
{
    using ChangesOfBoxes = std::map<std::pair<std::wstring, int>, Change>;
    return stateOf(page.window()).working<ChangesOfBoxes>()[{page.name(), id}];
}

/// The picture that a box showed as stored, by its owner and the digest of its file: empty where there was none.
struct ShownPicture {
    std::wstring ownerId;
    std::wstring digest;
};

ShownPicture& shownPicture(const wux::Page& page, int id)
{
    using PicturesOfBoxes = std::map<std::pair<std::wstring, int>, ShownPicture>;
    return stateOf(page.window()).working<PicturesOfBoxes>()[{page.name(), id}];
}

/// A name in the run's temporary folder. The file goes with this object.
struct WorkFile {
    explicit WorkFile(const wux::Page& page) : path{stateOf(page.window()).tempFile(generateUuidText())} {}
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;
    ~WorkFile() { removeQuietly(path); }

    std::filesystem::path path;
};

} // namespace

const PhotoKind studentPhoto = portrait(L"Student Image", CStudent::fetchPhoto);
const PhotoKind instructorPhoto = portrait(L"Instructor Image", CInstructor::fetchPhoto);
const PhotoKind schoolLogo{.name = L"School Logo",
                           .tooltip = L"School logo",
                           .noun = L"logo",
                           .fileTypes = {png, bmp, jpg, jpeg},
                           .placeholder = icon::logoPlaceholder,
                           .format = wux::imgFormat::png,
                           .size = CAppState::logoImageSize,
                           .fetch = CSchool::fetchLogo};

void PhotoBox::add(wux::Rect rect, wux::onResize resize) const
{
    page.addImage({.id = id,
                   .rect = rect,
                   .resize = resize,
                   .icon = kind.placeholder,
                   .tooltip = kind.tooltip,
                   .border = true,
                   .colour = page.window().theme().line});
}

void PhotoBox::addWithTools(wux::Rect rect, int changeId, int removeId, wux::onResize resize) const
{
    page.addReadingBlock(rect); // Or Tab would stray to the buttons from the fields beside them.
    add(rect.withHeight(rect.height() - toolHeight - 4), resize);
    addTools(page, rect.place({2 * toolHeight + 4, toolHeight}, 50, 100),
             {{changeId, icon::edit, L"Click to change the " + kind.noun},
              {removeId, icon::remove, L"Click to delete the " + kind.noun}},
             {resize.moveRight + resize.wider / 2, resize.moveDown + resize.taller});
}

void PhotoBox::showStored(const std::wstring& ownerId) const
{
    clear();
    const WorkFile file{page};
    std::wstring ignored;
    const bool fetched = kind.fetch(ownerId, file.path, ignored);
    shownPicture(page, id) = {ownerId, fetched ? sha1FileHex(file.path) : L""};
    if (fetched && !page.setPicture(id, file.path))
        clear();
}

void PhotoBox::clear() const
{
    page.setIcon(id, kind.placeholder);
    pendingChange(page, id) = Change::none;
}

void PhotoBox::choose() const
{
    wux_raw& window = page.window();
    const auto chosen = window.openFile({L"Select " + kind.name, kind.fileTypes});
    if (chosen.empty())
        return;

    // By way of a copy, because a file that is no picture would empty the box.
    WorkFile copy{page};
    wux::Size size;
    if (std::wstring error; !wux_raw::resizeImage(chosen, wux::imgFormat::png, copy.path, kind.size, size, error) ||
                            !window.changeImage(page.name(), id, copy.path, error))
        return showError(window, {L"Changing " + kind.name + L" Failed", error});
    pendingChange(page, id) = Change::chosen;
}

void PhotoBox::remove() const
{
    clear();
    pendingChange(page, id) = Change::removed;
}

bool PhotoBox::storedAsShown(bool& same, std::wstring& error, const std::filesystem::path* mine) const
{
    ShownPicture& shown = shownPicture(page, id);
    const WorkFile file{page};
    std::wstring reason;
    const bool fetched = kind.fetch(shown.ownerId, file.path, reason);
    if (!fetched && !isMissingBlobError(reason))
        return fail(error, reason);
    const std::wstring digest = fetched ? sha1FileHex(file.path) : L"";
    same = digest == shown.digest || (mine && digest == (mine->empty() ? L"" : sha1FileHex(*mine)));
    shown.digest = digest; // Once told of another, the user may store over it.
    return true;
}

bool PhotoBox::save(const Store& store, std::wstring& error, const std::wstring& changedMeanwhile) const
{
    Change& change = pendingChange(page, id);
    const WorkFile file{page};
    const bool chosen = change == Change::chosen;
    // The store has no write that holds only while the picture is as read, so it is looked at just before.
    if (change != Change::none && !changedMeanwhile.empty()) {
        bool same = true;
        if (!storedAsShown(same, error))
            return false;
        if (!same)
            return fail(error, changedMeanwhile);
    }
    if (chosen && !page.window().saveImage(page.name(), id, file.path, kind.format, kind.size, error))
        return false;
    if (!store(change != Change::none, chosen ? file.path : std::filesystem::path{}, error))
        return false;
    change = Change::none;
    return true;
}

bool PhotoBox::changedMeanwhile(const std::filesystem::path& mine, bool& changed, std::wstring& error) const
{
    bool same = true;
    if (!storedAsShown(same, error, &mine))
        return false;
    changed = !same;
    return true;
}

bool PhotoBox::saveNew(const Insert& insert, std::wstring& error) const
{
    const auto store = [&](bool, const std::filesystem::path& file, std::wstring& reason) {
        const Inserted inserted = insert(file, reason);
        if (inserted == Inserted::rowOnly)
            showError(page.window(), {L"Saving " + kind.name + L" Failed", reason});
        return inserted != Inserted::nothing;
    };
    return save(store, error);
}
