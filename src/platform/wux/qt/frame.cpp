/*
 * Implements a frameless window that paints its own bands and border and holds controls on pages,
 * with a common area under the empty name. run shows the window and serves the dispatcher until
 * closed is set; on the way stillWants checks a queued command and handle passes it to its page's
 * procedure. adopt places a control, refresh settles whether it is visible and enabled, and layOut
 * moves it as the window changes size. history keeps pointers into pages, so the entries of pages
 * must stay where they are.
 */
#include "platform/wux/qt/frame.h"

#include "platform/resources/icon_painter.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace libtov::wux {

namespace {

QRect geometryAt(const Control& control, QSize window)
{
    // The place is worked out from the original rectangle each time, so roundings do not add up
    // over many resizes. With the window 100 wider, moveRight 50 and wider 50, the left side moves
    // by 50 and the right by 100, which makes the control 50 wider.
    const QSize change = window - control.baseline;
    const onResize& rule = control.onResizing;
    const auto x = [&](int percent) { return change.width() * percent / 100; };
    const auto y = [&](int percent) { return change.height() * percent / 100; };
    return toQt(control.home)
        .adjusted(x(rule.moveRight), y(rule.moveDown), x(rule.moveRight + rule.wider), y(rule.moveDown + rule.taller));
}

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    // The corners are tested first, because a corner also contains a left or right edge and would
    // pass the test for those below.
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge))
        return Qt::SizeHorCursor;
    return edges ? Qt::SizeVerCursor : Qt::ArrowCursor;
}

bool takesFocus(Control* control)
{
    return control->widget().isEnabled() && control->widget().focusPolicy() & Qt::TabFocus;
}

QString labelOf(Control& control)
{
    QString name;
    int nearest = INT_MAX;
    for (Control* label : control.page->controls) {
        // A label on a tab names controls of that tab only; one with a negative tab can name
        // controls on any.
        if (!label->isLabel() || label->caption().isEmpty() || (label->tab >= 0 && label->tab != control.tab))
            continue;
        // A label without a distance counts as INT_MAX, which is never below the nearest, so it
        // cannot give the name. Of two equally near labels the first stays.
        const int distance = labelDistance(toQt(label->home), toQt(control.home)).value_or(INT_MAX);
        if (distance < nearest) {
            nearest = distance;
            name = label->caption();
        }
    }
    return name;
}

} // namespace

void nameControls(const PageData& page)
{
    for (Control* control : page.controls) {
        QWidget& widget = control->widget();
        if (control->isLabel())
            continue;
        const auto* button = qobject_cast<QAbstractButton*>(&widget);
        // A plain button goes by its own caption, and not by a label that happens to stand near.
        // Other controls take the label first, then the caption, then the tooltip.
        QString name = button && !button->isCheckable() ? QString{} : labelOf(*control);
        for (const QString& other : {control->caption(), control->tooltip})
            name = name.isEmpty() ? other : name;
        // Each change is announced to assistive technology, which a page entered again need not hear.
        if (widget.accessibleName() != name)
            widget.setAccessibleName(name);
        if (widget.accessibleDescription() != control->tooltip)
            widget.setAccessibleDescription(control->tooltip);
    }
}

Frame::Frame(wux_raw& owner, const WindowParams& params, Frame* parent)
    : QWidget{parent, (parent ? Qt::Dialog : Qt::Window) | Qt::FramelessWindowHint}, owner{owner}, theme{params.theme}
{
    setWindowTitle(toQt(params.title));
    setPalette(paletteOf(theme));
    setFont(fontOf({}, theme));
    // Without this the window would get no HoverMove, on which event relies for the cursor shape
    // at its edges.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::ClickFocus);

    // Keys that stand for images of the page's header, whatever control has the focus.
    for (const auto& [keys, key] : {std::pair{QKeySequence{Qt::ALT | Qt::Key_Left}, imageKey::back},
                                    {QKeySequence{Qt::Key_Back}, imageKey::back},
                                    {QKeySequence{Qt::Key_F5}, imageKey::refresh}}) {
        auto* shortcut = new QShortcut{keys, this};
        connect(shortcut, &QShortcut::activated, this, [this, key] { clickImage(key); });
    }

    // The common area's controls are the frame's own children, and lie above every page.
    pages[L""] = {L"", params.procedure, this};
    // A window without a title starts with the common area as its page, and that page's widget is
    // the frame itself. It must not be shown here, as reveal does that later.
    history.push_back(params.title.empty() ? &pages[L""] : &addPage(params.title, params.procedure));
    if (currentPage().widget != this)
        currentPage().widget->show();
}

