// The table control's widget: the model's column labels above its rows of
// cells, shown as they are (the operator does not edit them here), with the
// model's active cell and selection; the operator's clicks on cells and row
// labels go to the control's callback.
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>

#include "ui/table.h"
#include "ui_qt/qt_view.h"

namespace ui::qt::detail {

namespace {

QString cellText(const Value& v) {
  if (const int* i = std::get_if<int>(&v)) return QString::number(*i);
  if (const double* d = std::get_if<double>(&v)) return QString::number(*d, 'g', 6);
  return qs(std::get<std::string>(v));
}

constexpr int kLabelBand = 30, kRowHeight = 20;
// The rows whose texts set a column's width: enough for the windows' short
// tables, and a long one costs no more.
constexpr int kMeasuredRows = 64;

// A click on cell (row, column), counted from 0: the cell becomes the
// active one and the callback hears the click at the cell's middle, in
// pixels of the panel, as the rows lie unscrolled under the label band.
void clickCell(int panel, int ctrl, int row, int column, int event) {
  if (!operable(panel, ctrl) || setActiveTableCell(panel, ctrl, column + 1, row + 1) < 0) return;
  int top = 0, left = 0;
  getCtrlAttribute(panel, ctrl, ATTR_TOP, top);
  getCtrlAttribute(panel, ctrl, ATTR_LEFT, left);
  queueCtrlEvent(panel, ctrl, event, top + kLabelBand + row * kRowHeight + kRowHeight / 2, left);
}

}  // namespace

QWidget* newTableView(QWidget* parent, int panel, int ctrl) {
  auto* t = new QTableWidget(parent);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A band of labels 30 pixels high over rows of 20, the sizes a program
  // reckons with when it reads a click's position.
  t->horizontalHeader()->setFixedHeight(kLabelBand);
  t->verticalHeader()->setDefaultSectionSize(kRowHeight);
  t->verticalHeader()->setMinimumSectionSize(kRowHeight);
  QObject::connect(t, &QTableWidget::cellClicked, t,
                   [panel, ctrl](int row, int column) { clickCell(panel, ctrl, row, column, EVENT_LEFT_CLICK); });
  QObject::connect(t, &QTableWidget::cellDoubleClicked, t, [panel, ctrl](int row, int column) {
    clickCell(panel, ctrl, row, column, EVENT_LEFT_DOUBLE_CLICK);
  });
  QObject::connect(t->verticalHeader(), &QHeaderView::sectionClicked, t, [panel, ctrl](int row) {
    int columns = 0;
    if (!operable(panel, ctrl) || getNumTableColumns(panel, ctrl, columns) < 0 ||
        setTableSelection(panel, ctrl, {row + 1, 1, 1, columns}) < 0)
      return;
    queueCtrlEvent(panel, ctrl, EVENT_TABLE_ROW_COL_LABEL_CLICK);
  });
  return t;
}


void syncTableView(QWidget* w, const Control& c) {
  auto* t = qobject_cast<QTableWidget*>(w);
  if (!t) return;
  const Table& table = c.table;
  const int columns = static_cast<int>(table.columns.size()), rows = static_cast<int>(table.rows.size());
  if (t->columnCount() != columns) t->setColumnCount(columns);
  QStringList labels;
  for (const TableColumn& col : table.columns) labels << qs(col.label);
  t->setHorizontalHeaderLabels(labels);
  if (t->rowCount() != rows) t->setRowCount(rows);
  // The rows' labels in place of their numbers when the program shows them.
  QStringList rowLabels;
  for (int r = 0; r < rows; ++r) {
    const std::size_t i = static_cast<std::size_t>(r);
    rowLabels << (table.rowLabelsShown && i < table.rowLabels.size() ? qs(table.rowLabels[i]) : QString::number(r + 1));
  }
  t->setVerticalHeaderLabels(rowLabels);
  for (int r = 0; r < rows; ++r) {
    const auto& cells = table.rows[static_cast<std::size_t>(r)];
    const bool marked = static_cast<std::size_t>(r) < table.rowMarks.size() && table.rowMarks[static_cast<std::size_t>(r)];
    if (QTableWidgetItem* head = t->verticalHeaderItem(r)) {
      QFont font = head->font();
      font.setBold(marked);
      head->setFont(font);
    }
    for (int k = 0; k < columns; ++k) {
      const QString text = cellText(cells[static_cast<std::size_t>(k)]);
      QTableWidgetItem* item = t->item(r, k);
      if (!item) {
        item = new QTableWidgetItem(text);
        t->setItem(r, k, item);
      } else if (item->text() != text) {
        item->setText(text);
      }
      if (item->font().bold() != marked) {
        QFont font = item->font();
        font.setBold(marked);
        item->setFont(font);
      }
    }
  }
  // Each column at least as wide as its label and the texts of its first
  // rows, so neither is cut; a table narrower than its columns scrolls.
  const QFontMetrics fm(t->font());
  for (int k = 0; k < columns; ++k) {
    int need = t->horizontalHeader()->sectionSizeHint(k);
    for (int r = 0; r < std::min(rows, kMeasuredRows); ++r)
      if (const QTableWidgetItem* item = t->item(r, k)) need = std::max(need, fm.horizontalAdvance(item->text()) + 12);
    if (t->columnWidth(k) < need) t->setColumnWidth(k, need);
  }
  // The model's active cell and selection (a cell beyond the rows: none).
  const int row = table.activeRow - 1, column = table.activeColumn - 1;
  if (row < rows && column < columns && (t->currentRow() != row || t->currentColumn() != column))
    t->setCurrentCell(row, column, QItemSelectionModel::NoUpdate);
  const TableRect& sel = table.selection;
  const QTableWidgetSelectionRange want(sel.top - 1, sel.left - 1, sel.top + sel.height - 2, sel.left + sel.width - 2);
  const QList<QTableWidgetSelectionRange> have = t->selectedRanges();
  const bool empty = sel.height <= 0 || sel.width <= 0;
  const bool same = empty ? have.isEmpty()
                          : have.size() == 1 && have[0].topRow() == want.topRow() &&
                                have[0].leftColumn() == want.leftColumn() &&
                                have[0].bottomRow() == want.bottomRow() && have[0].rightColumn() == want.rightColumn();
  if (!same) {
    t->clearSelection();
    if (!empty) t->setRangeSelected(want, true);
  }
}

}  // namespace ui::qt::detail
