/*
 * Makes printer handles for the system's default printer, for a PDF file that each job rewrites,
 * and for a device that a dialog has set up. Only printerOf() fills `bound`, and PageCanvas goes
 * by that to choose between a job of its own and one added to an open file.
 */
#include "platform/tovpub/printer.h"

#include "platform/system/files.h"
#include "platform/tovpub/bound_printer.h"
#include "platform/tovpub/qt_support.h"

#include <QPrinterInfo>

Printer Printer::systemDefault()
{
    ensureApplication();
    Printer printer;
    if (const QPrinterInfo info = QPrinterInfo::defaultPrinter(); !info.isNull())
        printer.device = std::make_shared<QPrinter>(info, QPrinter::HighResolution);
    return printer;
}

Printer Printer::toPdfFile(const std::filesystem::path& file, int dotsPerInch, double unprintableBorder)
{
    ensureApplication();
    Printer printer;
    printer.device = std::make_shared<QPrinter>();
    printer.device->setOutputFormat(QPrinter::PdfFormat);
    printer.device->setOutputFileName(toQt(pathText(file)));
    printer.device->setResolution(dotsPerInch);
    // A border of 5 leaves 200 by 287 mm to draw on.
    printer.device->setPageLayout(
        {QPageSize{QPageSize::A4}, QPageLayout::Portrait, QMarginsF{} + unprintableBorder, QPageLayout::Millimeter});
    return printer;
}

Printer printerOf(std::shared_ptr<QPrinter> device)
{
    Printer printer;
    // `device` must not be null.
    if (device->outputFormat() == QPrinter::PdfFormat)
        printer.bound = std::make_shared<Printer::Bound>(device);
    printer.device = std::move(device);
    return printer;
}
