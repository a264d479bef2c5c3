// Inside the Qt backend: the widgets kept per panel and control, and the
// backend class.  Panels, menus, popups and the event pump are in
// qt_backend.cpp; control widgets in qt_widgets.cpp (their fonts and fitted
// texts in qt_text_fit.cpp), built in qt_build.cpp, brought up to date in
// qt_sync.cpp, their input in qt_input.cpp, what assistive technology reads
// in qt_accessible_names.cpp and qt_accessibility.cpp; the graph's widget in
// qt_graph.cpp, the table's in qt_table.cpp; the look of
// what Qt's widgets do not draw themselves (child panels' frames, pictures,
// list columns, popups' size and place) in qt_look.cpp, and a window
// painted onto a PDF page in qt_print.cpp.
#pragma once

#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QStyledItemDelegate>
#include <QWidget>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "ui/model.h"

class QAbstractEventDispatcher;
class QAction;
class QFont;
class QFontMetrics;
class QFrame;
class QLabel;
class QListWidget;
class QMenuBar;
class QPainter;
class QPalette;
class QScrollBar;
class QTabBar;
class QTreeWidgetItem;

namespace ui::qt::detail {

// Text conversions: the model holds UTF-8.
QString qs(const std::string& s);
// The virtual key code (ui.h) of a navigation key: the arrows, Page Up and
// Down, Home and End; 0 for any other key.
int navigationKey(int qtKey);
std::string us(const QString& s);

// The widget of a panel: the menu bar band on top and the client area below,
// which holds the controls and child panels at absolute positions.  A close
// request goes to the model; the window itself never closes on its own.
// A child panel draws its own frame around them (a window gets its frame
// from the window system), and a child panel with a title bar its title
// strip above them.
//
// The operator's drags: a docked child panel (framed, no title bar) has a
// grip along each of its four edges, with the resize cursor of that edge; a
// floating one is moved by its title strip.  Each move of the pointer while
// the button is held reports the distance from where the drag started; the
// backend turns it into the geometry it proposes to the model.
class PanelWidget final : public QWidget {
 public:
  PanelWidget(QWidget* parent, std::function<void()> onClose);
  QWidget* client() const { return client_; }
  QMenuBar* menuBar() const { return menuBar_; }
  // Replaces the menu bar (nullptr: none) and lays the band out again.
  void setMenuBar(QMenuBar* bar, int height);
  // Turns the drawn title strip on or off.
  void setTitleBar(bool on);
  bool hasTitleBar() const { return titled_; }
  // The drawn frame: its width in pixels (0: none) and its look (a panel
  // frame style, see ui.h).
  void setFrame(int thickness, int style);
  // Edge grips on or off (a docked window), and moving by the title strip
  // on or off (a floating window).
  void setDocked(bool on);
  void setFloating(bool on) { floating_ = on; }
  // Where the operator's drags go: the dragged edges (Qt::LeftEdge ...) or
  // the title strip, and how far the pointer is from where the drag began;
  // begin is set for the press that starts the drag.
  using ResizeDrag = std::function<void(Qt::Edges edges, QPoint delta, bool begin)>;
  using MoveDrag = std::function<void(QPoint delta, bool begin)>;
  void onDrags(ResizeDrag resize, MoveDrag move);
  // Where a window's own moves and sizes go (the window manager's, the
  // operator's through it): called after each, for a window only.
  void onWindowGeometry(std::function<void()> changed) { windowGeometry_ = std::move(changed); }
  // Where the menu band and the client area sit inside the widget: the
  // frame and the title strip, or nothing.
  QMargins frame() const;
  // The title strip, in the widget's coordinates (empty without one).
  QRect titleStrip() const;
  // A panel whose controls scroll: the height they need (0: they do not
  // scroll). While the client area is lower, a scroll bar along its right
  // edge, and the wheel over the panel, move the controls up and down.
  void setContentHeight(int height);
  QScrollBar* scrollBar() const { return scroll_; }
  void arrange();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  class Grip;
  std::function<void()> onClose_;
  QWidget* client_;
  QMenuBar* menuBar_ = nullptr;
  int menuHeight_ = 0;
  bool titled_ = false;
  int frameWidth_ = 0;
  int frameStyle_ = 0;
  bool floating_ = false;
  std::vector<Grip*> grips_;
  ResizeDrag resizeDrag_;
  MoveDrag moveDrag_;
  std::function<void()> windowGeometry_;
  // Scrolling controls: the client area lies in viewport_, moved up by the
  // scroll bar's value; both are made for the first content height.
  int contentHeight_ = 0;
  QWidget* viewport_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  // A move by the title strip in progress: where the pointer was pressed.
  bool moving_ = false;
  QPointF moveFrom_;
};

// ---- the look of things (qt_look.cpp) ----

// The frame and title strip of a child panel, also drawn above pictures of
// windows (offscreen there is no window system to draw one).  A child panel
// with a title bar and no frame width of its own has kFrameWidth.
constexpr int kFrameWidth = 2;
// How far an edge grip of a docked window reaches into its client area.
constexpr int kGripInside = 4;
int titleBarHeight(const QFont& font);
void drawTitleBar(QPainter& p, const QRect& bar, const QString& title, const QFont& font, const QPalette& pal);
// A frame `width` pixels wide just inside `outer`, in the look of a panel
// frame style.
void drawPanelFrame(QPainter& p, const QRect& outer, const QPalette& pal, int width = kFrameWidth,
                    int style = 0);
// The family every font name of the model stands for.
QString fontFamily();
// `base` at a text size of the model.  The model counts a text size in
// pixels of the text's line, as it lays texts out (kGraphTextHeight): the
// font is the largest pixel size whose line is no higher than that, so a
// text that the model gave room for fits it.  Sizes below 1 leave `base`.
QFont modelFont(QFont base, int size);

// A picture control: draws the image the model names (ATTR_IMAGE_NAME);
// nothing, not even a frame, for none or one the view does not know.
class PictureView final : public QWidget {
 public:
  explicit PictureView(QWidget* parent) : QWidget(parent) {}
  void setImage(const QString& name);
  const QString& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString image_;
};
bool knownImage(const QString& name);
// Assistive technology's view of the controls the view paints itself
// (switches, slides, lamps) and of the panels; installed once, before the
// first is built.
void installAccessibility();
// The property of a panel's widget that marks a toolbar strip.
constexpr const char* kStripProperty = "toolbarStrip";
// The property of a control's widget that keeps it off the accessibility
// bus: a toolbar item that does nothing for the person who reaches it
// (nameControls).
constexpr const char* kIdleItemProperty = "idleToolbarItem";
// The widget a selector takes, 0 a number box, 1 a ring (it has items), 2
// a two-position switch (no items, a range of two whole values); and the
// one a widget is.
int selectorShape(const Control& c);
int selectorShapeOf(const QWidget* w);
// The image drawn at that size (empty for an unknown name): a button's face.
QPixmap imagePixmap(const QString& name, QSize size);

// List box rows whose columns are joined by tabs: each column starts at a
// stop of its own, so that columns line up whatever the font.
class ColumnDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Column starts in pixels from where the first column's text starts.
  void setStops(std::vector<int> stops) { stops_ = std::move(stops); }
  const std::vector<int>& stops() const { return stops_; }
  // Where the first column's text starts, from the list's left edge.
  static int textOrigin(const QListWidget* list);
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int stop(int column, const QFontMetrics& fm) const;
  std::vector<int> stops_;
};
// The column stops of rows: each column starts past the widest text of the
// one before it, and at the wanted stop where one is given and further on.
std::vector<int> columnStops(const QFontMetrics& fm, const std::vector<std::string>& rows,
                             const std::vector<int>& wanted);
