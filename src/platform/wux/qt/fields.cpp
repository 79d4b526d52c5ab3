/*
 * Wraps the toolkit's combo box, spin box, date edit and time edit as controls that send a command
 * when their value changes. The wux_raw functions at the end look a control up by page and id, and
 * the setters for combo boxes, dates and times turn a refused value into an error. DateControl has
 * the most state: it switches between the toolkit's typing part by part and typing of the whole
 * text, which typedDateState judges as it grows and finishTyping brings to an end.
 */
#include "platform/resources/icon_painter.h"
#include "platform/system/dates.h"
#include "platform/wux/qt/frame.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextCharFormat>

// The fields that hold one value out of many: combo boxes, numbers, dates and times.

namespace libtov::wux {

namespace {

/// Whether a text fits beside a field's arrows.
bool fitsField(const QWidget& field, const QString& text)
{
    constexpr int marginsAndArrow = 26;
    return field.fontMetrics().horizontalAdvance(text) <= field.width() - marginsAndArrow &&
           field.fontMetrics().height() <= field.height();
}

class ComboControl : public ControlOf<QComboBox> {
public:
    explicit ComboControl(const ComboBox& record)
    {
        setEditable(record.editable);
        // Enter in an editable box would otherwise add the typed text to the list.
        setInsertPolicy(NoInsert);
        setMaxVisibleItems(15);
        fill(record.items);
        write(record.selected);
        // Both signals come from the user alone, so fill, select and write announce nothing.
        const auto announce = [this] { send(currentText().toStdWString()); };
        connect(this, &QComboBox::activated, announce);
        if (record.editable)
            connect(lineEdit(), &QLineEdit::textEdited, announce);
    }

    void fill(const std::vector<std::wstring>& items)
    {
        QStringList texts;
        for (const std::wstring& item : items)
            texts << toQt(item);
        clear();
        addItems(texts);
        // The toolkit makes the first item current when items enter an empty box. This undoes it,
        // so that nothing counts as chosen until select or write names an item.
        setCurrentIndex(-1);
    }

    bool select(const std::wstring& text)
    {
        // An empty text clears the choice and succeeds. The search is exact and minds the case; a
        // text that is not found clears the choice as well, but returns false.
        setCurrentIndex(text.empty() ? -1 : findText(toQt(text)));
        return text.empty() || currentIndex() >= 0;
    }

    bool write(const std::wstring& text)
    {
        const bool listed = select(text);
        // This comes after select, because a change of the current index overwrites the edited
        // text. In a box that is not editable it has no effect, and the result is that of select;
        // an editable box takes a text outside the list.
        setEditText(toQt(text));
        return listed || isEditable();
    }

    QString reading() const override { return currentText(); }
    bool clipped() const override { return !fitsField(*this, currentText()); }