Frame::~Frame()
{
    // A field that loses the focus as it is destroyed must not send anything.
    for (auto& [name, page] : pages)
        for (Control* control : page.controls)
            control->muted = true;
    // Waiting commands hold a bare pointer to this window, which the dispatcher would follow after
    // its end.
    dispatcher().forget([this](const Command& command) { return command.window == this; });
}

void Frame::run(int startId, int shutdownId)
{
    // The handler that opened this window waits for it, so input to the other windows is held off
    // as well. The modality has to be set before the window is shown.
    if (dispatcher().inHandler())
        setWindowModality(Qt::ApplicationModal);
    running = true;
    enterPage();
    // The start handler runs ahead of reveal, so it can fill the window before this function shows
    // it.
    if (startId != 0)
        dispatcher().run({.window = this, .id = startId});
    reveal();
    dispatcher().runUntil([this] { return closed; });

    // The loop also ends when the dispatcher is quitting, and then nothing need have closed the
    // window or stopped its timers yet.
    markClosed();
    // Run directly and not posted, since stillWants turns down the commands of a closed window.
    if (shutdownId != 0)
        dispatcher().run({.window = this, .id = shutdownId});
    running = false;
    hide();
}

void Frame::reveal()
{
    // Before run has set running this does nothing, and a window already on the screen is not
    // activated again.
    if (running && wantsToBeSeen && !closed && !isVisible()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        activateWindow();
        for (QWidget* dialog : std::exchange(concealedDialogs, {}))
            if (dialog)
                dialog->show();
    }
}

// Qt would leave the window's forms, dialogs and menus on the screen.
void Frame::conceal()
{
    for (QWidget* child : findChildren<QWidget*>()) {
        if (!child->isWindow() || !child->isVisible())
            continue;
        // Only modal dialogs are remembered for reveal to bring back; an open menu is simply gone.
        if (child->isModal())
            concealedDialogs.emplace_back(child);
        child->hide();
    }
    hide();
}

void Frame::markClosed()
{
    closed = true;
    ++closings;
    for (const auto& [id, timer] : timers)
        timer->stop();
    // The loops of forms opened from this window are nested inside its own, so they have to end
    // before it can return. The call repeats itself for their forms in turn.
    for (QObject* child : children())
        if (auto* form = dynamic_cast<Frame*>(child); form && form->running)
            form->markClosed();
    // The loop may be asleep waiting for events and would not notice by itself that it is done.
    dispatcher().wake();
}

void Frame::requestClose()
{
    // With a closeId the window's own handler decides about closing. The id also goes in as the
    // control, so stillWants drops the command while that control is disabled.
    if (closeId != 0)
        dispatcher().post({.window = this, .id = closeId, .control = closeId});
    else
        owner.close();
}

void Frame::holdOpen(int change)
{
    // A count and not a flag, so that of two overlapping tasks the first to end does not release
    // the controls. It does not fall below 0.
    quitPreventions = std::max(0, quitPreventions + change);
    for (const PageData* page : {&pages[L""], history.front()})
        for (Control* control : page->controls)
            if (control->disabledWhileBusy)
                refresh(*control);
}

bool Frame::stillWants(const Command& command)
{
    // A tick needs nothing but an open window, whichever page is in front.
    if (closed || command.tick)
        return !closed;
    // Judged when the command's turn comes, not when it was posted: a second click on a button
    // that the first click's handler disabled is dropped, as is a command from a page since left.
    // A command whose control is not found passes on the page alone.
    Control* control = find(command.page, command.control);
    return (command.page.empty() || command.page == currentPage().name) && (!control || control->widget().isEnabled());
}

