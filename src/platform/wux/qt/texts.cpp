#include "platform/tovpub/rtf_reader.h"
#include "platform/wux/qt/frame.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTextEdit>

namespace libtov::wux {

namespace {

Qt::Alignment toQt(textAlignment alignment)
{
    constexpr Qt::AlignmentFlag rows[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    constexpr Qt::AlignmentFlag columns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    return rows[static_cast<int>(alignment) / 3] | columns[static_cast<int>(alignment) % 3];
}

using wux::toQt;

class TextControl : public ControlOf<QLabel> {
public:
    explicit TextControl(const Text& record) : record{record}
    {
        setTextFormat(Qt::PlainText);
        setForegroundRole(record.link ? QPalette::Link : QPalette::WindowText);
        setAlignment(toQt(record.alignment));
        setText(toQt(record.text));
        if (record.colour)
            recolour(*record.colour);
        if (record.link) {
            setFocusPolicy(Qt::StrongFocus);
            setAttribute(Qt::WA_Hover);
            setCursor(Qt::PointingHandCursor);
        }
    }

    void change(const std::wstring& text)
    {
        record.text = text;
        setText(toQt(text));
        offerFullText();
    }

    void recolour(Colour colour)
    {
        QPalette colours;
        colours.setColor(foregroundRole(), toQt(colour));
        setPalette(colours);
    }

    QString caption() const override { return text(); }
    bool isLabel() const override { return !record.link; }
    bool clipped() const override { return block().clipped(); }
    QRect ink() override { return record.link ? geometry() : block().placedIn(geometry(), alignment()); }

    Text record;

private:
    TextBlock block() const { return {text(), font(), size()}; }

    // A text that is cut short shows the rest as its tooltip. Any other label lets the mouse through.
    void offerFullText()
    {
        setToolTip(plainTooltip(tooltip.isEmpty() && clipped() ? text() : tooltip));
        setAttribute(Qt::WA_TransparentForMouseEvents,
                     !record.link && toolTip().isEmpty() && !testAttribute(Qt::WA_NoMousePropagation));
    }

    void resizeEvent(QResizeEvent*) override { offerFullText(); }

    void paintEvent(QPaintEvent*) override
    {
        const bool hot = record.link && (underMouse() || showsFocus());
        const QColor colour =
            hot && record.hotColour ? toQt(*record.hotColour) : palette().color(QPalette::Active, foregroundRole());
        QFont face = font();
        face.setUnderline(hot);
        QPainter painter{this};
        painter.setFont(face);
        paintText(painter, rect(), text(), isEnabled() ? colour : blend(background(), colour, 50), alignment());
    }

    void mousePressEvent(QMouseEvent* event) override { event->setAccepted(record.link); }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (record.link && event->button() == Qt::LeftButton && rect().contains(event->pos()))
            send();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            send();
        else
            event->ignore();
    }
};

class RichTextControl : public ControlOf<QTextEdit> {
public:
    explicit RichTextControl(const RichEdit& record)
    {
        setReadOnly(true);
        setFrameShape(record.border ? StyledPanel : NoFrame);
    }

    void load(const std::string& text)
    {
        rtf = text;
        clear();
        if (!rtf.empty())
            readRtf(rtf, *document());
        moveCursor(QTextCursor::Start);
    }

    QString reading() const override { return toPlainText(); }

    std::string rtf;
};

} // namespace

void wux_raw::addText(Name page, const Text& text)
{
    frame->add<TextControl>(page, text);
}

bool wux_raw::getText(Name page, int id, std::wstring& text, Error error) const
{
    return frame->with<TextControl>(page, id, error, [&](auto& control) { text = control.record.text; });
}

bool wux_raw::setText(Name page, int id, Name text, Error error)
{
    return frame->with<TextControl>(page, id, error, [&](auto& control) { control.change(text); });
}

bool wux_raw::setTextColour(Name page, int id, Colour colour, Error error)
{
    return frame->with<TextControl>(page, id, error, [&](auto& control) { control.recolour(colour); });
}

void wux_raw::addRichEdit(Name page, const RichEdit& richEdit)
{
    if (auto* control = frame->add<RichTextControl>(page, richEdit))
        control->load(richEdit.rtf);
}

bool wux_raw::richEditRTFGet(Name page, int id, std::string& rtf, Error error) const
{
    return frame->with<RichTextControl>(page, id, error, [&](auto& control) { rtf = control.rtf; });
}

bool wux_raw::richEditRTFLoad(Name page, int id, const std::string& rtf, Error error)
{
    return frame->with<RichTextControl>(page, id, error, [&](auto& control) { control.load(rtf); });
}

} // namespace libtov::wux
