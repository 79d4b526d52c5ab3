/*
 * Shows a table of text in a Qt tree view and serves the wux_raw calls that create, read and
 * change it. Each call goes through the frame to a ListControl, which owns both the model and the
 * delegate that paints from it. Outside the model, cells are named by column caption; inside, they
 * sit at the column's position, and the model translates in both directions. Changes go through
 * the model's own methods, whose signals make the view repaint and, after a refill or an added
 * row, widen its columns. Selections, clicks and the Enter key travel the other way, as a
 * listviewEvent that carries no rows, so the rows are read with a separate call.
 */
#include "platform/wux/qt/frame.h"
#include "platform/wux/qt/paint_memo.h"

#include <QApplication>
#include <QGlyphRun>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>

namespace libtov::wux {

std::wstring listviewRow::text(std::wstring_view column) const
{
    // The first item with this caption wins, and a caption that the row lacks gives empty text,
    // the same as an empty cell.
    const auto found = std::ranges::find(*this, column, &listviewItem::column);
    return found == end() ? L"" : found->text;
}

namespace {

// A flat table whose columns are fixed at construction while its rows come and go. The delegate
// holds a reference to it and reads textAt and colourAt directly when it paints.
class ListModel : public QAbstractTableModel {
public:
    explicit ListModel(const std::vector<listviewColumn>& columns) : columns{columns} {}

    // A valid parent is a cell, and cells have no children; without the 0 the tree view would find
    // the whole table again beneath each row.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : std::ssize(rows); }
    int columnCount(const QModelIndex& = {}) const override { return std::ssize(columns); }

    QVariant headerData(int column, Qt::Orientation, int role) const override
    {
        if (role == Qt::TextAlignmentRole)
            return alignmentOf(column);
        return role == Qt::DisplayRole ? toQt(columns[column].caption) : QVariant{};
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        switch (role) {
        case Qt::DisplayRole: return toQt(textAt(index));
        case Qt::TextAlignmentRole: return alignmentOf(index.column());
        case Qt::ForegroundRole: return colourAt(index) ? toQt(*colourAt(index)) : QVariant{};
        default: return {};
        }
    }

    /// What data gives, without a variant.
    const std::wstring& textAt(const QModelIndex& index) const { return rows[index.row()][index.column()].text; }
    // The cell's own colour comes first, then its column's; with neither, the result is empty and
    // the palette decides.
    std::optional<Colour> colourAt(const QModelIndex& index) const
    {
        const auto& colour = rows[index.row()][index.column()].colour;
        return colour ? colour : columns[index.column()].colour;
    }
    int alignmentOf(int column) const
    {
        return Qt::AlignVCenter | (columns[column].type == columnType::number ? Qt::AlignRight : Qt::AlignLeft);
    }

    // Gives one item for each column, even where the row was added without one, in which case the
    // text is empty. The colour is the cell's own, without the column's as a fallback, so a row
    // read and put back does not turn column colours into cell colours.
    listviewRow row(int index) const
    {
        listviewRow items;
        for (std::size_t column = 0; column < columns.size(); ++column)
            items.push_back({columns[column].caption, rows[index][column].text, rows[index][column].colour, index});
        return items;
    }

    void fill(const std::vector<listviewRow>& newRows)
    {
        // The rows may change only between the begin and end calls, here and in append and remove,
        // as the view keeps its own state in step through them. A reset also drops the selection.
        beginResetModel();
        rows.clear();
        for (const listviewRow& items : newRows)
            rows.push_back(cellsOf(items));
        endResetModel();
    }

    void append(const listviewRow& items)
    {
        // First and last are both the index that the new row will get: with three rows present, it
        // is 3. The count must be taken before the row is pushed.
        beginInsertRows({}, rowCount(), rowCount());
        rows.push_back(cellsOf(items));
        endInsertRows();
    }

    bool change(int row, const listviewItem& item)
    {
        const int column = columnOf(item.column);
        // An unknown caption arrives as a column one past the last, so this one check refuses it
        // together with a row that is negative or too large.
        if (!hasIndex(row, column))
            return false;
        // Text and colour are replaced together: an item without a colour removes the cell's
        // earlier one, and the column's shows again.
        rows[row][column] = {item.text, item.colour};
        dataChanged(index(row, column), index(row, column));
        return true;
    }

