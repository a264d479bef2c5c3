// The headless backend: no windows, popups answered by the operator script.
#include "ui/headless.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace ui::headless {

namespace {

// Word for a popup type in the log and in failure messages; a Generic popup shows as "question",
// and a value outside the four named types gives "popup".
const char* typeName(PopupRequest::Type t) {
  switch (t) {
    case PopupRequest::Type::Message: return "message";
    case PopupRequest::Type::Generic: return "question";
    case PopupRequest::Type::Prompt: return "prompt";
    case PopupRequest::Type::FileSelect: return "file";
  }
  return "popup";
}

// The answer a careful person gives to a popup that should not have come:
// cancel, or the escape button of a question.
PopupReply safeAnswer(const PopupRequest& r) {
  // A Generic popup without an escape button (escapeButton 0 or less) gets its last labelled
  // button: labels {"Yes", "No", ""} give 2, and with all three labels empty b keeps
  // escapeButton's value. Every other type gets result 0 with no text and no path.
  switch (r.type) {
    case PopupRequest::Type::Generic: {
      int b = r.escapeButton;
      if (b <= 0)
        for (int i = 2; i >= 0; --i)
          if (!r.buttons[i].empty()) {
            b = i + 1;
            break;
          }
      return {b, {}, {}};
    }
    default: return {0, {}, {}};
  }
}

}  // namespace

// Rounds of event processing with a mouse button held and no scripted
// action left before the hand lets go.
constexpr long kHeldRoundsLimit = 10000;
// Rounds a held button waits for the program to read the mouse before the
// next move comes all the same.
constexpr long kHeldLookRounds = 100;

