// The Qt backend: panels as widgets at absolute positions, menu bars, modal
// popups as Qt dialogs, and the event pump the model's loops call.
#include "ui_qt/qt_backend.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "ui/quit_signals.h"
#include "ui_qt/qt_view.h"
#include "util/clock.h"

namespace ui::qt {

namespace detail {

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

int navigationKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Up: return VAL_UP_ARROW_VKEY;
    case Qt::Key_Down: return VAL_DOWN_ARROW_VKEY;
    case Qt::Key_Left: return VAL_LEFT_ARROW_VKEY;
    case Qt::Key_Right: return VAL_RIGHT_ARROW_VKEY;
    case Qt::Key_PageUp: return VAL_PAGE_UP_VKEY;
    case Qt::Key_PageDown: return VAL_PAGE_DOWN_VKEY;
    case Qt::Key_Home: return VAL_HOME_VKEY;
    case Qt::Key_End: return VAL_END_VKEY;
    default: return 0;
  }
}
std::string us(const QString& s) {
  const QByteArray b = s.toUtf8();
  return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

namespace {

// Set once the process is ending: widgets are then left to the system, as
// Qt may already be gone when the model's backend is destroyed.
std::atomic<bool> exiting{false};

// The longest a waiting pump blocks, so that nothing the model waits for is
// held up by a wake-up that went astray.
constexpr int kWaitBoundMs = 50;

int panelInt(const Panel& p, int attr, int fallback = 0) {
  auto it = p.attrs.find(attr);
  if (it == p.attrs.end()) return fallback;
  if (const int* i = std::get_if<int>(&it->second)) return *i;
  if (const double* d = std::get_if<double>(&it->second)) return static_cast<int>(*d);
  return fallback;
}

// Brings a panel's widget to the front; for a window, also the keyboard.
// Offscreen there is no stacking of windows (Qt only warns), so nothing to do.
void bringToFront(QWidget* w) {
  if (!w->isWindow()) {
    w->raise();
    return;
  }
  const QString platform = QGuiApplication::platformName();
  if (!w->isVisible() || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
  w->raise();
  w->activateWindow();
}

// Where a file dialog opens: the folder asked for, or the nearest folder
// above it that still exists.
std::filesystem::path startDir(std::filesystem::path dir) {
  std::error_code ec;
  dir = std::filesystem::absolute(dir, ec);
  while (!std::filesystem::is_directory(dir, ec) && dir.has_relative_path()) dir = dir.parent_path();
  return dir;
}

bool inPopupStack(int panel) {
  const auto& stack = popupStack();
  return std::find(stack.begin(), stack.end(), panel) != stack.end();
}

}  // namespace

// ---- widgets ----

// A band along one edge of a docked window, over its frame and the first
// pixels of its client area: it shows the resize cursor of its edge and
// carries a press and the moves after it to the panel's resize drag.  It
// paints nothing; what lies beneath shows through.
class PanelWidget::Grip final : public QWidget {
 public:
  Grip(PanelWidget* panel, Qt::Edge edge) : QWidget(panel), panel_(panel), edge_(edge) {
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(edge == Qt::LeftEdge || edge == Qt::RightEdge ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    setObjectName(QStringLiteral("grip"));
  }
  Qt::Edge edge() const { return edge_; }

 protected:
  void paintEvent(QPaintEvent*) override {}
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || !panel_->resizeDrag_) return QWidget::mousePressEvent(e);
    held_ = true;
    from_ = e->globalPosition();
    panel_->resizeDrag_(edge_, QPoint(0, 0), true);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!held_ || !panel_->resizeDrag_) return;
    panel_->resizeDrag_(edge_, (e->globalPosition() - from_).toPoint(), false);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) held_ = false;
  }

 private:
  PanelWidget* panel_;
  Qt::Edge edge_;
  bool held_ = false;
  QPointF from_;
};

PanelWidget::PanelWidget(QWidget* parent, std::function<void()> onClose)
    : QWidget(parent), onClose_(std::move(onClose)), client_(new QWidget(this)) {
  setAutoFillBackground(true);
  client_->setObjectName(QStringLiteral("client"));
}

void PanelWidget::setMenuBar(QMenuBar* bar, int height) {
  delete menuBar_;
  menuBar_ = bar;
  menuHeight_ = bar ? height : 0;
  if (bar) bar->show();
  arrange();
}

void PanelWidget::setTitleBar(bool on) {
  if (titled_ == on) return;
  titled_ = on;
  arrange();
  update();
}

void PanelWidget::setFrame(int thickness, int style) {
  thickness = std::max(0, thickness);
  if (thickness == frameWidth_ && style == frameStyle_) return;
  frameWidth_ = thickness;
  frameStyle_ = style;
  arrange();
  update();
}

void PanelWidget::setDocked(bool on) {
  if (on == !grips_.empty()) return;
  if (on) {
    for (Qt::Edge e : {Qt::LeftEdge, Qt::RightEdge, Qt::TopEdge, Qt::BottomEdge}) grips_.push_back(new Grip(this, e));
    arrange();
    for (Grip* g : grips_) g->show();
  } else {
    // A grip may be the widget whose event is running now.
    for (Grip* g : grips_) {
      g->hide();
      g->deleteLater();
    }
    grips_.clear();
  }
}

void PanelWidget::onDrags(ResizeDrag resize, MoveDrag move) {
  resizeDrag_ = std::move(resize);
  moveDrag_ = std::move(move);
}

QMargins PanelWidget::frame() const {
  const int t = frameWidth_;
  return {t, t + (titled_ ? titleBarHeight(font()) : 0), t, t};
}

QRect PanelWidget::titleStrip() const {
  if (!titled_) return {};
  return {frameWidth_, frameWidth_, std::max(0, width() - 2 * frameWidth_), titleBarHeight(font())};
}

