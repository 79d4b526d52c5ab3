/*
 * Provides push buttons, on-off toggles, radio button selectors and star ratings, with the wux_raw
 * calls that add, read and set them. Where a control has a state, a user's action changes it
 * before the command is posted, so a program that handles the command reads the new state. Push
 * buttons and toggles listen to clicked, which setChecked() does not raise. Selectors and stars
 * report from code that the user's and the program's changes share, and there Control::muted
 * decides whether a command goes out.
 */
#include "platform/wux/qt/frame.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <numbers>

namespace libtov::wux {

namespace {

class ButtonControl : public ControlOf<QPushButton> {
public:
    explicit ButtonControl(const Button& record) : label{toQt(record.caption)}
    {
        setText(withoutShortcut(record.caption));
        setAutoDefault(false);
        setDefault(record.isDefault);
        connect(this, &QPushButton::clicked, [this] { send(); });
    }

    // The words as given, since text() holds them in the form that withoutShortcut() made for Qt.
    QString caption() const override { return label; }
    bool clipped() const override { return TextBlock{label, font(), size() - QSize{6, 2}}.clipped(); }

private:
    QString label;
};

class ToggleControl : public ControlOf<QAbstractButton> {
public:
    explicit ToggleControl(const ToggleButton& record) : record{record}
    {
        setCheckable(true);
        setChecked(record.on);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, [this](bool on) { send(on); });
    }

    QString caption() const override { return toQt(isChecked() ? record.onCaption : record.offCaption); }

    bool clipped() const override
    {
        const auto cut = [this](const std::wstring& text) {
            return TextBlock{toQt(text), font(), captionBox().size()}.clipped();
        };
        // Both captions are measured, because a click swaps them without a new layout.
        return cut(record.onCaption) || cut(record.offCaption);
    }

private:
    static constexpr int trackWidth = 32;

    QRect captionBox() const { return rect().adjusted(trackWidth + 6, 0, 0, 0); }

    void paintEvent(QPaintEvent*) override
    {
        const int side = std::min(16, height());
        const QRect track{0, (height() - side) / 2, trackWidth, side};
        const QRect knob{isChecked() ? trackWidth - side : 0, track.top(), side, side};
        QPainter painter{this};
        paintBox(painter, track, isChecked() ? accent() : lineColour(), showsFocus() ? textColour() : Qt::transparent,
                 side / 2.0);
        paintBox(painter, knob.adjusted(2, 2, -2, -2), background(), Qt::transparent, side / 2.0);
        paintText(painter, captionBox(), caption(), textColour());
    }

    ToggleButton record;
};

class SelectorControl : public ControlOf<QWidget> {
public:
    explicit SelectorControl(const Selector& record)
    {
        setFocusPolicy(Qt::TabFocus);
        for (const selectorItem& item : record.items)
            group.addButton(new QRadioButton{withoutShortcut(item.label), this}, item.id);
        // An unknown selected id falls back to the first item. This runs before the connection
        // below, so the initial choice posts nothing.
        if (!select(record.selected) && !record.items.empty())
            select(record.items.front().id);
        // A change raises this twice, off for the old button and on for the new. The item's id
        // becomes the command and the selector's own id the control; the latter is read at each
        // signal, because the constructor does not set it.
        connect(&group, &QButtonGroup::idToggled, [this](int item, bool on) {
            if (on)
                sendAs(item, id);
        });
    }

    bool select(int item)
    {
        QAbstractButton* button = group.button(item);
        if (button)
            button->setChecked(true);
        return button;
    }

    QString reading() const override
    {
        // Undoes the doubled ampersand that keeps Qt from taking it as a shortcut mark.
        return group.checkedButton() ? group.checkedButton()->text().replace("&&", "&") : QString{};
    }

    bool clipped() const override
    {
        return std::ranges::any_of(group.buttons(), [this](QWidget* button) {
            return button->x() + button->sizeHint().width() > width() + 4;
        });
    }

    QButtonGroup group;

private:
    void focusInEvent(QFocusEvent* event) override
    {
        // Focus that reaches the selector goes on to the checked button, where the arrow keys
        // work; with none checked it stays here.
        if (QAbstractButton* chosen = group.checkedButton())
            chosen->setFocus(event->reason());
    }

    void resizeEvent(QResizeEvent*) override
    {
        const auto buttons = group.buttons();
        const int count = std::max<int>(1, buttons.size());
        int spare = width();
        for (QWidget* button : buttons)
            spare -= button->sizeHint().width();

        // Buttons stack when each can have 18 pixels: three in a height of 60 get rows of 20. In a
        // height of 24 they stand side by side, and with 60 pixels to spare the gap is 60 / 3 =
        // 20, cut to 16. A negative spare gives no gap, and clipped() can then report the
        // overhang.
        const bool column = height() / count >= 18;
        const int rowHeight = std::min(26, height() / count);
        QPoint next;
        for (QWidget* button : buttons) {
            const QSize size = column ? QSize{width(), rowHeight} : QSize{button->sizeHint().width(), height()};
            button->setGeometry({next, size});
            next += column ? QPoint{0, rowHeight} : QPoint{size.width() + std::clamp(spare / count, 0, 16), 0};
        }
    }
};

class StarsControl : public ControlOf<QWidget> {
public:
    static constexpr int most = 5;