    void showPopup() override
    {
        constexpr int scrollBarRoom = 24;
        // The list may be wider than the field, so that long items are not cut to the field's
        // width.
        view()->setMinimumWidth(view()->sizeHintForColumn(0) + scrollBarRoom);
        QComboBox::showPopup();
        if (currentIndex() < 0)
            scrollToThisYear();
    }

private:
    /// A list of years would otherwise open a century ago.
    void scrollToThisYear()
    {
        // The view's current row is only a highlight: the box itself stays without a choice until
        // the user picks one. A list without this year's number is left as it opened.
        if (const int row = findText(QString::number(localTimeNow().date.year)); row >= 0) {
            view()->setCurrentIndex(model()->index(row, 0));
            view()->scrollTo(view()->currentIndex(), QAbstractItemView::PositionAtCenter);
        }
    }
};

template <class Box>
class SpinControl : public ControlOf<Box> {
public:
    QString reading() const override { return this->text(); }
    bool clipped() const override { return !fitsField(*this, this->text()); }
};

class UpDownControl : public SpinControl<QSpinBox> {
public:
    explicit UpDownControl(const UpDown& record)
    {
        // The range must precede the value, since setValue clamps: with the toolkit's initial
        // range of 0 to 99, a value of 250 would become 99.
        setRange(record.minimum, record.maximum);
        setValue(record.value);
        // Connected last, so that the starting value is not sent.
        connect(this, &QSpinBox::valueChanged, [this] { send(); });
    }
};

/// How far a text goes towards a date in the form "14-Mar-2013", in any case and with a day of one digit or two.
QValidator::State typedDateState(const QString& text, QDate& date)
{
    // Each later part is optional, so "1", "14-", "14-Ma" and "14-Mar-20" all match as beginnings
    // of a date.
    static const QRegularExpression form{R"(^(\d{0,2})(?:-([A-Za-z]{0,3})(?:-(\d{0,4}))?)?$)"};
    const QRegularExpressionMatch parts = form.match(text);
    // A single "0" passes, as it may begin "05"; "00" and "32" can lead to no day.
    if (!parts.hasMatch() || parts.captured(1) == "00" || parts.captured(1).toInt() > 31)
        return QValidator::Invalid;
    const QString month = parts.captured(2);
    int monthNumber = 0;
    bool monthBegun = month.isEmpty();
    // "Ma" begins both March and May, so it counts as begun but leaves the number at 0; "mar" in
    // full gives 3.
    for (int number = 1; number <= 12; ++number)
        if (const QString name = toQt(monthAbbreviation(number)); name.startsWith(month, Qt::CaseInsensitive)) {
            monthBegun = true;
            if (month.size() == name.size())
                monthNumber = number;
        }
    if (!monthBegun)
        return QValidator::Invalid;
    // Until the year has four digits the date is not judged as a whole: "31-Feb-201" is still
    // unfinished, and the next digit makes it invalid. The caller's date is not written before
    // that point.
    if (parts.captured(3).size() < 4)
        return QValidator::Intermediate;
    // An empty day or month counts as 0 here, so "14--2013" comes out invalid.
    date = {parts.captured(3).toInt(), monthNumber, parts.captured(1).toInt()};
    return date.isValid() ? QValidator::Acceptable : QValidator::Invalid;
}

// Dates and times report a typed value when it is complete: handlers keep them in bounds, and would fight each digit.
//
// The parts of a date are typed one by one, as the toolkit's field does it; typing over a selection that spans a "-"
// types the date whole, as in a text field, until the field is left. A key that cannot lead to a date is refused, and
// a date left unfinished is put back with a word.
class DateControl : public SpinControl<QDateEdit> {
public:
    explicit DateControl(const DateBox& record)
    {
        setDisplayFormat("dd-MMM-yyyy");
        setCalendarPopup(true);
        setKeyboardTracking(false);
        // A record without a date starts at today. The signal is connected afterwards, so this is
        // not sent.
        change(record.date.value_or(localTimeNow().date));
        connect(this, &QDateEdit::dateChanged, [this] { send(); });
    }

    bool change(const Date& value)
    {
        const QDate day{value.year, value.month, value.day};
        // The toolkit would ignore an invalid date and move one beyond the bounds to the nearest
        // bound, both without a word; here the caller gets false and the field stays as it was.
        if (!day.isValid() || day < minimumDate() || day > maximumDate())
            return false;
        // A date from the program ends whole typing and discards the typed text. With the flag
        // left on, finishTyping would later judge the text of the new date as typed.
        typingWhole = false;
        setDate(day);
        return true;
    }

private:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // Enter settles the typed text first, so that the toolkit's own handling of the key meets
        // a complete date.
        if (enter)
            finishTyping();
        if (!enter && typeWhole(*event))
            return;
        if (writes(*event))
            selectPartAtCursor();
        QDateEdit::keyPressEvent(event);
    }