    bool remove(int row)
    {
        if (!hasIndex(row, 0))
            return false;
        // The range is inclusive, so the same index twice means one row. Rows below it move up by
        // one.
        beginRemoveRows({}, row, row);
        rows.erase(rows.begin() + row);
        endRemoveRows();
        return true;
    }

    // Constant, because the cells are stored by position in it and ListHeader keeps a height
    // measured from these captions.
    const std::vector<listviewColumn> columns;

private:
    struct Cell {
        std::wstring text;
        std::optional<Colour> colour;
    };

    /// The number of columns for a caption that none has.
    int columnOf(const std::wstring& caption) const
    {
        // With three columns, an unknown caption gives 3, which is no valid index, so callers must
        // check before they use it. Where two columns share a caption, the first is found.
        return std::ranges::find(columns, caption, &listviewColumn::caption) - columns.begin();
    }

    std::vector<Cell> cellsOf(const listviewRow& items) const
    {
        // Starting with a cell for each column keeps every row the same length, whatever the items
        // name. Items with an unknown caption are dropped, and of two items for one column the
        // later stays.
        std::vector<Cell> cells(columns.size());
        for (const listviewItem& item : items)
            if (const int column = columnOf(item.column); column < columnCount())
                cells[column] = {item.text, item.colour};
        return cells;
    }

    // Each row holds exactly as many cells as there are columns, which lets textAt and colourAt
    // index without a check.
    std::vector<std::vector<Cell>> rows;
};

/// Lays a cell's text out in lines of a width, as the style does.
void layOutLines(QTextLayout& layout, int width)
{
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the height is read and the next line created, since it
        // decides how much text this line takes.
        line.setLineWidth(width);
        line.setPosition({0, height});
        height += line.height();
    }
    layout.endLayout();
}

/// The text that the style shows in a box, each line that is cut ending in an ellipsis, and where its layout starts.
QString elidedText(const QString& text, const QTextOption& option, const QFont& font, const QRect& box,
                   Qt::Alignment alignment, Qt::TextElideMode mode, QPointF& start)
{
    // This layout serves only to find which lines can be seen and which are too wide. The caller
    // lays the returned text out again, from the start given here.
    QTextLayout layout{text, font};
    layout.setTextOption(option);
    layOutLines(layout, box.width());
    // Text taller than the box is centred too, so its top can lie above the box. Five lines of 16
    // in a box of height 20 at 0 begin at 10 - 40 = -30.
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, alignment & Qt::AlignVertical_Mask,
                                             layout.boundingRect().size().toSize(), box);
    start = QPointF(box.x(), placed.top());

    const QFontMetrics metrics{font};
    QString shown;
    double height = 0;
    for (int index = 0; index < layout.lineCount(); ++index) {
        const QTextLine line = layout.lineAt(index);
        height += line.height();
        // A line that ends at or above the top of the box is left out, and the start moves down by
        // its height so that the remaining lines stay in place. In the example of five lines, the
        // first ends at -14 and is skipped, and the start becomes -14; the second ends at 2 and is
        // kept.
        if (height + placed.top() <= box.top()) {
            start.ry() += line.height();
            continue;
        }
        const bool tooWide = line.naturalTextWidth() > box.width();
        bool lastSeen = false;
        if (!tooWide && index + 1 < layout.lineCount()) {
            // The next line counts as unseen when its middle would fall below the box; this line
            // then has to show that text is missing.
            const int nextHeight = static_cast<int>(height + layout.lineAt(index + 1).height() / 2);
            lastSeen = nextHeight + placed.top() > box.height() + box.top();
        }
        QString part = text.mid(line.textStart(), line.textLength());
        if (tooWide || lastSeen) {
            if (lastSeen) {
                // The separator goes first, as the ellipsis would otherwise land after the line
                // break.
                if (part.endsWith(QChar::LineSeparator))
                    part.chop(1);
                part += QChar(0x2026);
            }
            // Also shortens a line that fitted until the ellipsis was added.
            shown += metrics.elidedText(part, mode, box.width());
            // Cutting may have taken the separator away, and without it the second layout would
            // join this line to the next.
            if (index < layout.lineCount() - 1 && !shown.endsWith(QChar::LineSeparator))
                shown += QChar::LineSeparator;
        } else {
            shown += part;
        }
        if (height + placed.top() >= box.bottom())
            break;
    }
    return shown;
}