// Backend the headless run installs: each notification goes first to the optional view, then panel
// and popup-stack changes become lines in the operator's log, and processing and idle hand the
// event loop's turns to the operator's script.
class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(Operator& op) : op_(op) {}

  // Only Shown and Hidden give a log line; Discarded drops the panel's remembered state, so a
  // later Shown for that handle is logged afresh.
  void panelChanged(int panel, Change what) override {
    if (Backend* v = op_.view_.get()) v->panelChanged(panel, what);
    if (what != Change::Shown && what != Change::Hidden) {
      if (what == Change::Discarded) shown_.erase(panel);
      return;
    }
    // A child panel inside a window nobody sees is not worth a line.
    Panel* p = findPanel(panel);
    // Tab pages never get a line, nor does a child panel whose parent is not shown.
    if (!p || p->tabPage || (p->parent != 0 && !panelShown(p->parent))) return;
    const bool now = what == Change::Shown;
    const bool inStack = std::find(popupStack().begin(), popupStack().end(), panel) != popupStack().end();
    // A panel on the popup stack, or one just removed from it, is logged by popupStackChanged as
    // install or remove; its show or hide is only remembered here, and the removed mark is spent
    // on the first such change.
    if (inStack || removed_.count(panel)) {
      removed_.erase(panel);
      shown_[panel] = now;
      return;
    }
    auto it = shown_.find(panel);
    // A repeated notification of the state already remembered logs nothing.
    if (it != shown_.end() && it->second == now) return;
    shown_[panel] = now;
    op_.record(std::string(now ? "show " : "hide ") + op_.name(panel));
  }

  void controlChanged(int panel, int ctrl, Change what) override {
    if (Backend* v = op_.view_.get()) v->controlChanged(panel, ctrl, what);
  }
  void menuBarChanged(int menuBar) override {
    if (Backend* v = op_.view_.get()) v->menuBarChanged(menuBar);
  }

  // Compares the new stack with the copy kept from the last call: handles new to it log "install",
  // and handles gone log "remove" and are marked in removed_ so panelChanged does not log their
  // hide as well. All installs are logged before any remove.
  void popupStackChanged() override {
    if (Backend* v = op_.view_.get()) v->popupStackChanged();
    const auto& now = popupStack();
    for (int h : now)
      if (std::find(stack_.begin(), stack_.end(), h) == stack_.end()) op_.record("install " + op_.name(h));
    for (int h : stack_)
      if (std::find(now.begin(), now.end(), h) == now.end()) {
        op_.record("remove " + op_.name(h));
        removed_.insert(h);
      }
    stack_ = now;
  }

  // The view's window system gets its turn, but never blocks the run.
  void pump(bool) override {
    if (Backend* v = op_.view_.get()) v->pump(false);
  }
  // Called on each round of event processing; whether a mouse button counts as held decides which
  // actions may fire.
  void processing() override {
    // A button held down: the program polls the mouse, so the person's
    // next move comes now. With nothing left to do, the hand lets go.
    const bool held = mouseButtonHeld() && !op_.heldFiring_;
    // While a move fired for a held button is still running, the event processing inside it takes
    // this ordinary path, so no second held move starts inside the first.
    if (!held) {
      // With idle false, idle-only actions wait, and an empty script is not a failure.
      op_.heldRounds_ = 0;
      op_.fireReady(false, false);
      return;
    }
    if (op_.actions_.empty()) {
      // A test that drives the mouse itself processes events now and then;
      // a callback polling the mouse in a loop would wait for ever.
      if (++op_.heldRounds_ < kHeldRoundsLimit) return;
      // After kHeldRoundsLimit (10000) rounds in a row with an empty script the run fails.
      op_.heldRounds_ = 0;
      op_.fail("the mouse button is held, but the script has no action left");
      // Letting go of the buttons also releases the held graph, which queues its EVENT_COMMIT.
      releaseMouseButtons();
      return;
    }
    // The hand moves on once the program has read the mouse since its last
    // move: a loop that processes events more than once per look at the
    // mouse sees every move (a program that never looks gets them anyway,
    // one per round, after a while).
    if (mouseStateReads() == heldReads_ && ++op_.heldRounds_ < kHeldLookRounds) return;
    // Reached when the program has read the mouse since the last move, or after kHeldLookRounds
    // (100) rounds in a row without a read; heldRounds_ is shared with the empty-script count
    // above and starts again from 0.
    op_.heldRounds_ = 0;
    op_.heldFiring_ = true;
    // idle true lets then() and pause() actions fire while the button is held; timersPending false
    // means an unmet when() condition fails the run here instead of waiting.
    op_.fireReady(true, false);
    op_.heldFiring_ = false;
    // What the move's own events read of the mouse does not count.
    heldReads_ = mouseStateReads();
  }
  // onIdle_ runs before the script is consulted. The result is fireReady's: false when the script
  // is empty, has just failed, or waits on a condition that only timers can change; true
  // otherwise.
  bool idle(bool timersPending) override {
    if (op_.onIdle_) op_.onIdle_();
    return op_.fireReady(true, timersPending);
  }
  // Every popup the program raises is answered from the expectations queued by the expect methods.
  PopupReply popup(const PopupRequest& r) override { return op_.answer(r); }

 private:
  Operator& op_;
  // Last shown state recorded per panel handle, used to drop repeated notifications.
  std::map<int, bool> shown_;
  // Popup stack as seen at the last popupStackChanged.
  std::vector<int> stack_;
  // Handles just removed from the popup stack whose next show or hide is not logged.
  std::set<int> removed_;
  long heldReads_ = -1;  // mouse state reads when the last move of a held button came
};

// resetAll comes before the backend goes in; the backend keeps a reference to this Operator, which
// the destructor takes back out.
Operator::Operator() {
  resetAll();
  setBackend(std::make_unique<HeadlessBackend>(*this));
}

// resetAll runs while this backend is still installed; the backend is uninstalled before view_,
// which it forwards to, is reset.
Operator::~Operator() {
  resetAll();
  setBackend(nullptr);
  view_.reset();
}

void Operator::setView(std::unique_ptr<Backend> view) { view_ = std::move(view); }

// Constant name of the panel, or "#" and the handle when it has none, e.g. "#7".
std::string Operator::name(int panel) const {
  const std::string c = panelConstant(panel);
  return c.empty() ? "#" + std::to_string(panel) : c;
}

// Every failure is kept in failures_ and logged; onFailure_, when set, takes the place of the
// message on stderr.
void Operator::fail(const std::string& what) {
  failures_.push_back(what);
  record("FAILURE " + what);
  if (onFailure_)
    onFailure_(what);
  else
    std::fprintf(stderr, "headless operator: %s\n", what.c_str());
}

// Keeps only the latest refusal in lastRefusal_ as "what: why"; returns false so each operator
// method can return its result directly.
bool Operator::refuse(const std::string& what, const std::string& why) {
  lastRefusal_ = what + ": " + why;
  record("refused " + lastRefusal_);
  return false;
}