void PanelWidget::setContentHeight(int height) {
  height = std::max(0, height);
  if (height == contentHeight_) return;
  contentHeight_ = height;
  if (height > 0 && !viewport_) {
    viewport_ = new QWidget(this);
    viewport_->setObjectName(QStringLiteral("viewport"));
    viewport_->show();
    client_->setParent(viewport_);
    client_->show();
    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->setObjectName(QStringLiteral("scroll"));
    scroll_->setSingleStep(20);
    QObject::connect(scroll_, &QScrollBar::valueChanged, this, [this] { arrange(); });
    // A control that takes the keyboard (the Tab key, assistive
    // technology) is scrolled into sight.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (!now || !scroll_->isVisible() || !client_->isAncestorOf(now)) return;
      const QRect at(now->mapTo(client_, QPoint(0, 0)), now->size());
      const int shown = viewport_->height();
      if (at.top() < scroll_->value())
        scroll_->setValue(at.top());
      else if (at.bottom() >= scroll_->value() + shown)
        scroll_->setValue(at.bottom() + 1 - shown);
    });
  }
  arrange();
}

void PanelWidget::arrange() {
  const QRect inside = rect().marginsRemoved(frame());
  if (menuBar_) menuBar_->setGeometry(inside.left(), inside.top(), inside.width(), menuHeight_);
  const QRect area(inside.left(), inside.top() + menuHeight_, inside.width(),
                   std::max(0, inside.height() - menuHeight_));
  if (!viewport_) {
    client_->setGeometry(area);
  } else {
    // The controls keep their places in the client area, which is as high
    // as they need and slides up behind the viewport.
    viewport_->setGeometry(area);
    const int hidden = std::max(0, contentHeight_ - area.height());
    const QSignalBlocker quiet(scroll_);
    scroll_->setRange(0, hidden);
    scroll_->setPageStep(std::max(1, area.height()));
    scroll_->setVisible(hidden > 0);
    scroll_->setGeometry(area.right() + 1 - kPanelScrollBarWidth, area.top(), kPanelScrollBarWidth, area.height());
    client_->setGeometry(0, -scroll_->value(), area.width(), area.height() + hidden);
  }
  // The grips cover the frame and reach a few pixels into the client area;
  // the side grips run the whole height, the top and bottom ones between.
  const int band = frameWidth_ + kGripInside;
  for (Grip* g : grips_) {
    switch (g->edge()) {
      case Qt::LeftEdge: g->setGeometry(0, 0, band, height()); break;
      case Qt::RightEdge: g->setGeometry(width() - band, 0, band, height()); break;
      case Qt::TopEdge: g->setGeometry(band, 0, std::max(0, width() - 2 * band), band); break;
      case Qt::BottomEdge: g->setGeometry(band, height() - band, std::max(0, width() - 2 * band), band); break;
    }
    g->raise();
  }
  // The scroll bar lies over the right grip's reach into the client area.
  if (scroll_) scroll_->raise();
}

void PanelWidget::wheelEvent(QWheelEvent* e) {
  // The wheel over the panel's controls (those that take it not
  // themselves) scrolls them.
  if (scroll_ && scroll_->isVisible()) {
    QCoreApplication::sendEvent(scroll_, e);
    return;
  }
  QWidget::wheelEvent(e);
}

void PanelWidget::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (!titled_ && frameWidth_ == 0) return;
  QPainter p(this);
  if (frameWidth_ > 0) drawPanelFrame(p, rect(), palette(), frameWidth_, frameStyle_);
  if (titled_) drawTitleBar(p, titleStrip(), windowTitle(), font(), palette());
}

void PanelWidget::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && floating_ && moveDrag_ && titleStrip().contains(e->position().toPoint())) {
    moving_ = true;
    moveFrom_ = e->globalPosition();
    moveDrag_(QPoint(0, 0), true);
    return;
  }
  QWidget::mousePressEvent(e);
}

void PanelWidget::mouseMoveEvent(QMouseEvent* e) {
  if (moving_ && moveDrag_) {
    moveDrag_((e->globalPosition() - moveFrom_).toPoint(), false);
    return;
  }
  QWidget::mouseMoveEvent(e);
}

void PanelWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (moving_ && e->button() == Qt::LeftButton) {
    moving_ = false;
    return;
  }
  QWidget::mouseReleaseEvent(e);
}

void PanelWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The strip shows the title, and its height follows the font.
  if (event->type() == QEvent::WindowTitleChange) update();
  if (event->type() == QEvent::FontChange) arrange();
}

void PanelWidget::closeEvent(QCloseEvent* event) {
  // The program decides whether the window goes.
  event->ignore();
  if (onClose_) onClose_();
}

void PanelWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
  if (isWindow() && windowGeometry_) windowGeometry_();
}

void PanelWidget::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (isWindow() && windowGeometry_) windowGeometry_();
}

TabHost::TabHost(QWidget* parent) : QWidget(parent), bar_(new QTabBar(this)), body_(new QFrame(this)) {
  bar_->setDrawBase(false);
  bar_->setExpanding(false);
  body_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
}

void TabHost::arrange() {
  const int strip = bar_->count() > 0 ? bar_->sizeHint().height() : 0;
  bar_->setGeometry(0, 0, width(), strip);
  body_->setGeometry(0, strip, width(), std::max(0, height() - strip));
  for (QObject* o : body_->children())
    if (auto* page = dynamic_cast<PanelWidget*>(o)) {
      page->setGeometry(body_->contentsRect());
      page->arrange();
    }
}

void TabHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

// ---- the backend ----

// The one Qt backend of the process, whether installed or serving as a view.
QtBackend* current = nullptr;