// A column header written with runs of spaces: the offsets of its fields
// from the header's own left edge, in its font; empty when it has fewer
// than two fields.
std::vector<int> headerFields(const QFontMetrics& fm, const QString& header);

// Popups: wide enough for the title and the window buttons beside it,
// centred over the parent's window when there is one, and inside the screen.
void fitTitleAndCentre(QWidget* dialog);

// A dialog of the view's popups, sized and placed once it knows its size.
template <class Dialog>
class Placed final : public Dialog {
 public:
  using Dialog::Dialog;

 protected:
  void showEvent(QShowEvent* event) override {
    Dialog::showEvent(event);
    fitTitleAndCentre(this);
  }
};

// A tab control: the tab strip on top and the frame that holds the widgets
// of the page panels; the visible page is the model's choice.
class TabHost final : public QWidget {
 public:
  explicit TabHost(QWidget* parent);
  QTabBar* bar() const { return bar_; }
  QFrame* body() const { return body_; }
  void setHint(QSize hint) { hint_ = hint; }
  QSize sizeHint() const override { return hint_; }
  // Lays out the strip, the frame and the page widgets in it.
  void arrange();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QTabBar* bar_;
  QFrame* body_;
  QSize hint_{320, 200};
};

// The graph control's widget (qt_graph.cpp): paints the model's graph and
// hands the mouse and keys back to the model.
QWidget* newGraphView(QWidget* parent, int panel, int ctrl);
// The table control's widget (qt_table.cpp), a QTableWidget, and bringing it
// up to date with the model's columns, cells, active cell and selection. A
// click on a cell makes it the active cell and reaches the callback as
// EVENT_LEFT_CLICK (EVENT_LEFT_DOUBLE_CLICK) at the cell's middle, in
// pixels of the panel as the rows lie unscrolled under the label band; a
// click on a row's label selects the row and raises
// EVENT_TABLE_ROW_COL_LABEL_CLICK.
QWidget* newTableView(QWidget* parent, int panel, int ctrl);
void syncTableView(QWidget* w, const Control& c);