/// One line for each row, cells that keep their colour when selected, and the whole of a cut text as its tooltip.
///
/// A cell is drawn as the style draws it, but the glyphs of its text are kept from one paint to the next.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(const ListModel& model) : model{model} {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell = option;
        // Fills the option the cheap way, on the assumption that the cell is plain; isPlain then
        // tests the result.
        const std::optional<Colour> colour = plainOption(cell, index);
        const QWidget* view = cell.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        if (!isPlain(cell, *painter)) {
            // plainOption has already changed the copy, so the style's route starts again from the
            // option as it was given.
            cell = option;
            initStyleOption(&cell, index);
            return style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
        }

        // Setting a clip costs more than drawing the glyphs, and glyphs that lie inside the cell need none.
        const Glyphs* glyphs = cell.text.isEmpty() ? nullptr : &glyphsOf(cell, *style);
        // An empty cell has no glyphs and needs no clip, but its panel and focus frame are still
        // drawn below.
        const bool clipped = glyphs && !glyphs->inside;
        if (clipped) {
            painter->save();
            if (painter->hasClipping()) // a clip of the view's own stays
                painter->setClipRegion(painter->clipRegion() & cell.rect);
            else
                painter->setClipRect(cell.rect);
        }
        // Without a clip there is no save and restore around the drawing, so the pen is kept here
        // and put back by hand for the next cell.
        const QPen pen = painter->pen();
        // The panel holds the background and the selection, so it must be drawn before the glyphs,
        // and the focus frame after both.
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, view);
        const bool enabled = cell.state & QStyle::State_Enabled;
        const bool selected = cell.state & QStyle::State_Selected;
        if (glyphs) {
            const auto group = !enabled                            ? QPalette::Disabled
                               : cell.state & QStyle::State_Active ? QPalette::Normal
                                                                   : QPalette::Inactive;
            // A selected cell keeps the colour of its text.
            painter->setPen(colour ? toQt(*colour) : cell.palette.color(group, QPalette::Text));
            // The runs are stored relative to the cell's corner, which is added here; the same
            // runs therefore serve the cell wherever it has scrolled to.
            for (const QGlyphRun& run : glyphs->runs)
                painter->drawGlyphRun(cell.rect.topLeft() + glyphs->start, run);
        }
        if (cell.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // Copies only the base part, such as state, palette and direction, as a view item's
            // option is not a focus rectangle's. The cell's rectangle comes with it and is
            // replaced next.
            focus.QStyleOption::operator=(cell);
            focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &cell, view);
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            focus.backgroundColor = cell.palette.color(enabled ? QPalette::Normal : QPalette::Disabled,
                                                       selected ? QPalette::Highlight : QPalette::Window);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, view);
        }
        painter->setPen(pen);
        if (clipped)
            painter->restore();
    }