void Frame::handle(Command& command)
{
    // The procedure gets an untyped pointer to the value inside the variant, or null when there is
    // none. It points into the command and must not be kept beyond the call.
    const auto address = []<class Value>(Value& value) -> void* {
        return std::is_same_v<Value, std::monostate> ? nullptr : &value;
    };
    if (const pageProcedure& procedure = pages.at(command.page).procedure)
        procedure(owner, command.id, std::visit(address, command.parameter));
}

PageData* Frame::findPage(const std::wstring& name)
{
    const auto found = pages.find(name);
    return found == pages.end() ? nullptr : &found->second;
}

PageData& Frame::addPage(const std::wstring& name, pageProcedure procedure)
{
    auto* widget = new QWidget{this};
    widget->hide();
    // The page goes beneath the common controls, which are its siblings. It covers the whole
    // window, so coordinates mean the same on a page as on the frame.
    widget->lower();
    fit(*widget);
    return pages[name] = {name, std::move(procedure), widget};
}

void Frame::showPage(PageData& page)
{
    if (&page == &currentPage())
        return;
    // The focus is taken to the frame before the old page is hidden, or the toolkit would pass it
    // to some other control and enterPage would leave it there.
    setFocus();
    if (currentPage().widget != this)
        currentPage().widget->hide();
    // Going to a page already in the history drops it and all that came after, then adds it again:
    // A, B, C and a return to B leave A, B. A new page is simply added.
    history.erase(std::ranges::find(history, &page), history.end());
    history.push_back(&page);
    page.widget->show();
    enterPage();
}

// A form is ready for typing when it appears.
void Frame::enterPage()
{
    nameControls(currentPage());
    nameControls(pages[L""]);
    // A control that already has the focus keeps it.
    if (focusWidget() && focusWidget() != this)
        return;
    setFocus();
    for (Control* control : visibleControls()) {
        auto* edit = qobject_cast<QLineEdit*>(&control->widget());
        if (edit && control->page == &currentPage() && edit->isEnabled() && !edit->isReadOnly())
            return edit->setFocus(Qt::TabFocusReason); // selects the text, so that typing replaces it
    }
}

void Frame::layOut()
{
    for (auto& [name, page] : pages) {
        if (page.widget != this)
            fit(*page.widget);
        // Hidden pages are laid out too, so that they are in place when they are shown.
        for (Control* control : page.controls)
            control->widget().setGeometry(geometryAt(*control, size()));
    }
}

// A page that appears or goes would otherwise have the whole window drawn again, the caption and the status bar
// with it, though only its own area changes.
void Frame::fit(QWidget& page) const
{
    page.resize(size());
    page.setMask(pageArea());
}

void Frame::adopt(PageData& page, Control& control, int id, const Rect& rect, const onResize& rule)
{
    control.id = id;
    control.frame = this;
    control.page = &page;
    control.home = rect;
    // The rectangle is taken to fit the window as it is now, and geometryAt measures growth from
    // this size.
    control.baseline = size();
    control.onResizing = rule;
    control.tab = page.tabBeingFilled;
    page.controls.push_back(&control);
    // A control with id 0 is kept in the list but cannot be found by find.
    if (id != 0)
        page.byId[id] = &control;

    QWidget& widget = control.widget();
    // A new parent hides the widget; refresh below makes it visible again if it should be.
    widget.setParent(page.widget);
    widget.setGeometry(toQt(rect));
    widget.setToolTip(plainTooltip(control.tooltip));
    refresh(control);
    control.muted = false;
}

Control* Frame::find(const std::wstring& pageName, int id)
{
    // The named page goes before the common area, so its control is the one found when both use
    // the same id.
    for (const PageData* page : {findPage(pageName), findPage({})})
        if (page && page->byId.contains(id))
            return page->byId.at(id);
    return nullptr;
}

