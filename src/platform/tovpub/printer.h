#pragma once

#include <filesystem>
#include <memory>

class QPrinter;

/// A handle to a printer with its paper and settings, or to none. Copies share the printer, which takes one job at a
/// time.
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

    std::shared_ptr<QPrinter> device;
};
