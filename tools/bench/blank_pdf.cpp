#include "blank_pdf.h"

#include "Trelna/reports/documents/report_style.h"
#include "local_server/local_server.h"
#include "platform/system/fonts.h"

#include <hpdf.h>

void writeBlankPdf(const std::filesystem::path& file, const std::filesystem::path& logo, int pages)
{
    const HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
    HPDF_UseUTFEncodings(pdf);
    std::vector<const char*> fonts;
    for (const auto font : {reportStyle::regularFont, reportStyle::lightFont, dingbatFont})
        fonts.push_back(HPDF_LoadTTFontFromFile(pdf, findTypeface(font)->file().c_str(), HPDF_TRUE));
    for (int number = 0; number < pages; ++number) {
        const HPDF_Page page = HPDF_AddPage(pdf);
        HPDF_Page_BeginText(page);
        for (const char* font : fonts) {
            HPDF_Page_SetFontAndSize(page, HPDF_GetFont(pdf, font, "UTF-8"), 10);
            HPDF_Page_ShowText(page, "Report");
        }
        HPDF_Page_EndText(page);
        if (number == 0)
            HPDF_Page_DrawImage(page, HPDF_LoadJpegImageFromFile(pdf, logo.c_str()), 100, 100, 50, 50);
    }
    const bool saved = HPDF_SaveToFile(pdf, file.c_str()) == HPDF_OK;
    HPDF_Free(pdf);
    require(saved, L"The blank PDF file could not be written");
}
