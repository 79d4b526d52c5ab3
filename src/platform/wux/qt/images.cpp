/*
 * Shows icons and pictures as controls, with or without text beside or below them, and lets those
 * with a tile or a tooltip act as buttons. The wux_raw methods find a control through Frame::with,
 * change its record or picture and ask for a repaint. No layout is stored: arrange() works it out
 * from the record and the current size whenever painting or clipped() needs it. What is kept
 * between paints is the picture scaled to its place.
 */
#include "platform/resources/icon_painter.h"
#include "platform/system/files.h"
#include "platform/wux/qt/frame.h"
#include "platform/wux/qt/pictures.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace libtov::wux {

namespace {

class ImageControl : public ControlOf<QAbstractButton> {
public:
    explicit ImageControl(const Image& record) : record{record}
    {
        setFocusPolicy(isButton() ? Qt::StrongFocus : Qt::NoFocus);
        setAttribute(Qt::WA_Hover, isButton());
        if (isButton())
            setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, [this] { send(); });
    }

    void change(int icon, const QImage& newPicture)
    {
        record.icon = icon;
        picture = newPicture;
        // The scaled copy is checked by size alone, so without this a new picture of the same size
        // would still show the old one.
        scaled = {};
        update();
    }

    QString caption() const override { return toQt(record.caption); }

    QString reading() const override
    {
        if (hasText())
            return record.description.empty() ? caption() : caption() + "\n" + toQt(record.description);
        return !picture.isNull() ? "picture" : record.icon != icon::none ? "icon " + QString::number(record.icon) : "";
    }

    bool clipped() const override
    {
        const Layout parts = arrange();
        return parts.title.clipped() || parts.description.clipped();
    }

    Image record;
    QImage picture;

private:
    struct Layout {
        QRect image;
        QRect text;
        TextBlock title;
        TextBlock description;
    };

    // Other images take no focus, and hitButton() turns the mouse away from them.
    // Frame::clickImage can still click them, since click() does not ask hitButton().
    bool isButton() const { return record.tile || !record.tooltip.empty(); }
    bool hasText() const { return !record.caption.empty() || !record.description.empty(); }
    bool isBelow() const { return record.placement == captionPlacement::below; }
    bool hitButton(const QPoint& point) const override { return isButton() && rect().contains(point); }

    // The first rule that applies wins: the record's own size, the tile's limit of 40, then two
    // thirds of the room when the text is below. Otherwise a room of 32 without text or border
    // gives 32 * 70 / 100 = 22, and one of 24 with text gives 14, raised to 18.
    int iconSide(const QRect& room) const
    {
        const int side = std::min(room.width(), room.height());
        if (record.iconSize > 0)
            return std::min(side, record.iconSize);
        if (record.tile)
            return std::min(side, 40);
        if (isBelow())
            return side * 2 / 3;
        // Small icons and the large ones of placeholders need no air around them.
        return side <= 20 ? side : record.border ? side / 2 : std::max(18, side * (hasText() ? 60 : 70) / 100);
    }

    // The image starts out centred and moves when text goes below or beside it. In 200 by 32 with
    // an icon and a caption, the side is 19, the image runs from 4 to 22 and the text starts at
    // 28. With the text below in 90 by 90, the side is 60, the image covers rows 5 to 64 and the
    // text starts at 69.
    Layout arrange() const
    {
        const QRect room = record.tile ? rect().adjusted(12, 5, -8, -5) : rect();
        const int side = iconSide(room);
        QRect image{room.left() + (room.width() - side) / 2, room.top() + (room.height() - side) / 2, side, side};
        QRect text = room;
        if (isBelow()) {
            image.moveTop(room.top() + (room.height() - side) / 6);
            text.setTop(image.bottom() + 5);
        } else if (hasText() && (record.icon != icon::none || !picture.isNull())) {
            image.moveLeft(room.left() + (record.tile ? 0 : std::min(4, (room.height() - side) / 2)));
            text.setLeft(image.right() + (record.tile ? 12 : 6));
        }

        // Most images have no text, which needs neither a font nor a look among the blocks laid out.
        const auto blockOf = [](const std::wstring& text, const auto& font, QSize box) {
            return text.empty() ? TextBlock{{}, QFont{}, box} : TextBlock::of(toQt(text), font(), box);
        };
        const auto titleFont = [&] {
            return record.tile && record.font.size == 0
                       ? fontOf({.size = 10.5, .bold = true, .name = record.font.name}, theme())
                       : font();
        };
        const TextBlock title = blockOf(record.caption, titleFont, text.size());
        const QSize rest = text.size() - QSize{0, title.size().height() + descriptionGap};
        return {image, text, title,
                blockOf(
                    record.description, [&] { return fontOf({.size = 8.25}, theme()); }, rest)};
    }

    Colour tint(bool hot) const
    {
        const Colour normal = record.colour.value_or(theme().accent);
        return hot ? record.hotColour.value_or(normal) : normal;
    }

    void paintGround(QPainter& painter, bool hot) const
    {
        const QColor colour = tint(false) != 0 ? toQt(tint(false)) : accent();
        // Pressed outranks hovered. A tile has a box even at rest and blends with 5, 10 when
        // hovered or 14 when pressed. Another image gets a box with 22 when pressed, 14 when
        // hovered or 4 when merely focused.
        const int emphasis = isDown() ? 18 : hot ? 10 : 0;
        const QColor edge = showsFocus() ? accent() : Qt::transparent;
        if (record.tile)
            paintBox(painter, rect(), blend(background(), colour, 5 + emphasis / 2),
                     showsFocus() || hot ? colour : blend(background(), colour, 25), 6);
        else if (emphasis > 0 || showsFocus())
            paintBox(painter, rect(), blend(background(), colour, emphasis + 4), edge);
    }

