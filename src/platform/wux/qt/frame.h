#pragma once

#include "platform/system/failure.h"
#include "platform/wux/qt/control.h"
#include "platform/wux/window.h"

#include <QPointer>
#include <map>

class QMenu;
class QTimer;

namespace libtov::wux {

struct PageData {
    std::wstring name;
    pageProcedure procedure;
    QWidget* widget = nullptr; ///< Covers the whole window.
    std::vector<Control*> controls;
    std::map<int, Control*> byId;
    std::vector<Rect> blocks; ///< Areas whose controls are read before those beside them.

    Control* tabStrip = nullptr;
    int shownTab = 0;
    int tabBeingFilled = -1;
};

/// The widget behind a wux_raw: it holds the pages, draws the caption and the status bar, and moves the focus.
class Frame : public QWidget {
public:
    static constexpr int captionHeight = 30;

    Frame(wux_raw& owner, const WindowParams& params, Frame* parent);
    ~Frame() override;

    // Life

    void run(int startId, int shutdownId);
    void reveal();
    void conceal();
    void markClosed();
    void requestClose();
    void holdOpen(int change);
    bool stillWants(const Command& command);
    void handle(Command& command);

    // Pages

    PageData* findPage(const std::wstring& name);
    PageData& addPage(const std::wstring& name, pageProcedure procedure);
    PageData& currentPage() { return *history.back(); }
    void showPage(PageData& page);
    void layOut();
    /// Where a page's controls lie: between the caption and the status bar.
    QRect pageArea() const { return rect().adjusted(0, captionHeight, 0, -statusBarHeight); }

    // Controls

    /// Makes a control of its record and puts it on the page. Null when there is no such page.
    template <class Kind, class Record>
    Kind* add(const std::wstring& pageName, const Record& record)
    {
        PageData* page = findPage(pageName);
        if (!page)
            return nullptr;
        auto* control = new Kind{record};
        if constexpr (requires { record.font; })
            control->setFont(fontOf(record.font, theme));
        if constexpr (requires { record.tooltip; })
            control->tooltip = toQt(record.tooltip);
        adopt(*page, *control, record.id, record.rect, record.resize);
        return control;
    }

    Control* find(const std::wstring& page, int id);

    /// Calls `use`, which may give a bool, with the control if it is of that kind. The control sends nothing meanwhile.
    template <class Kind, class Use>
    bool with(const std::wstring& page, int id, std::wstring& error, Use use)
    {
        auto* control = dynamic_cast<Kind*>(find(page, id));
        if (!control)
            return fail(error, L"The page \"" + page + L"\" has no such control: " + std::to_wstring(id));
        const Scoped quiet{control->muted, true};
        if constexpr (std::is_void_v<decltype(use(*control))>) {
            use(*control);
            return true;
        } else {
            return use(*control);
        }
    }

    /// Brings the widget in line with the control's flags.
    void refresh(Control& control);

    /// Those of the current page in reading order, then those of the common area.
    std::vector<Control*> visibleControls();

    /// Clicks the enabled image of the current page or the common area that answers to the key. False if none does.
    bool clickImage(imageKey key);

    /// A menu whose items send their ids as commands of the page.
    QMenu* makeMenu(QWidget& parent, const std::wstring& page, const std::vector<contextMenuItem>& items);

    wux_raw& owner;
    const Theme theme;
    std::vector<PageData*> history;
    std::map<int, QTimer*> timers;
    int closeId = 0;
    int statusBarHeight = 0;
    int quitPreventions = 0;
    int openMessageBoxes = 0;
    int closings = 0; ///< A dialog ends when this changes.
    bool resizable = false;
    bool wantsToBeSeen = true;
    bool running = false;
    bool closed = false;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    // The frame holds the focus between its controls' turns, and draws nothing that shows it: Qt would draw the whole
    // window again each time.
    void focusInEvent(QFocusEvent*) override {}
    void focusOutEvent(QFocusEvent*) override {}

private:
    void adopt(PageData& page, Control& control, int id, const Rect& rect, const onResize& rule);
    void enterPage();
    void fit(QWidget& page) const;
    Qt::Edges edgesAt(QPoint point) const;

    std::map<std::wstring, PageData> pages;
    QPointer<QWidget> focusBeforeDisabling;
    std::vector<QPointer<QWidget>> concealedDialogs;
    bool pressedCaption = false;
};

/// Gives each control a name for screen readers: its label, caption or tooltip.
void nameControls(const PageData& page);

} // namespace libtov::wux
