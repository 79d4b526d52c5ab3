#pragma once

#include <hpdf.h>

#include <string>

/// For the two file errors `detail` is an errno value.
std::wstring libharuErrorText(HPDF_STATUS code, HPDF_STATUS detail = 0);

/// Keeps the first error's text in the std::wstring at `firstError`. It does not throw through the C library, whose
/// functions return at once after an error and refuse null handles.
void pdfErrorHandler(HPDF_STATUS code, HPDF_STATUS detail, void* firstError);
