/*
 * Shows message boxes, file and print dialogs, and notifications that stack in the corner of the
 * screen. Dialogs that belong to a frame go through runDialog(), which runs the dispatcher until
 * the user answers or a window closes. An unanswered dialog counts as refused: a question gives
 * No, a file dialog an empty path, and the print dialog no printer. Notifications keep nobody
 * waiting; the frame owns them, and they delete themselves after a time or on a click.
 */
#include "platform/resources/icon_painter.h"
#include "platform/system/files.h"
#include "platform/tovpub/qt_support.h"
#include "platform/wux/print_dialog.h"
#include "platform/wux/qt/application.h"
#include "platform/wux/qt/frame.h"
#include "platform/wux/qt/notification.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace libtov::wux {

namespace {

constexpr int iconSize = 32;
constexpr int margin = 14;
constexpr int textLeft = iconSize + 2 * margin;

Colour tintOf(int icon, std::optional<Colour> colour, const Theme& theme)
{
    switch (icon) {
    case icon::error: return colour.value_or(errorColour);
    case icon::success: return colour.value_or(successColour);
    case icon::attention: return colour.value_or(warningColour);
    default: return colour.value_or(theme.accent);
    }
}

/// False when the dialog was not answered, because its window closed or the program is quitting.
bool runDialog(Frame& frame, QDialog& dialog)
{
    // Cancelling is an answer too, so callers still look at the dialog's result. The slot holds a
    // reference to this variable, which is why it is disconnected before the function returns: the
    // dialog lives on in the caller.
    bool answered = false;
    const auto connection = QObject::connect(&dialog, &QDialog::finished, [&] {
        answered = true;
        dispatcher().wake();
    });
    frame.reveal();
    dialog.setPalette(frame.palette());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    // closings is copied at the start, so a closing counted while the dialog is up ends the wait.
    dispatcher().runUntil([&, closings = frame.closings] { return answered || frame.closings != closings; });
    QObject::disconnect(connection);
    dialog.hide();
    return answered;
}

QString patternOf(const fileType& type)
{
    return type.extension == L"*" ? "*" : "*." + toQt(type.extension);
}

QStringList filtersOf(const opensavefileParams& params)
{
    QStringList filters;
    for (const fileType& type : params.types)
        filters << toQt(type.description) + " (" + patternOf(type) + ")";
    return filters;
}

std::filesystem::path chosenFile(Frame& frame, QFileDialog& dialog)
{
    if (!runDialog(frame, dialog) || dialog.result() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0).toStdString();
}

bool hasKnownExtension(const std::filesystem::path& file, const std::vector<fileType>& types)
{
    // An empty list accepts any name. REPORT.PDF matches the extension pdf, as case is ignored.
    return types.empty() || std::ranges::any_of(types, [&](const fileType& type) {
               return type.extension == L"*" || toQt(file).endsWith("." + toQt(type.extension), Qt::CaseInsensitive);
           });
}

} // namespace

int wux_raw::msgBox(const msgBoxParams& params)
{
    const bool question = params.type == msgBoxType::yesNo;
    QMessageBox box{frame.get()};
    box.setWindowTitle(toQt(params.title));
    // Qt would otherwise guess the format and could take the text for markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(toQt(params.text));
    box.setFont(fontOf(params.font, theme()));
    box.setStandardButtons(question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    box.setDefaultButton(question ? QMessageBox::No : QMessageBox::Ok); // A stray Enter must not delete anything.
    if (params.icon != icon::none) {
        const QIcon glyph = iconOf(params.icon, tintOf(params.icon, params.colour, theme()));
        box.setIconPixmap(glyph.pixmap({iconSize, iconSize}, getDPIScale()));
    }

    const Scoped open{frame->openMessageBoxes, frame->openMessageBoxes + 1};
    // For a question, Escape, a closing window and No all give No; a box with just OK returns
    // msgBoxOk however it ended.
    const bool yes = runDialog(*frame, box) && box.standardButton(box.clickedButton()) == QMessageBox::Yes;
    return !question ? msgBoxOk : yes ? msgBoxYes : msgBoxNo;
}

bool wux_raw::messageBoxOpen() const
{
    return frame->openMessageBoxes > 0;
}

std::filesystem::path wux_raw::openFile(const opensavefileParams& params)
{
    QStringList filters = filtersOf(params);
    // With a single type the combined entry would only repeat it. Standing first, it is the one
    // selected at the start.
    if (filters.size() > 1) {
        QStringList patterns;
        for (const fileType& type : params.types)
            patterns << patternOf(type);
        filters.prepend("All supported files (" + patterns.join(' ') + ")");
    }
    QFileDialog dialog{frame.get(), toQt(params.title), QDir::homePath(), filters.join(";;")};
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosenFile(*frame, dialog);
}

std::filesystem::path wux_raw::saveFile(const opensavefileParams& params, Name suggestedName)
{
    const QStringList filters = filtersOf(params);
    QFileDialog dialog{frame.get(), toQt(params.title), QDir::homePath(), filters.join(";;")};
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!suggestedName.empty())
        dialog.selectFile(toQt(safeFileName(suggestedName)));
    Path file = chosenFile(*frame, dialog);
    if (file.empty() || hasKnownExtension(file, params.types))
        return file;

    // The dialog has only asked about replacing the name as it was typed.
    const auto chosenType = std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter()));
    // filters and params.types have the same order, so one index serves both, and an unmatched
    // filter falls back to the first. The list cannot be empty here, as hasKnownExtension() then
    // accepts any name. The typed name stays whole: with the type pdf, letter.v2 becomes
    // letter.v2.pdf.
    file += toPath(L"." + params.types[chosenType].extension);
    const std::wstring question = pathText(file.filename()) + L" already exists. Do you want to replace it?";
    if (isRegularFile(file) && msgBox({params.title, question, msgBoxType::yesNo, icon::attention}) != msgBoxYes)
        return {};
    return file;
}

