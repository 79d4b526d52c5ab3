#pragma once

#include "Trelna/pages/common/app_state.h"

/// A page that shows a document as it will be printed, and is left only through its "Print" or "Cancel".
struct PrintPreview {
    std::wstring name; ///< "Class Term Report - Print Preview"
    std::wstring description;
    Tint tint = Tint::termReports;
    std::wstring printTooltip = L"Print report";
    bool turnsPages = true; ///< False for a preview of the first page alone: it has no arrows and no counter.
    /// Whether the back arrow works too. It leaves the pictures to the next preview.
    bool backLeaves = false;

    /// Saves a picture of each page in the folder, which is empty and goes with the preview, and lists the files.
    std::function<bool(const std::filesystem::path& folder, std::vector<std::filesystem::path>& files,
                       std::wstring& error)>
        render;

    /// Runs after "Print" has led back to the previous page. It outlives the caller, so it must capture by value.
    std::function<void()> print;
};

/// Replaces the earlier preview, of whatever document. After a failure no page has been opened.
bool showPrintPreview(wux_raw& window, const PrintPreview& preview, std::wstring& error);