namespace {

// Splits "NAME:n" (or "NAME@n" where at is set) into NAME and n; n is 0
// for a plain name and -1 for a number that is none.
int numbered(const std::string& name, bool at, std::string& constant) {
  // Example: "MAIN:2" gives constant "MAIN" and 2; "MAIN" gives the whole name and 0; "MAIN:",
  // "MAIN:x" and "MAIN:0" give -1. Without at, "MAIN@2" has no mark and stays a whole name.
  const std::size_t mark = name.find_last_of(at ? ":@" : ":");
  constant = name.substr(0, mark);
  if (mark == std::string::npos) return 0;
  const std::string digits = name.substr(mark + 1);
  int n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The digits must parse completely, be non-empty and give at least 1; from_chars takes no
  // leading '+', so "MAIN:+2" gives -1.
  return ec == std::errc() && end == digits.data() + digits.size() && !digits.empty() && n >= 1 ? n : -1;
}

}  // namespace

// With a number, the n-th handle in panelHandles order whose constant matches, shown or not.
int Operator::panel(const std::string& name) const {
  std::string constant;
  int n = numbered(name, true, constant);
  if (n < 0) return UI_ERR_PANEL;
  if (n > 0) {
    for (int h : panelHandles())
      if (panelConstant(h) == constant && --n == 0) return h;
    return UI_ERR_PANEL;
  }
  // A plain name prefers the first matching panel that is shown, then the first matching one at
  // all; with no match UI_ERR_PANEL.
  int fallback = UI_ERR_PANEL;
  for (int h : panelHandles()) {
    if (panelConstant(h) != constant) continue;
    if (panelShown(h)) return h;
    if (fallback < 0) fallback = h;
  }
  return fallback;
}

// Controls are counted in p->controls order; a plain name means the first match and "NAME:n" the
// n-th. '@' does not split here.
int Operator::ctrl(int panel, const std::string& name) const {
  Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  std::string constant;
  int n = numbered(name, false, constant);
  // An empty name or a bad number fails before the search.
  if (n < 0 || constant.empty()) return UI_ERR_CONTROL;
  if (n == 0) n = 1;
  // Discarded controls have given up their constant.
  for (const Control& c : p->controls)
    if (c.constant == constant && --n == 0) return c.id;
  return UI_ERR_CONTROL;
}

// Lookup error codes are not checked here; they go on to press(int, int) and its operable check.
bool Operator::press(const std::string& panelName, const std::string& ctrlName) {
  const int p = panel(panelName);
  return press(p, ctrl(p, ctrlName));
}

// The operator actions share one pattern: operable fills why for the refusal, the control takes
// the focus, events are queued, and processSystemEvents is called before the action returns true.
bool Operator::press(int panel, int ctrl) {
  std::string why;
  const std::string what = "press " + name(panel) + "." + std::to_string(ctrl);
  if (!operable(panel, ctrl, &why)) return refuse(what, why);
  operatorFocus(panel, ctrl);  // the control a person works takes the keyboard
  // A press queues EVENT_COMMIT alone, with no EVENT_VAL_CHANGED.
  queueCtrlEvent(panel, ctrl, EVENT_COMMIT);
  processSystemEvents();
  return true;
}

bool Operator::edit(int panel, int ctrl, const Value& value) {
  std::string why;
  const std::string what = "edit " + name(panel) + "." + std::to_string(ctrl);
  if (!operable(panel, ctrl, &why)) return refuse(what, why);
  operatorFocus(panel, ctrl);
  // A value the control rejects is refused before any event is queued; otherwise EVENT_VAL_CHANGED
  // goes ahead of EVENT_COMMIT.
  if (operatorSetValue(panel, ctrl, value) < 0) return refuse(what, "the control cannot take that value");
  queueCtrlEvent(panel, ctrl, EVENT_VAL_CHANGED);
  queueCtrlEvent(panel, ctrl, EVENT_COMMIT);
  processSystemEvents();
  return true;
}

