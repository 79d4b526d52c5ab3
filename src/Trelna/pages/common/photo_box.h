#pragma once

#include "Trelna/pages/common/app_state.h"
#include "Trelna/tables/common/results.h"

/// What sets one kind of picture apart: its texts, how it is stored, and where it is fetched from.
struct PhotoKind;
extern const PhotoKind studentPhoto;
extern const PhotoKind instructorPhoto;
extern const PhotoKind schoolLogo;

/// A record's picture, on a form or in a pane. Like a page it is a light handle, made afresh for each command.
class PhotoBox {
public:
    PhotoBox(wux::Page page, int id, const PhotoKind& kind) : page{std::move(page)}, id{id}, kind{kind} {}

    void add(wux::Rect rect, wux::onResize resize = {}) const;

    /// With a change and a delete button in the bottom of the rectangle. Their commands call `choose` and `remove`.
    void addWithTools(wux::Rect rect, int changeId, int removeId, wux::onResize resize = {}) const;

    // Call one of these two whenever the page opens: they also forget a change that was never saved.

    /// The picture stored for that student, instructor or school; the placeholder if it cannot be had.
    void showStored(const std::wstring& ownerId) const;
    void clear() const;

    /// Asks for a file. One that is no picture is reported, and changes nothing.
    void choose() const;
    void remove() const;

    /// Stores the record with its picture. The file lasts for the call, and the empty path stands for no picture.
    using Store = std::function<bool(bool changed, const std::filesystem::path& file, std::wstring& error)>;

    /// Fails without calling `store` when a chosen picture cannot be written. With a `changedMeanwhile` text, it fails
    /// with that text, again without calling `store`, where the user changed the picture and another user has stored
    /// another one since the box showed it (showStored), so that a save does not undo a picture that someone else was
    /// told is saved. After any failure the change is still pending, so that the next try stores it; after that
    /// refusal the box takes the other user's picture as the one it showed, so that the next try, made knowing it,
    /// stores the user's.
    bool save(const Store& store, std::wstring& error, const std::wstring& changedMeanwhile = {}) const;

    using Insert = std::function<Inserted(const std::filesystem::path& file, std::wstring& error)>;

    /// The same for a new record. It counts as saved once its row is; a picture that was not stored is reported here.
    bool saveNew(const Insert& insert, std::wstring& error) const;

    /// Whether another user has stored another picture since the box showed it, for a store that names it among the
    /// other fields that clashed: not where the store holds `mine` already, the picture that this save stores (the
    /// empty path for none), which a first try whose reply was lost may have stored. The box then takes the stored one
    /// as shown, so that the next try, made knowing it, stores the user's.
    bool changedMeanwhile(const std::filesystem::path& mine, bool& changed, std::wstring& error) const;

private:
    /// Whether the store holds the picture that showStored showed, as far as one more fetch can tell. The box then
    /// takes the stored one as shown.
    bool storedAsShown(bool& same, std::wstring& error, const std::filesystem::path* mine = nullptr) const;

    wux::Page page;
    int id;
    const PhotoKind& kind;
};
