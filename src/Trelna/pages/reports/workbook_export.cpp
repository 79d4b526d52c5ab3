/*
 * Saves one sheet as a workbook at a path the user picks, showing a message if the save fails and
 * otherwise offering to open the file.
 */
#include "Trelna/pages/reports/workbook_export.h"

#include "Trelna/pages/common/exported_file.h"
#include "Trelna/pages/common/messages.h"
#include "platform/system/files.h"

void exportWorkbook(wux_raw& window, CSheetor::worksheet sheet)
{
    // The title names the file, so it is read before the sheet is moved.
    const auto file =
        window.saveFile({L"Export Report to Microsoft Excel Workbook", {{L"xlsx", L"Microsoft Excel Workbook"}}},
                        pathText(safeFileName(sheet.title)));
    if (file.empty())
        return;
    CSheetor book;
    book.addSheet(std::move(sheet));
    if (std::wstring error; !book.saveBook(pathText(file), error))
        return showError(window, {L"Saving Workbook Failed", error});
    offerToOpen(window, L"workbook", file);
}