bool Operator::choose(int panel, int ctrl, int index) {
  std::string why;
  const std::string what = "choose " + name(panel) + "." + std::to_string(ctrl);
  if (!operable(panel, ctrl, &why)) return refuse(what, why);
  operatorFocus(panel, ctrl);
  Control* c = findPanel(panel)->control(ctrl);
  // A tab's page is read first, so EVENT_ACTIVE_TAB_CHANGE carries the old and the new page index.
  if (c->kind == Kind::Tab) {
    int old = 0;
    getCtrlVal(panel, ctrl, old);
    if (setCtrlVal(panel, ctrl, index) < 0) return refuse(what, "no such page");
    queueCtrlEvent(panel, ctrl, EVENT_ACTIVE_TAB_CHANGE, old, index);
  } else {
    if (setCtrlIndex(panel, ctrl, index) < 0) return refuse(what, "no such item");
    // A tree reports EVENT_SELECTION_CHANGE with the index; other list kinds get EVENT_VAL_CHANGED
    // and then EVENT_COMMIT.
    if (c->kind == Kind::Tree) {
      queueCtrlEvent(panel, ctrl, EVENT_SELECTION_CHANGE, index);
    } else {
      queueCtrlEvent(panel, ctrl, EVENT_VAL_CHANGED);
      queueCtrlEvent(panel, ctrl, EVENT_COMMIT);
    }
  }
  processSystemEvents();
  return true;
}

bool Operator::tick(int panel, int ctrl, int item, bool on) {
  std::string why;
  const std::string what = "tick " + name(panel) + "." + std::to_string(ctrl) + "[" + std::to_string(item) + "]";
  if (!operable(panel, ctrl, &why)) return refuse(what, why);
  operatorFocus(panel, ctrl);
  // UI_ERR_STATE from operatorMark gets the radio refusal, any other negative code the
  // missing-item one; no event is queued here.
  if (const int rc = operatorMark(panel, ctrl, item, on ? 1 : 0); rc < 0)
    return refuse(what, rc == UI_ERR_STATE ? "a radio mark goes by marking another item" : "no such item");
  processSystemEvents();
  return true;
}

// Checks run in order: bar, item, reachability of the bar, separator, then the dimmed or hidden
// state.
bool Operator::pickMenu(int menuBar, int item) {
  const std::string what = "menu " + std::to_string(menuBar) + "." + std::to_string(item);
  MenuBar* bar = findMenuBar(menuBar);
  if (!bar) return refuse(what, "no such menu bar");
  MenuNode* n = bar->node(item);
  if (!n) return refuse(what, "no such item");
  std::string why;
  int from = 0;  // the panel of the control whose pull-down the bar is
  if (bar->panel == 0) {
    // A bar attached to no panel is reached through a control that opens it
    // as its pull-down (a toolbar item): one that takes input now.
    bool reachable = false;
    // why is set ahead of the search so the refusal carries its reason.
    why = "the menu bar is not reachable";
    // The first panel in handle order with an operable control whose ATTR_PULLDOWN_MENU is this
    // bar becomes from; later matches are skipped by the reachable test.
    for (int h : panelHandles())
      for (const Control& c : findPanel(h)->controls)
        if (!reachable && c.intAttr(ATTR_PULLDOWN_MENU) == menuBar && operable(h, c.id)) {
          reachable = true;
          from = h;
        }
    if (!reachable) return refuse(what, why);
  } else if (!panelOperable(bar->panel, &why)) {
    return refuse(what, why);
  }
  if (n->separator) return refuse(what, "a separator");
  // The item and each ancestor up its parent links, where a parent of 0 ends the walk, must be
  // neither dimmed nor hidden.
  for (MenuNode* m = n; m; m = m->parent ? bar->node(m->parent) : nullptr)
    if (m->dimmed || !m->visible) return refuse(what, "the item is dimmed or hidden");
  queueMenuPick(menuBar, item, from);
  processSystemEvents();
  return true;
}

// Only EVENT_CLOSE is queued; whether the panel goes away is up to its callback.
bool Operator::closePanel(int panel) {
  std::string why;
  const std::string what = "close " + name(panel);
  if (!panelOperable(panel, &why)) return refuse(what, why);
  queuePanelEvent(panel, EVENT_CLOSE);
  processSystemEvents();
  return true;
}

bool Operator::resize(int panel, int top, int left, int height, int width) {
  std::string why;
  const std::string what = "resize " + name(panel);
  if (!panelOperable(panel, &why)) return refuse(what, why);
  // Only a negative size is refused; top and left may take any value.
  if (height < 0 || width < 0) return refuse(what, "a negative size");
  operatorResize(panel, top, left, height, width);
  processSystemEvents();
  return true;
}

bool Operator::move(int panel, int top, int left) {
  std::string why;
  const std::string what = "move " + name(panel);
  if (!panelOperable(panel, &why)) return refuse(what, why);
  operatorMove(panel, top, left);
  processSystemEvents();
  return true;
}

