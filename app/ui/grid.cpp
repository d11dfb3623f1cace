#include "ui/grid.h"

#include "ui/fonts.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyle>

#include <algorithm>
#include <optional>

namespace ui {

namespace {

Qt::Alignment alignmentOf(int kind) {
    switch (kind) {
    case 1:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

QColor toQColor(const Rgb& rgb) {
    return QColor(rgb.r, rgb.g, rgb.b);
}

void GridModel::setColumns(std::vector<GridColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    endResetModel();
}

void GridModel::setAlignment(int column, int kind) {
    if (column < 0 || column >= int(columns_.size())) return;
    columns_[std::size_t(column)].alignment = kind;
    if (rowCount() > 0) emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

void GridModel::setRows(GridRows rows) {
    beginResetModel();
    rows_ = std::move(rows);
    source_.reset();
    wanted_.clear();
    endResetModel();
}

void GridModel::setSource(std::shared_ptr<const RowSource> source) {
    beginResetModel();
    rows_.clear();
    source_ = std::move(source);
    wanted_.clear();
    endResetModel();
}

void GridModel::want(int row) const {
    if (wanted_.empty() || wanted_.back() != row) wanted_.push_back(row);
    // Rows painted long ago are out of view by now: only the latest are read.
    if (wanted_.size() > 4096) wanted_.erase(wanted_.begin(), wanted_.begin() + 2048);
    if (fetchQueued_) return;
    fetchQueued_ = true;
    auto* self = const_cast<GridModel*>(this);
    QMetaObject::invokeMethod(
        self, [self] { self->fetchWanted(); }, Qt::QueuedConnection);
}

void GridModel::fetchWanted() {
    fetchQueued_ = false;
    std::vector<int> rows;
    rows.swap(wanted_);
    if (!source_ || rows.empty()) return;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // The source may be replaced while it reads (the books changed): its rows are then no longer shown.
    const std::shared_ptr<const RowSource> reading = source_;
    const int count = rowCount();
    for (int row : rows)
        if (row < count && !reading->atHand(std::size_t(row)))
            reading->fetch(std::size_t(row), std::size_t(row));
    if (source_ == reading && !columns_.empty() && rows.front() < count)
        emit dataChanged(index(rows.front(), 0),
                         index(std::min(rows.back(), count - 1), int(columns_.size()) - 1));
}

void GridModel::appendRow(GridRow row) {
    if (source_) setRows({});
    int at = int(rows_.size());
    beginInsertRows({}, at, at);
    rows_.push_back(row);
    endInsertRows();
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(shownRows().size());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    const RowSource& rows = shownRows();
    if (!index.isValid() || index.row() >= int(rows.size())) return {};
    const std::size_t row = std::size_t(index.row());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignmentOf(columns_[std::size_t(index.column())].alignment));
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ForegroundRole &&
        role != Qt::BackgroundRole)
        return {};
    if (!rows.atHand(row)) {
        want(index.row());
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return QString::fromStdString(rows.cell(row, std::size_t(index.column())));
    case Qt::ForegroundRole:
        if (auto c = rows.colours(row).textColour(index.column())) return toQColor(*c);
        return {};
    default:
        if (auto c = rows.colours(row).backgroundColour(index.column())) return toQColor(*c);
        return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && !source_ && editable_ && editable_(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable)) return false;
    const std::size_t r = std::size_t(index.row()), c = std::size_t(index.column());
    GridRow row = rows_[r];
    if (row.cells.size() <= c) row.cells.resize(c + 1);
    const std::string text = value.toString().toStdString();
    if (row.cells[c] == text) return true;
    row.cells[c] = text;
    rows_.set(r, row);
    emit dataChanged(index, index);
    emit cellEdited(index.row(), index.column());
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size())) return {};
    if (role == Qt::DisplayRole) return columns_[std::size_t(section)].title;
    // A title longer than its column goes on two lines rather than being cut.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignmentOf(columns_[std::size_t(section)].alignment) | Qt::TextWordWrap);
    return {};
}

GridView::GridView(QWidget* parent) : QTableView(parent), model_(new GridModel(this)) {
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Fixed row heights keep very long grids fast to lay out and scroll.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    connect(this, &QTableView::clicked, this,
            [this](const QModelIndex& index) { emit rowClicked(index.row()); });
    // A tab page gets its size after its grid is first shown: the grid widens into it then.
    if (parent) parent->installEventFilter(this);
}

bool GridView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) fitColumns();
    return QTableView::eventFilter(watched, event);
}

