/*
 * Turns libHaru's status codes into texts and keeps the first failure of a document. libHaru calls
 * pdfErrorHandler when one of its functions fails, and HaruDocument calls it for failures that it
 * finds itself. Both ways lead through libharuErrorText, which HaruDocument also uses directly
 * where it has a reason of its own to add.
 */
#include "Folium/haru_errors.h"

#include "platform/system/files.h"

#include <map>

namespace {

// Shared by codes that concern libHaru's own objects rather than a caller's input. The text does
// not tell which of them was raised.
constexpr const wchar_t* inconsistent = L"Internal error. The consistency of the data was lost.";
constexpr const wchar_t* unsupportedImage = L"Unsupported image format.";
// Also what a user reads when HaruDocument::loadFont turns a file down by its first four bytes.
constexpr const wchar_t* unsupportedTrueType = L"Unsupported ttf format.";

/// The codes that the functions we call can raise.
const std::map<HPDF_STATUS, const wchar_t*> descriptions{
    {HPDF_ARRAY_COUNT_ERR, inconsistent},
    {HPDF_ARRAY_ITEM_NOT_FOUND, inconsistent},
    {HPDF_ARRAY_ITEM_UNEXPECTED_TYPE, inconsistent},
    {HPDF_BINARY_LENGTH_ERR, L"The length of the data exceeds HPDF_LIMIT_MAX_STRING_LEN."},
    {HPDF_DICT_COUNT_ERR, L"The count of elements of a dictionary exceeds HPDF_LIMIT_MAX_DICT_ELEMENT"},
    {HPDF_DICT_ITEM_NOT_FOUND, inconsistent},
    {HPDF_DICT_ITEM_UNEXPECTED_TYPE, inconsistent},
    {HPDF_DICT_STREAM_LENGTH_NOT_FOUND, inconsistent},
    {HPDF_DOC_ENCRYPTDICT_NOT_FOUND,
     L"HPDF_SetPermission() OR HPDF_SetEncryptMode() was called before a password is set."},
    {HPDF_DOC_INVALID_OBJECT, inconsistent},
    {HPDF_DUPLICATE_REGISTRATION, L"Tried to register a font that has been registered."},
    {HPDF_ENCRYPT_INVALID_PASSWORD,
     L"Tried to set the owner password to NULL. The owner password and user password is the same."},
    {HPDF_ERR_UNKNOWN_CLASS, inconsistent},
    {HPDF_FAILD_TO_ALLOC_MEM, L"Memory allocation failed."},
    {HPDF_FILE_IO_ERROR, L"File processing failed."},
    {HPDF_FILE_OPEN_ERROR, L"Cannot open a file."},
    {HPDF_FONT_EXISTS, L"Tried to load a font that has been registered."},
    {HPDF_INVALID_ANNOTATION, L"The specified annotation handle is invalid."},
    {HPDF_INVALID_DATE_TIME, L"An invalid date-time value was set."},
    {HPDF_INVALID_DOCUMENT, L"An invalid document handle is set."},
    {HPDF_INVALID_DOCUMENT_STATE, L"The function which is invalid in the present state was invoked."},
    {HPDF_INVALID_FONT, L"An invalid font-handle was specified."},
    {HPDF_INVALID_FONTDEF_DATA, L"An invalid font handle was set. Unsupported font format."},
    {HPDF_INVALID_FONT_NAME, L"A font which has the specified name is not found."},
    {HPDF_INVALID_IMAGE, unsupportedImage},
    {HPDF_INVALID_JPEG_DATA, unsupportedImage},
    {HPDF_INVALID_OBJECT, L"An invalid object is set. Internal error. The consistency of the data was lost."},
    {HPDF_INVALID_PAGE, L"An invalid page-handle was specified."},
    {HPDF_INVALID_PARAMETER, L"An invalid value is set."},
    {HPDF_INVALID_PNG_IMAGE, L"Invalid PNG image format."},
    {HPDF_INVALID_STREAM, inconsistent},
    {HPDF_INVALID_URI, L"An invalid URI was set."},
    {HPDF_PAGE_FONT_NOT_FOUND, L"The current font is not set."},
    {HPDF_PAGE_INVALID_FONT, L"An invalid font-handle was specified."},
    {HPDF_PAGE_INVALID_FONT_SIZE, L"An invalid font-size was set."},
    {HPDF_PAGE_INVALID_SIZE, L"An invalid page-size was set."},
    {HPDF_PAGE_INVALID_XOBJECT, L"An invalid image-handle was set."},
    {HPDF_PAGE_OUT_OF_RANGE, L"The specified value is out of range."},
    {HPDF_REAL_OUT_OF_RANGE, L"The specified value is out of range."},
    {HPDF_STREAM_EOF, L"Unexpected EOF marker was detected."},
    {HPDF_STRING_OUT_OF_RANGE, L"The length of the specified text is too long."},
    {HPDF_THIS_FUNC_WAS_SKIPPED, L"The execution of a function was skipped because of other errors."},
    {HPDF_TTF_CANNOT_EMBEDDING_FONT, L"This font cannot be embedded. (restricted by license)"},
    {HPDF_TTF_INVALID_CMAP, L"Unsupported ttf format. (cannot find unicode cmap.)"},
    {HPDF_TTF_INVALID_FOMAT, unsupportedTrueType},
    {HPDF_TTF_MISSING_TABLE, L"Unsupported ttf format. (cannot find a necessary table)"},
    {HPDF_UNSUPPORTED_JPEG_FORMAT, L"Unsupported Jpeg format."},
    {HPDF_XREF_COUNT_ERR, inconsistent},
    {HPDF_ZLIB_ERROR, L"An error has occurred while executing a function of Zlib."},
};

} // namespace

std::wstring libharuErrorText(HPDF_STATUS code, HPDF_STATUS detail)
{
    const auto known = descriptions.find(code);
    // A code missing from the table still gives a text that is not empty, which matters because an
    // empty error means success.
    if (known == descriptions.end())
        return L"Unknown error in PDF library";
    std::wstring text = known->second;
    // For these two codes the detail is a system error number, such as the EISDIR that
    // HaruDocument::attach passes; for others it is ignored. With a detail of 0 the text still
    // ends in a blank, and HaruDocument::save and image put their reason right after it.
    if (code == HPDF_FILE_IO_ERROR || code == HPDF_FILE_OPEN_ERROR)
        text += L" " + (detail ? systemErrorText(static_cast<int>(detail)) : L"");
    return text;
}

// The signature is the one HPDF_New expects. firstError must point to a std::wstring that lives as
// long as the document, since the cast cannot check it. The function returns normally, so callers
// must still test what the libHaru call gave back.
void pdfErrorHandler(HPDF_STATUS code, HPDF_STATUS detail, void* firstError)
{
    // Later failures often follow from the first and would hide it. When embedPng has set its
    // text, the HPDF_INVALID_IMAGE that HaruDocument::image then raises changes nothing.
    if (auto& text = *static_cast<std::wstring*>(firstError); text.empty())
        text = libharuErrorText(code, detail);
}