// x and y are in axis units; operatorGraphPress finds their pixel and moves the active cursor
// there. Its result is not checked.
bool Operator::graphPress(int panel, int ctrl, double x, double y) {
  std::string why;
  const std::string what = "graph press " + name(panel) + "." + std::to_string(ctrl);
  if (!operable(panel, ctrl, &why)) return refuse(what, why);
  if (!graphOf(panel, ctrl)) return refuse(what, "not a graph");
  operatorFocus(panel, ctrl);
  // Focus is taken before the press, unlike mouse(), which takes it after.
  operatorGraphPress(panel, ctrl, x, y);
  processSystemEvents();
  return true;
}

// Only the graph's existence and held state are checked here; operable is not consulted.
bool Operator::graphMove(int panel, int ctrl, double x, double y) {
  const std::string what = "graph move " + name(panel) + "." + std::to_string(ctrl);
  const Graph* g = graphOf(panel, ctrl);
  if (!g) return refuse(what, "not a graph");
  if (!g->held) return refuse(what, "the mouse button is not held on the graph");
  operatorGraphMove(panel, ctrl, x, y);
  processSystemEvents();
  return true;
}

// The release happens where the pointer last was, read by operatorGraphRelease from the pointer
// state.
bool Operator::graphRelease(int panel, int ctrl) {
  const std::string what = "graph release " + name(panel) + "." + std::to_string(ctrl);
  const Graph* g = graphOf(panel, ctrl);
  if (!g) return refuse(what, "not a graph");
  if (!g->held) return refuse(what, "the mouse button is not held on the graph");
  operatorGraphRelease(panel, ctrl);
  processSystemEvents();
  return true;
}

// x and y are pixels from the plot area's top-left corner. Left, Right and the double clicks pass
// autoRelease, so their button comes up by itself; Press, Drag and Release keep a button down
// across calls.
bool Operator::mouse(int panel, int ctrl, Mouse what, double x, double y, int modifiers) {
  // Indexed by the Mouse value, so the order must match the enum's.
  static const char* const kNames[] = {"left", "right", "leftdouble", "rightdouble", "move", "press", "drag", "release"};
  std::string why;
  const std::string verb = "mouse " + name(panel) + "." + std::to_string(ctrl) + " " + kNames[int(what)];
  if (!operable(panel, ctrl, &why)) return refuse(verb, why);
  const Control* c = findPanel(panel)->control(ctrl);
  if (c->kind != Kind::Graph) return refuse(verb, "not a graph");
  const bool held = c->graph.held;
  // Drag and Release need the button held on this graph; every other kind is refused while it is
  // held.
  if ((what == Mouse::Drag || what == Mouse::Release) && !held)
    return refuse(verb, "the mouse button is not held on the graph");
  if (what != Mouse::Drag && what != Mouse::Release && held)
    return refuse(verb, "the mouse button is held on the graph");
  const PlotArea a = plotAreaOf(c->graph, c->intAttr(ATTR_WIDTH), c->intAttr(ATTR_HEIGHT));
  // Example: a plot area at left 40, top 10 with x 5, y 3 gives control pixel (45, 13).
  const double px = a.left + x, py = a.top + y;
  switch (what) {
    case Mouse::Left: operatorGraphMouse(panel, ctrl, GraphMouse::Press, px, py, modifiers, true); break;
    case Mouse::Right: operatorGraphMouse(panel, ctrl, GraphMouse::RightPress, px, py, modifiers, true); break;
    case Mouse::LeftDouble: operatorGraphMouse(panel, ctrl, GraphMouse::LeftDouble, px, py, modifiers, true); break;
    case Mouse::RightDouble: operatorGraphMouse(panel, ctrl, GraphMouse::RightDouble, px, py, modifiers, true); break;
    case Mouse::Move:
    case Mouse::Drag: operatorGraphMouse(panel, ctrl, GraphMouse::Move, px, py, modifiers); break;
    case Mouse::Press: operatorGraphMouse(panel, ctrl, GraphMouse::Press, px, py, modifiers); break;
    case Mouse::Release: operatorGraphMouse(panel, ctrl, GraphMouse::Release, px, py, modifiers); break;
  }
  // Focus follows the press for Left and Press only.
  if (what == Mouse::Left || what == Mouse::Press) operatorFocus(panel, ctrl);
  processSystemEvents();
  return true;
}

