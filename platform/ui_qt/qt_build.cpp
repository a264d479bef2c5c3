// Building a control: the widget of its kind (and the label above it where
// the widget does not show the control's label), wired to the operator
// input handlers.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTreeWidget>

#include "ui_qt/qt_controls_detail.h"
#include "ui_qt/qt_widgets.h"

namespace ui::qt::detail {

void QtBackend::buildControl(PanelView& v, Control& c) {
  if (c.discarded) return;
  QWidget* parent = v.window->client();
  const int panel = v.handle;
  const int ctrl = c.id;
  QWidget* w = nullptr;
  switch (c.kind) {
    case Kind::CommandButton:
    case Kind::PictureButton: {
      auto* b = new FaceButton(parent);
      b->setAutoDefault(false);
      QObject::connect(b, &QPushButton::clicked, b, [this, panel, ctrl] { operatorPress(panel, ctrl); });
      w = b;
      break;
    }
    case Kind::ToggleButton: {
      auto* b = new FaceButton(parent);
      b->setCheckable(true);
      b->setAutoDefault(false);
      // Toggled by a click, or by assistive technology's toggle action.
      QObject::connect(b, &QPushButton::toggled, b,
                       [this, panel, ctrl](bool on) { operatorValue(panel, ctrl, on ? 1 : 0); });
      w = b;
      break;
    }
    case Kind::CheckBox: {
      auto* b = new QCheckBox(parent);
      QObject::connect(b, &QCheckBox::toggled, b,
                       [this, panel, ctrl](bool on) { operatorValue(panel, ctrl, on ? 1 : 0); });
      w = b;
      break;
    }
    case Kind::Numeric:
    case Kind::Selector:
      // Without keyboard tracking the value changes on Enter, on leaving the
      // box and on each arrow step, not on every typed digit.
      if (twoPositions(c)) {
        auto* sw = new SwitchView(parent, panel, ctrl);
        sw->onThrow([this, panel, ctrl](int v) { operatorValue(panel, ctrl, v); });
        w = sw;
      } else if (c.kind == Kind::Selector && !c.items.empty()) {
        // A selector with items chooses among them as a ring does.
        auto* r = new QComboBox(parent);
        QObject::connect(r, &QComboBox::activated, r, [this, panel, ctrl](int i) { operatorChoose(panel, ctrl, i); });
        w = r;
      } else if (c.kind == Kind::Numeric && c.type == VAL_DOUBLE) {
        auto* s = new DoubleBox(parent, panel, ctrl);
        s->setKeyboardTracking(false);
        QObject::connect(s, &QDoubleSpinBox::valueChanged, s,
                         [this, panel, ctrl](double x) { operatorValue(panel, ctrl, x); });
        w = s;
      } else {
        auto* s = new IntBox(parent, panel, ctrl);
        s->setKeyboardTracking(false);
        QObject::connect(s, &QSpinBox::valueChanged, s, [this, panel, ctrl](int x) { operatorValue(panel, ctrl, x); });
        w = s;
      }
      break;
    case Kind::Ring: {
      auto* r = new QComboBox(parent);
      QObject::connect(r, &QComboBox::activated, r, [this, panel, ctrl](int i) { operatorChoose(panel, ctrl, i); });
      w = r;
      break;
    }
    case Kind::ListBox: {
      auto* l = new QListWidget(parent);
      l->setItemDelegate(new ColumnDelegate(l));
      QObject::connect(l, &QListWidget::currentRowChanged, l,
                       [this, panel, ctrl](int i) { operatorChoose(panel, ctrl, i); });
      w = l;
      break;
    }
    case Kind::TextBox: w = new TextBoxView(parent); break;
    case Kind::TextMessage: w = new FaceLabel(parent); break;
    case Kind::String: {
      auto* e = new QLineEdit(parent);
      QObject::connect(e, &QLineEdit::editingFinished, e,
                       [this, panel, ctrl, e] { operatorText(panel, ctrl, e->text()); });
      w = e;
      break;
    }
    case Kind::Slide: {
      auto* slide = new SlideView(parent, panel, ctrl);
      // A value set through assistive technology is an edit, as a typed
      // one: the slide's type keeps whole numbers whole.
      slide->onSet([this, panel, ctrl](double v) {
        Panel* p = findPanel(panel);
        const Control* c = p ? p->control(ctrl) : nullptr;
        if (c && std::holds_alternative<int>(c->value)) operatorValue(panel, ctrl, clampInt(v));
        else operatorValue(panel, ctrl, v);
      });
      w = slide;
      break;
    }
    case Kind::Tree: {
      auto* t = new QTreeWidget(parent);
      t->setHeaderHidden(true);
      t->setColumnCount(1);
      // The one column as wide as its items, not the header's 100 px
      // minimum, so a narrow tree does not scroll sideways for nothing.
      t->header()->setStretchLastSection(false);
      t->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
      QObject::connect(t, &QTreeWidget::itemChanged, t,
                       [this, panel, ctrl](QTreeWidgetItem* it, int) { operatorTick(panel, ctrl, it); });
      QObject::connect(t, &QTreeWidget::currentItemChanged, t,
                       [this, panel, ctrl](QTreeWidgetItem* it) { operatorSelect(panel, ctrl, it); });
      QObject::connect(t, &QTreeWidget::itemExpanded, t,
                       [this, panel, ctrl](QTreeWidgetItem* it) { operatorExpand(panel, ctrl, it, true); });
      QObject::connect(t, &QTreeWidget::itemCollapsed, t,
                       [this, panel, ctrl](QTreeWidgetItem* it) { operatorExpand(panel, ctrl, it, false); });
      w = t;
      break;
    }
    case Kind::Tab: {
      auto* t = new TabHost(parent);
      QObject::connect(t->bar(), &QTabBar::currentChanged, t,
                       [this, panel, ctrl](int page) { operatorTab(panel, ctrl, page); });
      w = t;
      break;
    }
    case Kind::Picture: w = new PictureView(parent); break;
    case Kind::Decoration: {
      // A frame drawn behind the controls it groups; clicks go through it.
      auto* f = new QFrame(parent);
      f->setFrameStyle(QFrame::Box | QFrame::Sunken);
      f->setAttribute(Qt::WA_TransparentForMouseEvents);
      w = f;
      break;
    }
    case Kind::Splitter: w = new SplitterView(parent, panel, ctrl); break;
    case Kind::IndicatorLight: w = new Lamp(parent); break;
    case Kind::Graph: w = newGraphView(parent, panel, ctrl); break;
    case Kind::Table: w = newTableView(parent, panel, ctrl); break;
    case Kind::Timer: break;
  }
  CtrlView& cv = v.ctrls[c.id];
  cv.panel = panel;
  cv.id = c.id;
  cv.kind = c.kind;
  cv.body = w;
  if (!w) return;
  w->setObjectName(qs(c.constant));
  w->setProperty(kPanelProperty, panel);
  w->setProperty(kCtrlProperty, ctrl);
  if (!labelOnControl(c.kind)) {
    cv.label = new QLabel(parent);
    cv.label->setObjectName(qs(c.constant + "_LABEL"));
  }
  if (c.kind == Kind::Slide) {
    cv.digits = new QLabel(parent);
    cv.digits->setObjectName(qs(c.constant + "_DIGITS"));
    cv.digits->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    cv.digits->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cv.digits->setAutoFillBackground(true);
    cv.digits->setBackgroundRole(QPalette::Base);
  }
  syncControl(cv, c);
  if (c.kind == Kind::Decoration) w->lower();
}

}  // namespace ui::qt::detail
