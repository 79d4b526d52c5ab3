/*
 * Builds a vertical strip of tabs and remembers which one a page shows. The strip and its page
 * share two indexes: shownTab is the selected tab, and tabBeingFilled moves to the newest tab with
 * addTab, until endTabs sets it to -1. Every change of selection ends in select, which refreshes
 * the page's controls; a user's click or arrow key gets there through choose, which also sends a
 * command.
 */
#include "platform/wux/qt/frame.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace libtov::wux {

namespace {

class Tab : public QAbstractButton {
public:
    Tab(QWidget& strip, const std::wstring& caption) : QAbstractButton{&strip}, caption{toQt(caption)}
    {
        // Qt would read an ampersand in a button's text as a shortcut mark. The caption member
        // keeps the text as given, for painting and for showTab's search.
        setText(withoutShortcut(caption));
        setCheckable(true);
        // Siblings uncheck one another, so select only has to check the new tab.
        setAutoExclusive(true);
        // The strip holds the keyboard focus for its tabs, which is why paintEvent asks the
        // parent.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }

    QRect captionBox() const { return rect().adjusted(12, 0, -4, 0); }

    const QString caption;

private:
    void paintEvent(QPaintEvent*) override
    {
        const QColor accent = palette().highlight().color();
        const bool focused = isChecked() && parentWidget()->hasFocus();
        QPainter painter{this};
        if (isChecked() || underMouse())
            paintBox(painter, rect(), blend(palette().window().color(), accent, isChecked() ? 12 : 5),
                     focused ? accent : Qt::transparent);
        if (isChecked())
            paintBox(painter, QRect{0, 6, 3, height() - 12}, accent, Qt::transparent, 1.5);
        paintText(painter, captionBox(), caption, isChecked() ? accent.darker(125) : palette().text().color());
    }
};

class TabStrip : public ControlOf<QWidget> {
public:
    explicit TabStrip(const TabControl&) { setFocusPolicy(Qt::TabFocus); }

    void addTab(const std::wstring& caption, const std::wstring& hint)
    {
        const int index = static_cast<int>(tabs.size());
        Tab* tab = tabs.emplace_back(new Tab{*this, caption});
        tab->setToolTip(plainTooltip(toQt(hint)));
        tab->setAccessibleDescription(toQt(hint));
        tab->setChecked(index == page->shownTab);
        // A child added to a parent that is already visible stays hidden until it is shown.
        tab->show();
        connect(tab, &QAbstractButton::clicked, [this, index] { choose(index); });
        page->tabBeingFilled = index;
        arrange();
    }

    // Sends no command, unlike choose. With duplicate captions the first tab wins.
    bool showTab(const std::wstring& caption)
    {
        const auto found = std::ranges::find(tabs, toQt(caption), &Tab::caption);
        if (found != tabs.end())
            select(static_cast<int>(found - tabs.begin()));
        return found != tabs.end();
    }

    QString reading() const override { return tabs.empty() ? QString{} : tabs[page->shownTab]->caption; }

    bool clipped() const override
    {
        return std::ranges::any_of(tabs, [this](Tab* tab) {
            return TextBlock{tab->caption, font(), tab->captionBox().size()}.clipped();
        });
    }

    // childrenRect is in the strip's own coordinates; the shift puts it in those of the parent.
    QRect ink() override { return childrenRect().translated(pos()); }

private:
    void select(int index)
    {
        page->shownTab = index;
        tabs[index]->setChecked(true);
        for (Control* control : page->controls)
            frame->refresh(*control);
    }

    void choose(int index)
    {
        // The selection does not wrap: Up on tab 0 asks for -1 and is dropped. Choosing the shown
        // tab again sends nothing.
        if (index < 0 || index >= std::ssize(tabs) || index == page->shownTab)
            return;
        select(index);
        send();
    }

    void arrange()
    {
        // Three tabs in a height of 200 get min(32, 66) = 32 each; ten get 20, drawn 18 high with
        // a gap of 2. The inner max avoids a division by zero while there are no tabs.
        const int pitch = std::min<int>(32, height() / std::max<int>(1, std::ssize(tabs)));
        for (int index = 0; index < std::ssize(tabs); ++index)
            tabs[index]->setGeometry(0, index * pitch, width() - 6, pitch - 2);
    }

    void resizeEvent(QResizeEvent*) override { arrange(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter{this}.fillRect(width() - 1, 0, 1, height(), blend(background(), lineColour(), 60));
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
            choose(page->shownTab + (event->key() == Qt::Key_Up ? -1 : 1));
        else
            event->ignore();
    }

    std::vector<Tab*> tabs;
};

TabStrip* stripOf(Frame& frame, const std::wstring& pageName)
{
    // Null for an unknown page. The cast relies on addTabControl having stored a TabStrip.
    const PageData* page = frame.findPage(pageName);
    return page ? static_cast<TabStrip*>(page->tabStrip) : nullptr;
}

} // namespace

void wux_raw::addTabControl(Name page, const TabControl& tabs)
{
    if (auto* strip = frame->add<TabStrip>(page, tabs))
        strip->page->tabStrip = strip;
}

void wux_raw::addTab(Name page, Name caption, Name tooltip)
{
    if (TabStrip* strip = stripOf(*frame, page))
        strip->addTab(caption, tooltip);
}

void wux_raw::endTabs(Name page)
{
    if (PageData* found = frame->findPage(page))
        found->tabBeingFilled = -1;
}

bool wux_raw::showTab(Name page, Name caption)
{
    TabStrip* strip = stripOf(*frame, page);
    return strip && strip->showTab(caption);
}

std::wstring wux_raw::getSelectedTab(Name page) const
{
    const TabStrip* strip = stripOf(*frame, page);
    return strip ? strip->reading().toStdWString() : L"";
}

} // namespace libtov::wux
