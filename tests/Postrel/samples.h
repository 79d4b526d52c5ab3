/*
 * Supplies the mail tests with one full sample message, attachment bytes that are easy to check,
 * and a way to find the work folders that engines keep in the temporary directory.
 */
#pragma once

#include "Postrel/mail.h"

#include <filesystem>
#include <string>

/// Every byte value, over and over.
inline std::string binaryBytes(std::size_t count)
{
    std::string bytes(count, '\0');
    // 7 shares no factor with 256, so 256 steps pass before the pattern repeats: index 36 gives
    // 252, and index 37 gives 259, stored as 3.
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(i * 7);
    return bytes;
}

inline CMail::attachment attachmentOf(const std::wstring& name, const std::string& bytes)
{
    // Copied as a range, so zero bytes do not cut the content short.
    return {name, {bytes.begin(), bytes.end()}};
}

/// A message that uses every member.
inline CMail::emailMessage termReport()
{
    return {.from = {L"office@hill.example", L"Hill School, \"Office\" <main>"},
            .to = {{L"dvorak@home.example", L"Łukasz Dvořák"}, {L"aunt@home.example"}},
            .cc = {{L"head@hill.example", L"The \"Head\", Hill"}},
            .bcc = {{L"archive@hill.example"}},
            .subject = L"Term report for José Dvořák, with the fees of the coming term: €5 😀",
            .body = L"Dear <b>Łukasz</b>,\r\n.\nsee the report.",
            .signature = {L"<i>Hill</i>\nSchool", attachmentOf(L"logo.PnG", binaryBytes(300))},
            .useHtml = 1,
            .attachments = {attachmentOf(L"José's report.pdf", binaryBytes(70'000)), attachmentOf(L"empty.txt", "")}};
}

/// The engines' folders that exist now.
inline std::vector<std::filesystem::path> workFolders()
{
    std::vector<std::filesystem::path> folders;
    // Looks at the top level alone, so a folder nested deeper is not found.
    for (const auto& entry : std::filesystem::directory_iterator{std::filesystem::temp_directory_path()})
        if (entry.path().filename().native().starts_with("Postrel_"))
            folders.push_back(entry.path());
    return folders;
}
