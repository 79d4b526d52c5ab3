#pragma once

#include "platform/wux/qt/frame.h"
#include "support/windows/window_driver.h"

#include <QTreeView>

/// What a person sees of the program, and how they find things in it. For the driver's own sources.
namespace screen {

/// Throws a DriverError that ends with the description of the screen.
[[noreturn]] void giveUp(const std::string& reason);

/// The menu, dialog or window that takes input. Null when nothing is shown.
QWidget* frontOrNull();
QWidget& front();

/// The foremost window, under whatever dialog or menu is open.
wux::Frame& frame();

using Filter = std::function<bool(QWidget&)>;

template <class Kind>
bool is(QWidget& widget)
{
    return dynamic_cast<Kind*>(&widget);
}

QWidget& find(const Target& target, const char* kind, const Filter& filter);

template <class Kind>
Kind& find(const Target& target, const char* kind)
{
    return dynamic_cast<Kind&>(find(target, kind, is<Kind>));
}

/// An unnamed list is any list that passes the filter, if only one does.
QTreeView& findList(const Target& list, const std::string& wanted, const std::function<bool(QTreeView&)>& filter);
WindowDriver::Texts cellsOf(const QTreeView& list, int row);
int columnOf(const QTreeView& list, const std::string& caption); ///< -1 when there is none.
int rowOf(const QTreeView& list, const Target& row);             ///< -1 when there is none.

/// A caption as it is drawn: without the marks of shortcuts.
std::string plain(QString caption);

std::string readingOf(QWidget& widget);
bool shows(const std::string& text);
std::string describe();
WindowDriver::Texts layoutProblems();
QPixmap picture();

} // namespace screen