void Frame::refresh(Control& control)
{
    QWidget& widget = control.widget();
    const bool visible = control.shown && (control.tab < 0 || control.tab == control.page->shownTab);
    // The wish in control.enabled is kept apart from the busy state, so a control that was
    // disabled before a task stays disabled after it.
    const bool enabled = control.enabled && !(control.disabledWhileBusy && quitPreventions > 0);

    // Qt would pass the focus on, and the next key would go to a stranger. It waits here for the control's return.
    if (!(visible && enabled) && focusWidget() && widget.isAncestorOf(focusWidget())) {
        focusBeforeDisabling = focusWidget();
        setFocus();
    }
    widget.setEnabled(enabled);
    widget.setVisible(visible);
    // The focus goes back only while the frame still holds it, so a user who has moved to another
    // field is not pulled away. isVisibleTo also works while the window itself is not yet shown.
    if (focusWidget() == this && focusBeforeDisabling && widget.isAncestorOf(focusBeforeDisabling) && enabled &&
        widget.isVisibleTo(this))
        std::exchange(focusBeforeDisabling, nullptr)->setFocus();
}

std::vector<Control*> Frame::visibleControls()
{
    std::vector<Control*> controls = currentPage().controls;
    sortInReadingOrder(controls);
    for (const Rect& block : currentPage().blocks)
        gatherBlock(controls, block);
    // A copy, so that sorting leaves the common area's own order alone. When the common area is
    // itself the current page, it is not added a second time.
    if (auto common = pages[L""].controls; currentPage().widget != this) {
        sortInReadingOrder(common);
        controls.insert(controls.end(), common.begin(), common.end());
    }
    // isHidden is true of widgets hidden on their own account, whereas isVisible would be false
    // for all of them before the window is shown, and enterPage runs earlier than that.
    std::erase_if(controls, [](Control* control) { return control->widget().isHidden(); });
    return controls;
}

QMenu* Frame::makeMenu(QWidget& parent, const std::wstring& page, const std::vector<contextMenuItem>& items)
{
    auto* menu = new QMenu{&parent};
    QPalette colours = palette();
    colours.setColor(QPalette::Highlight, blend(toQt(theme.background), toQt(theme.accent), 16));
    colours.setColor(QPalette::HighlightedText, toQt(theme.text));
    menu->setPalette(colours);

    // The click that opens the menu may start a query, so what is enabled changes while the menu is open.
    auto* watch = new QTimer{menu};
    connect(menu, &QMenu::aboutToShow, watch, [watch] { watch->start(50); });
    connect(menu, &QMenu::aboutToHide, watch, &QTimer::stop);

    for (const contextMenuItem& item : items) {
        if (item.id == menuSeparator.id) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(withoutShortcut(item.label));
        if (item.icon != icon::none)
            action->setIcon(iconOf(item.icon, theme.accent));
        action->setFont(fontOf({.bold = item.isDefault}, theme));
        // An item follows the control with the same id, and one without such a control stays
        // enabled. Page and id are captured by value, because the menu outlives the list of items
        // passed in.
        const auto follow = [this, action, page, id = item.id] {
            const Control* twin = find(page, id);
            action->setEnabled(!twin || twin->enabled);
        };
        connect(menu, &QMenu::aboutToShow, action, follow);
        connect(watch, &QTimer::timeout, action, follow);
        connect(action, &QAction::triggered, this, [this, page, id = item.id] {
            // The id stands for the control as well, so stillWants checks the matching control
            // again when the command's turn comes.
            dispatcher().post({this, page, id, id});
        });
    }
    return menu;
}

Qt::Edges Frame::edgesAt(QPoint point) const
{
    constexpr int grip = 5;
    Qt::Edges edges;
    // A maximized or fixed window has no edges to drag. Otherwise the outer 5 pixels count, and
    // near a corner two flags are set together: at a width of 400, x from 395 on is the right
    // edge.
    if (resizable && !isMaximized()) {
        edges.setFlag(Qt::LeftEdge, point.x() < grip);
        edges.setFlag(Qt::RightEdge, point.x() >= width() - grip);
        edges.setFlag(Qt::TopEdge, point.y() < grip);
        edges.setFlag(Qt::BottomEdge, point.y() >= height() - grip);
    }
    return edges;
}

