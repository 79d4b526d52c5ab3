#pragma once

#include "Trelna/tables/school.h"
#include "platform/system/files.h"
#include "platform/tovpub/image_file.h"

#include <optional>

/// What documents and mails show of the school: its record and its logo. One object serves a whole batch.
class Letterhead {
public:
    struct Logo {
        std::filesystem::path file; ///< A JPEG file, which lives as long as the letterhead.
        PixelSize size;
    };

    /// The logo's files lie in a folder of the letterhead's own, named by the prefix, and their names are the school's
    /// name followed by the suffix. Without that folder there is no logo.
    explicit Letterhead(std::wstring_view folderPrefix = L"Letterhead_", std::wstring_view logoSuffix = {},
                        PixelSize logoLimit = {240, 240})
        : logoSuffix{logoSuffix}, logoLimit{logoLimit}, folder{folderPrefix}
    {
    }

    /// Takes the record that was read for something else, so that `read` fetches only the logo.
    void adopt(CSchool::school school);

    /// Asks the server only until that has succeeded once. A logo that cannot be had is left out without an error.
    bool read(std::wstring& error);

    const CSchool::school& school() const { return record; }
    const std::optional<Logo>& logo() const { return fetchedLogo; }

    /// Both with a comma between them, or the one there is.
    std::wstring phones() const;

private:
    void fetchLogo();

    std::wstring logoSuffix;
    PixelSize logoLimit;
    TempFolder folder;
    bool hasRecord = false;
    bool hasRead = false;
    CSchool::school record;
    std::optional<Logo> fetchedLogo;
};