    static bool writes(const QKeyEvent& event)
    {
        // Ctrl, Alt and Meta make a key a shortcut, not text. Shift is let through for capitals,
        // and the keypad flag for digits typed there.
        return !event.text().isEmpty() && event.text().at(0).isPrint() &&
               !(event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    }

    /// Typing at the start of a part replaces it, as a click on it would have selected it.
    void selectPartAtCursor()
    {
        const QLineEdit& edit = *lineEdit();
        if (edit.hasSelectedText())
            return;
        const QString text = edit.text();
        // In "14-Mar-2013" the month starts at 3 and the year at 7, so a cursor at 0, 3 or 7
        // selects a part. A missing "-" makes indexOf return -1 and the start 0, which the tests
        // below rule out.
        const int monthStart = static_cast<int>(text.indexOf('-')) + 1;
        const int yearStart = static_cast<int>(text.indexOf('-', monthStart)) + 1;
        const int cursor = edit.cursorPosition();
        if (cursor == 0)
            setSelectedSection(DaySection);
        else if (monthStart > 0 && cursor == monthStart)
            setSelectedSection(MonthSection);
        else if (yearStart > 0 && cursor == yearStart)
            setSelectedSection(YearSection);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        // This must come before the base's handler, which would interpret unfinished text in its
        // own way.
        finishTyping();
        QDateEdit::focusOutEvent(event);
    }

    /// False when the key is not for whole typing. The toolkit's field sees none of it, so that it moves nothing.
    bool typeWhole(QKeyEvent& event)
    {
        const bool erases = event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete;
        const bool writes = DateControl::writes(event);
        QLineEdit& edit = *lineEdit();
        // Whole typing begins with a key that writes or erases over a selection containing "-".
        // Once it has begun, this test lets every key through to the code below.
        if (!typingWhole && (!(writes || erases) || !edit.selectedText().contains('-')))
            return false;
        typingWhole = true;
        // The edit's signals for text and cursor would otherwise reach the date field, which
        // follows them part by part.
        const QSignalBlocker quiet{edit};
        if (!writes && !erases) {
            const bool movesCursor =
                QList{Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End}.contains(event.key()) ||
                event.matches(QKeySequence::SelectAll);
            const bool modifierOnly =
                QList{Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta, Qt::Key_AltGr}.contains(event.key());
            // Shift pressed ahead of a capital letter must not end the typing.
            if (modifierOnly)
                return true;
            if (!movesCursor) {
                finishTyping(); // The field is itself again for any other key.
                return false;
            }
            // This goes past QDateEdit, whose arrow keys step from part to part instead of from
            // character to character.
            QAbstractSpinBox::keyPressEvent(&event);
            return true;
        }

        // The change is worked out on a copy, so that a refused key leaves text, selection and
        // cursor alone.
        QString text = edit.text();
        int cursor = edit.cursorPosition();
        if (edit.hasSelectedText()) {
            cursor = edit.selectionStart();
            text.remove(cursor, edit.selectedText().size());
        } else if (event.key() == Qt::Key_Backspace && cursor > 0) {
            // The cursor steps back first and then points at the character to remove. At position
            // 0, Backspace without a selection changes nothing.
            text.remove(--cursor, 1);
        } else if (event.key() == Qt::Key_Delete) {
            text.remove(cursor, 1);
        }
        if (writes)
            text.insert(cursor, event.text());
        // Erasing is judged as well: taking the first "-" out of "14-Mar-2013" leaves
        // "14Mar-2013", which is refused. An unfinished text is let through. Returning true keeps
        // the refused key from the toolkit's field too.
        if (QDate ignored; typedDateState(text, ignored) == QValidator::Invalid) {
            QApplication::beep();
            return true;
        }
        edit.setText(text);
        edit.setCursorPosition(cursor + (writes ? static_cast<int>(event.text().size()) : 0));
        return true;
    }

    void finishTyping()
    {
        // The flag is cleared at once, so a second call does nothing, as when Enter is followed by
        // leaving the field.
        if (!std::exchange(typingWhole, false))
            return;
        const QString typed = lineEdit()->text();
        // A complete date beyond the field's bounds is treated like an unfinished one, not moved
        // to the bound.
        if (QDate typedDate; typedDateState(typed, typedDate) == QValidator::Acceptable && typedDate >= minimumDate() &&
                             typedDate <= maximumDate())
            return setDate(typedDate);
        // The field never saw the typed text, so its date is still the one from before the typing.
        const QDate kept = date();
        {
            const QSignalBlocker quiet{lineEdit()};
            lineEdit()->setText(textFromDateTime(kept.startOfDay()));
        }
        frame->owner.notX({.title = L"Not a Date",
                           .text = L"\"" + typed.toStdWString() + L"\" is not a date, so the field keeps " +
                                   kept.toString("dd-MMM-yyyy").toStdWString() + L".",
                           .icon = icon::attention});
    }

    // While true, the line edit holds text that the date field has not taken over, and date() lags
    // behind what is on the screen.
    bool typingWhole = false;

    // The calendar is costly, so it is made and styled when it is first wanted.
    void mousePressEvent(QMouseEvent* event) override
    {
        // An empty format takes away the red in which the toolkit draws weekends.
        for (const auto day : {Qt::Saturday, Qt::Sunday})
            calendarWidget()->setWeekdayTextFormat(day, {});
        // These are the toolkit's internal object names. If a button is not found under its name,
        // it keeps its own icon.
        for (const auto& [name, arrow] :
             {std::pair{"qt_calendar_prevmonth", icon::previousPage}, {"qt_calendar_nextmonth", icon::nextPage}})
            if (auto* button = calendarWidget()->findChild<QAbstractButton*>(name))
                button->setIcon(iconOf(arrow, theme().background));
        if (auto* days = calendarWidget()->findChild<QAbstractItemView*>())
            days->setFrameShape(QFrame::StyledPanel); // It would otherwise melt into the page.
        calendarWidget()->setMinimumSize(calendarWidget()->sizeHint() + QSize{8, 8}); // The hint leaves the frame out.
        QDateEdit::mousePressEvent(event);
    }
};

class TimeControl : public SpinControl<QTimeEdit> {
public:
    explicit TimeControl(const TimeBox& record)
    {
        const LocalTime now = localTimeNow();
        setDisplayFormat("HH:mm");
        setKeyboardTracking(false);
        change(record.time.value_or(Time{now.hour, now.minute}));
        connect(this, &QTimeEdit::timeChanged, [this] { send(); });
    }