QtBackend::QtBackend() : focusWatch_(std::make_unique<QObject>()) {
  current = this;
  dispatcher_ = QCoreApplication::eventDispatcher();
  installAccessibility();
  // Where the operator moves the keyboard, the model's active control follows.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
    QObject::connect(app, &QApplication::focusChanged, focusWatch_.get(),
                     [this](QWidget*, QWidget* now) { operatorFocus(now); });
  // Panels and menu bars the model already holds get their widgets now.
  for (int h : panelHandles())
    if (Panel* p = findPanel(h); p && p->parent == 0) buildPanel(*p);
}

QtBackend::~QtBackend() {
  if (current == this) current = nullptr;
  if (exiting || !QCoreApplication::instance()) {
    (void)focusWatch_.release();  // left to the system with the widgets
    return;
  }
  focusWatch_.reset();  // the focus moves as the windows go: nobody's input
  for (auto& [h, v] : panels_)
    if (v.window && !v.window->parentWidget()) delete v.window.data();
}

PanelView* QtBackend::view(int panel) {
  auto it = panels_.find(panel);
  return it == panels_.end() || !it->second.window ? nullptr : &it->second;
}

CtrlView* QtBackend::ctrlView(int panel, int ctrl) {
  PanelView* v = view(panel);
  if (!v) return nullptr;
  auto it = v->ctrls.find(ctrl);
  return it == v->ctrls.end() ? nullptr : &it->second;
}

QAction* QtBackend::action(int menuBar, int item) {
  auto bp = barPanel_.find(menuBar);
  PanelView* v = bp == barPanel_.end() ? nullptr : view(bp->second);
  if (!v || v->menuBar != menuBar) return nullptr;
  auto it = v->actions.find(item);
  return it == v->actions.end() ? nullptr : it->second.data();
}

// ---- panels ----

// Where a panel's widget lives: nowhere for a top-level panel, the frame of
// its tab control for a tab page, else the client area of its parent.
QWidget* QtBackend::hostFor(const Panel& p) {
  PanelView* parent = view(p.parent);
  if (!parent) return nullptr;
  if (p.tabPage)
    if (Panel* owner = findPanel(p.parent))
      for (const Control& c : owner->controls)
        if (c.kind == Kind::Tab && std::find(c.pages.begin(), c.pages.end(), p.handle) != c.pages.end())
          if (CtrlView* cv = ctrlView(p.parent, c.id); cv && cv->body)
            return static_cast<TabHost*>(cv->body.data())->body();
  return parent->window->client();
}

void QtBackend::buildPanel(Panel& p) {
  if (view(p.handle)) return;
  QWidget* host = nullptr;
  if (p.parent != 0) {
    // A child whose parent has no widget yet is built with its parent (tab
    // pages are announced before the panel that holds them).
    host = hostFor(p);
    if (!host) return;
  }
  const int h = p.handle;
  PanelView& v = panels_[h];
  v.handle = h;
  v.window = new PanelWidget(host, [this, h] { operatorClose(h); });
  v.window->onDrags([this, h](Qt::Edges edges, QPoint delta, bool begin) { operatorEdgeDrag(h, edges, delta, begin); },
                    [this, h](QPoint delta, bool begin) { operatorTitleDrag(h, delta, begin); });
  v.window->onWindowGeometry([this, h] { operatorWindowGeometry(h); });
  v.window->setObjectName(qs(p.constant));
  v.building = true;
  for (Control& c : p.controls) buildControl(v, c);
  v.building = false;
  nameControls(h);
  if (p.menuBar) {
    barPanel_[p.menuBar] = h;
    buildMenuBar(v, findMenuBar(p.menuBar));
  }
  v.modal = inPopupStack(h);
  syncPanel(v, p);
  // Child panels stack above the controls of their parent.
  for (int child : p.children)
    if (Panel* cp = findPanel(child)) buildPanel(*cp);
}

void QtBackend::syncPanel(PanelView& v, Panel& p) {
  PanelWidget* w = v.window;
  Syncing guard(*this);
  const std::string title = p.title();
  w->setWindowTitle(qs(title));
  const auto strip = p.attrs.find(ATTR_TOOLBAR_STRIP);
  w->setProperty(kStripProperty, strip != p.attrs.end() && std::holds_alternative<int>(strip->second) &&
                                     std::get<int>(strip->second) != 0);
  // A window is named by its title; a panel inside one without a title of
  // its own (a container, a toolbar's host) holds parts of its window and
  // says nothing of its own.
  w->setAccessibleName(qs(!title.empty() || p.parent != 0 ? title : p.constant));
  const bool topLevel = p.parent == 0;
  const bool titled = !topLevel && !p.tabPage && panelInt(p, ATTR_TITLEBAR_VISIBLE, 1);
  w->setTitleBar(titled);
  // A child panel draws its frame; without a width of its own, one with a
  // title bar has the usual one and one without none.
  const int thickness =
      topLevel || p.tabPage ? 0 : panelInt(p, ATTR_FRAME_THICKNESS, titled ? kFrameWidth : 0);
  w->setFrame(thickness, panelInt(p, ATTR_FRAME_STYLE));
  // A framed child without a title bar is a docked window, resized by its
  // edges; a floating one with a title bar is moved by it.
  const bool floating = !topLevel && !p.tabPage && panelInt(p, ATTR_FLOATING);
  w->setDocked(!topLevel && !p.tabPage && !floating && !titled && thickness > 0);
  w->setFloating(floating && titled);
  if (topLevel) {
    Qt::WindowFlags flags = Qt::Window;
    if (!panelInt(p, ATTR_TITLEBAR_VISIBLE, 1))
      flags |= Qt::FramelessWindowHint;
    else if (!panelInt(p, ATTR_CLOSE_ITEM_VISIBLE))
      flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint;
    const Qt::WindowModality modality = v.modal ? Qt::ApplicationModal : Qt::NonModal;
    // Both take effect when the window is next shown; visibility is set
    // again below. Only a real change hides the window: hiding and showing
    // it again unmaps it, which loses what the window manager did to it
    // (maximised, its place) and races the manager's framing of it.
    if (flags != v.flags || modality != w->windowModality()) {
      w->hide();
      w->setWindowFlags(flags);
      w->setWindowModality(modality);
      v.flags = flags;
    }
  }
  if (p.tabPage && w->parentWidget()) {
    w->setGeometry(static_cast<QFrame*>(w->parentWidget())->contentsRect());
  } else {
    // The panel's position and size are those of its client area (with the
    // menu band); a drawn frame and title strip lie around it.
    const int menu = w->menuBar() ? panelInt(p, ATTR_MENU_HEIGHT, 22) : 0;
    const QMargins f = w->frame();
    if (topLevel) {
      const int minHeight = panelInt(p, ATTR_MIN_HEIGHT), minWidth = panelInt(p, ATTR_MIN_WIDTH);
      w->setMinimumSize(minWidth > 0 ? minWidth + f.left() + f.right() : 0,
                        minHeight > 0 ? minHeight + menu + f.top() + f.bottom() : 0);
    }
    w->setGeometry(p.left - f.left(), p.top - f.top(), p.width + f.left() + f.right(),
                   p.height + menu + f.top() + f.bottom());
  }
  w->setContentHeight(panelInt(p, ATTR_SCROLL_BARS) ? panelContentHeight(p.handle) : 0);
  w->arrange();
  w->setEnabled(!panelInt(p, ATTR_DIMMED));
  if (panelInt(p, ATTR_WAIT_CURSOR))
    w->setCursor(Qt::WaitCursor);
  else
    w->unsetCursor();
  w->setVisible(p.displayed);
}

