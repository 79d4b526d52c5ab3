#pragma once

#include "Trelna/reports/documents/letterhead.h"
#include "Trelna/tables/teaching_logs.h"
#include "platform/tovpub/printer.h"

#include <functional>

class PagedDocument;

// A teaching log as a document: the letterhead and the lesson's details on the first page, then its description over as
// many pages as it takes, then who made and changed it. The same layout goes to a PDF file, a printer and a preview.

inline constexpr const wchar_t* logDocumentName = L"Instructor Log";

/// "T1, 12-Jan-2026, C1, MATH": the PDF's title and the name of the print job.
std::wstring logDocumentTitle(const CLog::log& log);

/// One object for each log: the school and its logo are read with the first page and kept for the rest.
class LogDocument {
protected:
    bool produce(const CLog::log& log, std::wstring& error, const std::function<bool(PagedDocument& layout)>& output);

private:
    Letterhead school;
};

class CPDFLog : public LogDocument {
public:
    /// Embeds the log's attachments. The file opens without a password and may be printed, but neither copied from
    /// nor edited.
    bool Create(const std::filesystem::path& file, const CLog::log& log, std::wstring& error);
};

class CPrintLog : public LogDocument {
public:
    /// One job, named by the log's title. Without a printer it goes to the default one.
    bool Print(const Printer& printer, const CLog::log& log, std::wstring& error);

    /// Appends one PNG file for each page.
    bool Preview(const std::filesystem::path& folder, std::vector<std::filesystem::path>& files, const CLog::log& log,
                 std::wstring& error);
};