private:
    /// What initStyleOption makes of a cell of the list's own model, which has neither font, check, decoration nor
    /// background, without a variant for each role. The colour of the text, if it has one, comes apart, as setting it
    /// would copy the palette.
    std::optional<Colour> plainOption(QStyleOptionViewItem& cell, const QModelIndex& index) const
    {
        cell.index = index;
        cell.displayAlignment = Qt::Alignment{model.alignmentOf(index.column())};
        // Tells the style that there is text, which it takes into account when glyphsFor asks for
        // the text's rectangle.
        cell.features |= QStyleOptionViewItem::HasDisplay;
        cell.text = plainText(toQt(model.textAt(index)));
        cell.backgroundBrush = {};
        cell.styleObject = nullptr;
        return model.colourAt(index);
    }

    // Keeps a cell on one line: "a\r\nb" becomes "a b". Both plainOption and displayText use it,
    // so a cell reads the same whichever route draws it.
    static QString plainText(QString text) { return text.remove('\r').replace('\n', ' '); }

    /// The glyphs of a cell's text, from the cell's corner, and whether all their ink lies inside the cell.
    struct Glyphs {
        QList<QGlyphRun> runs;
        // An offset from the cell's top left corner, not a position in the view.
        QPointF start;
        bool inside = false;
    };

    /// A cell of text alone, which this delegate draws itself; any other is left to the style.
    static bool isPlain(const QStyleOptionViewItem& cell, const QPainter& painter)
    {
        // Works on an option that is already filled, as it reads the text, the features and the
        // font. The transform may move the painter but not scale or turn it.
        constexpr auto extras = QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator |
                                QStyleOptionViewItem::HasDecoration;
        return !(cell.features & extras) && !(cell.state & QStyle::State_Editing) &&
               painter.transform().type() <= QTransform::TxTranslate && !cell.font.underline() &&
               !cell.font.overline() && !cell.font.strikeOut() && !cell.text.contains(QChar(0x9c));
    }

    // The key has the cell's size but not its position, colour or selection, so a cell that
    // scrolls or is selected finds its glyphs again. Whatever else glyphsFor comes to read from
    // the cell has to join the key, or old glyphs would be drawn.
    const Glyphs& glyphsOf(const QStyleOptionViewItem& cell, const QStyle& style) const
    {
        // Everything that decides where the glyphs of a cell go.
        return glyphs.get({cell.text, cell.font, cell.rect.width(), cell.rect.height(),
                           static_cast<int>(cell.displayAlignment), static_cast<int>(cell.direction),
                           static_cast<int>(cell.textElideMode)},
                          [&] { return glyphsFor(cell, style); });
    }

    static Glyphs glyphsFor(const QStyleOptionViewItem& cell, const QStyle& style)
    {
        // The margin comes off both sides: with a frame margin of 2, the box is 3 narrower on the
        // left and on the right.
        const int margin = style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
        const QRect box =
            style.subElementRect(QStyle::SE_ItemViewItemText, &cell, cell.widget).adjusted(margin, 0, -margin, 0);
        QTextOption option;
        // Lines break only at separators in the text, so a line that is too wide is cut with an
        // ellipsis and not wrapped.
        option.setWrapMode(QTextOption::ManualWrap);
        option.setTextDirection(cell.direction);
        // Turns left and right round for a right-to-left cell, since the layout needs the side as
        // it is seen.
        option.setAlignment(QStyle::visualAlignment(cell.direction, cell.displayAlignment));
        QPointF start;
        // elidedText also sets start while the layout is being constructed, so start may be read
        // only after this statement.
        QTextLayout layout{
            elidedText(cell.text, option, cell.font, box, cell.displayAlignment, cell.textElideMode, start), cell.font};
        layout.setTextOption(option);
        layOutLines(layout, box.width());
        Glyphs glyphs{layout.glyphRuns(), start - cell.rect.topLeft()};
        // A run from a layout is bounded by its lines; without that bound it measures the glyphs' outlines.
        QRectF ink;
        // The loop takes each run by value, so that clearing the bound leaves the stored runs as
        // they were.
        for (QGlyphRun run : glyphs.runs) {
            run.setBoundingRect({});
            ink |= run.boundingRect();
        }
        // Both rectangles are measured from the cell's corner. Ink that begins at -1, even by an
        // overhanging glyph, makes this false, and paint then sets a clip.
        glyphs.inside = QRectF{QPointF{}, cell.rect.size()}.contains(ink.translated(glyphs.start));
        return glyphs;
    }

    const ListModel& model;
    // Mutable because paint is const but fills the memo. The types after Glyphs follow the order
    // of the key in glyphsOf.
    mutable PaintMemo<Glyphs, QString, QFont, int, int, int, int, int> glyphs{5000};

    QString displayText(const QVariant& value, const QLocale&) const override { return plainText(value.toString()); }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base must run first: it puts the cell's own colour into the palette's text, which is
        // then copied to the highlighted text.
        QStyledItemDelegate::initStyleOption(option, index);
        // A selected cell keeps the colour of its text. Only a selected one is drawn with that colour, and setting it
        // copies the palette.
        if (option->state & QStyle::State_Selected)
            option->palette.setBrush(QPalette::HighlightedText, option->palette.text());
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The height depends on the font alone, never on the text: a font 16 high gives 21. That
        // is what allows the list to declare uniform row heights. The width is the text's full
        // width, which helpEvent compares with the cell.
        return {QStyledItemDelegate::sizeHint(option, index).width(), option.fontMetrics.height() + 5};
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        const bool cut = index.isValid() && sizeHint(option, index).width() > option.rect.width();
        // Empty text hides a tooltip still showing from another cell. The model's own text is
        // used, so line breaks that the cell shows as spaces are still in it.
        QToolTip::showText(event->globalPos(), cut ? plainTooltip(index.data().toString()) : QString{}, view);
        return true;
    }
};

