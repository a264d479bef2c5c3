// Popups, operator input and the event loop of the user-interface model.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "ui/model_internal.h"
#include "ui/quit_signals.h"
#include "ui/resource.h"
#include "util/clock.h"
#include "util/text.h"

namespace ui {

using namespace detail;

// ---- popups ----

int messagePopup(std::string_view title, std::string_view text) {
  PopupRequest r;
  r.type = PopupRequest::Type::Message;
  r.title = title;
  r.text = text;
  r.buttons[0] = "OK";
  return S().backend->popup(r).result;
}

int confirmPopup(std::string_view title, std::string_view text) {
  // The first button is focused and answers Enter, the second answers Escape, and the third is
  // left empty, so the popup shows two buttons.
  const int rc = genericMessagePopup(title, text, "Да", "Нет", "", 1, 1, 2);
  // Negative error codes pass through unchanged. The first button (result 1) gives 1, and any
  // other result gives 0. For example, pressing Escape gives 2, so the caller sees 0.
  return rc < 0 ? rc : (rc == 1 ? 1 : 0);
}

// Button numbers for focus, Enter and Escape count from 1, as confirmPopup passes them (1, 1, 2).
// The result is whatever the backend reports.
int genericMessagePopup(std::string_view title, std::string_view text, std::string_view b1, std::string_view b2,
                        std::string_view b3, int focusButton, int enterButton, int escapeButton) {
  PopupRequest r;
  r.type = PopupRequest::Type::Generic;
  r.title = title;
  r.text = text;
  r.buttons[0] = b1;
  r.buttons[1] = b2;
  r.buttons[2] = b3;
  r.focusButton = focusButton;
  r.enterButton = enterButton;
  r.escapeButton = escapeButton;
  return S().backend->popup(r).result;
}

int promptPopup(std::string_view title, std::string_view message, std::string& response, int maxChars) {
  PopupRequest r;
  r.type = PopupRequest::Type::Prompt;
  r.title = title;
  r.text = message;
  r.maxChars = maxChars;
  // The reply carries both the result and the typed text. The text is used only when the result is
  // 1.
  PopupReply reply = S().backend->popup(r);
  // Nothing is written to response on any other result. When maxChars is positive, the reply is
  // cut by util::utf8Truncate to maxChars; otherwise it is taken whole.
  if (reply.result == 1) response = maxChars > 0 ? util::utf8Truncate(reply.text, static_cast<std::size_t>(maxChars)) : reply.text;
  return reply.result;
}

int fileSelectPopup(const FileSelectRequest& request, std::filesystem::path& chosen) {
  PopupRequest r;
  r.type = PopupRequest::Type::FileSelect;
  r.title = request.title;
  r.file = request;
  PopupReply reply = S().backend->popup(r);
  // chosen is left untouched when the result is zero or negative.
  if (reply.result > 0) chosen = reply.path;
  return reply.result;
}

int installPopup(int panel) {
  State& s = S();
  Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  // A panel can be on the popup stack only once; a second install is refused with UI_ERR_STATE.
  if (std::find(s.popups.begin(), s.popups.end(), panel) != s.popups.end()) return UI_ERR_STATE;
  s.popups.push_back(panel);
  // The panel is marked displayed before the backend and observers hear of it, so both see it as
  // shown.
  p->displayed = true;
  s.backend->popupStackChanged();
  notifyPanel(panel, Change::Shown);
  return UI_OK;
}

// An empty stack is an error. Otherwise the top popup is removed, and when all is nonzero, the
// loop repeats until the stack is empty.
int removePopup(int all) {
  State& s = S();
  if (s.popups.empty()) return UI_ERR_STATE;
  do {
    const int panel = s.popups.back();
    s.popups.pop_back();
    // The panel may have been discarded while it was up. The backend and observers are still told
    // it left.
    if (Panel* p = findPanel(panel)) p->displayed = false;
    s.backend->popupStackChanged();
    notifyPanel(panel, Change::Hidden);
  } while (all && !s.popups.empty());
  return UI_OK;
}

// Returns the handle of the topmost popup, or 0 when no popup is installed.
int activePopup() { return S().popups.empty() ? 0 : S().popups.back(); }

// ---- operator input ----

void queueCall(std::function<void()> fn) { S().queue.push_back(std::move(fn)); }

void queueCtrlEvent(int panel, int ctrl, int event, int d1, int d2) {
  // Only handles are captured, and the panel and control are looked up at dispatch time. An event
  // for a control discarded before its turn is dropped without a call.
  queueCall([=] {
    Panel* p = findPanel(panel);
    Control* c = p ? p->control(ctrl) : nullptr;
    if (c && c->callback) c->callback(panel, ctrl, event, c->callbackData, d1, d2);
  });
}

void queuePanelEvent(int panel, int event, int d1, int d2) {
  queueCall([=] {
    Panel* p = findPanel(panel);
    if (p && p->callback) p->callback(panel, event, p->callbackData, d1, d2);
  });
}

void queueMenuPick(int menuBar, int item, int fromPanel) {
  queueCall([=] {
    MenuBar* bar = findMenuBar(menuBar);
    MenuNode* n = bar ? bar->node(item) : nullptr;
    // The callback gets the panel the menu bar is attached to, or, for a bar on no panel, the
    // panel it was picked from.
    if (n && n->callback) n->callback(menuBar, item, n->callbackData, bar->panel != 0 ? bar->panel : fromPanel);
  });
}

int operatorResize(int panel, int top, int left, int height, int width) {
  Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  // A negative size is refused. A call that leaves all four values unchanged returns UI_OK without
  // a notification or an event.
  if (height < 0 || width < 0) return UI_ERR_VALUE;
  if (p->top == top && p->left == left && p->height == height && p->width == width) return UI_OK;
  p->top = top;
  p->left = left;
  p->height = height;
  p->width = width;
  // Observers hear of the new geometry at once, while the program's panel callback runs only
  // later, from the queue.
  notifyPanel(panel, Change::Geometry);
  queuePanelEvent(panel, EVENT_PANEL_SIZE);
  return UI_OK;
}

int operatorMove(int panel, int top, int left) {
  Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  // An unchanged position is a no-op, with no EVENT_PANEL_MOVE queued.
  if (p->top == top && p->left == left) return UI_OK;
  p->top = top;
  p->left = left;
  notifyPanel(panel, Change::Geometry);
  queuePanelEvent(panel, EVENT_PANEL_MOVE);
  return UI_OK;
}

int operatorSetValue(int panel, int ctrl, const Value& v) {
  LOCATE(panel, ctrl);
  // Only the value is stored; no control event is queued here.
  return store(*p, *c, v);
}

void detail::takeFocus(Panel& p, int ctrl) {
  // activeCtrl is updated even when it did not change. Only a real change can queue the lost-focus
  // event, and only a Slide hears it.
  const int was = p.activeCtrl;
  p.activeCtrl = ctrl;
  if (was == ctrl) return;
  // A knob or slide hears that it lost the keyboard (it hides its digital
  // display then).
  if (const Control* old = p.control(was); old && old->kind == Kind::Slide)
    queueCtrlEvent(p.handle, was, EVENT_LOST_FOCUS);
}

void operatorFocus(int panel, int ctrl) {
  Panel* p = findPanel(panel);
  if (p && p->control(ctrl)) takeFocus(*p, ctrl);
}

// ---- splitters dragged by the operator ----

namespace {

// Queues one event of a drag: the pointer is noted where it was as the
// event is dispatched, so the callback reads that position.
void queueDragEvent(int panel, int ctrl, int event, int x, int y) {
  // The pointer is recorded inside the queued call, so each queued drag event sees its own
  // position even when several are pending. The callback gets y as d1 and x as d2.
  queueCall([=] {
    notePointer(panel, x, y);
    Panel* p = findPanel(panel);
    Control* c = p ? p->control(ctrl) : nullptr;
    if (c && c->callback) c->callback(panel, ctrl, event, c->callbackData, y, x);
  });
}

// A cleared drag state has panel 0, so the panel > 0 test keeps it from matching any control.
bool dragging(int panel, int ctrl) { return S().drag.panel == panel && S().drag.ctrl == ctrl && panel > 0; }

}  // namespace

bool draggable(int panel, int ctrl, std::string* why) {
  if (!panelOperable(panel, why)) return false;
  const Control* c = findPanel(panel)->control(ctrl);
  // The checks run in this order and the first that fails names the reason; why is left untouched
  // when the control can be dragged.
  const char* no = !c                             ? "no such control"
                   : c->kind != Kind::Splitter    ? "not a splitter"
                   : !c->intAttr(ATTR_VISIBLE, 1) ? "the control is hidden"
                   : c->intAttr(ATTR_DIMMED)      ? "the control is dimmed"
                   : c->isIndicator()             ? "the control is an indicator"
                                                  : nullptr;
  if (no && why) *why = no;
  return !no;
}

int operatorClick(int panel, int ctrl, int x, int y) {
  LOCATE(panel, ctrl);
  (void)c;
  // Focus moves at once, but both the click and the button-up are only queued, in that order, each
  // with y before x.
  takeFocus(*p, ctrl);
  queueCtrlEvent(panel, ctrl, EVENT_LEFT_CLICK, y, x);
  queueCtrlEvent(panel, ctrl, EVENT_LEFT_CLICK_UP, y, x);
  return UI_OK;
}

// ---- steps of numerics, knobs, slides and selectors ----

namespace {

double increment(const Control& c) {
  const double incr = c.doubleAttr(ATTR_INCR_VALUE, 1);
  // A non-finite or non-positive increment counts as 1. For example, an ATTR_INCR_VALUE of 0 steps
  // by 1.
  return std::isfinite(incr) && incr > 0 ? incr : 1;
}

// The value steps increments (or, for a selector with items, steps items)
// away, inside the range; a value that is no number steps from the minimum.
Value stepped(const Control& c, double steps) {
  if (choosesItem(c)) {
    const int n = static_cast<int>(c.items.size());
    // Steps move the item index and are clamped to the list. For example, index 2 with 10 steps
    // among 5 items gives index 4.
    const int i = std::clamp(c.intAttr(ATTR_CTRL_INDEX, 0) + static_cast<int>(steps), 0, n - 1);
    return c.items[static_cast<std::size_t>(i)].value;
  }
  // For example, with no number, a minimum of 0, an increment of 0.5 and 10 steps, the start is 0
  // and the target is 5 before coerce.
  double v = asDouble(c.value);
  if (std::isnan(v)) {
    const double lo = c.doubleAttr(ATTR_MIN_VALUE, 0);
    v = std::isfinite(lo) ? lo : 0;
  }
  Value out;
  // If coerce rejects the target, the current value comes back, so moveTo sees no change and no
  // event follows.
  return coerce(c, v + steps * increment(c), out) == UI_OK ? out : c.value;
}

// One of the range's ends (a selector's first or last item).
Value end(const Control& c, bool top) {
  if (choosesItem(c)) return (top ? c.items.back() : c.items.front()).value;
  Value out;
  // The ends come from ATTR_MIN_VALUE and ATTR_MAX_VALUE (0 when unset), passed through coerce
  // like a step.
  const double v = top ? c.doubleAttr(ATTR_MAX_VALUE, 0) : c.doubleAttr(ATTR_MIN_VALUE, 0);
  return coerce(c, v, out) == UI_OK ? out : c.value;
}

// Stores the value the operator moved the control to; true when it changed.
bool moveTo(Panel& p, Control& c, const Value& v) {
  // An equal value is not stored at all. A store that fails also reports no change.
  if (sameValue(c.value, v)) return false;
  return store(p, c, v) == UI_OK;
}

}  // namespace

int operatorArrowClick(int panel, int ctrl, int steps, int x, int y) {
  LOCATE(panel, ctrl);
  // Arrow clicks apply only to a numeric box or a selector with no items.
  if (c->kind != Kind::Numeric && !(c->kind == Kind::Selector && c->items.empty())) return UI_ERR_CONTROL;
  takeFocus(*p, ctrl);
  // The value changes before any event is queued, so every callback reads the new value.
  // VAL_CHANGED and COMMIT follow the click pair only when it moved.
  const bool changed = moveTo(*p, *c, stepped(*c, steps));
  queueCtrlEvent(panel, ctrl, EVENT_LEFT_CLICK, y, x);
  queueCtrlEvent(panel, ctrl, EVENT_LEFT_CLICK_UP, y, x);
  if (changed) {
    queueCtrlEvent(panel, ctrl, EVENT_VAL_CHANGED);
    queueCtrlEvent(panel, ctrl, EVENT_COMMIT);
  }
  return UI_OK;
}

int operatorStepKey(int panel, int ctrl, int code) {
  LOCATE(panel, ctrl);
  // Returns 0 when the key is not taken by the control. Returns 1 when taken, even if the value
  // was already at its limit.
  if (c->kind != Kind::Numeric && c->kind != Kind::Slide && c->kind != Kind::Selector) return 0;
  const bool box = c->kind == Kind::Numeric;
  Value to;
  // The shift bit is masked off, so shifted keys step exactly as plain ones. Page keys move ten
  // increments (or ten items).
  switch (code & ~VAL_SHIFT_MODIFIER) {
    case VAL_RIGHT_ARROW_VKEY:
      // A numeric box does not take Left, Right, Home or End; they return 0.
      if (box) return 0;
      [[fallthrough]];
    case VAL_UP_ARROW_VKEY: to = stepped(*c, 1); break;
    case VAL_LEFT_ARROW_VKEY:
      if (box) return 0;
      [[fallthrough]];
    case VAL_DOWN_ARROW_VKEY: to = stepped(*c, -1); break;
    case VAL_PAGE_UP_VKEY: to = stepped(*c, 10); break;
    case VAL_PAGE_DOWN_VKEY: to = stepped(*c, -10); break;
    case VAL_HOME_VKEY:
      if (box) return 0;
      to = end(*c, false);
      break;
    case VAL_END_VKEY:
      if (box) return 0;
      to = end(*c, true);
      break;
    default: return 0;
  }
  if (moveTo(*p, *c, to)) {
    queueCtrlEvent(panel, ctrl, EVENT_VAL_CHANGED);
    queueCtrlEvent(panel, ctrl, EVENT_COMMIT);
  }
  return 1;
}

int operatorSlidePress(int panel, int ctrl, int x, int y) {
  LOCATE(panel, ctrl);
  if (c->kind != Kind::Slide) return UI_ERR_CONTROL;
  takeFocus(*p, ctrl);
  // The start value is kept so that release can tell whether the drag changed anything.
  S().hold = {panel, ctrl, c->value};
  queueCtrlEvent(panel, ctrl, EVENT_LEFT_CLICK, y, x);
  return UI_OK;
}

int operatorSlideMove(int panel, int ctrl, double value) {
  const State::Hold& h = S().hold;
  // A move counts only during a press on this same slide; the cleared hold (panel 0) matches
  // nothing.
  if (h.panel != panel || h.ctrl != ctrl || panel <= 0) return UI_ERR_STATE;
  LOCATE(panel, ctrl);
  // On whole increments from the minimum, as the slide's scale goes.
  const double lo = c->doubleAttr(ATTR_MIN_VALUE, 0);
  const double incr = increment(*c);
  if (std::isfinite(lo) && std::isfinite(value)) {
    // The value snaps to the nearest whole increment from the minimum. For example, with a minimum
    // of 0 and an increment of 0.5, a value of 1.3 gives k = round(2.6) = 3, so the value becomes
    // 1.5.
    const double k = std::round((value - lo) / incr);
    if (std::isfinite(k)) value = lo + k * incr;
  }
  Value to;
  if (coerce(*c, value, to) < 0) return UI_ERR_VALUE;
  // During the drag only VAL_CHANGED is queued; COMMIT waits for the release.
  if (moveTo(*p, *c, to)) queueCtrlEvent(panel, ctrl, EVENT_VAL_CHANGED);
  return UI_OK;
}

int operatorSlideRelease(int panel, int ctrl, int x, int y) {
  // The hold is copied before it is cleared, because its start value is still needed below.
  const State::Hold h = S().hold;
  if (h.panel != panel || h.ctrl != ctrl || panel <= 0) return UI_ERR_STATE;
  S().hold = {};
  LOCATE(panel, ctrl);
  (void)p;
  queueCtrlEvent(panel, ctrl, EVENT_LEFT_CLICK_UP, y, x);
  // COMMIT is queued only when the value at release differs from the value at press, so a slide
  // dragged away and back commits nothing.
  if (!sameValue(c->value, h.start)) queueCtrlEvent(panel, ctrl, EVENT_COMMIT);
  return UI_OK;
}

int operatorDragStart(int panel, int ctrl, int x, int y) {
  LOCATE(panel, ctrl);
  (void)p;
  if (c->kind != Kind::Splitter) return UI_ERR_CONTROL;
  // The starting pointer is kept so that the drop can measure how far the pointer went.
  S().drag = {panel, ctrl, x, y};
  queueDragEvent(panel, ctrl, EVENT_DRAG, x, y);
  return UI_OK;
}

int operatorDragMove(int panel, int ctrl, int x, int y) {
  if (!dragging(panel, ctrl)) return UI_ERR_STATE;
  // Moves only record the pointer; no callback runs between EVENT_DRAG and EVENT_DROP.
  queueCall([=] { notePointer(panel, x, y); });
  return UI_OK;
}

int operatorDrop(int panel, int ctrl, int x, int y) {
  if (!dragging(panel, ctrl)) return UI_ERR_STATE;
  // The start is copied before the drag state is cleared, because the queued reposition needs it.
  const State::Drag from = S().drag;
  S().drag = {};
  // DROP, the reposition and DROPPED are queued in this order. The DROP callback sees the old
  // position and the DROPPED callback the new one.
  queueDragEvent(panel, ctrl, EVENT_DROP, x, y);
  // The splitter goes as far as the pointer went along its axis (a bar
  // lying across moves up or down, a standing one sideways), and stays
  // inside the panel's client area.
  queueCall([=] {
    Panel* p = findPanel(panel);
    Control* c = p ? p->control(ctrl) : nullptr;
    if (!c) return;
    const int width = c->intAttr(ATTR_WIDTH), height = c->intAttr(ATTR_HEIGHT);
    // A splitter at least as wide as it is high lies across. For example, width 200, height 4, top
    // 50 in a 300-high panel, with the pointer going from y 100 to y 130: the top becomes
    // clamp(80, 0, 296) = 80.
    const bool across = width >= height;
    const int attr = across ? ATTR_TOP : ATTR_LEFT;
    const int room = std::max(0, (across ? p->height - height : p->width - width));
    const int at = std::clamp(c->intAttr(attr) + (across ? y - from.y : x - from.x), 0, room);
    // An unchanged position sends no notification.
    if (at == c->intAttr(attr)) return;
    c->attrs[attr] = at;
    notifyCtrl(panel, ctrl, Change::Attribute);
  });
  queueDragEvent(panel, ctrl, EVENT_DROPPED, x, y);
  return UI_OK;
}

bool panelOperable(int panel, std::string* why) {
  auto no = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  Panel* p = findPanel(panel);
  if (!p) return no("no such panel");
  if (!panelShown(panel)) return no("the panel is not shown");
  // Dimming on the panel itself or on any ancestor, followed through parent handles, blocks input.
  for (Panel* q = p; q; q = findPanel(q->parent))
    if (auto it = q->attrs.find(ATTR_DIMMED); it != q->attrs.end() && asDouble(it->second) != 0)
      return no("the panel is dimmed");
  if (const int top = activePopup()) {
    bool inside = false;
    // While a popup is up, only that popup and the panels nested inside it accept input.
    for (Panel* q = p; q; q = findPanel(q->parent))
      if (q->handle == top) inside = true;
    if (!inside) return no("another panel is up as a modal popup");
  }
  return true;
}

bool operable(int panel, int ctrl, std::string* why) {
  auto no = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (!panelOperable(panel, why)) return false;
  Control* c = findPanel(panel)->control(ctrl);
  if (!c) return no("no such control");
  if (!c->intAttr(ATTR_VISIBLE, 1)) return no("the control is hidden");
  if (c->intAttr(ATTR_DIMMED)) return no("the control is dimmed");
  if (c->isIndicator()) return no("the control is an indicator");
  // These kinds never take operator input, even when visible, undimmed and not indicators.
  switch (c->kind) {
    case Kind::TextMessage:
    case Kind::Picture:
    case Kind::Decoration:
    case Kind::Splitter:
    case Kind::Table:
    case Kind::Timer: return no("the control takes no input");
    default: return true;
  }
}

long processCount() { return S().processCalls; }
bool quitRequested() { return S().quit; }

// ---- event loop ----

namespace {

void runDeferred() {
  State& s = S();
  std::vector<std::pair<DeferredCallback, void*>> calls;
  {
    std::lock_guard<std::mutex> lock(s.deferredMutex);
    // The list is copied out under the lock and cleared. The calls are only queued, so they run in
    // the queue's turn without the mutex held.
    if (s.deferred.empty()) return;  // the common case costs no allocation
    calls.assign(s.deferred.begin(), s.deferred.end());
    s.deferred.clear();
  }
  for (auto& [fn, data] : calls) queueCall([fn = fn, data = data] { fn(data); });
}

void queueDueTimers() {
  // The timerControls count lets the scan of every control be skipped when no timer exists.
  if (S().timerControls <= 0) return;
  const double now = util::timer();
  for (auto& [h, p] : S().panels) {
    for (auto& c : p.controls) {
      if (c.kind != Kind::Timer || !c.intAttr(ATTR_ENABLED, 1) || now < c.nextTick) continue;
      const double interval = c.doubleAttr(ATTR_INTERVAL, 1.0);
      // A late timer ticks once and restarts from now instead of catching up. For example, with
      // nextTick 10, an interval of 1 and now at 13.5, the next tick is at 13.5 and one tick is
      // queued.
      c.nextTick = std::max(c.nextTick + interval, now);
      queueCtrlEvent(h, c.id, EVENT_TIMER_TICK);
    }
  }
}

// Seconds until the next timer tick, or -1 when no timer runs.
double nextTimerIn() {
  if (S().timerControls <= 0) return -1;
  double best = -1;
  const double now = util::timer();
  for (auto& [h, p] : S().panels)
    for (auto& c : p.controls)
      if (c.kind == Kind::Timer && c.intAttr(ATTR_ENABLED, 1)) {
        // An overdue timer counts as due now (0 seconds).
        const double in = std::max(0.0, c.nextTick - now);
        if (best < 0 || in < best) best = in;
      }
  return best;
}

bool deferredPending() {
  std::lock_guard<std::mutex> lock(S().deferredMutex);
  return !S().deferred.empty();
}

// Dispatches the events that are pending at the start; events queued while
// they run wait for the next round.
void dispatchPending() {
  State& s = S();
  // The order is fixed: quit handlers, a non-blocking backend pump, deferred calls, then due
  // timers. Their events join the queue before it is measured.
  runQuitHandlers();
  s.backend->pump(false);
  runDeferred();
  queueDueTimers();
  std::size_t n = s.queue.size();
  // Only the n calls present now are run. Calls they queue wait for the next round, so a callback
  // that keeps queuing cannot trap the loop.
  while (n-- > 0 && !s.queue.empty()) {
    auto fn = std::move(s.queue.front());
    s.queue.pop_front();
    fn();
  }
}

}  // namespace

int processSystemEvents() {
  // The count is what processCount reports.
  ++S().processCalls;
  // A click's button comes up the first time the program looks again.
  if (S().click.armed) releaseClick();
  // What is pending goes first: an operator action that queued its event and
  // processes events sees that event handled before anything else happens.
  dispatchPending();
  S().backend->processing();
  return UI_OK;
}

int processDrawEvents() {
  S().backend->pump(false);
  return UI_OK;
}

bool waitForOperator(double seconds) {
  State& s = S();
  dispatchPending();
  // Returns true at once when anything is pending or a quit was requested.
  if (!s.queue.empty() || deferredPending() || s.quit) return true;
  const double timer = nextTimerIn();
  // When the backend has nothing to wait on and no timer runs, the result is false.
  if (!s.backend->idle(timer >= 0) && timer < 0) return false;
  if (!s.queue.empty() || deferredPending()) return true;
  // The wait never runs past the next timer tick.
  s.backend->pumpFor(timer >= 0 ? std::min(seconds, timer) : seconds);
  return true;
}

int postDeferredCall(DeferredCallback fn, void* data) {
  // A null callback is refused. The entry is added under the mutex, and then the backend is woken
  // so that a blocked wait returns.
  if (!fn) return UI_ERR_VALUE;
  {
    std::lock_guard<std::mutex> lock(S().deferredMutex);
    S().deferred.emplace_back(fn, data);
  }
  S().backend->wake();
  return UI_OK;
}

void quitUserInterface(int code) {
  // The loop sees the flag at its next check, and runUserInterface returns quitCode.
  S().quit = true;
  S().quitCode = code;
}

// The default wait just sleeps for the time given.
void Backend::pumpFor(double seconds) { util::delay(seconds); }

int runUserInterface() {
  State& s = S();
  // A quit requested before the loop starts is discarded.
  s.quit = false;
  while (!s.quit) {
    dispatchPending();
    if (s.quit || quitSignalled()) break;
    // Pending work is dispatched before the loop waits.
    if (!s.queue.empty() || deferredPending()) continue;
    // Nothing to dispatch: let the backend wait for input (or, headless,
    // produce the next scripted action); timers bound the wait.
    const double timer = nextTimerIn();
    // When the backend cannot wait, the loop returns -1 if no timer runs, or otherwise sleeps
    // until the next tick.
    if (!s.backend->idle(timer >= 0)) {
      if (timer < 0) return -1;
      util::delay(timer);
      continue;
    }
    if (!s.queue.empty() || deferredPending() || s.quit) continue;
    if (timer >= 0) {
      // The backend may not block past the next tick.
      const double left = nextTimerIn();
      // The loop pumps in slices of at most 0.01 seconds, so timers stay on time; at 0 left it
      // goes straight back to dispatch.
      if (left > 0) s.backend->pumpFor(std::min(left, 0.01));
    } else {
      s.backend->pump(true);
    }
  }
  // The flag is cleared on the way out, so a later runUserInterface starts fresh.
  s.quit = false;
  return s.quitCode;
}

void resetAll() {
  State& s = S();
  while (!s.popups.empty()) removePopup(1);
  const auto order = s.order;
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (findPanel(*it) && findPanel(*it)->parent == 0) discardPanel(*it);
  while (!s.bars.empty()) discardMenuBar(s.bars.begin()->first);
  // Whatever the discards left behind is cleared outright, and handle counters restart at 1.
  s.panels.clear();
  s.byHandle.clear();
  s.order.clear();
  s.queue.clear();
  {
    std::lock_guard<std::mutex> lock(s.deferredMutex);
    s.deferred.clear();
  }
  s.quit = false;
  s.quitCode = 0;
  s.nextPanel = 1;
  s.nextBar = 1;
  s.timerControls = 0;
  s.pointer = {};
  s.click = {};
  s.drag = {};
  s.hold = {};
  resetQuitSignals();
}

}  // namespace ui