void QtBackend::dropPanel(int panel) {
  auto it = panels_.find(panel);
  if (it == panels_.end()) return;
  QPointer<PanelWidget> w = it->second.window;
  panels_.erase(it);
  delete w.data();
  // Views whose widgets went with it (children are normally discarded first).
  for (auto v = panels_.begin(); v != panels_.end();)
    v = v->second.window ? std::next(v) : panels_.erase(v);
}

void QtBackend::panelChanged(int panel, Change what) {
  if (what == Change::Discarded) {
    dropPanel(panel);
    return;
  }
  Panel* p = findPanel(panel);
  if (!p) return;
  if (what == Change::Created) {
    buildPanel(*p);
    return;
  }
  PanelView* v = view(panel);
  if (!v) return;
  if (what == Change::Geometry && panel == adopting_) return;
  syncPanel(*v, *p);
  if (what == Change::Shown) {
    bringToFront(v->window);
    if (!v->window->parentWidget()) front_ = v->window.data();
  }
  // A graph or table is named after its window: the names follow the title.
  if (what == Change::Title)
    for (Control& c : p->controls)
      if (c.kind == Kind::Graph || c.kind == Kind::Table)
        if (CtrlView* cv = ctrlView(panel, c.id)) syncControl(*cv, c);
  // A number box panel's box is named after the toolbar item it lies over:
  // a move names it again.
  if (what == Change::Geometry && p->parent != 0) nameControls(panel);
  // What lies over a strip's items decides which of them assistive
  // technology meets.
  if ((what == Change::Geometry || what == Change::Shown || what == Change::Hidden) && p->parent != 0)
    if (const Panel* strip = findPanel(p->parent); strip && view(p->parent))
      if (const auto mark = strip->attrs.find(ATTR_TOOLBAR_STRIP); mark != strip->attrs.end()) nameControls(p->parent);
  // A page's title is the text of its tab.
  if (what == Change::Title && p->tabPage)
    if (Panel* owner = findPanel(p->parent))
      for (Control& c : owner->controls)
        if (c.kind == Kind::Tab)
          if (CtrlView* cv = ctrlView(owner->handle, c.id)) syncControl(*cv, c);
}

void QtBackend::controlChanged(int panel, int ctrl, Change what) {
  if (what == Change::Focus) {
    focusControl(panel, ctrl);
    return;
  }
  if (what == Change::Discarded) {
    if (PanelView* v = view(panel)) {
      auto it = v->ctrls.find(ctrl);
      if (it != v->ctrls.end()) {
        delete it->second.body.data();
        if (QWidget* label = it->second.label.data()) delete label;
        if (QWidget* digits = it->second.digits.data()) delete digits;
        v->ctrls.erase(it);
      }
    }
    return;
  }
  Panel* p = findPanel(panel);
  Control* c = p ? p->control(ctrl) : nullptr;
  // A control made at run time joins its panel's widget.
  if (what == Change::Created) {
    PanelView* v = view(panel);
    if (c && v && !ctrlView(panel, ctrl)) {
      buildControl(*v, *c);
      v->window->update();
    }
    return;
  }
  CtrlView* cv = ctrlView(panel, ctrl);
  // A selector that gained its first item or lost its last one, or whose
  // range came to hold two values or more, changes its widget: a ring's, a
  // two-position switch's or a number box's.
  if (c && cv && c->kind == Kind::Selector && cv->body && selectorShapeOf(cv->body.data()) != selectorShape(*c)) {
    PanelView* v = view(panel);
    for (QWidget* w : {static_cast<QWidget*>(cv->body.data()), static_cast<QWidget*>(cv->label.data()),
                       static_cast<QWidget*>(cv->digits.data())})
      if (w) {
        w->hide();
        w->deleteLater();
      }
    v->ctrls.erase(ctrl);
    buildControl(*v, *c);
    return;
  }
  if (c && cv) syncControl(*cv, *c);
  // A control shown, hidden or moved may change how far the controls of a
  // scrolling panel reach.
  if (const Panel* p = findPanel(panel); c && p && panelInt(*p, ATTR_SCROLL_BARS))
    if (PanelView* v = view(panel); v && v->window) v->window->setContentHeight(panelContentHeight(panel));
}