bool Operator::key(int panel, int ctrl, int code) {
  std::string why;
  const std::string what = "key " + name(panel) + "." + std::to_string(ctrl);
  if (!operable(panel, ctrl, &why)) return refuse(what, why);
  // operatorKey returns 1 only when the control's callback took the key; otherwise operatorStepKey
  // also gets it.
  if (operatorKey(panel, ctrl, code) != 1) operatorStepKey(panel, ctrl, code);
  processSystemEvents();
  return true;
}

// The sign of steps picks the arrow and its size the number of clicks: 3 clicks up three times, -2
// down twice, and 0 clicks nothing but still returns true.
bool Operator::arrow(int panel, int ctrl, int steps) {
  std::string why;
  const std::string what = "arrow " + name(panel) + "." + std::to_string(ctrl);
  if (!operable(panel, ctrl, &why)) return refuse(what, why);
  const Control* c = findPanel(panel)->control(ctrl);
  // Only a Numeric or Selector box without an item list has arrows; ATTR_SHOW_INCDEC_ARROWS is
  // read with a default of 1.
  if (!((c->kind == Kind::Numeric || c->kind == Kind::Selector) && c->items.empty()))
    return refuse(what, "the control has no increment arrows");
  if (!c->intAttr(ATTR_SHOW_INCDEC_ARROWS, 1)) return refuse(what, "the box shows no arrows");
  // The arrows stand at the box's right end, the up one above the down one.
  const int x = c->intAttr(ATTR_LEFT) + std::max(0, c->intAttr(ATTR_WIDTH) - 6);
  // Example: a box at left 100, width 40, top 20, height 20 is clicked at x 134, at y 24 for up
  // and y 36 for down; a box narrower than 6 is clicked at its left edge.
  const int y = c->intAttr(ATTR_TOP) + (steps > 0 ? 4 : std::max(4, c->intAttr(ATTR_HEIGHT) - 4));
  // Each click gets its own round of event processing.
  for (int k = 0; k < std::abs(steps); ++k) {
    operatorArrowClick(panel, ctrl, steps > 0 ? 1 : -1, x, y);
    processSystemEvents();
  }
  return true;
}

// Press at the control's centre, one move per value in through with events processed after each,
// then release at the centre; an empty through gives only a press and a release.
bool Operator::turn(int panel, int ctrl, const std::vector<double>& through) {
  std::string why;
  const std::string what = "turn " + name(panel) + "." + std::to_string(ctrl);
  if (!operable(panel, ctrl, &why)) return refuse(what, why);
  const Control* c = findPanel(panel)->control(ctrl);
  if (c->kind != Kind::Slide) return refuse(what, "not a knob or slide");
  const int x = c->intAttr(ATTR_LEFT) + c->intAttr(ATTR_WIDTH) / 2;
  const int y = c->intAttr(ATTR_TOP) + c->intAttr(ATTR_HEIGHT) / 2;
  operatorSlidePress(panel, ctrl, x, y);
  processSystemEvents();
  for (double v : through) {
    operatorSlideMove(panel, ctrl, v);
    processSystemEvents();
  }
  operatorSlideRelease(panel, ctrl, x, y);
  processSystemEvents();
  return true;
}

// The click goes to the control's centre, e.g. left 10 and width 21 give x 20.
bool Operator::click(int panel, int ctrl) {
  std::string why;
  const std::string what = "click " + name(panel) + "." + std::to_string(ctrl);
  if (!operable(panel, ctrl, &why)) return refuse(what, why);
  const Control* c = findPanel(panel)->control(ctrl);
  operatorClick(panel, ctrl, c->intAttr(ATTR_LEFT) + c->intAttr(ATTR_WIDTH) / 2,
                c->intAttr(ATTR_TOP) + c->intAttr(ATTR_HEIGHT) / 2);
  processSystemEvents();
  return true;
}

bool Operator::drag(int panel, int ctrl, int fromX, int fromY, int toX, int toY) {
  std::string why;
  const std::string what = "drag " + name(panel) + "." + std::to_string(ctrl);
  if (!draggable(panel, ctrl, &why)) return refuse(what, why);
  const Control* c = findPanel(panel)->control(ctrl);
  const int left = c->intAttr(ATTR_LEFT), top = c->intAttr(ATTR_TOP);
  // The start must lie in the control's rectangle, right and bottom edges excluded: left 100 and
  // width 5 allow fromX 100 to 104.
  if (fromX < left || fromX >= left + c->intAttr(ATTR_WIDTH) || fromY < top || fromY >= top + c->intAttr(ATTR_HEIGHT))
    return refuse(what, "the button does not go down on the splitter");
  operatorDragStart(panel, ctrl, fromX, fromY);
  processSystemEvents();
  // Should the drag's callback have taken the splitter away, the release
  // reaches nobody.
  operatorDragMove(panel, ctrl, toX, toY);
  // Move and drop are processed together in the one round after them.
  operatorDrop(panel, ctrl, toX, toY);
  processSystemEvents();
  return true;
}

