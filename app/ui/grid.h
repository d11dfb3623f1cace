#pragma once
// The list grid of every module window: titled columns with widths and alignments, full-row selection,
// grid lines, per-cell colours. One model over compact GridRows keeps a year's millions of cells cheap.
#include "ui/grid_data.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

namespace ui {

struct GridColumn {
    QString title;
    int width = 100;
    int alignment = 0; // 1 right, 2 centred, anything else left
    bool amount =
        false; // holds amounts: wide enough for the widest, converted in a CSV, printed from the right
    // The caption the screen shows over a group of columns; a file's title names it with the column's.
    QString group = QString();
    // A text column that gives up room for the others keeps this much (its title's width at least):
    // past that the grid scrolls sideways.
    int least = 0;
};

// "SOLDE D'OUVERTURE DÉBIT": the title of a column in a file, its group first.
QString fileTitle(const GridColumn& column);

class GridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    void setColumns(std::vector<GridColumn> columns);
    void setAlignment(int column, int kind);
    void setRows(GridRows rows);
    void appendRow(GridRow row);
    void clearRows() { setRows({}); }
    // The rows it holds (none while it shows a source).
    const GridRows& rows() const { return rows_; }
    // Shows rows read on demand in place of held ones (until the next setRows).
    void setSource(std::shared_ptr<const RowSource> source);
    // The rows shown, held or read: what a CSV, a copy or a print takes.
    const RowSource& shownRows() const { return source_ ? *source_ : held_; }
    // The source shown, if any: held by whoever reads it across a box, during which it may be replaced.
    std::shared_ptr<const RowSource> source() const { return source_; }
    const std::vector<GridColumn>& columns() const { return columns_; }

    // The cells the user may type in (none by default); a typed text replaces the cell's and is told by
    // cellEdited.
    void setEditable(std::function<bool(int row, int column)> editable) { editable_ = std::move(editable); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  signals:
    void cellEdited(int row, int column);

  private:
    // A source's rows that a paint found missing are read just after it, then shown.
    void want(int row) const;
    void fetchWanted();

    std::vector<GridColumn> columns_;
    GridRows rows_;
    HeldRows held_{rows_};
    std::shared_ptr<const RowSource> source_;
    mutable std::vector<int> wanted_;
    mutable bool fetchQueued_ = false;
    std::function<bool(int, int)> editable_;
};

class GridView : public QTableView {
    Q_OBJECT
  public:
    explicit GridView(QWidget* parent = nullptr);

    void setColumns(std::vector<GridColumn> columns);
    void setRows(GridRows rows) { model_->setRows(std::move(rows)); }
    void appendRow(GridRow row) { model_->appendRow(std::move(row)); }
    void clearRows() { model_->clearRows(); }
    const GridRows& rows() const { return model_->rows(); }
    void setSource(std::shared_ptr<const RowSource> source) { model_->setSource(std::move(source)); }
    const RowSource& shownRows() const { return model_->shownRows(); }
    int rowCountShown() const { return model_->rowCount(); }
    QString cellText(int row, int column) const;
    void setBackground(const QColor& colour);
    GridModel* gridModel() const { return model_; }
    // The width that shows every column whole beside a vertical scroll bar.
    int fullWidth() const;
    // Cells typed in place: a double click, F2 or a key starts the typing (none when `editable` is
    // empty, the default).
    void setEditableCells(std::function<bool(int row, int column)> editable);
    // The cell being typed, if any, takes its text now.
    void commitTyping();
    // The least width of an amount column: the widest amount (kWidestAmount) in the grid's font.
    int amountColumnWidth() const;

  signals:
    // A click on a row (its index), as windows copy a row into their form.
    void rowClicked(int row);

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // No column is cut by the scroll bar: the grid widens into the room its parent has to its right,
    // and when that is not enough the widest column (a label, never an amount) gives up the rest.
    void fitColumns();

    GridModel* model_;
    bool fitting_ = false;
};

// Sets only the text alignment of one column: 1 right, 2 centred, any other value left.
void setColumnAlignment(GridView* grid, int column, int kind);

QColor toQColor(const Rgb& rgb);

} // namespace ui
