/*
 * Provides two text controls: a label or link that paints its own text, and a rich text editor
 * that takes and returns RTF. The public functions at the end reach a control by page and id and
 * hand the work to its methods. In the editor, formatting runs in a circle: a toolbar button
 * changes the format at the cursor, and showFormat then reads that format back into the buttons. A
 * read-only editor has no toolbar and returns the RTF it was given.
 */
#include "platform/resources/icon_painter.h"
#include "platform/tovpub/rtf_reader.h"
#include "platform/tovpub/rtf_writer.h"
#include "platform/wux/qt/frame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <cmath>
#include <functional>

namespace libtov::wux {

namespace {

// The values must run row by row from the top left, 0 to 8. For example, 5 gives row 5 / 3 = 1 and
// column 5 % 3 = 2: centred vertically, at the right.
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
        // Must come before recolour, which changes the colour of whichever role is set here.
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

    // Keeps three things in step: the record that getText returns, the text on screen, and the
    // tooltip, since the new text may be cut short where the old one was not.
    void change(const std::wstring& text)
    {
        record.text = text;
        setText(toQt(text));
        offerFullText();
    }

    void recolour(Colour colour)
    {
        // Starts from an empty palette, so that only this one role is fixed and the others are
        // still inherited.
        QPalette colours;
        colours.setColor(foregroundRole(), toQt(colour));
        setPalette(colours);
    }

    QString caption() const override { return text(); }
    bool isLabel() const override { return !record.link; }
    bool clipped() const override { return block().clipped(); }
    // A link counts with its whole area, as all of it can be clicked; a label only with the place
    // its text takes up.
    QRect ink() override { return record.link ? geometry() : block().placedIn(geometry(), alignment()); }

    Text record;

private:
    TextBlock block() const { return TextBlock::of(text(), font(), size()); }

    // A text that is cut short shows the rest as its tooltip. Any other label lets the mouse through.
    void offerFullText()
    {
        // A tooltip set for the control wins over the full text, even when the text is cut short.
        setToolTip(plainTooltip(tooltip.isEmpty() && clipped() ? text() : tooltip));
        // A label marked by excludeFromTitleBar carries WA_NoMousePropagation and has to go on
        // receiving the mouse, so it is not made transparent.
        setAttribute(Qt::WA_TransparentForMouseEvents,
                     !record.link && toolTip().isEmpty() && !testAttribute(Qt::WA_NoMousePropagation));
    }

    // Whether the text fits depends on the size, so the tooltip is decided again here.
    void resizeEvent(QResizeEvent*) override { offerFullText(); }

    void paintEvent(QPaintEvent*) override
    {
        const bool hot = record.link && (underMouse() || showsFocus());
        // The Active group keeps the colour the same when the window loses the focus. The disabled
        // look is mixed by hand below.
        const QColor colour =
            hot && record.hotColour ? toQt(*record.hotColour) : palette().color(QPalette::Active, foregroundRole());
        QFont face = font();
        face.setUnderline(hot);
        QPainter painter{this};
        painter.setFont(face);
        paintText(painter, rect(), text(), isEnabled() ? colour : blend(background(), colour, 50), alignment());
    }

    // Qt sends the release to the widget that accepted the press, so a link must accept it here
    // for mouseReleaseEvent to run. A plain label passes the press on to its parent.
    void mousePressEvent(QMouseEvent* event) override { event->setAccepted(record.link); }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Letting go outside the link cancels the click.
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

/// A button of the rich text's toolbar. It takes no focus, so that the text keeps its cursor and Tab passes it by.
QToolButton* addTool(QWidget& bar, int icon, const QString& name, bool checkable, std::function<void()> act)
{
    auto* button = new QToolButton{&bar};
    button->setIcon(iconOf(icon));
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setCheckable(checkable);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    // clicked comes after the button has toggled, so act can read the new state from isChecked. It
    // does not come from setChecked, so showFormat can update the buttons without applying a
    // format again.
    QObject::connect(button, &QToolButton::clicked, std::move(act));
    // The bar must already have its layout; addToolbar creates it before the first tool.
    bar.layout()->addWidget(button);
    return button;
}

const QList<int> fontSizes{8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36};

class RichTextControl : public ControlOf<QTextEdit> {
public:
    static constexpr int toolbarHeight = 26;

    explicit RichTextControl(const RichEdit& record) : editable{record.editable}
    {
        setReadOnly(!editable);
        setFrameShape(record.border ? StyledPanel : NoFrame);
        // Tab moves on to the next control instead of typing a tab character.
        setTabChangesFocus(true);
        setAcceptRichText(false); // Pasted text takes the format at the cursor: HTML would bring what RTF cannot keep.
        if (record.contentFont) {
            contentFont = fontOf(*record.contentFont, Theme{});
            // The requested name comes first, with the family that fontOf chose as the fallback.
            contentFont->setFamilies({toQt(record.contentFont->name), contentFont->family()});
            document()->setDefaultFont(*contentFont);
        }
        if (editable)
            addToolbar();
    }

