// Bringing a control's widget up to date from the model: its value, items,
// look, place and name on every notice.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTreeWidget>
#include <algorithm>
#include <climits>

#include "ui_qt/qt_controls_detail.h"
#include "ui_qt/qt_widgets.h"

namespace ui::qt::detail {

namespace {

// Doubles beyond this are shown clamped: a spin box sizes itself to the
// text of its limits, and the model's default range is the whole double.
constexpr double kSpinLimit = 1e15;

}  // namespace

void QtBackend::syncControl(CtrlView& cv, Control& c) {
  QWidget* w = cv.body;
  if (!w) return;
  Syncing guard(*this);
  const QSignalBlocker block(w);
  const std::string label = c.stringAttr(ATTR_LABEL_TEXT);
  const bool indicator = c.isIndicator();
  const bool visible = c.intAttr(ATTR_VISIBLE, 1) != 0;
  const bool dimmed = c.intAttr(ATTR_DIMMED) != 0;

  switch (c.kind) {
    case Kind::CommandButton:
    case Kind::PictureButton: {
      auto* b = static_cast<QPushButton*>(w);
      b->setText(literal(label));
      // A button with an image shows it as its face (toolbar items).
      // The image fills the face inside the button's frame.
      const QSize face(std::max(0, c.intAttr(ATTR_WIDTH) - 4), std::max(0, c.intAttr(ATTR_HEIGHT) - 4));
      const QPixmap pm = imagePixmap(qs(c.stringAttr(ATTR_IMAGE_NAME)), face);
      b->setIcon(pm.isNull() ? QIcon() : QIcon(pm));
      b->setIconSize(face);
      break;
    }
    case Kind::ToggleButton: {
      auto* b = static_cast<QPushButton*>(w);
      const bool on = num(c.value) != 0;
      const std::string face = c.stringAttr(on ? ATTR_ON_TEXT : ATTR_OFF_TEXT);
      b->setChecked(on);
      b->setText(literal(face.empty() ? label : face));
      const QSize iconSize(std::max(0, c.intAttr(ATTR_WIDTH) - 4), std::max(0, c.intAttr(ATTR_HEIGHT) - 4));
      const QPixmap pm = imagePixmap(qs(c.stringAttr(ATTR_IMAGE_NAME)), iconSize);
      b->setIcon(pm.isNull() ? QIcon() : QIcon(pm));
      b->setIconSize(iconSize);
      break;
    }
    case Kind::CheckBox: {
      auto* b = static_cast<QCheckBox*>(w);
      b->setText(literal(label));
      b->setChecked(num(c.value) != 0);
      break;
    }
    case Kind::Numeric:
    case Kind::Selector: {
      const bool arrows = c.intAttr(ATTR_SHOW_INCDEC_ARROWS, 1) != 0;
      if (qobject_cast<QComboBox*>(w)) {
        syncItems(cv, c);
      } else if (auto* sw = dynamic_cast<SwitchView*>(w)) {
        const int lo = clampInt(c.doubleAttr(ATTR_MIN_VALUE, 0));
        sw->setPositions(lo, lo + 1, clampInt(num(c.value)));
      } else if (auto* d = dynamic_cast<DoubleBox*>(w)) {
        d->setPrecision(std::clamp(c.intAttr(ATTR_PRECISION, 2), 0, 15));
        d->setRange(std::max(c.doubleAttr(ATTR_MIN_VALUE, -kSpinLimit), -kSpinLimit),
                    std::min(c.doubleAttr(ATTR_MAX_VALUE, kSpinLimit), kSpinLimit));
        d->setSingleStep(c.doubleAttr(ATTR_INCR_VALUE, 1));
        d->setValue(num(c.value));
        d->setReadOnly(indicator);
        d->setButtonSymbols(indicator || !arrows ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
      } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
        s->setRange(clampInt(c.doubleAttr(ATTR_MIN_VALUE, INT_MIN)), clampInt(c.doubleAttr(ATTR_MAX_VALUE, INT_MAX)));
        s->setSingleStep(std::max(1, clampInt(c.doubleAttr(ATTR_INCR_VALUE, 1))));
        s->setValue(clampInt(num(c.value)));
        s->setReadOnly(indicator);
        s->setButtonSymbols(indicator || !arrows ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
      }
      break;
    }
    case Kind::Ring:
    case Kind::ListBox: syncItems(cv, c); break;
    case Kind::TextBox: {
      auto* box = static_cast<TextBoxView*>(w);
      const int first = c.intAttr(ATTR_FIRST_VISIBLE_LINE);
      if (c.lines == cv.lines && first == cv.firstLine) break;
      const std::size_t had = cv.lines.size();
      const bool appended = had > 0 && !(had == 1 && cv.lines[0].empty()) && c.lines.size() >= had &&
                            std::equal(cv.lines.begin(), cv.lines.end(), c.lines.begin());
      if (appended) {
        for (std::size_t i = had; i < c.lines.size(); ++i) box->appendPlainText(qs(c.lines[i]));
      } else if (c.lines != cv.lines) {
        QStringList all;
        for (const auto& l : c.lines) all << qs(l);
        box->setPlainText(all.join('\n'));
      }
      cv.lines = c.lines;
      cv.firstLine = first;
      box->showLine(first);
      break;
    }
    case Kind::TextMessage: static_cast<QLabel*>(w)->setText(qs(text(c.value))); break;
    case Kind::String: {
      auto* e = static_cast<QLineEdit*>(w);
      const int maxLen = c.intAttr(ATTR_MAX_ENTRY_LENGTH);
      e->setMaxLength(maxLen > 0 ? maxLen : 32767);
      const QString now = qs(text(c.value));
      if (e->text() != now) e->setText(now);
      e->setReadOnly(indicator);
      break;
    }
    case Kind::Slide: {
      auto* b = static_cast<SlideView*>(w);
      b->setFocusPolicy(indicator ? Qt::NoFocus : Qt::StrongFocus);
      const double lo = c.doubleAttr(ATTR_MIN_VALUE, 0), hi = c.doubleAttr(ATTR_MAX_VALUE, 100);
      b->show(hi > lo ? (num(c.value) - lo) / (hi - lo) : 0.0, digitsText(c));
      b->setMeter(indicator, c.attrs.count(ATTR_BACK_COLOR) ? rgb(c.intAttr(ATTR_BACK_COLOR)) : QColor());
      break;
    }
    case Kind::Tree: syncTree(cv, c); break;
    case Kind::Tab: syncTab(cv, c); break;
    case Kind::Picture: static_cast<PictureView*>(w)->setImage(qs(c.stringAttr(ATTR_IMAGE_NAME))); break;
    case Kind::Splitter: {
      auto* f = static_cast<SplitterView*>(w);
      const bool across = c.intAttr(ATTR_WIDTH) >= c.intAttr(ATTR_HEIGHT);
      f->setFrameStyle((across ? QFrame::HLine : QFrame::VLine) | QFrame::Sunken);
      f->setAcross(across);
      break;
    }
    case Kind::IndicatorLight: static_cast<Lamp*>(w)->setOn(num(c.value) != 0); break;
    case Kind::Graph: w->update(); break;
    case Kind::Table: syncTableView(w, c); break;
    case Kind::Decoration:
    case Kind::Timer: break;
  }

  // Buttons and boxes in indicator mode show the value but take no clicks;
  // the input handlers refuse what still reaches them.
  if (c.kind == Kind::CommandButton || c.kind == Kind::PictureButton || c.kind == Kind::ToggleButton ||
      c.kind == Kind::CheckBox)
    w->setAttribute(Qt::WA_TransparentForMouseEvents, indicator);

  if (const Panel* p = findPanel(cv.panel)) {
    // A change of what names this control may change its neighbours'
    // names too (the text beside them, a name they share). A toolbar
    // item's place, its callback and what lies over it decide whether it is
    // idle: a strip's items are looked at again whenever one changes.
    std::string own = accessibleNameOf(*p, c);
    if (!cv.named || own != cv.ownName || visible != cv.shownNamed || isStrip(*p)) {
      cv.ownName = std::move(own);
      cv.shownNamed = visible;
      cv.named = true;
      const PanelView* v = view(cv.panel);
      if (v && !v->building) nameControls(cv.panel);
    }
  }
  w->setToolTip(qs(c.stringAttr(ATTR_TOOLTIP_TEXT)));
  // A button's label is its face text, so the label colour colours that.
  const bool button =
      c.kind == Kind::CommandButton || c.kind == Kind::PictureButton || c.kind == Kind::ToggleButton;
  const int textColor = button && c.attrs.count(ATTR_LABEL_COLOR) ? c.intAttr(ATTR_LABEL_COLOR) : c.intAttr(ATTR_TEXT_COLOR);
  // A toggle button's face takes its on or off colour where it has one.
  int face = ATTR_BACK_COLOR;
  if (c.kind == Kind::ToggleButton) {
    const int state = num(c.value) != 0 ? ATTR_ON_COLOR : ATTR_OFF_COLOR;
    if (c.attrs.count(state)) face = state;
  }
  applyLook(w, cv.look, textColor, c.attrs.count(face) > 0, c.intAttr(face), c.intAttr(ATTR_TEXT_POINT_SIZE),
            c.stringAttr(ATTR_TEXT_FONT));
  w->setEnabled(!dimmed);
  if (c.intAttr(ATTR_NO_FOCUS)) w->setFocusPolicy(Qt::NoFocus);
  w->setVisible(visible);
  if (cv.label) {
    cv.label->setText(qs(label));
    applyLook(cv.label, cv.labelLook, c.intAttr(ATTR_LABEL_COLOR), false, 0, 0);
    cv.label->setEnabled(!dimmed);
    cv.label->setVisible(visible && !label.empty() && c.intAttr(ATTR_LABEL_VISIBLE, 1) != 0);
  }
  if (cv.digits) {
    cv.digits->setText(digitsText(c));
    cv.digits->setEnabled(!dimmed);
    cv.digits->setVisible(visible && c.intAttr(ATTR_SHOW_DIG_DISP) != 0);
  }
  placeControl(cv, c);
  if (c.kind == Kind::Tree)
    if (const Panel* p = findPanel(cv.panel)) nameRows(*p, c, cv);
  if (auto* box = qobject_cast<QAbstractSpinBox*>(w)) fitText(box);
  if (auto* b = dynamic_cast<FaceButton*>(w)) b->fit();
  if (auto* l = dynamic_cast<FaceLabel*>(w)) l->fit();
  // The columns of a list box follow its rows and the header above it.
  if (c.kind == Kind::ListBox || c.kind == Kind::TextMessage) layoutColumns(cv.panel);
}

// Sets the column stops of every list box of the panel whose rows hold
// tabs.  A text message just above a list box, starting where it starts and
// written as fields apart by runs of spaces, is its column header: the
// columns start under its fields where the rows leave room for that.
void QtBackend::layoutColumns(int panel) {
  Panel* p = findPanel(panel);
  PanelView* v = view(panel);
  if (!p || !v) return;
  for (const Control& c : p->controls) {
    if (c.kind != Kind::ListBox) continue;
    CtrlView* cv = ctrlView(panel, c.id);
    auto* list = cv ? qobject_cast<QListWidget*>(cv->body.data()) : nullptr;
    auto* columns = list ? dynamic_cast<ColumnDelegate*>(list->itemDelegate()) : nullptr;
    if (!columns) continue;
    const QRect box = list->geometry();
    const int origin = box.left() + ColumnDelegate::textOrigin(list);
    std::vector<int> wanted;
    for (const Control& h : p->controls) {
      if (h.kind != Kind::TextMessage || !h.intAttr(ATTR_VISIBLE, 1)) continue;
      CtrlView* hv = ctrlView(panel, h.id);
      auto* header = hv ? qobject_cast<QLabel*>(hv->body.data()) : nullptr;
      if (!header) continue;
      const QRect at = header->geometry();
      const int below = box.top() - (at.bottom() + 1);
      if (std::abs(at.left() - box.left()) > 8 || below < 0 || below > 12) continue;
      const std::vector<int> fields = headerFields(header->fontMetrics(), header->text());
      if (fields.empty()) continue;
      const int from = at.left() + header->contentsRect().left();
      for (int f : fields) wanted.push_back(std::max(0, from + f - origin));
      wanted[0] = 0;
      break;
    }
    std::vector<int> stops = columnStops(list->fontMetrics(), cv->items, wanted);
    if (stops != columns->stops()) {
      columns->setStops(std::move(stops));
      list->viewport()->update();
    }
  }
}

void QtBackend::placeControl(CtrlView& cv, const Control& c) {
  QWidget* w = cv.body;
  const QSize hint = w->sizeHint();
  int width = c.intAttr(ATTR_WIDTH), height = c.intAttr(ATTR_HEIGHT);
  if (width <= 0) width = std::max(hint.width(), 1);
  if (height <= 0) height = std::max(hint.height(), 1);
  const int top = c.intAttr(ATTR_TOP), left = c.intAttr(ATTR_LEFT);
  w->setGeometry(left, top, width, height);
  if (auto* tab = dynamic_cast<TabHost*>(w)) tab->arrange();
  if (cv.label) {
    const QSize lh = cv.label->sizeHint();
    cv.label->setGeometry(left, top - lh.height(), lh.width(), lh.height());
  }
  // The digital display stands just right of the control, centred on it,
  // and where the panel has no room there, left of it. Failing both it
  // stands over the slide's own writing of the value, on the side of the
  // scale the pointer leaves free, and the slide writes nothing there: the
  // value shows once, and the pointer and the scale below stay in sight.
  if (cv.digits) {
    const QSize dh = cv.digits->sizeHint();
    const int dw = std::max(dh.width() + 4, 64);
    const Panel* p = findPanel(cv.panel);
    const int room = p ? p->width : INT_MAX;
    auto* slide = dynamic_cast<SlideView*>(w);
    bool over = false;
    int x = left + width + 2, y = top + (height - dh.height()) / 2, boxWidth = dw;
    if (x + dw > room) {
      if (left - 2 - dw >= 0) {
        x = left - 2 - dw;
      } else {
        over = true;
        boxWidth = std::min(dw, width);
        const bool pointerLeft = !slide || slide->fraction() <= 0.5;
        x = pointerLeft ? left + width - boxWidth : left;
        y = top;
      }
    }
    if (slide) slide->setWritesValue(!over || !cv.digits->isVisibleTo(cv.digits->parentWidget()));
    cv.digits->setGeometry(x, y, boxWidth, std::min(dh.height(), height));
    cv.digits->raise();
  }
}

// Rings, list boxes and selectors with items: the item labels, made again
// only when they changed, and the chosen item.
void QtBackend::syncItems(CtrlView& cv, Control& c) {
  QWidget* w = cv.body;
  std::vector<std::string> labels;
  for (const auto& it : c.items) labels.push_back(it.label);
  auto* ring = qobject_cast<QComboBox*>(w);
  auto* list = qobject_cast<QListWidget*>(w);
  if (labels != cv.items) {
    if (ring) ring->clear();
    if (list) list->clear();
    for (const auto& l : labels) {
      if (ring) ring->addItem(qs(l));
      if (list) list->addItem(qs(l));
    }
    cv.items = std::move(labels);
  }
  const int index = c.intAttr(ATTR_CTRL_INDEX, -1);
  if (ring) ring->setCurrentIndex(index);
  if (list) list->setCurrentRow(index);
  w->setAttribute(Qt::WA_TransparentForMouseEvents, c.isIndicator());
}

void QtBackend::syncTree(CtrlView& cv, Control& c) {
  auto* tree = static_cast<QTreeWidget*>(cv.body.data());
  std::vector<int> parents;
  parents.reserve(c.items.size());
  for (const auto& it : c.items) parents.push_back(it.parent);
  // Items are made again only when the shape of the tree changed, so that a
  // mark or label change never deletes the item whose signal is running.
  if (parents != cv.treeParents) {
    tree->clear();
    cv.treeItems.clear();
    for (std::size_t i = 0; i < parents.size(); ++i) {
      const int up = parents[i];
      auto* item = up >= 0 && up < static_cast<int>(i) ? new QTreeWidgetItem(cv.treeItems[static_cast<std::size_t>(up)])
                                                       : new QTreeWidgetItem(tree);
      item->setData(0, Qt::UserRole, static_cast<int>(i));
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      cv.treeItems.push_back(item);
    }
    cv.treeParents = std::move(parents);
  }
  for (std::size_t i = 0; i < c.items.size(); ++i) {
    const ListItem& m = c.items[i];
    QTreeWidgetItem* item = cv.treeItems[i];
    item->setText(0, qs(m.label));
    item->setCheckState(0, m.mark ? Qt::Checked : Qt::Unchecked);
    item->setIcon(0, m.image >= 0 ? imageIcon(m.image) : QIcon());
    const bool named = m.image >= 0 && m.image < static_cast<int>(c.images.size());
    item->setToolTip(0, named ? qs(c.images[static_cast<std::size_t>(m.image)]) : QString());
    item->setExpanded(!m.collapsed);
  }
  const int index = c.intAttr(ATTR_CTRL_INDEX, -1);
  tree->setCurrentItem(index >= 0 && index < static_cast<int>(cv.treeItems.size())
                           ? cv.treeItems[static_cast<std::size_t>(index)]
                           : nullptr);
}

void QtBackend::syncTab(CtrlView& cv, Control& c) {
  auto* host = static_cast<TabHost*>(cv.body.data());
  QTabBar* bar = host->bar();
  const QSignalBlocker block(bar);
  while (bar->count() > static_cast<int>(c.pages.size())) bar->removeTab(bar->count() - 1);
  while (bar->count() < static_cast<int>(c.pages.size())) bar->addTab(QString());
  int pageWidth = 0, pageHeight = 0;
  for (std::size_t i = 0; i < c.pages.size(); ++i) {
    const Panel* page = findPanel(c.pages[i]);
    const QString title = page ? qs(page->title()) : QString();
    bar->setTabText(static_cast<int>(i), title);
    bar->setAccessibleTabName(static_cast<int>(i), title);
    if (page) {
      pageWidth = std::max(pageWidth, page->width);
      pageHeight = std::max(pageHeight, page->height);
    }
  }
  bar->setCurrentIndex(clampInt(num(c.value)));
  // Without a size of its own the control takes its largest page's.
  host->setHint(pageWidth > 0 && pageHeight > 0 ? QSize(pageWidth + 4, pageHeight + bar->sizeHint().height() + 4)
                                                : QSize(320, 200));
}

// The keyboard goes to the control's widget; its window comes forward when
// it is shown and no modal window holds the input.  A hidden widget gets the
// focus once it is shown.
void QtBackend::focusControl(int panel, int ctrl) {
  CtrlView* cv = ctrlView(panel, ctrl);
  if (!cv || !cv->body) return;
  QWidget* w = cv->body;
  w->setFocus(Qt::OtherFocusReason);
  QWidget* window = w->window();
  QWidget* modal = QApplication::activeModalWidget();
  if (window->isVisible() && (!modal || modal == window)) window->activateWindow();
}

void QtBackend::resync(int panel, int ctrl) {
  Panel* p = findPanel(panel);
  Control* c = p ? p->control(ctrl) : nullptr;
  CtrlView* cv = ctrlView(panel, ctrl);
  if (c && cv) syncControl(*cv, *c);
}

}  // namespace ui::qt::detail