void QtBackend::popupStackChanged() {
  for (auto& [h, v] : panels_) {
    const bool modal = inPopupStack(h);
    if (modal == v.modal || !v.window) continue;
    v.modal = modal;
    if (Panel* p = findPanel(h)) syncPanel(v, *p);
    if (modal) bringToFront(v.window);
  }
}

// The innermost control widget that holds the focus widget (a spin box's
// line edit is a child of the spin box; a tab control holds its pages).  A
// view only shows the model: its windows' focus is nobody's input.
void QtBackend::operatorFocus(QWidget* now) {
  if (&ui::backend() != this) return;
  for (QWidget* w = now; w; w = w->parentWidget())
    for (auto& [h, v] : panels_)
      for (auto& [id, cv] : v.ctrls)
        if (cv.body == w) {
          ui::operatorFocus(h, id);
          return;
        }
}

void QtBackend::operatorClose(int panel) {
  if (syncing() || !panelOperable(panel)) return;
  queuePanelEvent(panel, EVENT_CLOSE);
}

// A drag of a docked window's edges: the dragged edges follow the pointer,
// the others stay where they were when the drag began; the model takes that
// geometry and tells the panel's callback, which has the last word.
void QtBackend::operatorEdgeDrag(int panel, Qt::Edges edges, QPoint delta, bool begin) {
  PanelView* v = view(panel);
  Panel* p = findPanel(panel);
  if (!v || !p) return;
  if (begin) {
    v->dragTop = p->top;
    v->dragLeft = p->left;
    v->dragHeight = p->height;
    v->dragWidth = p->width;
    return;
  }
  if (syncing() || !panelOperable(panel)) return;
  int top = v->dragTop, left = v->dragLeft, height = v->dragHeight, width = v->dragWidth;
  // An edge stops a pixel short of the opposite one.
  if (edges & Qt::LeftEdge) {
    const int dx = std::min(delta.x(), width - 1);
    left += dx;
    width -= dx;
  }
  if (edges & Qt::RightEdge) width = std::max(1, width + delta.x());
  if (edges & Qt::TopEdge) {
    const int dy = std::min(delta.y(), height - 1);
    top += dy;
    height -= dy;
  }
  if (edges & Qt::BottomEdge) height = std::max(1, height + delta.y());
  ui::operatorResize(panel, top, left, height, width);
}

// A drag of a floating window by its title strip: the window follows the
// pointer and stays whole inside its parent's client area where it fits.
void QtBackend::operatorTitleDrag(int panel, QPoint delta, bool begin) {
  PanelView* v = view(panel);
  Panel* p = findPanel(panel);
  if (!v || !p) return;
  if (begin) {
    v->dragTop = p->top;
    v->dragLeft = p->left;
    return;
  }
  if (syncing() || !panelOperable(panel)) return;
  PanelWidget* w = v->window;
  const QMargins f = w->frame();
  int top = v->dragTop + delta.y(), left = v->dragLeft + delta.x();
  if (const QWidget* host = w->parentWidget()) {
    left = std::max(f.left(), std::min(left, host->width() - w->width() + f.left()));
    top = std::max(f.top(), std::min(top, host->height() - w->height() + f.top()));
  }
  ui::operatorMove(panel, top, left);
}

// A window moved or sized by the window manager (maximised, restored, its
// border dragged): the model takes the geometry its client area now has,
// below the menu band, and the panel's callback hears of it as of any
// operator's resize, so the program lays the window out again. A change
// the model made itself arrives while syncing, or agrees with the model.
void QtBackend::operatorWindowGeometry(int panel) {
  if (syncing()) return;
  PanelView* v = view(panel);
  Panel* p = findPanel(panel);
  if (!v || !p || !v->window->isVisible()) return;
  PanelWidget* w = v->window;
  const int menu = w->menuBar() ? panelInt(*p, ATTR_MENU_HEIGHT, 22) : 0;
  const QRect g = w->geometry();
  const int height = std::max(0, g.height() - menu);
  // The window already has the geometry the model takes: giving it back
  // would undo the window manager's move that may still be on its way.
  adopting_ = panel;
  if (height != p->height || g.width() != p->width)
    ui::operatorResize(panel, g.y(), g.x(), height, g.width());
  else if (g.y() != p->top || g.x() != p->left)
    ui::operatorMove(panel, g.y(), g.x());
  adopting_ = 0;
}

// ---- menu bars ----

void QtBackend::menuBarChanged(int menuBar) {
  MenuBar* bar = findMenuBar(menuBar);
  auto known = barPanel_.find(menuBar);
  const int was = known == barPanel_.end() ? 0 : known->second;
  const int now = bar ? bar->panel : 0;
  // Off the panel that showed it: discarded, or replaced by another bar.
  if (was && (was != now || !bar))
    if (PanelView* v = view(was); v && v->menuBar == menuBar) {
      buildMenuBar(*v, nullptr);
      if (Panel* p = findPanel(was)) syncPanel(*v, *p);
    }
  if (!bar) {
    barPanel_.erase(menuBar);
    return;
  }
  barPanel_[menuBar] = now;
  Panel* p = findPanel(now);
  PanelView* v = view(now);
  if (!p || !v || p->menuBar != menuBar) return;
  buildMenuBar(*v, bar);
  // The band on top changes the panel's height on screen.
  syncPanel(*v, *p);
}