/// The toolkit works a header's height out again, measuring every caption, whenever its list appears or goes. The
/// captions of a list stay, so only its font and its style can change the height.
class ListHeader : public QHeaderView {
public:
    /// As a tree view makes its own.
    explicit ListHeader(QWidget* list) : QHeaderView{Qt::Horizontal, list}
    {
        setStretchLastSection(true);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    QSize sizeHint() const override
    {
        // Measured at the first request after a reset, then repeated until the model, font or
        // style changes.
        if (!measured)
            measured = QHeaderView::sizeHint();
        return *measured;
    }

    void setModel(QAbstractItemModel* model) override
    {
        // The captions come from the model, so a height measured with another one no longer holds.
        // It is dropped before the base runs, in case the base asks for the size.
        measured.reset();
        QHeaderView::setModel(model);
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            measured.reset();
        return QHeaderView::event(event);
    }

private:
    // Empty means that the next sizeHint has to measure; mutable because sizeHint is const.
    mutable std::optional<QSize> measured;
};

// The view together with its model and delegate. The constructor sets up what the record
// describes, and finish, called once the frame has added the control, does the colours and the
// final widths.
class ListControl : public ControlOf<QTreeView> {
public:
    explicit ListControl(const Listview& record)
        : table{record.columns}, keyColumn{record.keyColumn}, menuItems{record.menu}
    {
        // Filled before the view knows the model, so the first rows cause no reset in it.
        table.fill(record.rows);
        setHeader(new ListHeader{this});
        setModel(&table);
        setItemDelegate(&delegate);
        setRootIsDecorated(false);
        // Lets the view measure one row for all of them, which holds because the delegate's height
        // ignores the text.
        setUniformRowHeights(true);
        setAllColumnsShowFocus(true);
        setSelectionMode(ExtendedSelection);
        header()->setSectionsMovable(false);
        header()->setMinimumSectionSize(20);
        // Widths can be set only now, as the header has no sections until it has a model with
        // columns.
        for (int column = 0; column < table.columnCount(); ++column)
            setColumnWidth(column, record.columns[column].width);
    }

    void finish()
    {
        QPalette colours = palette();
        colours.setColor(QPalette::Highlight, blend(background(), accent(), 22));
        setPalette(colours);
        widenColumns();
        // The handlers may capture this, because the table is a member and cannot outlive the
        // control. Changed and removed rows are not followed: neither a caption nor a longer row
        // number comes from them.
        connect(&table, &ListModel::modelReset, [this] { widenColumns(); });
        connect(&table, &ListModel::rowsInserted, [this] { widenColumns(); });
    }

    std::vector<listviewRow> selectedRows() const
    {
        std::vector<int> indexes;
        // Ranges come in the order of selecting and may name a row more than once. Selecting 5 to
        // 6 and then 2 to 3 can give 5, 6, 2, 3, which is sorted to 2, 3, 5, 6, so that callers
        // get the rows from top to bottom.
        for (const QItemSelectionRange& range : selectionModel()->selection())
            for (int row = range.top(); row <= range.bottom(); ++row)
                indexes.push_back(row);
        std::ranges::sort(indexes);
        indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());

        std::vector<listviewRow> rows;
        for (const int index : indexes)
            rows.push_back(table.row(index));
        return rows;
    }

    QString reading() const override { return QString::number(table.rowCount()) + " rows"; }