    bool change(const Time& value)
    {
        // An invalid time such as 24:00 is ignored by setTime, so the field keeps its old time and
        // the caller gets false.
        const QTime moment{value.hour, value.minute};
        setTime(moment);
        return moment.isValid();
    }
};

} // namespace

void wux_raw::addComboBox(Name page, const ComboBox& combo)
{
    frame->add<ComboControl>(page, combo);
}

bool wux_raw::getComboText(Name page, int id, std::wstring& text, Error error) const
{
    return frame->with<ComboControl>(page, id, error, [&](auto& combo) { text = combo.currentText().toStdWString(); });
}

bool wux_raw::repopulateCombo(Name page, int id, const std::vector<std::wstring>& items, Error error)
{
    // This leaves the box without a choice, so a caller that wants one selects it afterwards.
    return frame->with<ComboControl>(page, id, error, [&](auto& combo) { combo.fill(items); });
}

bool wux_raw::selectComboItem(Name page, int id, Name text, Error error)
{
    return frame->with<ComboControl>(page, id, error, [&](auto& combo) {
        // By the time this fails, select has already cleared the earlier choice.
        return combo.select(text) || fail(error, L"\"" + text + L"\" is not in the list");
    });
}

bool wux_raw::setComboText(Name page, int id, Name text, Error error)
{
    return frame->with<ComboControl>(page, id, error, [&](auto& combo) {
        // Only a box that is not editable can fail here, for a text that its list lacks.
        return combo.write(text) || fail(error, L"\"" + text + L"\" is not in the list");
    });
}

void wux_raw::addUpDown(Name page, const UpDown& upDown)
{
    frame->add<UpDownControl>(page, upDown);
}

bool wux_raw::getUpDown(Name page, int id, int& value, Error error) const
{
    return frame->with<UpDownControl>(page, id, error, [&](auto& box) { value = box.value(); });
}

bool wux_raw::setUpDown(Name page, int id, int value, Error error)
{
    // A value outside the range is moved to the nearer bound and not reported, unlike a date.
    return frame->with<UpDownControl>(page, id, error, [&](auto& box) { box.setValue(value); });
}

void wux_raw::addDate(Name page, const DateBox& box)
{
    frame->add<DateControl>(page, box);
}

bool wux_raw::getDate(Name page, int id, date& value, Error error) const
{
    // During whole typing this still gives the date from before it.
    return frame->with<DateControl>(page, id, error,
                                    [&](auto& box) { box.date().getDate(&value.year, &value.month, &value.day); });
}

bool wux_raw::setDate(Name page, int id, const date& value, Error error)
{
    // A refused date also leaves whole typing as it stands, since change returns before touching
    // it.
    return frame->with<DateControl>(page, id, error,
                                    [&](auto& box) { return box.change(value) || fail(error, L"Invalid date"); });
}

void wux_raw::addTime(Name page, const TimeBox& box)
{
    frame->add<TimeControl>(page, box);
}

bool wux_raw::getTime(Name page, int id, time& value, Error error) const
{
    return frame->with<TimeControl>(page, id, error, [&](auto& box) {
        value = {box.time().hour(), box.time().minute()};
    });
}

bool wux_raw::setTime(Name page, int id, const time& value, Error error)
{
    return frame->with<TimeControl>(page, id, error,
                                    [&](auto& box) { return box.change(value) || fail(error, L"Invalid time"); });
}

} // namespace libtov::wux