// Expectations are answered in the order queued; title and text are matched as substrings of the
// popup's.
void Operator::expectMessage(std::string text, std::string title, std::function<void()> answered) {
  popups_.push_back({PopupRequest::Type::Message, std::move(title), std::move(text), 0, {}, {}, std::move(answered)});
}

// button is the result returned for the question.
void Operator::expectQuestion(std::string text, int button, std::string title, std::function<void()> answered) {
  popups_.push_back(
      {PopupRequest::Type::Generic, std::move(title), std::move(text), button, {}, {}, std::move(answered)});
}

// The result stays 0; respond takes the popup's own Enter button when it answers, and its Escape
// button for expectEscape.
void Operator::expectEnter(std::string text, std::string title, std::function<void()> answered) {
  popups_.push_back({PopupRequest::Type::Generic, std::move(title), std::move(text), 0, {}, {}, std::move(answered),
                     Key::Enter});
}

void Operator::expectEscape(std::string text, std::string title, std::function<void()> answered) {
  popups_.push_back({PopupRequest::Type::Generic, std::move(title), std::move(text), 0, {}, {}, std::move(answered),
                     Key::Escape});
}

// typed present means result 1 with that text; absent means 0, a cancel.
void Operator::expectPrompt(std::string message, std::optional<std::string> typed) {
  popups_.push_back({PopupRequest::Type::Prompt, {}, std::move(message), typed ? 1 : 0, typed.value_or(""), {}, {}});
}

void Operator::expectFile(std::string title, std::optional<std::filesystem::path> chosen) {
  int result = VAL_NO_FILE_SELECTED;
  // Whether the file exists is decided when the expectation is queued, not when the popup comes.
  if (chosen) result = std::filesystem::exists(*chosen) ? VAL_EXISTING_FILE_SELECTED : VAL_NEW_FILE_SELECTED;
  popups_.push_back({PopupRequest::Type::FileSelect, std::move(title), {}, result, {}, chosen.value_or(""), {}});
}

// respond returns UI_ERR_POPUP for this expectation, as for a popup that could not be shown.
void Operator::expectPopupFailure(std::string text) {
  // Any type: marked by the failure result.
  popups_.push_back({PopupRequest::Type::Message, {}, std::move(text), UI_ERR_POPUP, "*failure*", {}, {}});
}

// onAnswer_ sees each request with the reply actually given, safe answers included.
PopupReply Operator::answer(const PopupRequest& r) {
  const PopupReply reply = respond(r);
  if (onAnswer_) onAnswer_(r, reply);
  return reply;
}