    // Replaces the whole content and marks it as unmodified, so loading does not count as an edit.
    // Empty RTF leaves an empty document and never reaches the reader.
    void load(const std::string& text)
    {
        rtf = text;
        clear();
        if (!rtf.empty())
            readRtf(rtf, *document());
        document()->setModified(false);
        moveCursor(QTextCursor::Start);
        // Called directly because moveCursor gives no signal if the cursor is already at the
        // start.
        showFormat();
    }

    // An editable text is written anew from the document. A read-only one returns the loaded
    // string unchanged, including whatever the reader did not carry into the document.
    std::string get() const { return editable ? writeRtf(*document()) : rtf; }

    QString reading() const override { return toPlainText(); }

    std::string rtf;

private:
    void addToolbar()
    {
        bar = new QWidget{this};
        auto* row = new QHBoxLayout{bar};
        row->setContentsMargins(2, 1, 2, 1);
        row->setSpacing(1);
        bold = addTool(*bar, icon::bold, "Bold", true, [this] { setWeight(bold->isChecked()); });
        italic = addTool(*bar, icon::italic, "Italic", true,
                         [this] { applyCharacters(&QTextCharFormat::setFontItalic, italic->isChecked()); });
        underline = addTool(*bar, icon::underline, "Underline", true,
                            [this] { applyCharacters(&QTextCharFormat::setFontUnderline, underline->isChecked()); });
        bullets = addTool(*bar, icon::bullets, "Bullets", true, [this] { toggleList(QTextListFormat::ListDisc); });
        numbering =
            addTool(*bar, icon::numbering, "Numbering", true, [this] { toggleList(QTextListFormat::ListDecimal); });
        const std::pair<int, Qt::Alignment> alignments[]{{icon::alignLeft, Qt::AlignLeft},
                                                         {icon::alignCentre, Qt::AlignHCenter},
                                                         {icon::alignRight, Qt::AlignRight},
                                                         {icon::alignJustify, Qt::AlignJustify}};
        const char* names[]{"Align left", "Centre", "Align right", "Justify"};
        // The order of these buttons must match the kinds array in showFormat, which pairs the two
        // by index.
        for (int index = 0; const auto& [icon, alignment] : alignments)
            aligners.push_back(
                addTool(*bar, icon, names[index++], true, [this, alignment] { setAlignment(alignment); }));

        size = new QComboBox{bar};
        size->setToolTip("Font size");
        size->setAccessibleName("Font size");
        size->setFocusPolicy(Qt::NoFocus);
        for (const int points : fontSizes)
            size->addItem(QString::number(points), points);
        row->addWidget(size);
        row->addStretch();
        // activated reports only a choice by the user, so setting the index in showFormat does not
        // change the text.
        QObject::connect(size, &QComboBox::activated, [this](int index) {
            applyCharacters(&QTextCharFormat::setFontPointSize, size->itemData(index).toDouble());
        });

        // Keeps the text clear of the toolbar, which lies over the editor's top edge.
        setViewportMargins(0, toolbarHeight, 0, 0);
        QObject::connect(this, &QTextEdit::cursorPositionChanged, [this] { showFormat(); });
        // The format can change while the cursor stays put, for instance after a click on Bold
        // with nothing selected.
        QObject::connect(this, &QTextEdit::currentCharFormatChanged, [this] { showFormat(); });
    }

    void setWeight(bool on)
    {
        applyCharacters(&QTextCharFormat::setFontWeight, on ? int{QFont::Bold} : int{QFont::Normal});
    }

    template <class Value, class Setter>
    void applyCharacters(Setter setter, Value value)
    {
        // The format holds only the property set here. Merging it leaves the others alone, so
        // making a selection italic keeps its bold words bold.
        QTextCharFormat format;
        (format.*setter)(value);
        mergeCurrentCharFormat(format);
        // Brings the keyboard back to the text after a click in the toolbar.
        setFocus();
    }