int GridView::amountColumnWidth() const {
    // The cell's text margins on both sides and the grid line, as the view draws a cell.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return widestAmountWidth(font()) + 2 * margin + 1;
}

void GridView::setColumns(std::vector<GridColumn> columns) {
    // An amount column holds the widest amount in the grid's font, whatever face stands for it.
    for (GridColumn& c : columns)
        if (c.amount) c.width = std::max(c.width, amountColumnWidth());
    model_->setColumns(columns);
    for (int i = 0; i < int(columns.size()); ++i)
        setColumnWidth(i, columns[std::size_t(i)].width);
    // Room for as many lines as the longest title takes in its column, rather than cutting it.
    const QFontMetrics metrics(horizontalHeader()->font());
    int lines = 1;
    for (const GridColumn& c : columns) {
        const QRect room(0, 0, std::max(10, c.width - 10), 10 * metrics.lineSpacing());
        const QRect used = metrics.boundingRect(room, Qt::TextWordWrap, c.title.trimmed());
        lines = std::max(lines, (used.height() + metrics.lineSpacing() - 1) / metrics.lineSpacing());
    }
    horizontalHeader()->setMinimumHeight(lines > 1 ? lines * metrics.lineSpacing() + 8 : 0);
    if (isVisible()) fitColumns();
}

int GridView::fullWidth() const {
    int sum = 0;
    for (const GridColumn& c : model_->columns())
        sum += c.width;
    const bool bar = verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    return sum + 2 * frameWidth() +
           (bar ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0);
}

void GridView::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    fitColumns();
}

void GridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    if (isVisible()) fitColumns();
}

void GridView::fitColumns() {
    const std::vector<GridColumn>& columns = model_->columns();
    if (fitting_ || columns.empty()) return;
    fitting_ = true;
    const int needed = fullWidth();
    if (width() < needed && parentWidget()) {
        const int room = parentWidget()->width() - x() - 10;
        if (room > width()) resize(std::min(needed, room), height());
    }
    // The widest text column gives up what is missing; an amount column never does (a horizontal
    // scroll bar rather than a cut figure).
    std::optional<std::size_t> text;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (!columns[i].amount && (!text || columns[i].width > columns[*text].width)) text = i;
    if (!text) {
        fitting_ = false;
        return;
    }
    const std::size_t widest = *text;
    const int missing = std::max(0, needed - width());
    // Never narrower than its title on one line (the header is as high as the titles at their given
    // widths), nor than what its column asks: past that the horizontal scroll bar shows the rest.
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
    const int titleWidth =
        horizontalHeader()->fontMetrics().horizontalAdvance(columns[widest].title.trimmed()) + 2 * margin + 2;
    const int least =
        std::max(30, std::min(columns[widest].width, std::max(titleWidth, columns[widest].least)));
    // A width the user dragged wider is kept while it fits.
    if (missing > 0 || columnWidth(int(widest)) < columns[widest].width)
        setColumnWidth(int(widest), std::max(least, columns[widest].width - missing));
    fitting_ = false;
}

void GridView::setEditableCells(std::function<bool(int row, int column)> editable) {
    const bool any = bool(editable);
    model_->setEditable(std::move(editable));
    setSelectionBehavior(any ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    setEditTriggers(any ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed
                        : QAbstractItemView::NoEditTriggers);
}

void GridView::commitTyping() {
    if (state() != QAbstractItemView::EditingState) return;
    const QModelIndex at = currentIndex();
    setCurrentIndex(QModelIndex()); // leaving the cell commits its editor
    setCurrentIndex(at);
}

QString GridView::cellText(int row, int column) const {
    if (row < 0 || row >= rowCountShown()) return {};
    return QString::fromStdString(shownRows().cell(std::size_t(row), std::size_t(column)));
}

void GridView::setBackground(const QColor& colour) {
    QPalette p = palette();
    p.setColor(QPalette::Base, colour);
    setPalette(p);
}

QString fileTitle(const GridColumn& column) {
    const QString title = column.title.trimmed();
    return column.group.isEmpty() ? title : column.group.trimmed() + " " + title;
}

void setColumnAlignment(GridView* grid, int column, int kind) {
    grid->gridModel()->setAlignment(column, kind);
}

} // namespace ui
