// Operator input: what the operator does to a control's widget, handed back
// to the model as the headless driver hands it, or refused and undone.
//
// Each handler does what the headless driver does for the same action, after
// the same check that the operator could reach the control; a refused change
// puts the widget back as the model has it.
#include <QAction>
#include <QMenu>
#include <QTreeWidgetItem>

#include "ui_qt/qt_controls_detail.h"

namespace ui::qt::detail {

void QtBackend::operatorPress(int panel, int ctrl) {
  if (syncing() || !operable(panel, ctrl)) return;
  queueCtrlEvent(panel, ctrl, EVENT_COMMIT);
  // A control with a pull-down opens it below itself: the entries of the
  // bar's first menu.
  const Control* c = findPanel(panel)->control(ctrl);
  const int handle = c->intAttr(ATTR_PULLDOWN_MENU);
  MenuBar* bar = handle > 0 ? findMenuBar(handle) : nullptr;
  CtrlView* cv = ctrlView(panel, ctrl);
  QWidget* w = cv ? cv->body.data() : nullptr;
  if (!bar || !w) return;
  int first = 0;
  for (const MenuNode& n : bar->nodes)
    if (n.parent == 0 && n.isMenu) {
      first = n.id;
      break;
    }
  auto* menu = new QMenu(w);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName(qs(bar->constant));
  for (const MenuNode& n : bar->nodes) {
    if (n.parent != first || first == 0) continue;
    if (n.separator) {
      menu->addSeparator();
      continue;
    }
    QAction* a = menu->addAction(qs(n.label).replace('&', QStringLiteral("&&")));
    a->setObjectName(qs(n.constant));
    a->setCheckable(n.checked != 0);
    a->setChecked(n.checked != 0);
    a->setEnabled(!n.dimmed);
    a->setVisible(n.visible != 0);
    const int id = n.id;
    QObject::connect(a, &QAction::triggered, a, [handle, id, panel, ctrl] {
      MenuBar* b = findMenuBar(handle);
      MenuNode* m = b ? b->node(id) : nullptr;
      if (m && !m->dimmed && m->visible && operable(panel, ctrl)) queueMenuPick(handle, id, panel);
    });
  }
  // An entry chosen by assistive technology's press leaves the menu open
  // (only the mouse and the keys close it): it closes on any choice.
  QObject::connect(menu, &QMenu::triggered, menu, &QWidget::close);
  menu->popup(w->mapToGlobal(QPoint(0, w->height())));
}

void QtBackend::operatorValue(int panel, int ctrl, const Value& v) {
  if (syncing()) return;
  if (!operable(panel, ctrl) || operatorSetValue(panel, ctrl, v) < 0) {
    resync(panel, ctrl);
    return;
  }
  queueCtrlEvent(panel, ctrl, EVENT_VAL_CHANGED);
  queueCtrlEvent(panel, ctrl, EVENT_COMMIT);
}

void QtBackend::operatorText(int panel, int ctrl, const QString& typed) {
  if (syncing()) return;
  Panel* p = findPanel(panel);
  Control* c = p ? p->control(ctrl) : nullptr;
  // Leaving the box without a change is no edit.
  if (!c || qs(text(c->value)) == typed) return;
  operatorValue(panel, ctrl, us(typed));
}

void QtBackend::operatorChoose(int panel, int ctrl, int index) {
  if (syncing()) return;
  Panel* p = findPanel(panel);
  Control* c = p ? p->control(ctrl) : nullptr;
  if (!c || index < 0 || index == c->intAttr(ATTR_CTRL_INDEX, -1)) return;
  if (!operable(panel, ctrl) || setCtrlIndex(panel, ctrl, index) < 0) {
    resync(panel, ctrl);
    return;
  }
  queueCtrlEvent(panel, ctrl, EVENT_VAL_CHANGED);
  queueCtrlEvent(panel, ctrl, EVENT_COMMIT);
}

void QtBackend::operatorTick(int panel, int ctrl, QTreeWidgetItem* item) {
  if (syncing() || !item) return;
  Panel* p = findPanel(panel);
  Control* c = p ? p->control(ctrl) : nullptr;
  const int index = item->data(0, Qt::UserRole).toInt();
  if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return;
  const int mark = item->checkState(0) == Qt::Checked ? 1 : 0;
  if (mark == c->items[static_cast<std::size_t>(index)].mark) return;  // some other part of the item changed
  if (!operable(panel, ctrl) || operatorMark(panel, ctrl, index, mark) < 0) {
    resync(panel, ctrl);
    return;
  }
  // Radio marks cleared their siblings: the view shows the model again.
  if (c->intAttr(ATTR_RADIO_MARKS)) resync(panel, ctrl);
}

void QtBackend::operatorSelect(int panel, int ctrl, QTreeWidgetItem* item) {
  if (syncing() || !item) return;
  Panel* p = findPanel(panel);
  Control* c = p ? p->control(ctrl) : nullptr;
  const int index = item->data(0, Qt::UserRole).toInt();
  if (!c || index == c->intAttr(ATTR_CTRL_INDEX, -1)) return;
  if (!operable(panel, ctrl) || setCtrlIndex(panel, ctrl, index) < 0) {
    resync(panel, ctrl);
    return;
  }
  queueCtrlEvent(panel, ctrl, EVENT_SELECTION_CHANGE, index);
}

void QtBackend::operatorExpand(int panel, int ctrl, QTreeWidgetItem* item, bool expanded) {
  if (syncing() || !item) return;
  // Opening and closing branches is looking, not input: no event, but the
  // model keeps the state so that the next rendering shows it.
  if (!panelOperable(panel) ||
      setTreeItemAttribute(panel, ctrl, item->data(0, Qt::UserRole).toInt(), ATTR_COLLAPSED, expanded ? 0 : 1) < 0)
    resync(panel, ctrl);
}

void QtBackend::operatorTab(int panel, int ctrl, int page) {
  if (syncing()) return;
  Panel* p = findPanel(panel);
  Control* c = p ? p->control(ctrl) : nullptr;
  if (!c) return;
  const int old = clampInt(num(c->value));
  if (page == old) return;
  if (!operable(panel, ctrl) || setCtrlVal(panel, ctrl, page) < 0) {
    resync(panel, ctrl);
    return;
  }
  queueCtrlEvent(panel, ctrl, EVENT_ACTIVE_TAB_CHANGE, old, page);
}

}  // namespace ui::qt::detail
