/*
 * Builds single-line and multi-line text fields that keep a record of their text beside the
 * widget's own. What the user types passes through userChanged, which filters the inserted part,
 * corrects the widget where they differ and sends a command; text from the program passes through
 * change, which shows it unfiltered. The wux_raw functions at the end find a field by page and id
 * and work on its record.
 */
#include "platform/resources/icon_painter.h"
#include "platform/wux/qt/frame.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

namespace libtov::wux {

namespace {

/// The text of an edit of either kind, and the rules for what the user may add to it.
class EditText : public Control {
public:
    explicit EditText(const Edit& record) : record{record} {}

    void change(const std::wstring& text)
    {
        // The record comes first, because a multi-line edit signals textChanged for text set by
        // the program too, and userChanged then compares against the new text.
        record.text = text;
        // Someone who is typing goes on at the end; anyone else reads from the start.
        display(toQt(text), widget().hasFocus() ? static_cast<int>(toQt(text).size()) : 0);
    }

    // Without a limit the answer is -1. A stored text longer than its limit gives 0, not a
    // negative number.
    int charsLeft() const { return record.limit > 0 ? std::max<int>(0, record.limit - std::ssize(record.text)) : -1; }
    QString caption() const override { return toQt(record.cue); }
    QString reading() const override { return toQt(record.text); }

    Edit record;

protected:
    virtual void display(const QString& text, int cursor) = 0;

    // Only what was inserted is filtered: a stored text that breaks the rules is not cut by editing it.
    void userChanged(const QString& edited)
    {
        if (muted)
            return;
        const std::wstring before = record.text;
        const std::wstring after = edited.toStdWString();
        // The common beginning and the common end are set aside, and what lies between them was
        // inserted: "abcd" turned into "abXYcd" gives "XY". The backward search stops where the
        // forward one did, so "aa" turned into "aaa" gives one "a" and counts no character twice.
        const auto [oldStart, start] = std::ranges::mismatch(before, after);
        const auto end = std::mismatch(before.rbegin(), std::reverse_iterator{oldStart}, after.rbegin(),
                                       std::reverse_iterator{start})
                             .second.base();
        const std::wstring head{after.begin(), start};
        const std::wstring tail{end, after.end()};
        const std::wstring inserted = admitted({start, end}, head.size() + tail.size());

        // When all that was typed is refused, the old text returns, including a selection that the
        // typing replaced. A plain deletion has start equal to end and goes through.
        record.text = inserted.empty() && start != end ? before : head + inserted + tail;
        if (record.text != after) {
            // Muted, because setPlainText signals textChanged and would call userChanged again
            // from within. The cursor goes behind the insertion, counted in the QString, whose
            // UTF-16 units can outnumber the wide characters.
            const Scoped quiet{muted, true};
            display(toQt(record.text), static_cast<int>(toQt(head + inserted).size()));
        }
        if (record.text != before)
            send();
    }

private:
    std::wstring admitted(std::wstring text, std::size_t charactersKept) const
    {
        std::erase_if(text, [this](wchar_t character) {
            return record.refused.find(character) != std::wstring::npos ||
                   (!record.allowed.empty() && record.allowed.find(character) == std::wstring::npos);
        });
        // A limit of 0 means none. With a limit of 5 and "abcd" kept, one character of a pasted
        // "XYZ" gets in; if the kept text is already over the limit, min keeps the unsigned
        // difference at 0.
        const auto limit = static_cast<std::size_t>(record.limit);
        return limit > 0 ? text.substr(0, limit - std::min(limit, charactersKept)) : text;
    }
};

class LineEditControl : public QLineEdit, public EditText {
public:
    explicit LineEditControl(const Edit& record) : EditText{record}
    {
        // The toolkit's own limit of 32767 characters would cut a long stored text; admitted
        // applies the record's limit instead.
        setMaxLength(INT_MAX);
        setTextMargins(2, 0, 2, 0);
        setPlaceholderText(toQt(record.cue));
        setEchoMode(record.password ? Password : Normal);
        setReadOnly(record.readOnly);
        change(record.text);
        connect(this, &QLineEdit::textEdited, [this](const QString& text) { userChanged(text); });
    }

    void addIcon()
    {
        QAction* action = addAction(iconOf(record.icon, theme().accent), TrailingPosition);
        action->setToolTip(toQt(record.iconTooltip));
        connect(action, &QAction::triggered, [this] { sendAs(record.iconId, record.iconId); });
    }

    QWidget& widget() override { return *this; }
    // A password reads as its mask here, where the base would give the plain text.
    QString reading() const override { return displayText(); }

    bool clipped() const override
    {
        return height() < fontMetrics().height() ||
               (text().isEmpty() && fontMetrics().horizontalAdvance(placeholderText()) > width() - 10);
    }

private:
    void display(const QString& text, int cursor) override
    {
        setText(text);
        setCursorPosition(cursor);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Without an enterId the key takes its usual way, and Frame::keyPressEvent may click the
        // default button.
        if (record.enterId != 0 && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
            sendAs(record.enterId, record.enterId);
        else
            QLineEdit::keyPressEvent(event);
    }
};

class MultiLineEditControl : public QPlainTextEdit, public EditText {
public:
    explicit MultiLineEditControl(const Edit& record) : EditText{record}
    {
        setPlaceholderText(toQt(record.cue));
        setReadOnly(record.readOnly);
        setTabChangesFocus(true);
        change(record.text);
        // Connected after the first text is in, so that filling the field is not taken for typing.
        connect(this, &QPlainTextEdit::textChanged, [this] { userChanged(toPlainText()); });
    }

    QWidget& widget() override { return *this; }

private:
    void display(const QString& text, int position) override
    {
        setPlainText(text);
        QTextCursor cursor = textCursor();
        cursor.setPosition(position);
        setTextCursor(cursor);
    }
};

} // namespace

void wux_raw::addEdit(Name page, const Edit& edit)
{
    if (edit.multiLine)
        frame->add<MultiLineEditControl>(page, edit);
    else if (auto* line = frame->add<LineEditControl>(page, edit); line && edit.icon != icon::none)
        line->addIcon();
}

bool wux_raw::getEditText(Name page, int id, std::wstring& text, Error error) const
{
    return frame->with<EditText>(page, id, error, [&](auto& edit) { text = edit.record.text; });
}

bool wux_raw::setEditText(Name page, int id, Name text, Error error)
{
    return frame->with<EditText>(page, id, error, [&](auto& edit) {
        // A handler that writes back what is being typed must not move the cursor.
        if (text != edit.record.text)
            edit.change(text);
    });
}

bool wux_raw::getEditCharsLeft(Name page, int id, int& left, Error error) const
{
    return frame->with<EditText>(page, id, error, [&](auto& edit) { left = edit.charsLeft(); });
}

} // namespace libtov::wux
