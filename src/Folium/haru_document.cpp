/*
 * Holds one libHaru document from its creation until it is written to disk. Properties,
 * attachments, passwords, fonts and pictures go into the handle, and save turns the whole into
 * bytes and then into a file. libHaru reports failures through pdfErrorHandler, which keeps the
 * first text, while checks made here may set error themselves. Once error holds a text, save
 * writes nothing.
 */
#include "Folium/haru_document.h"

#include "Folium/haru_errors.h"
#include "platform/system/dates.h"
#include "platform/system/files.h"
#include "platform/system/numbers.h"
#include "platform/system/text.h"

#include <hpdf_doc.h>
#include <hpdf_namedict.h>
#include <png.h>

#include <algorithm>
#include <fstream>

namespace {

constexpr HPDF_UINT keyBytes = 16;

/// Beyond any logo or photograph; a damaged header must not make us ask for gigabytes.
constexpr std::uint64_t mostPixels = 100'000'000;

const HPDF_BYTE* bytesOf(const std::string& data)
{
    return reinterpret_cast<const HPDF_BYTE*>(data.data());
}

/// Readers turn a typed password into Latin-1 where they can.
std::string passwordBytes(std::wstring_view password)
{
    const bool latin1 = std::ranges::all_of(password, [](wchar_t character) { return character <= 0xFF; });
    return latin1 ? lowBytes(password) : toNarrow(password);
}

HPDF_UINT accessBits(CPdf::permission permissions)
{
    const HPDF_UINT editing = permissions.editAll ? HPDF_ENABLE_EDIT_ALL : permissions.edit ? HPDF_ENABLE_EDIT : 0;
    return editing | (permissions.print ? HPDF_ENABLE_PRINT : 0) | (permissions.copy ? HPDF_ENABLE_COPY : 0);
}

} // namespace

// libHaru keeps the address of error and may write to it from HPDF_New on. The member error must
// therefore stay declared before handle, so that it is constructed first.
HaruDocument::HaruDocument() : handle{HPDF_New(pdfErrorHandler, &error)}
{
    HPDF_SetCompressionMode(handle, HPDF_COMP_ALL);
    // The encoder must be registered before it can be chosen. EmbeddedFont asks for its fonts with
    // this encoding too, and would get none without it.
    if (HPDF_UseUTFEncodings(handle) == HPDF_OK)
        HPDF_SetCurrentEncoder(handle, "UTF-8");
}

void HaruDocument::setDocumentInfo(const CPdf::PDFProperties& properties)
{
    HPDF_SetInfoAttr(handle, HPDF_INFO_PRODUCER, toNarrow(properties.producer).c_str());
    HPDF_SetInfoAttr(handle, HPDF_INFO_AUTHOR, toNarrow(properties.author).c_str());
    HPDF_SetInfoAttr(handle, HPDF_INFO_CREATOR, toNarrow(properties.creator).c_str());
    HPDF_SetInfoAttr(handle, HPDF_INFO_TITLE, toNarrow(properties.title).c_str());
    HPDF_SetInfoAttr(handle, HPDF_INFO_KEYWORDS, toNarrow(properties.keywords).c_str());
    HPDF_SetInfoAttr(handle, HPDF_INFO_SUBJECT, toNarrow(properties.subject).c_str());

    const LocalTime now = localTimeNow();
    const HPDF_Date date{now.date.year, now.date.month, now.date.day, now.hour, now.minute, now.second, ' ', 0, 0};
    HPDF_SetInfoDateAttr(handle, HPDF_INFO_CREATION_DATE, date);
    HPDF_SetInfoDateAttr(handle, HPDF_INFO_MOD_DATE, date);
}

void HaruDocument::attach(const std::filesystem::path& file)
{
    // libHaru would take a folder, and embed nothing.
    if (std::error_code ignored; is_directory(file, ignored)) {
        error = libharuErrorText(HPDF_FILE_OPEN_ERROR, EISDIR);
        return;
    }
    const HPDF_EmbeddedFile attachment = HPDF_AttachFile(handle, file.c_str());
    if (!attachment)
        return pdfErrorHandler(HPDF_GetError(handle), HPDF_GetErrorDetail(handle), &error);

    // It names the attachment by its whole path, which is no business of the reader's, and gives it a wrong type.
    const auto tree = HPDF_NameDict_GetNameTree(HPDF_Catalog_GetNames(handle->catalog), HPDF_NAME_EMBEDDED_FILES);
    const auto keysAndFiles = static_cast<HPDF_Array>(HPDF_Dict_GetItem(tree, "Names", HPDF_OCLASS_ARRAY));
    // The array alternates keys and files, and the last pair is taken as the new one. For a third
    // attachment there are 6 items, the key is at 4, and its text becomes 00003. The zeros keep
    // the order of text and number alike: 00010 follows 00009, but 10 would come before 9.
    const HPDF_UINT keyIndex = HPDF_Array_Items(keysAndFiles) - 2;
    const auto key = static_cast<HPDF_String>(HPDF_Array_GetItem(keysAndFiles, keyIndex, HPDF_OCLASS_STRING));
    HPDF_String_SetValue(key, toNarrow(padWithZeros(keyIndex / 2 + 1, 5)).c_str()); // Keys must be unique and sorted.
    const std::string name = toNarrow(pathText(file.filename()));
    HPDF_Dict_AddName(attachment, "Type", "Filespec");
    HPDF_Dict_Add(attachment, "F", HPDF_String_New(handle->mmgr, name.c_str(), nullptr));
    HPDF_Dict_Add(attachment, "UF", HPDF_String_New(handle->mmgr, name.c_str(), HPDF_GetCurrentEncoder(handle)));
}