// Each popup consumes the front expectation, matched or not, so after a mismatch the next popup is
// compared with the next expectation.
PopupReply Operator::respond(const PopupRequest& r) {
  const std::string shown = std::string(typeName(r.type)) + " «" + r.title + "» " + r.text;
  if (popups_.empty()) {
    fail("popup nobody expected: " + shown);
    record(shown + " -> (safe answer)");
    return safeAnswer(r);
  }
  Expected e = popups_.front();
  popups_.pop_front();
  // The failure marker matches any popup type.
  const bool failure = e.result == UI_ERR_POPUP && e.text == "*failure*";
  const bool typeOk = failure || e.type == r.type;
  const bool textOk =
      r.text.find(e.textContains) != std::string::npos && r.title.find(e.titleContains) != std::string::npos;
  if (!typeOk || !textOk) {
    fail("popup not as expected: got " + shown + "; expected " + typeName(e.type) + " with «" + e.titleContains +
         "» and \"" + e.textContains + "\"");
    record(shown + " -> (safe answer)");
    return safeAnswer(r);
  }
  if (failure) {
    record(shown + " -> failed to show");
    return {UI_ERR_POPUP, {}, {}};
  }
  if (e.key != Key::None) {
    // The key presses the popup's own button for it; a popup that has none
    // for that key stays up for a person, so the script is wrong.
    const bool enter = e.key == Key::Enter;
    // Enter or Escape must name a button 1 to 3 with a label; escapeButton 2 with labels {"OK",
    // "Cancel", ""} answers 2.
    const int b = enter ? r.enterButton : r.escapeButton;
    if (b < 1 || b > 3 || r.buttons[b - 1].empty()) {
      fail(std::string("popup cannot be answered with ") + (enter ? "Enter" : "Escape") + ": " + shown);
      record(shown + " -> (safe answer)");
      return safeAnswer(r);
    }
    e.result = b;
  }
  // answered runs before the answer is logged and returned to the program.
  if (e.answered) e.answered();
  switch (r.type) {
    case PopupRequest::Type::Message: record(shown); return {0, {}, {}};
    case PopupRequest::Type::Generic: {
      const int b = e.result;
      // A result outside 1 to 3 is logged as "?".
      const std::string label = b >= 1 && b <= 3 ? r.buttons[b - 1] : "?";
      const char* key = e.key == Key::Enter ? " (Enter)" : e.key == Key::Escape ? " (Escape)" : "";
      record(shown + " -> " + label + key);
      return {b, {}, {}};
    }
    case PopupRequest::Type::Prompt:
      // A nonzero result returns the typed text; 0 is logged as cancel.
      record(shown + (e.result ? " -> \"" + e.text + "\"" : " -> cancel"));
      return {e.result, e.text, {}};
    case PopupRequest::Type::FileSelect:
      record(shown + (e.result ? " -> " + e.path.string() : " -> cancel"));
      return {e.result, {}, e.path};
  }
  // Reached only for a type outside the four handled.
  return safeAnswer(r);
}

// Fires on the check after n earlier checks of it at the front: n 0 fires on the first check, n 2
// on the third. It is checked on every round, idle or not.
void Operator::afterCalls(long n, std::function<void()> action) {
  actions_.push_back({n, false, nullptr, std::move(action), 0});
}

// Fires at the first idle round that finds it at the front.
void Operator::then(std::function<void()> action) {
  Action a;
  a.idleOnly = true;
  a.run = std::move(action);
  actions_.push_back(std::move(a));
}

void Operator::pause(double seconds) {
  Action a;
  a.idleOnly = true;
  a.timed = true;
  // The clock starts on the first check, when the pause reaches the front on an idle round, not
  // when pause is called.
  a.condition = [seconds, start = std::optional<std::chrono::steady_clock::time_point>()]() mutable {
    const auto now = std::chrono::steady_clock::now();
    if (!start) start = now;
    return std::chrono::duration<double>(now - *start).count() >= seconds;
  };
  a.run = [] {};
  actions_.push_back(std::move(a));
}

// Checked on every round; an unmet condition on an idle round with no timers pending fails the run
// and clears the script.
void Operator::when(std::function<bool()> condition, std::function<void()> action) {
  actions_.push_back({0, false, std::move(condition), std::move(action), 0});
}

// Looks only at the front action and takes at most one off per call, apart from nested calls its
// run makes. True means the script is still at work, false that it has nothing for the loop to
// wait on.
bool Operator::fireReady(bool idle, bool timersPending) {
  if (actions_.empty()) {
    // An empty script is a failure only when the loop truly waits: idle with no timer pending.
    if (idle && !timersPending) fail("the event loop waits for the operator, but the script has no action left");
    return false;
  }
  Action& a = actions_.front();
  if (a.idleOnly && !idle) return true;  // waits until the run loop waits for the operator
  bool ready;
  if (a.condition) {
    ready = a.condition();
    if (!ready && idle && a.timed) {
      // The person is still waiting: a short rest, and the loop goes on.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return true;
    }
    if (!ready && idle) {
      // Only a timer can still change what the condition looks at.
      if (timersPending) return false;
      fail("the event loop went idle before a scripted condition held");
      actions_.clear();
      return false;
    }
  } else {
    // Counted actions take no notice of idle; seen grows on each check.
    ready = a.seen >= a.calls;
    ++a.seen;
  }
  if (!ready) return true;
  // run is moved out before pop_front, which destroys the action.
  auto run = std::move(a.run);
  actions_.pop_front();
  // Runs with the action already off the script, so actions further on can
  // fire inside it (a stop press while a long operation runs).
  run();
  return true;
}

}  // namespace ui::headless
