// The table control's widget: the model's column labels above its rows of
// cells, shown as they are (the operator does not edit them here).
#include <QHeaderView>
#include <QTableWidget>

#include "ui/table.h"
#include "ui_qt/qt_view.h"

namespace ui::qt::detail {

namespace {

QString cellText(const Value& v) {
  if (const int* i = std::get_if<int>(&v)) return QString::number(*i);
  if (const double* d = std::get_if<double>(&v)) return QString::number(*d, 'g', 6);
  return qs(std::get<std::string>(v));
}

}  // namespace

QWidget* newTableView(QWidget* parent) {
  auto* t = new QTableWidget(parent);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A band of labels 30 pixels high over rows of 20, the sizes a program
  // reckons with when it reads a click's position.
  t->horizontalHeader()->setFixedHeight(30);
  t->verticalHeader()->setDefaultSectionSize(20);
  t->verticalHeader()->setMinimumSectionSize(20);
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
  for (int r = 0; r < rows; ++r) {
    const auto& cells = table.rows[static_cast<std::size_t>(r)];
    for (int k = 0; k < columns; ++k) {
      const QString text = cellText(cells[static_cast<std::size_t>(k)]);
      QTableWidgetItem* item = t->item(r, k);
      if (!item) {
        item = new QTableWidgetItem(text);
        t->setItem(r, k, item);
      } else if (item->text() != text) {
        item->setText(text);
      }
    }
  }
}

}  // namespace ui::qt::detail
