#pragma once

#include <filesystem>
#include <memory>

class QPrinter;

/// A handle to a printer with its paper and settings, or to none. Copies share the printer, which takes one job at a
/// time.
///
/// A PDF file that the print dialog chose is a printer as paper is: each job goes into it after those before, and the
/// file is complete once every copy of the printer has gone.
class Printer {
public:
    Printer() = default;

    /// None when the system has no default printer.
    static Printer systemDefault();

    /// An A4 printer each of whose jobs replaces a PDF file.
    static Printer toPdfFile(const std::filesystem::path& file, int dotsPerInch = 600, double unprintableBorder = 0);

    explicit operator bool() const { return device != nullptr; }

private:
    friend class PageCanvas;
    friend Printer printerOf(std::shared_ptr<QPrinter> device);

    struct Bound; ///< The open file of a PDF printer that takes every job.

    std::shared_ptr<QPrinter> device;
    std::shared_ptr<Bound> bound;
};