struct CtrlView {
  int panel = 0;
  int id = 0;
  Kind kind = Kind::CommandButton;
  QPointer<QWidget> body;
  QPointer<QLabel> label;
  QPointer<QLabel> digits;  // slides: the digital display of the value, beside the control
  // What was last rendered, so that a notice only touches what changed.
  std::vector<std::string> items;  // ring and list box labels
  std::vector<int> treeParents;
  std::vector<QTreeWidgetItem*> treeItems;
  std::vector<std::string> lines;
  int firstLine = -1;
  std::string look, labelLook;  // colours and font last applied
  // The control's own accessible name last worked out, and whether it was
  // shown then (nameControls).
  std::string ownName;
  bool shownNamed = false;
  bool named = false;
};

struct PanelView {
  int handle = 0;
  QPointer<PanelWidget> window;
  int menuBar = 0;
  std::map<int, QPointer<QAction>> actions;  // menu node id -> its action
  std::map<int, CtrlView> ctrls;
  bool modal = false;
  // The window flags last asked of a top-level window. Qt reads back more
  // than it was given (it adds the hints that go with them), so a change is
  // told by these, not by windowFlags().
  std::optional<Qt::WindowFlags> flags;
  // The model's geometry of the panel when the operator's drag began.
  int dragTop = 0, dragLeft = 0, dragHeight = 0, dragWidth = 0;
  // Set while the panel's widgets are made: the controls are named once
  // all of them are there.
  bool building = false;
};

class QtBackend final : public Backend {
 public:
  QtBackend();
  ~QtBackend() override;

  void panelChanged(int panel, Change what) override;
  void controlChanged(int panel, int ctrl, Change what) override;
  void menuBarChanged(int menuBar) override;
  void popupStackChanged() override;
  void pump(bool wait) override;
  void pumpFor(double seconds) override;
  void wake() override;
  PopupReply popup(const PopupRequest& request) override;
  // The panel's window painted onto a PDF page (qt_print.cpp); a panel
  // without a window gets the model's text page.
  int printPanel(int panel, const std::filesystem::path& pdf) override;

  PanelView* view(int panel);
  CtrlView* ctrlView(int panel, int ctrl);
  QAction* action(int menuBar, int item);

  // Set while widgets are brought up to date from the model: signals they
  // emit then are the backend's own doing, never operator input.
  bool syncing() const { return syncing_ > 0; }

 private:
  struct Syncing {
    explicit Syncing(QtBackend& b) : b_(b) { ++b_.syncing_; }
    ~Syncing() { --b_.syncing_; }
    Syncing(const Syncing&) = delete;
    Syncing& operator=(const Syncing&) = delete;
    QtBackend& b_;
  };

  // panels and menus (qt_backend.cpp)
  void buildPanel(Panel& p);
  QWidget* hostFor(const Panel& p);
  void syncPanel(PanelView& v, Panel& p);
  void dropPanel(int panel);
  void buildMenuBar(PanelView& v, MenuBar* bar);
  void operatorClose(int panel);
  void operatorEdgeDrag(int panel, Qt::Edges edges, QPoint delta, bool begin);
  void operatorTitleDrag(int panel, QPoint delta, bool begin);
  void operatorWindowGeometry(int panel);
  void operatorPick(int menuBar, int item, QAction* action);
  void operatorFocus(QWidget* now);
  QWidget* dialogParent();

  // controls: building (qt_build.cpp), bringing up to date (qt_sync.cpp),
  // names (qt_accessible_names.cpp) and operator input (qt_input.cpp)
  void buildControl(PanelView& v, Control& c);
  void syncControl(CtrlView& cv, Control& c);
  void syncItems(CtrlView& cv, Control& c);
  void syncTree(CtrlView& cv, Control& c);
  void syncTab(CtrlView& cv, Control& c);
  void placeControl(CtrlView& cv, const Control& c);
  void layoutColumns(int panel);
  void nameControls(int panel);
  void resync(int panel, int ctrl);
  void focusControl(int panel, int ctrl);
  void operatorPress(int panel, int ctrl);
  void operatorValue(int panel, int ctrl, const Value& v);
  void operatorText(int panel, int ctrl, const QString& text);
  void operatorChoose(int panel, int ctrl, int index);
  void operatorTick(int panel, int ctrl, QTreeWidgetItem* item);
  void operatorSelect(int panel, int ctrl, QTreeWidgetItem* item);
  void operatorExpand(int panel, int ctrl, QTreeWidgetItem* item, bool expanded);
  void operatorTab(int panel, int ctrl, int page);

  int syncing_ = 0;
  int adopting_ = 0;  // the window whose own geometry the model is taking now
  std::map<int, PanelView> panels_;
  QPointer<QWidget> front_;  // the panel window shown last
  std::map<int, int> barPanel_;  // menu bar -> the panel that shows it
  std::unique_ptr<QObject> focusWatch_;  // owns the connection to the focus changes
  std::atomic<QAbstractEventDispatcher*> dispatcher_{nullptr};
};

}  // namespace ui::qt::detail
