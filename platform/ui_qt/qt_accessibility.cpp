// What assistive technology reads and works: the accessible interfaces of
// the controls the view paints itself, of buttons, rings and splitters, and
// of panels, and the factory that hands them out.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <vector>

#include "ui_qt/qt_controls_detail.h"
#include "ui_qt/qt_widgets.h"

namespace ui::qt::detail {

namespace {

// The controls the view paints itself, as assistive technology sees them: a
// two-position switch is a check box, checked when up, that the toggle
// action throws; a slide a slider whose value can be read and set, and
// stepped as by the arrow keys (a meter a progress bar, read only); a lamp a check box that only shows, checked
// while lit (the bridge has no role for an indicator light). The
// name is the widget's accessible name, which syncControl keeps.
class SwitchAccessible final : public QAccessibleWidget {
 public:
  explicit SwitchAccessible(SwitchView* w) : QAccessibleWidget(w, QAccessible::CheckBox) {}
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = view()->up();
    return s;
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (view()->isEnabled()) names.prepend(toggleAction());
    return names;
  }
  void doAction(const QString& name) override {
    if (name == toggleAction() || name == pressAction()) view()->toggle();
    else QAccessibleWidget::doAction(name);
  }

 private:
  SwitchView* view() const { return static_cast<SwitchView*>(widget()); }
};

class SlideAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit SlideAccessible(SlideView* w) : QAccessibleWidget(w, QAccessible::Slider) {}
  // A slide becomes a meter when its mode changes to indicator.
  QAccessible::Role role() const override { return view()->meter() ? QAccessible::ProgressBar : QAccessible::Slider; }
  // A meter's value is read as its description: the bridge offers Increase
  // and Decrease on anything with a value interface, and a meter takes no
  // value from outside.
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ValueInterface)
      return view()->meter() ? nullptr : static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (view()->meter()) s.readOnly = true;
    return s;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value || (t == QAccessible::Description && view()->meter()))
      return view()->meter() ? view()->percentText() : view()->text();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (!view()->meter() && view()->isEnabled()) names << increaseAction() << decreaseAction();
    return names;
  }
  void doAction(const QString& name) override {
    if (name == increaseAction() || name == decreaseAction()) view()->step(name == increaseAction());
    else QAccessibleWidget::doAction(name);
  }
  QVariant currentValue() const override { return attr(-1); }
  void setCurrentValue(const QVariant& value) override {
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (ok) view()->set(v);
  }
  QVariant maximumValue() const override { return attr(ATTR_MAX_VALUE, 100); }
  QVariant minimumValue() const override { return attr(ATTR_MIN_VALUE, 0); }
  QVariant minimumStepSize() const override { return attr(ATTR_INCR_VALUE, 1); }

 private:
  SlideView* view() const { return static_cast<SlideView*>(widget()); }
  // The model's value (attribute -1) or attribute of the slide.
  QVariant attr(int a, double fallback = 0) const {
    Panel* p = findPanel(view()->panel());
    const Control* c = p ? p->control(view()->ctrl()) : nullptr;
    if (!c) return fallback;
    return a < 0 ? num(c->value) : c->doubleAttr(a, fallback);
  }
};

class LampAccessible final : public QAccessibleWidget {
 public:
  explicit LampAccessible(Lamp* w) : QAccessibleWidget(w, QAccessible::CheckBox) {}
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = static_cast<Lamp*>(widget())->on();
    s.readOnly = true;
    s.focusable = false;
    return s;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return static_cast<Lamp*>(widget())->on() ? QStringLiteral("1") : QStringLiteral("0");
    return QAccessibleWidget::text(t);
  }
};

// The model's control behind a control's widget (its panel and id are kept
// on the widget as it is built); null once it is gone.
const Control* modelControl(const QObject* w) {
  if (!w) return nullptr;
  Panel* p = findPanel(w->property(kPanelProperty).toInt());
  return p ? p->control(w->property(kCtrlProperty).toInt()) : nullptr;
}