    void paintPicture(QPainter& painter, const QRect& room)
    {
        const double ratio = devicePixelRatio();
        // Rounding can take the short side of a thin picture to 0: 1000 by 1 in a room of 100 by
        // 100 comes to 100 by 0, raised to 100 by 1.
        const QSize size = picture.size().scaled(room.size(), Qt::KeepAspectRatio).expandedTo({1, 1});
        // The copy is made in device pixels to stay sharp on scaled screens. Its shape is already
        // settled, so ignoring the ratio gives exactly the size compared with; another rounding
        // would mean scaling again at the next paint.
        if (scaled.size() != size * ratio)
            scaled = picture.scaled(size * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QRect place{room.topLeft() + QPoint{room.width() - size.width(), room.height() - size.height()} / 2,
                          size};
        painter.drawImage(place, scaled);
        if (record.border)
            paintBox(painter, place, Qt::transparent, lineColour(), 0);
    }

    void paintCaption(QPainter& painter, const Layout& parts) const
    {
        const int titleHeight = parts.title.size().height();
        const int descriptionHeight =
            record.description.empty() ? 0 : parts.description.size().height() + descriptionGap;
        // Centres title and description as one block: a height of 40 with 16 and 14 leaves 40 - 16
        // - (14 + 2) = 8, so the title starts at 4 and the description at 22. Text that is too
        // tall starts at the top.
        const int top = isBelow() ? 0 : std::max(0, parts.text.height() - titleHeight - descriptionHeight) / 2;
        const Qt::Alignment alignment = Qt::AlignTop | (isBelow() ? Qt::AlignHCenter : Qt::AlignLeft);
        parts.title.paint(painter, parts.text.adjusted(0, top, 0, 0), alignment,
                          toQt(record.textColour.value_or(theme().text)));
        parts.description.paint(painter, parts.text.adjusted(0, top + titleHeight + descriptionGap, 0, 0), alignment,
                                toQt(theme().greyText));
    }

    void paintEvent(QPaintEvent*) override
    {
        const bool hot = isButton() && isEnabled() && underMouse();
        const Layout parts = arrange();
        QPainter painter{this};
        painter.setOpacity(isEnabled() ? 1 : 0.4);
        paintGround(painter, hot);
        if (picture.isNull() && record.border)
            paintBox(painter, rect(), palette().alternateBase().color(), lineColour(), 0);
        if (!picture.isNull())
            paintPicture(painter, hasText() ? parts.image : rect());
        else if (record.icon != icon::none)
            paintIcon(painter, parts.image, record.icon, tint(hot));
        paintCaption(painter, parts);
    }

    static constexpr int descriptionGap = 2;

    QImage scaled;
};

} // namespace

// The first match in the order of visibleControls() gets the click, so the current page comes
// before the common area. Returning at once means the list is not read again after the click's
// handlers have run.
bool Frame::clickImage(imageKey key)
{
    for (Control* control : visibleControls())
        if (auto* image = dynamic_cast<ImageControl*>(control);
            image && image->record.key == key && image->isVisible() && image->isEnabled()) {
            image->click();
            return true;
        }
    return false;
}

void wux_raw::addImage(Name page, const Image& image)
{
    frame->add<ImageControl>(page, image);
}

// Empties the picture as well, since paintEvent() prefers a picture to an icon.
bool wux_raw::changeImage(Name page, int id, int icon, Error error)
{
    return frame->with<ImageControl>(page, id, error, [&](auto& image) { image.change(icon, {}); });
}

// The change is made even when reading fails: the old icon and picture are gone, and false is
// returned.
bool wux_raw::changeImage(Name page, int id, const Path& file, Error error)
{
    return frame->with<ImageControl>(page, id, error, [&](auto& image) {
        QImage picture;
        const bool read = readPicture(file, picture, error);
        image.change(icon::none, picture);
        return read;
    });
}

bool wux_raw::changeImageText(Name page, int id, Name caption, Name description, Error error)
{
    return frame->with<ImageControl>(page, id, error, [&](auto& image) {
        image.record.caption = caption;
        image.record.description = description;
        image.setAccessibleName(caption.empty() ? image.tooltip : toQt(caption));
        image.update();
    });
}

bool wux_raw::setImageColors(Name page, int id, Colour colour, std::optional<Colour> textColour, Error error)
{
    return frame->with<ImageControl>(page, id, error, [&](auto& image) {
        image.record.colour = colour;
        image.record.textColour = textColour;
        image.update();
    });
}

bool wux_raw::updateImage(Name page, int id, Error error)
{
    return frame->with<ImageControl>(page, id, error, [](auto& image) { image.update(); });
}

// Starts from the full picture, not the copy scaled for the screen. An image without one, such as
// an icon, goes to writeFile() with empty content instead.
bool wux_raw::saveImage(Name page, int id, const Path& file, imgFormat format, Size limit, Error error) const
{
    return frame->with<ImageControl>(page, id, error, [&](auto& image) {
        if (image.picture.isNull())
            return writeFile(file, {}, error);
        return writePicture(shrunkToFit(image.picture, limit), file, format, error);
    });
}

} // namespace libtov::wux