    ListModel table;
    const std::wstring keyColumn;

private:
    /// The widths that pages give are the least: a caption or a row number is never cut.
    void widenColumns()
    {
        constexpr int padding = 12;
        for (int column = 0; column < table.columnCount(); ++column) {
            const std::wstring& caption = table.columns[column].caption;
            // A column headed "#" is measured by the row count, its longest number: 1000 rows need
            // room for four digits.
            const QString longest = caption == L"#" ? QString::number(table.rowCount()) : toQt(caption);
            // Taking the larger width means that a column only grows here, and one that the user
            // has widened stays so.
            setColumnWidth(column, std::max(columnWidth(column), fontMetrics().horizontalAdvance(longest) + padding));
        }
    }

    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override
    {
        // The base goes first, so that the view is up to date before anyone hears of the change.
        QTreeView::selectionChanged(selected, deselected);
        if (!selected.isEmpty() || !deselected.isEmpty())
            send(listviewEvent{});
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // Must be read before the base handles the press, which may change the selection. A press
        // on the only selected row usually leaves the selection alone, so selectionChanged would
        // stay silent; a press beside the rows has no valid index and counts as not selected.
        const bool onlySelectedRow = selectionModel()->isSelected(indexAt(event->pos())) && selectedRows().size() == 1;
        QTreeView::mousePressEvent(event);
        // A click on the selected row asks for it again.
        if (onlySelectedRow && event->button() == Qt::LeftButton)
            send(listviewEvent{});
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // The base's double click handling is never called. One with another button, or outside
        // the selection, counts as an ordinary press.
        if (event->button() == Qt::LeftButton && selectionModel()->isSelected(indexAt(event->pos())))
            send(listviewEvent{.doubleClick = true});
        else
            mousePressEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Enter stands for a double click on the selection; with nothing selected it goes to the
        // base like other keys.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && selectionModel()->hasSelection())
            send(listviewEvent{.doubleClick = true});
        else
            QTreeView::keyPressEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (menuItems.empty() || !selectionModel()->hasSelection())
            return;
        // Built at the first request and then used again, which works because the items are never
        // changed after construction.
        if (!menu)
            menu = frame->makeMenu(*this, page->name, menuItems);
        menu->popup(event->globalPos());
    }

    // Declared after the table, to which it keeps a reference, so that it is constructed later and
    // destroyed earlier.
    CellDelegate delegate{table};
    std::vector<contextMenuItem> menuItems;
    QMenu* menu = nullptr;
};

} // namespace

void wux_raw::addListview(Name page, const Listview& list)
{
    // A null control means that none was added, and there is nothing to finish.
    if (auto* control = frame->add<ListControl>(page, list))
        control->finish();
}

bool wux_raw::getListviewColumns(Name page, int id, std::vector<listviewColumn>& columns, Error error) const
{
    return frame->with<ListControl>(page, id, error, [&](auto& list) { columns = list.table.columns; });
}

bool wux_raw::getListview(Name page, int id, std::vector<listviewColumn>& columns, std::vector<listviewRow>& rows,
                          Error error) const
{
    // The rows are appended below, so what the caller passed in has to go first. The columns are
    // assigned whole and need no clearing.
    rows.clear();
    return frame->with<ListControl>(page, id, error, [&](auto& list) {
        columns = list.table.columns;
        for (int index = 0; index < list.table.rowCount(); ++index)
            rows.push_back(list.table.row(index));
    });
}

bool wux_raw::getListviewSelected(Name page, int id, std::vector<listviewRow>& rows, Error error) const
{
    return frame->with<ListControl>(page, id, error, [&](auto& list) { rows = list.selectedRows(); });
}

bool wux_raw::getListviewSelectedKeys(Name page, int id, std::vector<std::wstring>& keys, Error error) const
{
    keys.clear();
    return frame->with<ListControl>(page, id, error, [&](auto& list) {
        // One key for each selected row, from top to bottom. If keyColumn matches no caption, each
        // key is empty text, but their number still fits the selection.
        for (const listviewRow& row : list.selectedRows())
            keys.push_back(row.text(list.keyColumn));
    });
}

bool wux_raw::repopulateListview(Name page, int id, const std::vector<listviewRow>& rows, Error error)
{
    // Replaces all rows and drops the selection, while the columns keep their widths or grow.
    return frame->with<ListControl>(page, id, error, [&](auto& list) { list.table.fill(rows); });
}

bool wux_raw::addListviewRow(Name page, int id, const listviewRow& row, Error error)
{
    return frame->with<ListControl>(page, id, error, [&](auto& list) { list.table.append(row); });
}

bool wux_raw::updateListViewItem(Name page, int id, const listviewItem& item, int rowIndex, Error error)
{
    return frame->with<ListControl>(page, id, error, [&](auto& list) {
        // fail is reached only when change refuses, either because the row is out of range or
        // because no column has the item's caption.
        return list.table.change(rowIndex, item) || fail(error, L"The list has no such item");
    });
}

bool wux_raw::removeListViewRow(Name page, int id, int rowIndex, Error error)
{
    return frame->with<ListControl>(page, id, error, [&](auto& list) {
        // Later rows move up: once row 2 is gone, the former row 3 is row 2. A caller removing
        // several by index should start with the highest.
        return list.table.remove(rowIndex) || fail(error, L"The list has no such row");
    });
}

} // namespace libtov::wux
