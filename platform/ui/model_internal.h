// Internals of the user-interface model shared by its source files.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ui/model.h"

namespace ui::detail {

// Quit signals (quit_signals.cpp): the quit handlers not yet called, once a
// signal has come; and the state cleared by resetAll.
void runQuitHandlers();
void resetQuitSignals();

// Used until a program or test installs a real backend: renders nothing and
// shows no popup.
class NullBackend final : public Backend {
 public:
  void pump(bool) override {}
  bool idle(bool) override { return false; }
  PopupReply popup(const PopupRequest&) override { return {UI_ERR_POPUP, {}, {}}; }
};

struct State {
  std::map<int, Panel> panels;
  // The same panels by handle (nullptr: discarded), so that the look-up
  // every panel call makes is one index. Handles are not given out again
  // before a reset, so this holds one pointer per panel ever made.
  std::vector<Panel*> byHandle;
  std::vector<int> order;
  std::map<int, MenuBar> bars;
  int nextPanel = 1;
  int nextBar = 1;
  std::vector<int> popups;
  std::deque<std::function<void()>> queue;
  std::mutex deferredMutex;
  std::deque<std::pair<DeferredCallback, void*>> deferred;
  bool quit = false;
  int quitCode = 0;
  long processCalls = 0;
  // Timer controls in the model: event processing looks for due ticks only
  // while there are any, so a poll costs the same however many panels are
  // loaded.
  int timerControls = 0;
  // Where the backend last saw the mouse pointer (notePointer): panel 0
  // when it was never seen since the last reset.
  // The buttons down (1 left, 2 right) and the modifier keys held with
  // them go with it.
  struct Pointer {
    int panel = 0, x = 0, y = 0;
    int buttons = 0, keys = 0;
    long reads = 0;  // getRelativeMouseState calls so far
  } pointer;
  // A click whose button comes up by itself (operatorGraphMouse's
  // autoRelease): pending from the press until the button is up, armed once
  // its event has gone to the callback; the graph a left press was on.
  struct Click {
    bool pending = false, armed = false;
    int panel = 0, ctrl = 0;
  } click;
  // The splitter the operator is dragging (panel 0: none) and where the
  // press that began the drag was, in the panel's client area.
  struct Drag {
    int panel = 0, ctrl = 0, x = 0, y = 0;
  } drag;
  // The slide the operator holds with the mouse (panel 0: none) and its
  // value when the button went down.
  struct Hold {
    int panel = 0, ctrl = 0;
    Value start = 0;
  } hold;
  std::unique_ptr<Backend> backend = std::make_unique<NullBackend>();
};

State& S();

bool isNumber(const Value& v);
double asDouble(const Value& v);
bool sameValue(const Value& a, const Value& b);
bool isList(Kind k);
// Kinds whose controls hold items: the list kinds, and selectors, which
// choose among their items when they have any and hold a number in their
// range otherwise.
bool takesItems(Kind k);
// The control chooses among its items: a list kind, or a selector with items.
bool choosesItem(const Control& c);
bool isNumeric(Kind k);
bool isBinary(Kind k);
bool isText(Kind k);
int visibleLines(const Control& c);
std::vector<std::string> splitLines(std::string_view text);
void notifyCtrl(int panel, int ctrl, Change what);
void notifyPanel(int panel, Change what);
// Coerces a value into what the control can hold.
int coerce(const Control& c, const Value& in, Value& out);
// Applies a coerced value; lists select the item that holds it.
int store(Panel& p, Control& c, const Value& v);
// The attributes every control of its kind starts with.
void setDefaults(Control& c);
int locate(int panel, int ctrl, Panel*& p, Control*& c);
// The operator moves the keyboard to a control of the panel: it becomes
// the active control, and a slide that had it hears EVENT_LOST_FOCUS.
void takeFocus(Panel& p, int ctrl);
// Graph attributes the graph record keeps (graph.cpp): refused with
// UI_ERR_ATTRIBUTE on other controls and for the read-only plot area.
bool isGraphAttr(int attr);
int setGraphAttr(Control& c, int attr, const Value& v);
int getGraphAttr(const Control& c, int attr, Value& v);
// A click whose button comes up by itself: the button up now (graph.cpp).
void releaseClick();
// A table's columns and starting rows, as the resource gives them (table.cpp).
void loadTable(Control& c, const std::vector<TableColumn>& columns, int rows);

#define LOCATE(panel, ctrl)                             \
  Panel* p = nullptr;                                   \
  Control* c = nullptr;                                 \
  if (int rc_ = ::ui::detail::locate(panel, ctrl, p, c); rc_ < 0) return rc_

}  // namespace ui::detail
