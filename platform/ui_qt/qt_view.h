// Inside the Qt backend: the widgets kept per panel and control, and the
// backend class.  Panels, menus, popups and the event pump are in
// qt_backend.cpp; control widgets and their input in qt_controls.cpp.
#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/model.h"

class QAbstractEventDispatcher;
class QAction;
class QFrame;
class QLabel;
class QMenuBar;
class QTabBar;
class QTreeWidgetItem;

namespace ui::qt::detail {

// Text conversions: the model holds UTF-8.
QString qs(const std::string& s);
std::string us(const QString& s);

// The widget of a panel: the menu bar band on top and the client area below,
// which holds the controls and child panels at absolute positions.  A close
// request goes to the model; the window itself never closes on its own.
class PanelWidget final : public QWidget {
 public:
  PanelWidget(QWidget* parent, std::function<void()> onClose);
  QWidget* client() const { return client_; }
  QMenuBar* menuBar() const { return menuBar_; }
  // Replaces the menu bar (nullptr: none) and lays the band out again.
  void setMenuBar(QMenuBar* bar, int height);
  void arrange();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::function<void()> onClose_;
  QWidget* client_;
  QMenuBar* menuBar_ = nullptr;
  int menuHeight_ = 0;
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

struct CtrlView {
  int id = 0;
  Kind kind = Kind::CommandButton;
  QPointer<QWidget> body;
  QPointer<QLabel> label;
  // What was last rendered, so that a notice only touches what changed.
  std::vector<std::string> items;  // ring and list box labels
  std::vector<int> treeParents;
  std::vector<QTreeWidgetItem*> treeItems;
  std::vector<std::string> lines;
  int firstLine = -1;
  std::string look, labelLook;  // colours and font last applied
};

struct PanelView {
  int handle = 0;
  QPointer<PanelWidget> window;
  int menuBar = 0;
  std::map<int, QPointer<QAction>> actions;  // menu node id -> its action
  std::map<int, CtrlView> ctrls;
  bool modal = false;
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
  void wake() override;
  PopupReply popup(const PopupRequest& request) override;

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
  void operatorPick(int menuBar, int item, QAction* action);
  void operatorFocus(QWidget* now);
  QWidget* dialogParent();

  // controls (qt_controls.cpp)
  void buildControl(PanelView& v, Control& c);
  void syncControl(CtrlView& cv, Control& c);
  void syncTree(CtrlView& cv, Control& c);
  void syncTab(CtrlView& cv, Control& c);
  void placeControl(CtrlView& cv, const Control& c);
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
  std::map<int, PanelView> panels_;
  std::map<int, int> barPanel_;  // menu bar -> the panel that shows it
  std::unique_ptr<QObject> focusWatch_;  // owns the connection to the focus changes
  std::atomic<QAbstractEventDispatcher*> dispatcher_{nullptr};
};

}  // namespace ui::qt::detail