void wux_raw::notX(const notParams& params)
{
    // The newest stands in the corner, and pushes the others up.
    auto* newest = new Notification{*frame, params};
    const QRect screen = frame->screen()->availableGeometry();
    newest->move(screen.bottomRight() - QPoint{newest->width() + margin, newest->height() + margin});
    // The new one is already a child of the frame and must be left out. The others rise by its
    // height plus a gap of 14 / 2 = 7.
    for (QObject* child : frame->children())
        if (auto* older = dynamic_cast<Notification*>(child); older && older != newest)
            older->move(older->x(), older->y() - newest->height() - margin / 2);
    newest->show();
}

Notification::Notification(Frame& frame, const notParams& params)
    : QWidget{&frame, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus},
      content{params}, tint{tintOf(params.icon, params.colour, frame.theme)},
      // The same few messages come again and again, and need not be laid out anew.
      title{TextBlock::of(toQt(params.title), fontOf({.size = 10, .bold = true}, frame.theme), {400, 40})},
      text{TextBlock::of(toQt(params.text), fontOf(params.font, frame.theme), {400, 400})}
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setPalette(frame.palette());
    // The words are painted, not held in child widgets, so a screen reader gets them from here.
    setAccessibleName(toQt(params.title));
    setAccessibleDescription(toQt(params.text));
    // The least size is 60 + 220 + 14 = 294 by 32 + 28 = 60. paintEvent() uses the same margins
    // and the same 4 pixels between title and text, and must change together with this.
    resize(textLeft + std::max({220, title.size().width(), text.size().width()}) + margin,
           std::max(iconSize, title.size().height() + 4 + text.size().height()) + 2 * margin);

    // A text of 100 characters stays for 4000 + 30 * 100 = 7000 milliseconds.
    const std::chrono::milliseconds readingTime{4000 + 30 * params.text.size()};
    QTimer::singleShot(readingTime, this, &QObject::deleteLater);
}

void Notification::paintEvent(QPaintEvent*)
{
    QPainter painter{this};
    paintBox(painter, rect(), palette().window().color(), palette().mid().color(), 0);
    painter.fillRect(0, 0, 3, height(), palette().highlight());
    if (content.icon != icon::none)
        paintIcon(painter, QRect{margin, margin, iconSize, iconSize}, content.icon, tint);
    const QRect box = rect().adjusted(textLeft, margin, -margin, -margin);
    title.paint(painter, box, Qt::AlignTop, palette().text().color());
    text.paint(painter, box.adjusted(0, title.size().height() + 4, 0, 0), Qt::AlignTop, palette().text().color());
}

void Notification::mousePressEvent(QMouseEvent*)
{
    // Hiding takes effect at once; deleting must wait until this handler has returned.
    hide();
    deleteLater();
}

} // namespace libtov::wux

namespace {

/// The window that a dialog of no particular window belongs to: the active one, or else any that is shown.
libtov::wux::Frame* frameInFront()
{
    libtov::wux::Frame* shown = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* frame = dynamic_cast<libtov::wux::Frame*>(widget); frame && frame->isVisible()) {
            if (frame->isActiveWindow())
                return frame;
            shown = shown ? shown : frame;
        }
    return shown;
}

} // namespace

Printer choosePrinter(int& copies)
{
    using namespace libtov::wux;
    application();
    auto device = std::make_shared<QPrinter>(QPrinter::HighResolution);
    if (QPrinterInfo::availablePrinterNames().isEmpty()) { // The file is then the only choice, and needs a name.
        device->setOutputFormat(QPrinter::PdfFormat);
        device->setOutputFileName(QDir::homePath() + "/print.pdf");
    }

    Frame* owner = frameInFront();
    QPrintDialog dialog{device.get(), owner};
    dialog.setOptions(QPrintDialog::PrintToFile | QPrintDialog::PrintShowPageSize);
    copies = 0;
    // runDialog() needs a frame. Without one exec() does the waiting, and the dialog's result
    // alone tells the outcome.
    const bool answered = owner ? runDialog(*owner, dialog) : (dialog.exec(), true);
    if (!answered || dialog.result() != QDialog::Accepted)
        return {};
    // The count goes to the caller and the device goes back to 1; otherwise a caller that repeats
    // the pages 3 times would get 9 copies. After a cancelled dialog copies stays 0.
    copies = device->copyCount();
    device->setCopyCount(1);
    return printerOf(std::move(device));
}