// Makes the panel's QMenuBar again from the model: entries are few, and a
// fresh bar cannot disagree with the model.
void QtBackend::buildMenuBar(PanelView& v, MenuBar* bar) {
  v.actions.clear();
  v.menuBar = 0;
  if (!bar) {
    v.window->setMenuBar(nullptr, 0);
    return;
  }
  const int handle = bar->handle;
  v.menuBar = handle;
  auto* mb = new QMenuBar(v.window);
  mb->setNativeMenuBar(false);
  mb->setObjectName(QStringLiteral("menubar"));
  std::map<int, QMenu*> menus;
  for (const MenuNode& n : bar->nodes) {
    QMenu* in = nullptr;
    if (n.parent != 0) {
      auto m = menus.find(n.parent);
      if (m == menus.end()) {
        // A menu held by an item is that item's submenu: the item opens it.
        auto owner = v.actions.find(n.parent);
        if (!n.isMenu || owner == v.actions.end() || owner->second->menu()) continue;
        auto* sub = new QMenu(owner->second->text(), mb);
        sub->setObjectName(qs(n.constant));
        owner->second->setMenu(sub);
        menus[n.id] = sub;
        v.actions[n.id] = sub->menuAction();
        continue;
      }
      in = m->second;
    }
    QAction* a = nullptr;
    const QString label = qs(n.label).replace('&', QStringLiteral("&&"));
    const bool hasEntries =
        std::any_of(bar->nodes.begin(), bar->nodes.end(), [&](const MenuNode& m) { return m.parent == n.id; });
    if (n.separator) {
      a = in ? in->addSeparator() : mb->addSeparator();
    } else if (n.isMenu && (hasEntries || in || !n.callback)) {
      auto* menu = new QMenu(label, in ? static_cast<QWidget*>(in) : mb);
      menu->setObjectName(qs(n.constant));
      a = in ? in->addMenu(menu) : mb->addMenu(menu);
      menus[n.id] = menu;
    } else {
      // An item, or a menu of the bar with a callback and no entries, which
      // acts as a command right on the bar.
      a = in ? in->addAction(label) : mb->addAction(label);
      const int id = n.id;
      QObject::connect(a, &QAction::triggered, a, [this, handle, id, a] { operatorPick(handle, id, a); });
    }
    a->setObjectName(qs(n.constant));
    a->setCheckable(n.checked != 0);
    a->setChecked(n.checked != 0);
    a->setEnabled(!n.dimmed);
    a->setVisible(n.visible != 0);
    v.actions[n.id] = a;
  }
  Panel* p = findPanel(v.handle);
  v.window->setMenuBar(mb, p ? panelInt(*p, ATTR_MENU_HEIGHT, 22) : 22);
}

void QtBackend::operatorPick(int menuBar, int item, QAction* a) {
  MenuBar* bar = findMenuBar(menuBar);
  MenuNode* n = bar ? bar->node(item) : nullptr;
  if (!n) return;
  // Qt flips a checkable action by itself; the check mark is the model's.
  if (a) {
    const QSignalBlocker block(a);
    a->setChecked(n->checked != 0);
  }
  if (syncing() || n->separator || !panelOperable(bar->panel)) return;
  for (MenuNode* m = n; m; m = m->parent ? bar->node(m->parent) : nullptr)
    if (m->dimmed || !m->visible) return;
  queueMenuPick(menuBar, item);
}

// ---- the event pump ----