bool Frame::event(QEvent* event)
{
    if (event->type() == QEvent::HoverMove) {
        const QPoint point = static_cast<QHoverEvent*>(event)->position().toPoint();
        setCursor(cursorFor(edgesAt(point)));
        // Moving or sizing the window leaves the cursor in its field.
        setFocusPolicy(edgesAt(point) || point.y() < captionHeight ? Qt::NoFocus : Qt::ClickFocus);
    }
    return QWidget::event(event);
}

void Frame::paintEvent(QPaintEvent* event)
{
    QPainter painter{this};
    const QColor band = blend(toQt(theme.background), toQt(theme.accent), 7);
    painter.fillRect(0, 0, width(), captionHeight, band);
    painter.fillRect(0, height() - statusBarHeight, width(), statusBarHeight, band);
    // A control that repaints inside the border leaves it out. Its square corners need no smoothing.
    // Filled as four lines, which the raster engine fills directly where it would stroke a pen's outline.
    if (!isMaximized() && !rect().adjusted(1, 1, -1, -1).contains(event->rect())) {
        const QColor border = blend(toQt(theme.line), toQt(theme.accent), 40);
        for (const QRect& edge : {QRect{0, 0, width(), 1}, QRect{0, height() - 1, width(), 1}, QRect{0, 0, 1, height()},
                                  QRect{width() - 1, 0, 1, height()}})
            painter.fillRect(edge, border);
    }
}

void Frame::resizeEvent(QResizeEvent*)
{
    layOut();
}

void Frame::closeEvent(QCloseEvent* event)
{
    // Ignored, so that the toolkit does not hide the window by itself; run hides it once its loop
    // has ended.
    event->ignore();
    requestClose();
}

void Frame::mousePressEvent(QMouseEvent* event)
{
    const bool left = event->button() == Qt::LeftButton;
    const Qt::Edges edges = edgesAt(event->pos());
    // The top edge lies within the caption's height, so a press there resizes and does not prepare
    // a move.
    pressedCaption = left && !edges && event->pos().y() < captionHeight;
    if (left && edges)
        windowHandle()->startSystemResize(edges);
}

// The move starts only now, because the window manager would swallow the second click of a double click.
void Frame::mouseMoveEvent(QMouseEvent* event)
{
    // The exchange starts one move for a press, however many mouse moves follow.
    if (std::exchange(pressedCaption, false) && event->buttons() & Qt::LeftButton)
        windowHandle()->startSystemMove();
}

void Frame::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The exclusive or turns maximizing on and off and leaves the other state bits alone.
    if (resizable && event->pos().y() < captionHeight)
        setWindowState(windowState() ^ Qt::WindowMaximized);
}

void Frame::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return QWidget::keyPressEvent(event);
    // Enter clicks the focused button before it considers the default one. A check box or other
    // checkable button does not take it, so there the default button is clicked.
    if (auto* focused = qobject_cast<QAbstractButton*>(focusWidget()); focused && !focused->isCheckable())
        return focused->click();
    for (Control* control : visibleControls())
        if (auto* button = qobject_cast<QPushButton*>(&control->widget()); button && button->isDefault())
            return button->click();
}

bool Frame::focusNextPrevChild(bool next)
{
    std::vector<Control*> stops = visibleControls();
    std::erase_if(stops, std::not_fn(takesFocus));
    // Reports the key as dealt with, so that the toolkit does not look for a stop of its own.
    if (stops.empty())
        return true;
    if (!next)
        std::ranges::reverse(stops);
    // isAncestorOf is true of the widget itself and of its inner parts, such as the line edit
    // inside a combo box.
    auto stop =
        std::ranges::find_if(stops, [this](Control* control) { return control->widget().isAncestorOf(focusWidget()); });
    // Past the last stop, or with the focus on none of them, it starts again at the first.
    // Shift+Tab runs through the reversed list: with A, B, C it goes from A to C.
    if (stop == stops.end() || ++stop == stops.end())
        stop = stops.begin();
    // Styles read this flag to decide whether to draw a focus frame.
    setAttribute(Qt::WA_KeyboardFocusChange);
    (*stop)->widget().setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace libtov::wux