    explicit StarsControl(const StarRating& record) : record{record}
    {
        // Brings a rating outside 0 to 5 into range. muted is still true here, so send() returns
        // before it touches the page, which is not set yet.
        change(record.rating);
        if (!record.readOnly) {
            setFocusPolicy(Qt::StrongFocus);
            setCursor(Qt::PointingHandCursor);
        }
    }

    void change(int rating)
    {
        const int clamped = std::clamp(rating, 0, most);
        if (std::exchange(record.rating, clamped) == clamped)
            return;
        send();
        update();
    }

    QString reading() const override { return QString::number(record.rating); }

    StarRating record;

private:
    // The width of one star's cell, at least 1 because mousePressEvent() divides by it. A control
    // of 120 by 20 gives min(22, 24) = 22.
    int pitch() const { return std::max(1, std::min(height() + 2, width() / most)); }

    static QPolygonF star(QPointF centre, double radius)
    {
        QPolygonF points;
        for (int corner = 0; corner < 10; ++corner) {
            const double angle = corner * std::numbers::pi / 5;
            points << centre + QPointF{std::sin(angle), -std::cos(angle)} * radius * (corner % 2 ? 0.45 : 1);
        }
        return points;
    }

    void paintEvent(QPaintEvent*) override
    {
        const QColor gold = isEnabled() ? toQt(record.colour.value_or(theme().hot)) : lineColour();
        QPainter painter{this};
        painter.setRenderHint(QPainter::Antialiasing);
        for (int index = 0; index < most; ++index) {
            const bool earned = index < record.rating;
            painter.setPen(showsFocus() ? accent() : earned ? gold : lineColour().darker(115));
            painter.setBrush(earned ? QBrush{gold} : QBrush{});
            painter.drawPolygon(star({(index + 0.5) * pitch(), height() / 2.0 + 1}, pitch() / 2.0 - 2));
        }
    }

    // A click on the last earned star takes the rating away.
    void mousePressEvent(QMouseEvent* event) override
    {
        // With a pitch of 22, x = 50 gives 50 / 22 + 1 = 3, the third star. A click to the right
        // of the fifth is ignored.
        const int clicked = event->pos().x() / pitch() + 1;
        if (!record.readOnly && event->button() == Qt::LeftButton && clicked <= most)
            change(clicked == record.rating ? 0 : clicked);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Left at 0 and Right at 5 are clamped in change() and so alter nothing, yet they count as
        // handled. Other keys, and all keys when the rating is read-only, are left to the parent.
        const int key = event->key();
        if (!record.readOnly && key >= Qt::Key_0 && key <= Qt::Key_0 + most)
            change(key - Qt::Key_0);
        else if (!record.readOnly && (key == Qt::Key_Left || key == Qt::Key_Right))
            change(record.rating + (key == Qt::Key_Left ? -1 : 1));
        else
            event->ignore();
    }
};

} // namespace

void wux_raw::addButton(Name page, const Button& button)
{
    frame->add<ButtonControl>(page, button);
}

void wux_raw::addToggleButton(Name page, const ToggleButton& toggle)
{
    frame->add<ToggleControl>(page, toggle);
}

bool wux_raw::getToggleButton(Name page, int id, bool& on, Error error) const
{
    return frame->with<ToggleControl>(page, id, error, [&](auto& toggle) { on = toggle.isChecked(); });
}

bool wux_raw::setToggleButton(Name page, int id, bool on, Error error)
{
    return frame->with<ToggleControl>(page, id, error, [&](auto& toggle) { toggle.setChecked(on); });
}

void wux_raw::addSelector(Name page, const Selector& selector)
{
    frame->add<SelectorControl>(page, selector);
}

bool wux_raw::getSelector(Name page, int id, int& itemId, Error error) const
{
    return frame->with<SelectorControl>(page, id, error, [&](auto& selector) { itemId = selector.group.checkedId(); });
}

bool wux_raw::setSelector(Name page, int id, int itemId, Error error)
{
    return frame->with<SelectorControl>(page, id, error, [&](auto& selector) {
        // fail() runs just when select() finds no such item, and the old choice then stays.
        return selector.select(itemId) || fail(error, L"The selector has no item " + std::to_wstring(itemId));
    });
}

void wux_raw::addStarRating(Name page, const StarRating& stars)
{
    frame->add<StarsControl>(page, stars);
}

bool wux_raw::getStarRating(Name page, int id, int& rating, Error error) const
{
    return frame->with<StarsControl>(page, id, error, [&](auto& stars) { rating = stars.record.rating; });
}

bool wux_raw::setStarRating(Name page, int id, int rating, Error error)
{
    // A rating out of range is clamped, not refused: 9 is stored as 5.
    return frame->with<StarsControl>(page, id, error, [&](auto& stars) { stars.change(rating); });
}

} // namespace libtov::wux