    // Has three outcomes, judged by the list at the cursor: the same style removes the list,
    // another style converts it, and no list creates one.
    void toggleList(QTextListFormat::Style style)
    {
        QTextCursor cursor = textCursor();
        // Groups the changes into a single undo step.
        cursor.beginEditBlock();
        if (QTextList* list = cursor.currentList(); list && list->format().style() == style) {
            // Visits each paragraph the selection touches, including the one where it ends.
            // Without a selection, start and end are equal and only the cursor's paragraph is
            // visited.
            for (QTextBlock block = document()->findBlock(cursor.selectionStart());
                 block.isValid() && block.position() <= cursor.selectionEnd(); block = block.next())
                if (block.textList())
                    block.textList()->remove(block);
            QTextBlockFormat plain = cursor.blockFormat();
            // Qt hands the list's indent over to a removed paragraph, which would otherwise stay
            // indented without its bullet.
            plain.setIndent(0);
            cursor.setBlockFormat(plain);
        } else if (list) {
            QTextListFormat format = list->format();
            format.setStyle(style);
            // Changes the whole list, including items outside the selection.
            list->setFormat(format);
        } else {
            QTextListFormat format;
            format.setStyle(style);
            format.setIndent(1);
            cursor.createList(format);
        }
        cursor.endEditBlock();
        setFocus();
        // A change of list need not raise either of the signals that refresh the toolbar.
        showFormat();
    }

    void setAlignment(Qt::Alignment alignment)
    {
        // The qualified name reaches the base class; without it this method would call itself.
        QTextEdit::setAlignment(alignment);
        setFocus();
        showFormat();
    }

    /// The buttons show the format at the cursor.
    void showFormat()
    {
        // A read-only editor gets here through load and has no buttons to update.
        if (!bar)
            return;
        const QTextCharFormat characters = currentCharFormat();
        // Weights from DemiBold upwards count as bold, so a text need not have exactly QFont::Bold
        // to light the button.
        bold->setChecked(characters.fontWeight() >= QFont::DemiBold);
        italic->setChecked(characters.fontItalic());
        underline->setChecked(characters.fontUnderline());
        const QTextList* list = textCursor().currentList();
        bullets->setChecked(list && list->format().style() == QTextListFormat::ListDisc);
        numbering->setChecked(list && list->format().style() == QTextListFormat::ListDecimal);
        const Qt::Alignment alignment = this->alignment() & Qt::AlignHorizontal_Mask;
        const Qt::Alignment kinds[]{Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
        // The left button also lights when none of the other three directions is set, which covers
        // an alignment with no horizontal flag at all.
        for (std::size_t index = 0; index < aligners.size(); ++index)
            aligners[index]->setChecked(
                alignment == kinds[index] ||
                (index == 0 && !(alignment & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify))));
        // The point size is 0 when the format sets none; the document's default font then supplies
        // it.
        const double points =
            characters.fontPointSize() > 0 ? characters.fontPointSize() : document()->defaultFont().pointSizeF();
        const QSignalBlocker quiet{size};
        // Sizes are rounded: 10.5 shows as 11. One that is not in the list, such as 13, gives
        // index -1 and leaves the box blank.
        size->setCurrentIndex(size->findData(static_cast<int>(std::lround(points))));
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Only Ctrl alone counts; Ctrl+Shift+B goes on to QTextEdit. The buttons exist whenever
        // editable is true, and click toggles one just as the mouse does.
        if (editable && event->modifiers() == Qt::ControlModifier) {
            QToolButton* button = event->key() == Qt::Key_B   ? bold
                                  : event->key() == Qt::Key_I ? italic
                                  : event->key() == Qt::Key_U ? underline
                                                              : nullptr;
            if (button) {
                button->click();
                return;
            }
        }
        QTextEdit::keyPressEvent(event);
    }

    /// The widget's font is the toolbar's; the text keeps its own.
    void changeEvent(QEvent* event) override
    {
        // The base class must go first: on a font change it gives the document the widget's font,
        // which the next lines undo.
        QTextEdit::changeEvent(event);
        if (event->type() == QEvent::FontChange && contentFont)
            document()->setDefaultFont(*contentFont);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QTextEdit::resizeEvent(event);
        if (bar) {
            // Keeps the toolbar inside the border: with a frame of 1 and a width of 300 it starts
            // at 1 and is 298 wide.
            const int edge = frameWidth();
            bar->setGeometry(edge, edge, width() - 2 * edge, toolbarHeight);
        }
    }

    bool editable;
    std::optional<QFont> contentFont;
    // Stays null, like the buttons below, in a read-only editor.
    QWidget* bar = nullptr;
    QToolButton* bold = nullptr;
    QToolButton* italic = nullptr;
    QToolButton* underline = nullptr;
    QToolButton* bullets = nullptr;
    QToolButton* numbering = nullptr;
    std::vector<QToolButton*> aligners;
    QComboBox* size = nullptr;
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
    return frame->with<RichTextControl>(page, id, error, [&](auto& control) { rtf = control.get(); });
}

bool wux_raw::richEditRTFLoad(Name page, int id, const std::string& rtf, Error error)
{
    return frame->with<RichTextControl>(page, id, error, [&](auto& control) { control.load(rtf); });
}

} // namespace libtov::wux