namespace {

// Handles what is pending, waiting for input first, at most ms.
void waitForInput(int ms, Qt::TimerType type) {
  QTimer bound;
  bound.setSingleShot(true);
  bound.setTimerType(type);
  bound.start(ms);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace

void QtBackend::pump(bool wait) {
  if (!QCoreApplication::instance()) return;
  // Nothing runs Qt's own loop, so objects handed to deleteLater go here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (!wait) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  waitForInput(kWaitBoundMs, Qt::CoarseTimer);
}

// The rest ends at its time or as soon as input comes (a click, a request of
// the accessibility bus), which is then handled at once. A test's clock does
// not move by itself: it is stepped as the model's own loop does.
void QtBackend::pumpFor(double seconds) {
  if (!QCoreApplication::instance() || !util::systemClockInUse()) {
    Backend::pumpFor(seconds);
    return;
  }
  if (!(seconds > 0)) return;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  waitForInput(static_cast<int>(std::ceil(std::min(seconds, 3600.0) * 1000)), Qt::PreciseTimer);
}

void QtBackend::wake() {
  if (QAbstractEventDispatcher* d = dispatcher_.load()) d->wakeUp();
}

// ---- popups ----

// The window a popup belongs to: the active popup panel, else the window
// that has the focus, else (offscreen, or while the program is not in
// front) the panel window shown last, else any shown panel window.
QWidget* QtBackend::dialogParent() {
  if (const int top = activePopup())
    if (PanelView* v = view(top); v && v->window->window()->isVisible()) return v->window->window();
  if (QWidget* active = QApplication::activeWindow()) return active;
  if (front_ && front_->isVisible()) return front_;
  for (auto& [h, v] : panels_)
    if (v.window && !v.window->parentWidget() && v.window->isVisible()) return v.window;
  return nullptr;
}

namespace {

// Runs the dialog until it is answered, or until a quit signal comes: then
// it is closed unanswered and false is returned (the popup failed).
bool execUnlessQuit(QDialog& dialog) {
  QTimer watch(&dialog);
  QObject::connect(&watch, &QTimer::timeout, &dialog, [&dialog] {
    if (quitSignalled()) dialog.reject();
  });
  watch.start(kWaitBoundMs);
  dialog.exec();
  return !quitSignalled();
}

}  // namespace

PopupReply QtBackend::popup(const PopupRequest& r) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {UI_ERR_POPUP, {}, {}};
  // The program was asked to end: no question holds it up.
  if (quitSignalled()) return {UI_ERR_POPUP, {}, {}};
  const PopupReply kFailed{UI_ERR_POPUP, {}, {}};
  QWidget* parent = dialogParent();
  switch (r.type) {
    case PopupRequest::Type::Message: {
      Placed<QMessageBox> box(parent);
      box.setWindowTitle(qs(r.title));
      box.setText(qs(r.text));
      box.setIcon(QMessageBox::NoIcon);
      box.setStandardButtons(QMessageBox::Ok);  // its text in the toolkit's translation
      box.setDefaultButton(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Ok);
      if (!execUnlessQuit(box)) return kFailed;
      return {0, {}, {}};
    }
    case PopupRequest::Type::Generic: {
      Placed<QMessageBox> box(parent);
      box.setWindowTitle(qs(r.title));
      box.setText(qs(r.text));
      box.setIcon(QMessageBox::NoIcon);
      QPushButton* buttons[3] = {};
      int last = 0;
      // One role for all keeps the buttons in the program's order.
      for (int i = 0; i < 3; ++i)
        if (!r.buttons[i].empty()) {
          buttons[i] = box.addButton(qs(r.buttons[i]), QMessageBox::ActionRole);
          last = i + 1;
        }
      if (!last) return {UI_ERR_POPUP, {}, {}};
      auto button = [&](int n) { return n >= 1 && n <= 3 ? buttons[n - 1] : nullptr; };
      if (QPushButton* b = button(r.enterButton)) box.setDefaultButton(b);
      if (QPushButton* b = button(r.escapeButton)) box.setEscapeButton(b);
      if (QPushButton* b = button(r.focusButton)) b->setFocus();
      if (!execUnlessQuit(box)) return kFailed;
      for (int i = 0; i < 3; ++i)
        if (buttons[i] && box.clickedButton() == buttons[i]) return {i + 1, {}, {}};
      return {button(r.escapeButton) ? r.escapeButton : last, {}, {}};
    }
    case PopupRequest::Type::Prompt: {
      Placed<QInputDialog> dlg(parent);
      dlg.setWindowTitle(qs(r.title));
      dlg.setLabelText(qs(r.text));
      dlg.setInputMode(QInputDialog::TextInput);
      if (r.maxChars > 0)
        if (auto* edit = dlg.findChild<QLineEdit*>()) edit->setMaxLength(r.maxChars);
      if (!execUnlessQuit(dlg)) return kFailed;
      if (dlg.result() != QDialog::Accepted) return {0, {}, {}};
      return {1, us(dlg.textValue()), {}};
    }
    case PopupRequest::Type::FileSelect: {
      const FileSelectRequest& f = r.file;
      Placed<QFileDialog> dlg(parent, qs(r.title.empty() ? f.title : r.title));
      dlg.setOption(QFileDialog::DontUseNativeDialog);
      const QString dir = f.defaultDir.empty() ? QString() : qs(startDir(f.defaultDir).string());
      if (!dir.isEmpty()) dlg.setDirectory(dir);
      // "*.log;*.txt" is one filter of two patterns.
      QStringList patterns;
      for (const QString& pat : qs(f.filter).split(';', Qt::SkipEmptyParts)) patterns << pat.trimmed();
      QStringList filters;
      if (!patterns.isEmpty()) filters << patterns.join(' ');
      if (!f.restrictExtension || patterns.isEmpty()) filters << QStringLiteral("*");
      dlg.setNameFilters(filters);
      if (f.save) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
        if (f.restrictExtension && !patterns.isEmpty() && patterns[0].startsWith(QStringLiteral("*.")))
          dlg.setDefaultSuffix(patterns[0].mid(2));
      } else {
        dlg.setFileMode(QFileDialog::ExistingFile);
      }
      if (!f.allowMakeDir) dlg.setOption(QFileDialog::ReadOnly);
      if (f.restrictDir && !dir.isEmpty())
        QObject::connect(&dlg, &QFileDialog::directoryEntered, &dlg, [&dlg, dir](const QString& d) {
          if (QDir(d) != QDir(dir)) dlg.setDirectory(dir);
        });
      if (!f.defaultFile.empty()) dlg.selectFile(qs(f.defaultFile));
      if (!execUnlessQuit(dlg)) return kFailed;
      if (dlg.result() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {VAL_NO_FILE_SELECTED, {}, {}};
      const std::filesystem::path chosen = us(dlg.selectedFiles().first());
      std::error_code ec;
      const bool exists = std::filesystem::exists(chosen, ec);
      return {exists ? VAL_EXISTING_FILE_SELECTED : VAL_NEW_FILE_SELECTED, {}, chosen};
    }
  }
  return {UI_ERR_POPUP, {}, {}};
}

}  // namespace detail

// ---- public entry points ----

namespace {

detail::QtBackend* installed() { return detail::current; }

bool makeApplication() {
  QCoreApplication* core = QCoreApplication::instance();
  if (!core) {
    // Made once and kept for the life of the process: the model's loops
    // drive it, and a host that loads us may have made its own instead.
    static int argc = 1;
    static char name[] = "kivo";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    // The program speaks Russian, and so should the toolkit's own dialogs
    // and buttons (when the translations are installed).
    auto* translator = new QTranslator(qApp);
    if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(translator);
    else
      delete translator;
    // Registered after the model's state exists, so it runs before that
    // state (and the backend it owns) is destroyed at exit.
    (void)ui::backend();
    std::atexit([] { detail::exiting = true; });
  } else if (!qobject_cast<QApplication*>(core)) {
    return false;
  }
  return true;
}

}  // namespace

bool install() {
  if (!makeApplication()) return false;
  ui::setBackend(std::make_unique<detail::QtBackend>());
  return true;
}

std::unique_ptr<ui::Backend> makeView() {
  if (!makeApplication()) return nullptr;
  return std::make_unique<detail::QtBackend>();
}

