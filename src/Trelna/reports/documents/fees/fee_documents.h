#pragma once

#include "Trelna/reports/documents/letterhead.h"
#include "Trelna/tables/fees/invoices.h"
#include "Trelna/tables/fees/payments.h"
#include "Trelna/tables/fees/receipts.h"
#include "platform/tovpub/printer.h"

#include <vector>

// A student's invoice and the receipt of a payment, each as a PDF file, a print job or preview pages. Make one object
// for each document, and for each printed copy: it reads the school and its logo once, into a folder of its own that
// goes with it.

class CPDFStudentInvoice {
public:
    /// As writeProtectedPdf, titled by the path.
    bool Create(const std::filesystem::path& file, const CInvoice::invoice& invoice, const std::wstring& itemsFootnote,
                const std::wstring& footerNote, std::wstring& error);

private:
    Letterhead letterhead{L"CPDFStudentInvoice_", L"_PDF"};
};

class CPrintStudentInvoice {
public:
    /// As printDocument: one copy, in a job of its own.
    bool Print(const Printer& printer, const CInvoice::invoice& invoice, const std::wstring& itemsFootnote,
               const std::wstring& footerNote, std::wstring& error);

    /// As previewDocument: appends one PNG file for each page.
    bool Preview(const std::filesystem::path& folder, std::vector<std::filesystem::path>& pageFiles,
                 const CInvoice::invoice& invoice, const std::wstring& itemsFootnote, const std::wstring& footerNote,
                 std::wstring& error);

private:
    Letterhead letterhead{L"CPrintStudentInvoice_", L"_Print"};
};

/// An empty `pendingText` leaves out what the student still owes.
class CPDFStudentReceipt {
public:
    bool Create(const std::filesystem::path& file, const CStudentPayments::studentPayment& payment,
                const CReceipts::receipt& receipt, const std::wstring& pendingText, const std::wstring& itemsFootnote,
                const std::wstring& footerNote, std::wstring& error);

private:
    Letterhead letterhead{L"CPDFStudentReceipt_", L"_PDF"};
};

class CPrintStudentReceipt {
public:
    bool Print(const Printer& printer, const CStudentPayments::studentPayment& payment,
               const CReceipts::receipt& receipt, const std::wstring& pendingText, const std::wstring& itemsFootnote,
               const std::wstring& footerNote, std::wstring& error);

    bool Preview(const std::filesystem::path& folder, std::vector<std::filesystem::path>& pageFiles,
                 const CStudentPayments::studentPayment& payment, const CReceipts::receipt& receipt,
                 const std::wstring& pendingText, const std::wstring& itemsFootnote, const std::wstring& footerNote,
                 std::wstring& error);

private:
    Letterhead letterhead{L"CPrintStudentReceipt_", L"_Print"};
};
