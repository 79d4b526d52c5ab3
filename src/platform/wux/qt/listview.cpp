#include "platform/wux/qt/frame.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>

namespace libtov::wux {

std::wstring listviewRow::text(std::wstring_view column) const
{
    const auto found = std::ranges::find(*this, column, &listviewItem::column);
    return found == end() ? L"" : found->text;
}

namespace {

class ListModel : public QAbstractTableModel {
public:
    explicit ListModel(const std::vector<listviewColumn>& columns) : columns{columns} {}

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
        const Cell& cell = rows[index.row()][index.column()];
        const auto colour = cell.colour ? cell.colour : columns[index.column()].colour;
        switch (role) {
        case Qt::DisplayRole: return toQt(cell.text);
        case Qt::TextAlignmentRole: return alignmentOf(index.column());
        case Qt::ForegroundRole: return colour ? toQt(*colour) : QVariant{};
        default: return {};
        }
    }

    listviewRow row(int index) const
    {
        listviewRow items;
        for (std::size_t column = 0; column < columns.size(); ++column)
            items.push_back({columns[column].caption, rows[index][column].text, rows[index][column].colour, index});
        return items;
    }

    void fill(const std::vector<listviewRow>& newRows)
    {
        beginResetModel();
        rows.clear();
        for (const listviewRow& items : newRows)
            rows.push_back(cellsOf(items));
        endResetModel();
    }

    void append(const listviewRow& items)
    {
        beginInsertRows({}, rowCount(), rowCount());
        rows.push_back(cellsOf(items));
        endInsertRows();
    }

    bool change(int row, const listviewItem& item)
    {
        const int column = columnOf(item.column);
        if (!hasIndex(row, column))
            return false;
        rows[row][column] = {item.text, item.colour};
        dataChanged(index(row, column), index(row, column));
        return true;
    }

    bool remove(int row)
    {
        if (!hasIndex(row, 0))
            return false;
        beginRemoveRows({}, row, row);
        rows.erase(rows.begin() + row);
        endRemoveRows();
        return true;
    }

    const std::vector<listviewColumn> columns;

private:
    struct Cell {
        std::wstring text;
        std::optional<Colour> colour;
    };

    /// The number of columns for a caption that none has.
    int columnOf(const std::wstring& caption) const
    {
        return std::ranges::find(columns, caption, &listviewColumn::caption) - columns.begin();
    }

    int alignmentOf(int column) const
    {
        return Qt::AlignVCenter | (columns[column].type == columnType::number ? Qt::AlignRight : Qt::AlignLeft);
    }

    std::vector<Cell> cellsOf(const listviewRow& items) const
    {
        std::vector<Cell> cells(columns.size());
        for (const listviewItem& item : items)
            if (const int column = columnOf(item.column); column < columnCount())
                cells[column] = {item.text, item.colour};
        return cells;
    }

    std::vector<std::vector<Cell>> rows;
};

/// One line for each row, cells that keep their colour when selected, and the whole of a cut text as its tooltip.
class CellDelegate : public QStyledItemDelegate {
    QString displayText(const QVariant& value, const QLocale&) const override
    {
        return value.toString().remove('\r').replace('\n', ' ');
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->palette.setBrush(QPalette::HighlightedText, option->palette.text());
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), option.fontMetrics.height() + 5};
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        const bool cut = index.isValid() && sizeHint(option, index).width() > option.rect.width();
        QToolTip::showText(event->globalPos(), cut ? plainTooltip(index.data().toString()) : QString{}, view);
        return true;
    }
};

class ListControl : public ControlOf<QTreeView> {
public:
    explicit ListControl(const Listview& record)
        : table{record.columns}, keyColumn{record.keyColumn}, menuItems{record.menu}
    {
        table.fill(record.rows);
        setModel(&table);
        setItemDelegate(&delegate);
        setRootIsDecorated(false);
        setUniformRowHeights(true);
        setAllColumnsShowFocus(true);
        setSelectionMode(ExtendedSelection);
        header()->setSectionsMovable(false);
        header()->setMinimumSectionSize(20);
        for (int column = 0; column < table.columnCount(); ++column)
            setColumnWidth(column, record.columns[column].width);
    }

    void finish()
    {
        QPalette colours = palette();
        colours.setColor(QPalette::Highlight, blend(background(), accent(), 22));
        setPalette(colours);
        widenColumns();
        connect(&table, &ListModel::modelReset, [this] { widenColumns(); });
        connect(&table, &ListModel::rowsInserted, [this] { widenColumns(); });
    }

    std::vector<listviewRow> selectedRows() const
    {
        std::vector<int> indexes;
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
            const QString longest = caption == L"#" ? QString::number(table.rowCount()) : toQt(caption);
            setColumnWidth(column, std::max(columnWidth(column), fontMetrics().horizontalAdvance(longest) + padding));
        }
    }

    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override
    {
        QTreeView::selectionChanged(selected, deselected);
        if (!selected.isEmpty() || !deselected.isEmpty())
            send(listviewEvent{});
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const bool onlySelectedRow = selectionModel()->isSelected(indexAt(event->pos())) && selectedRows().size() == 1;
        QTreeView::mousePressEvent(event);
        // A click on the selected row asks for it again.
        if (onlySelectedRow && event->button() == Qt::LeftButton)
            send(listviewEvent{});
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && selectionModel()->isSelected(indexAt(event->pos())))
            send(listviewEvent{.doubleClick = true});
        else
            mousePressEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && selectionModel()->hasSelection())
            send(listviewEvent{.doubleClick = true});
        else
            QTreeView::keyPressEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (menuItems.empty() || !selectionModel()->hasSelection())
            return;
        if (!menu)
            menu = frame->makeMenu(*this, page->name, menuItems);
        menu->popup(event->globalPos());
    }

    CellDelegate delegate;
    std::vector<contextMenuItem> menuItems;
    QMenu* menu = nullptr;
};

} // namespace

void wux_raw::addListview(Name page, const Listview& list)
{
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
        for (const listviewRow& row : list.selectedRows())
            keys.push_back(row.text(list.keyColumn));
    });
}

bool wux_raw::repopulateListview(Name page, int id, const std::vector<listviewRow>& rows, Error error)
{
    return frame->with<ListControl>(page, id, error, [&](auto& list) { list.table.fill(rows); });
}

bool wux_raw::addListviewRow(Name page, int id, const listviewRow& row, Error error)
{
    return frame->with<ListControl>(page, id, error, [&](auto& list) { list.table.append(row); });
}

bool wux_raw::updateListViewItem(Name page, int id, const listviewItem& item, int rowIndex, Error error)
{
    return frame->with<ListControl>(page, id, error, [&](auto& list) {
        return list.table.change(rowIndex, item) || fail(error, L"The list has no such item");
    });
}

bool wux_raw::removeListViewRow(Name page, int id, int rowIndex, Error error)
{
    return frame->with<ListControl>(page, id, error, [&](auto& list) {
        return list.table.remove(rowIndex) || fail(error, L"The list has no such row");
    });
}

} // namespace libtov::wux