void HaruDocument::protect(std::wstring_view userPassword, std::wstring_view ownerPassword,
                           CPdf::permission permissions)
{
    if (HPDF_SetPassword(handle, passwordBytes(ownerPassword).c_str(), passwordBytes(userPassword).c_str()) != HPDF_OK)
        return pdfErrorHandler(HPDF_GetError(handle), 0, &error);
    // Permissions and mode belong to the encryption dictionary, which exists once a password is
    // set; hence the order, and the return above on failure.
    HPDF_SetPermission(handle, accessBits(permissions));
    HPDF_SetEncryptionMode(handle, HPDF_ENCRYPT_R3, keyBytes);
}

/// By way of memory, as HPDF_SaveToFile overlooks a disk that fills up, and leaves half a file after a failure.
void HaruDocument::save(const std::filesystem::path& file)
{
    // After an earlier failure this leaves the file on disk untouched, and the handler keeps the
    // text already there.
    if (!error.empty() || HPDF_SaveToStream(handle) != HPDF_OK)
        return pdfErrorHandler(HPDF_GetError(handle), HPDF_GetErrorDetail(handle), &error);
    HPDF_UINT32 size = HPDF_GetStreamSize(handle);
    std::string contents(size, '\0');
    HPDF_ResetStream(handle);
    HPDF_ReadFromStream(handle, reinterpret_cast<HPDF_BYTE*>(contents.data()), &size);

    // Must be asked before writing. If the write fails, a file that was absent before and is there
    // now is a partial one and is removed; one that was there before is not deleted.
    const bool replacing = isRegularFile(file);
    std::wstring reason;
    if (!error.empty() || writeFile(file, contents, reason))
        return;
    const bool begun = !replacing && isRegularFile(file);
    if (begun)
        removeQuietly(file);
    error = libharuErrorText(begun ? HPDF_FILE_IO_ERROR : HPDF_FILE_OPEN_ERROR) + reason;
}

const char* HaruDocument::loadFont(const std::filesystem::path& file)
{
    // libHaru crashes on a file that is no font at all.
    std::string signature(4, '\xFF');
    std::ifstream stream{file, std::ios::binary};
    const bool opened = stream.is_open();
    stream.read(signature.data(), std::ssize(signature));
    // A file shorter than four bytes keeps some 0xFF in signature and matches neither form. One
    // that cannot be opened skips this check, so that libHaru reports the failure to open it. The
    // explicit length 4 is needed because the literal starts with a zero byte.
    if (opened && signature != std::string_view{"\0\1\0\0", 4} && signature != "true") {
        pdfErrorHandler(HPDF_TTF_INVALID_FOMAT, 0, &error);
        return nullptr;
    }
    return HPDF_LoadTTFontFromFile(handle, file.c_str(), HPDF_TRUE);
}

HPDF_Image HaruDocument::image(const std::filesystem::path& file, imageformat format)
{
    std::string contents;
    if (std::wstring reason; !readFile(file, contents, reason)) {
        error = libharuErrorText(HPDF_FILE_OPEN_ERROR) + reason;
        return nullptr;
    }
    // A new entry starts as null, and stays so when loading fails, so the next call tries again.
    // The reference stays valid, as a std::map does not move its elements.
    HPDF_Image& image = images[contents];
    if (!image && format == imageformat::jpg)
        image = HPDF_LoadJpegImageFromMem(handle, bytesOf(contents), contents.size());
    else if (!image)
        image = embedPng(contents);
    // libHaru takes a JPEG file that ends within its header for an image without pixels.
    if (image && HPDF_Image_GetWidth(image) > 0 && HPDF_Image_GetHeight(image) > 0)
        return image;
    pdfErrorHandler(HPDF_INVALID_IMAGE, 0, &error);
    return nullptr;
}

/// libHaru's own PNG reader aborts the program on a damaged file. Transparent parts become white, as they do on paper.
HPDF_Image HaruDocument::embedPng(const std::string& png)
{
    constexpr png_color white{255, 255, 255};
    png_image decoder{.version = PNG_IMAGE_VERSION};
    std::string pixels;
    // The header alone is read here, so the limit applies before memory is taken for pixels.
    // Without the 64-bit product, 65536 by 65536 would wrap to 0 and pass.
    bool decoded = png_image_begin_read_from_memory(&decoder, png.data(), png.size()) &&
                   std::uint64_t{decoder.width} * decoder.height <= mostPixels;
    if (decoded) {
        decoder.format = PNG_FORMAT_RGB;
        decoder.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
        pixels.resize(PNG_IMAGE_SIZE(decoder));
        decoded = png_image_finish_read(&decoder, &white, pixels.data(), 0, nullptr);
    }
    // Also needed when the size check fails: the header has been read by then, and
    // png_image_finish_read has not run to release the decoder.
    png_image_free(&decoder);
    if (!decoded) {
        error = libharuErrorText(HPDF_INVALID_PNG_IMAGE);
        return nullptr;
    }
    const HPDF_Image image =
        HPDF_LoadRawImageFromMem(handle, bytesOf(pixels), decoder.width, decoder.height, HPDF_CS_DEVICE_RGB, 8);
    if (image)
        image->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
    return image;
}