QWidget* widgetForPanel(int panel) {
  detail::QtBackend* b = installed();
  detail::PanelView* v = b ? b->view(panel) : nullptr;
  return v ? v->window.data() : nullptr;
}

QWidget* widgetForControl(int panel, int ctrl) {
  detail::QtBackend* b = installed();
  detail::CtrlView* cv = b ? b->ctrlView(panel, ctrl) : nullptr;
  return cv ? cv->body.data() : nullptr;
}

QAction* actionForMenuItem(int menuBar, int item) {
  detail::QtBackend* b = installed();
  return b ? b->action(menuBar, item) : nullptr;
}

bool grabPanel(int panel, const std::filesystem::path& png) {
  QWidget* w = widgetForPanel(panel);
  if (!w) return false;
  // Layouts and text run through posted events: let them settle first.
  QCoreApplication::sendPostedEvents();
  const QPixmap picture = w->grab();
  return !picture.isNull() && picture.save(detail::qs(png.string()), "PNG");
}

bool grabWindow(QWidget* window, const std::filesystem::path& png) {
  if (!window) return false;
  QCoreApplication::sendPostedEvents();
  const QPixmap body = window->grab();
  if (body.isNull()) return false;
  const int f = detail::kFrameWidth, bar = detail::titleBarHeight(window->font());
  QPixmap picture(body.width() + 2 * f, body.height() + bar + 2 * f);
  picture.fill(window->palette().color(QPalette::Window));
  QPainter p(&picture);
  p.drawPixmap(f, f + bar, body);
  detail::drawPanelFrame(p, picture.rect(), window->palette());
  detail::drawTitleBar(p, QRect(f, f, body.width(), bar), window->windowTitle(), window->font(), window->palette());
  p.end();
  return picture.save(detail::qs(png.string()), "PNG");
}

namespace {

bool isStrip(const ui::Panel& p) {
  const auto a = p.attrs.find(ui::ATTR_TOOLBAR_STRIP);
  return a != p.attrs.end() && std::holds_alternative<int>(a->second) && std::get<int>(a->second) != 0;
}

// A panel that is a piece of another window rather than a window: a
// toolbar strip, a box laid over an item of a strip, or a child panel with
// no controls of its own (the host of strips, a container of windows).
bool pieceOfWindow(const ui::Panel& p) {
  if (isStrip(p)) return true;
  const ui::Panel* parent = p.parent ? ui::findPanel(p.parent) : nullptr;
  if (!parent) return false;
  if (isStrip(*parent)) return true;
  for (const ui::Control& c : p.controls)
    if (!c.discarded) return false;
  return true;
}

// A panel's name in its picture's name: its constant, with its number among
// the live windows of that constant (from 0, in the order they were
// loaded) when there are several of them; "-" comes between a constant that
// ends in a digit and its number.
std::string pictureName(int handle) {
  const ui::Panel* p = ui::findPanel(handle);
  int count = 0, index = 0;
  for (int h : ui::panelHandles())
    if (const ui::Panel* q = ui::findPanel(h); q && q->constant == p->constant && !pieceOfWindow(*q)) {
      if (h == handle) index = count;
      ++count;
    }
  if (count <= 1) return p->constant;
  const bool digit = !p->constant.empty() && p->constant.back() >= '0' && p->constant.back() <= '9';
  return p->constant + (digit ? "-" : "") + std::to_string(index);
}

// Every window shown now with the name of its picture (see
// grabShownPanels).
std::vector<std::pair<int, std::string>> shownWindows(const std::string& prefix) {
  std::vector<std::pair<int, std::string>> out;
  for (int h : ui::panelHandles()) {
    const ui::Panel* p = ui::findPanel(h);
    if (!p || !p->displayed || p->tabPage || pieceOfWindow(*p)) continue;
    const ui::Panel* parent = p->parent ? ui::findPanel(p->parent) : nullptr;
    if (p->parent && (!parent || !parent->displayed)) continue;
    std::string name = prefix + pictureName(h);
    for (const ui::Control& c : p->controls) {
      if (c.kind != ui::Kind::Tab) continue;
      const int* index = std::get_if<int>(&c.value);
      if (!index || *index < 0 || std::size_t(*index) >= c.pages.size()) continue;
      if (const ui::Panel* page = ui::findPanel(c.pages[std::size_t(*index)])) name += "_" + page->constant;
    }
    // Child panels shown over it as windows of their own.
    for (int child : p->children)
      if (const ui::Panel* cp = ui::findPanel(child); cp && cp->displayed && !cp->tabPage)
        if (const detail::PanelView* v = installed() ? installed()->view(child) : nullptr;
            v && v->window->hasTitleBar())
          name += "_" + pictureName(child);
    out.emplace_back(h, name + ".png");
  }
  return out;
}

std::map<std::filesystem::path, QPixmap>& keptPictures() {
  static std::map<std::filesystem::path, QPixmap> kept;
  return kept;
}

}  // namespace

int grabShownPanels(const std::filesystem::path& dir, const std::string& prefix) {
  int written = 0;
  for (const auto& [h, name] : shownWindows(prefix))
    if (grabPanel(h, dir / name)) ++written;
  return written;
}

int keepShownPanels(const std::filesystem::path& dir, const std::string& prefix) {
  int kept = 0;
  QCoreApplication::sendPostedEvents();
  for (const auto& [h, name] : shownWindows(prefix))
    if (QWidget* w = widgetForPanel(h)) {
      QPixmap picture = w->grab();
      if (picture.isNull()) continue;
      keptPictures()[dir / name] = std::move(picture);
      ++kept;
    }
  return kept;
}

int writeKeptPanels() {
  int written = 0;
  for (const auto& [png, picture] : keptPictures())
    if (picture.save(detail::qs(png.string()), "PNG")) ++written;
  keptPictures().clear();
  return written;
}

}  // namespace ui::qt