// A command or picture button: the press action clicks it. One with a
// pull-down has the pull-down's menu as its child while it is open, so that
// its entries can be read and chosen (a pop-up is no child of the window it
// opens over, and the toolkit lists no pop-up among the program's windows);
// its description is what it shows chosen: its face text, or the ticked
// entry of its menu, or else its tool tip.
class ButtonAccessible final : public QAccessibleWidget {
 public:
  explicit ButtonAccessible(QPushButton* b) : QAccessibleWidget(b, QAccessible::Button) {}
  QAccessible::Role role() const override { return menuBar() ? QAccessible::ButtonMenu : QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.pressed = button()->isDown();
    if (menuBar()) {
      s.hasPopup = true;
      s.expandable = true;
      s.expanded = openMenu() != nullptr;
    }
    return s;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString given = widget()->accessibleName();
      return given.isEmpty() ? QString(button()->text()).remove(QLatin1Char('&')) : given;
    }
    if (t == QAccessible::Description)
      if (const QString chosen = choice(); !chosen.isEmpty()) return chosen;
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (button()->isEnabled()) {
      if (menuBar()) names.prepend(showMenuAction());
      names.prepend(pressAction());
    }
    return names;
  }
  void doAction(const QString& name) override {
    if ((name == pressAction() || name == showMenuAction()) && button()->isEnabled()) button()->click();
    else QAccessibleWidget::doAction(name);
  }
  int childCount() const override { return QAccessibleWidget::childCount() + (openMenu() ? 1 : 0); }
  QAccessibleInterface* child(int index) const override {
    const int own = QAccessibleWidget::childCount();
    if (index < own) return QAccessibleWidget::child(index);
    QMenu* menu = openMenu();
    return index == own && menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (QMenu* menu = openMenu(); menu && child && child->object() == menu) return QAccessibleWidget::childCount();
    return QAccessibleWidget::indexOfChild(child);
  }

 private:
  QPushButton* button() const { return static_cast<QPushButton*>(widget()); }
  const MenuBar* menuBar() const {
    const Control* c = modelControl(widget());
    const int handle = c ? c->intAttr(ATTR_PULLDOWN_MENU) : 0;
    return handle > 0 ? findMenuBar(handle) : nullptr;
  }
  QMenu* openMenu() const {
    for (QMenu* m : widget()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
      if (m->isVisible()) return m;
    return nullptr;
  }
  QString choice() const {
    const MenuBar* bar = menuBar();
    const Control* c = modelControl(widget());
    if (!bar || !c) return {};
    if (const std::string face = trimmed(c->stringAttr(ATTR_LABEL_TEXT)); !face.empty()) return qs(face);
    int first = 0;
    for (const MenuNode& n : bar->nodes) {
      if (!first && n.parent == 0 && n.isMenu) first = n.id;
      else if (first && n.parent == first && n.checked && !n.separator) return qs(trimmed(n.label));
    }
    return {};
  }
};

// A ring: a combo box named as the control is, whose value and description
// are its choice, with one list item per entry that the press action
// chooses, as a click on the entry in the open list does. (The toolkit's
// own combo box names itself by its choice and offers its list's entries
// only a toggle that selects them in the list and chooses nothing.)
class RingItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  RingItemAccessible(QComboBox* ring, int index) : ring_(ring), index_(index) {}
  bool isValid() const override { return ring_ && index_ < ring_->count(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return ring_ ? ring_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return ring_ ? QAccessible::queryAccessibleInterface(ring_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name && isValid() ? ring_->itemText(index_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    return ring_ ? QRect(ring_->mapToGlobal(QPoint(0, 0)), ring_->size()) : QRect();
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.selectable = true;
    s.selected = index_ == ring_->currentIndex();
    s.disabled = !ring_->isEnabled();
    s.invisible = !ring_->isVisible();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override {
    return isValid() && ring_->isEnabled() ? QStringList{pressAction()} : QStringList{};
  }
  void doAction(const QString& name) override {
    if (name != pressAction() || !isValid() || !ring_->isEnabled()) return;
    ring_->hidePopup();
    ring_->setCurrentIndex(index_);
    Q_EMIT ring_->activated(index_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<QComboBox> ring_;
  int index_;
};

class RingAccessible final : public QAccessibleWidget {
 public:
  explicit RingAccessible(QComboBox* r) : QAccessibleWidget(r, QAccessible::ComboBox) {}
  ~RingAccessible() override {
    for (QAccessible::Id id : items_) QAccessible::deleteAccessibleInterface(id);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString given = widget()->accessibleName();
      return given.isEmpty() ? ring()->currentText() : given;
    }
    if (t == QAccessible::Value || t == QAccessible::Description) return ring()->currentText();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (ring()->isEnabled()) names.prepend(showMenuAction());
    return names;
  }
  void doAction(const QString& name) override {
    if (name == showMenuAction() && ring()->isEnabled()) ring()->showPopup();
    else QAccessibleWidget::doAction(name);
  }
  int childCount() const override { return ring()->count(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= ring()->count()) return nullptr;
    while (static_cast<int>(items_.size()) <= index)
      items_.push_back(QAccessible::registerAccessibleInterface(
          new RingItemAccessible(ring(), static_cast<int>(items_.size()))));
    return QAccessible::accessibleInterface(items_[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (QAccessible::accessibleInterface(items_[i]) == child) return static_cast<int>(i);
    return -1;
  }

 private:
  QComboBox* ring() const { return static_cast<QComboBox*>(widget()); }
  mutable std::vector<QAccessible::Id> items_;
};

// A splitter someone follows (it has a callback: a signal's position
// handle) is a slider: its value is how far it stands from the top (a bar
// lying across, which moves up and down) or left edge of its panel, and a
// value set, or a step of the increase and decrease actions, drags it there
// as the mouse does. Any other splitter is a separator that says nothing.
class SplitterAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit SplitterAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Separator) {}
  QAccessible::Role role() const override { return followed() ? QAccessible::Slider : QAccessible::Separator; }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ValueInterface) return followed() ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
    return QAccessibleWidget::interface_cast(t);
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (followed()) names << increaseAction() << decreaseAction();
    return names;
  }
  void doAction(const QString& name) override {
    if (name == increaseAction() || name == decreaseAction()) {
      const int step = std::max(1, room() / 20);
      dragTo(at() + (name == increaseAction() ? step : -step));
    } else {
      QAccessibleWidget::doAction(name);
    }
  }
  QVariant currentValue() const override { return at(); }
  void setCurrentValue(const QVariant& value) override {
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (ok && std::isfinite(v)) dragTo(clampInt(v));
  }
  QVariant maximumValue() const override { return room(); }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }

 private:
  bool followed() const {
    const Control* c = modelControl(widget());
    return c && c->callback;
  }
  bool across() const {
    const Control* c = modelControl(widget());
    return !c || c->intAttr(ATTR_WIDTH) >= c->intAttr(ATTR_HEIGHT);
  }
  int at() const {
    const Control* c = modelControl(widget());
    return c ? c->intAttr(across() ? ATTR_TOP : ATTR_LEFT) : 0;
  }
  int room() const {
    const Panel* p = findPanel(widget()->property(kPanelProperty).toInt());
    const Control* c = modelControl(widget());
    if (!p || !c) return 0;
    return std::max(0, across() ? p->height - c->intAttr(ATTR_HEIGHT) : p->width - c->intAttr(ATTR_WIDTH));
  }
  // The drag of the mouse from the splitter's middle to where it puts it.
  void dragTo(int to) {
    const int panel = widget()->property(kPanelProperty).toInt(), ctrl = widget()->property(kCtrlProperty).toInt();
    const Control* c = modelControl(widget());
    if (!c || !followed() || !draggable(panel, ctrl)) return;
    to = std::clamp(to, 0, room());
    const int x = c->intAttr(ATTR_LEFT) + c->intAttr(ATTR_WIDTH) / 2, y = c->intAttr(ATTR_TOP) + c->intAttr(ATTR_HEIGHT) / 2;
    const int dx = across() ? 0 : to - at(), dy = across() ? to - at() : 0;
    if (operatorDragStart(panel, ctrl, x, y) < 0) return;
    operatorDragMove(panel, ctrl, x + dx, y + dy);
    operatorDrop(panel, ctrl, x + dx, y + dy);
  }
};

// A panel: a toolbar strip is a tool bar (its items belong to it), any
// other panel the client area of a window, as Qt has a plain widget. The
// area inside a panel's frame, which holds its controls, is read as a plain
// widget too. Both leave out the idle toolbar items.
class PanelAccessible final : public QAccessibleWidget {
 public:
  explicit PanelAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Client) {}
  QAccessible::Role role() const override {
    return widget()->property(kStripProperty).toBool() ? QAccessible::ToolBar : QAccessible::Client;
  }
  // Its children but the idle toolbar items.
  int childCount() const override { return static_cast<int>(reached().size()); }
  QAccessibleInterface* child(int index) const override {
    const auto all = reached();
    return index >= 0 && index < all.size() ? all[index] : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return static_cast<int>(reached().indexOf(const_cast<QAccessibleInterface*>(child)));
  }

 private:
  QList<QAccessibleInterface*> reached() const {
    QList<QAccessibleInterface*> out;
    for (int i = 0, n = QAccessibleWidget::childCount(); i < n; ++i) {
      QAccessibleInterface* c = QAccessibleWidget::child(i);
      if (c && !(c->object() && c->object()->property(kIdleItemProperty).toBool())) out << c;
    }
    return out;
  }
};

QAccessibleInterface* accessibleFor(const QString&, QObject* object) {
  if (auto* panel = dynamic_cast<PanelWidget*>(object)) return new PanelAccessible(panel);
  if (auto* area = qobject_cast<QWidget*>(object);
      area && area->metaObject() == &QWidget::staticMetaObject && dynamic_cast<PanelWidget*>(area->parentWidget()))
    return new PanelAccessible(area);
  if (auto* sw = dynamic_cast<SwitchView*>(object)) return new SwitchAccessible(sw);
  if (auto* slide = dynamic_cast<SlideView*>(object)) return new SlideAccessible(slide);
  if (auto* lamp = dynamic_cast<Lamp*>(object)) return new LampAccessible(lamp);
  if (auto* splitter = dynamic_cast<SplitterView*>(object)) return new SplitterAccessible(splitter);
  if (auto* b = dynamic_cast<FaceButton*>(object); b && !b->isCheckable()) return new ButtonAccessible(b);
  if (auto* r = qobject_cast<QComboBox*>(object); r && !r->isEditable() && r->property(kCtrlProperty).isValid())
    return new RingAccessible(r);
  return nullptr;
}

}  // namespace

void installAccessibility() {
  static const bool installed = (QAccessible::installFactory(accessibleFor), true);
  (void)installed;
}

}  // namespace ui::qt::detail
