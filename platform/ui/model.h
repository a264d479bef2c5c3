// The retained model behind ui.h, as the backends see it.  Programs use
// ui.h only; backends read the model to render it and call the operator
// entry points below to feed input back.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/graph.h"
#include "ui/table.h"
#include "ui/ui.h"

namespace ui {

struct ListItem {
  std::string label;
  Value value;
  int parent = -1;  // trees: index of the parent item, -1 at top level
  int mark = 0;     // trees: check box state
  int image = -1;   // trees: image index
  int collapsed = 0;
};

struct Control {
  int id = 0;
  std::string constant;
  Kind kind = Kind::CommandButton;
  DataType type = VAL_INTEGER;
  Value value = 0;
  Value defaultValue = 0;
  std::map<int, Value> attrs;
  CtrlCallback callback = nullptr;
  void* callbackData = nullptr;
  std::vector<ListItem> items;        // rings, list boxes, trees
  std::vector<std::string> lines;     // text boxes
  std::vector<int> pages;             // tab controls: page panel handles
  std::vector<std::string> images;    // trees
  double nextTick = 0;                // timers: monotonic time of the next tick
  Graph graph;                        // graphs: axes, plots, cursors
  Table table;                        // tables: columns and rows of cells
  bool discarded = false;             // discarded at run time: its id stays taken

  int intAttr(int attr, int fallback = 0) const;
  double doubleAttr(int attr, double fallback = 0) const;
  std::string stringAttr(int attr) const;
  bool holdsValue() const;
  bool isIndicator() const;
};

struct Panel {
  int handle = 0;
  std::string constant;
  int parent = 0;
  std::vector<int> children;
  int top = 0, left = 0, height = 0, width = 0;
  bool displayed = false;
  bool tabPage = false;
  PanelCallback callback = nullptr;
  void* callbackData = nullptr;
  std::map<int, Value> attrs;  // title and the rest
  std::vector<Control> controls;  // control id n is controls[n - 2]
  int menuBar = 0;
  int activeCtrl = 0;  // the control with the keyboard, 0: none made active

  Control* control(int id);  // nullptr for a discarded control
  std::string title() const;
};

struct MenuNode {
  int id = 0;
  std::string constant;
  int parent = 0;  // 0: a menu of the bar; else the menu this entry is in
  bool isMenu = false;
  bool separator = false;
  std::string label;
  MenuCallback callback = nullptr;
  void* callbackData = nullptr;
  int dimmed = 0;
  int checked = 0;
  int visible = 1;
};

struct MenuBar {
  int handle = 0;
  std::string constant;  // "" for bars made at run time
  int panel = 0;
  std::vector<MenuNode> nodes;  // in display order, depth first
  int nextId = 2;

  MenuNode* node(int id);
};

// Change notices the backend renders; "what" names the changed part.
// Focus: a control became its panel's active control (setActiveCtrl).
enum class Change { Created, Discarded, Shown, Hidden, Geometry, Title, Attribute, Value, Items, Lines, Menu, Focus };

struct PopupRequest {
  enum class Type { Message, Generic, Prompt, FileSelect } type = Type::Message;
  std::string title;
  std::string text;
  std::string buttons[3];
  int focusButton = 1, enterButton = 1, escapeButton = 0;
  int maxChars = 0;
  FileSelectRequest file;
};

struct PopupReply {
  int result = 0;  // as the popup function returns it
  std::string text;
  std::filesystem::path path;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual void panelChanged(int /*panel*/, Change) {}
  virtual void controlChanged(int /*panel*/, int /*ctrl*/, Change) {}
  virtual void menuBarChanged(int /*menuBar*/) {}
  virtual void popupStackChanged() {}
  // Hands pending window-system input to the model.  With wait set, blocks
  // until something arrives (or wake is called).
  virtual void pump(bool wait) = 0;
  // The run loop's rest of at most seconds: a backend that can wait for
  // input returns as soon as some arrives; this one sleeps it all.
  virtual void pumpFor(double seconds);
  // Called from any thread when a deferred call was posted.
  virtual void wake() {}
  // The run loop has nothing queued and no quit was asked: the backend may
  // produce input (headless: scripted operator actions).  Returns false when
  // it has nothing to give: the loop then sleeps until the next timer tick,
  // or ends when no timer runs (timersPending false).
  virtual bool idle(bool /*timersPending*/) { return true; }
  // Called by each processSystemEvents, after the pending events.
  virtual void processing() {}
  virtual PopupReply popup(const PopupRequest& request) = 0;
  // Draws the panel as it shows now into a PDF file of one page.  The
  // model's own drawing (print.cpp) writes the panel's title and the labels
  // and values of its controls and of its shown child panels as text.
  virtual int printPanel(int panel, const std::filesystem::path& pdf);
};

// One page of text as a PDF file: the title on top, then the lines (as
// many as fit).  False when the file cannot be written.
bool writeTextPdf(const std::filesystem::path& pdf, const std::string& title, const std::vector<std::string>& lines);

// The text a numeric, knob, slide or selector shows for its value. An
// integer reads as it is and a selector with items as its chosen item's
// label. A double reads with ATTR_PRECISION digits after the point, except
// where that would hide it: a value that is not 0 and lies below 0.01 or
// from 1e7 on reads in engineering notation, a mantissa from 1 to 1000
// with up to six significant digits and an exponent that is a multiple of
// three ("6.4e-9", "400e-12", "1.25e9"). Not a number reads "NaN".
std::string numericText(const Control& c);
std::string numberText(double v, int precision);

// Installs a backend (the model starts with a quiet headless one).
void setBackend(std::unique_ptr<Backend> backend);
Backend& backend();

// Read access for backends and test drivers.
Panel* findPanel(int handle);
// The index findPanel reads: the record of each handle, nullptr for none.
// It is one vector for the life of the program, for code that looks up many
// panels in a row; making a panel may move its elements.
const std::vector<Panel*>& panelIndex();
// setPanelPos and setPanelSize on a record just found, for callers that
// place many panels and have looked each up already. The callback hears the
// change as it does there; once it has run, the record may be gone.
int setPanelPos(Panel& p, int top, int left);
int setPanelSize(Panel& p, int height, int width);
MenuBar* findMenuBar(int handle);
std::vector<int> menuBarHandles();
std::vector<int> panelHandles();           // in creation order
const std::vector<int>& popupStack();      // bottom first

// Operator input, as a backend delivers it.  Each queues an event that the
// loop dispatches; none checks whether the operator could reach the control
// (the headless driver does that before it calls in).
void queueCtrlEvent(int panel, int ctrl, int event, int eventData1 = 0, int eventData2 = 0);
void queuePanelEvent(int panel, int event, int eventData1 = 0, int eventData2 = 0);
// A menu pick: the callback hears the panel the bar belongs to, or, for a
// bar on no panel opened as a control's pull-down, the control's panel
// (fromPanel).
void queueMenuPick(int menuBar, int item, int fromPanel = 0);
// The operator dragged a border of the panel (or moved it by its title
// bar): the model takes the proposed geometry at once and queues
// EVENT_PANEL_SIZE (EVENT_PANEL_MOVE) for the panel's callback, which may
// accept it or put the panel back.  Nothing is queued when nothing changed.
int operatorResize(int panel, int top, int left, int height, int width);
int operatorMove(int panel, int top, int left);
void queueCall(std::function<void()> fn);
// The operator changed a value in place (typing, ticking, choosing); the
// model stores it, coerced as setCtrlVal would, without an event.
int operatorSetValue(int panel, int ctrl, const Value& v);
// The operator moved the keyboard to a control (clicking it, tabbing to it):
// it becomes its panel's active control, without a change notice; a slide
// that had the keyboard hears EVENT_LOST_FOCUS.
void operatorFocus(int panel, int ctrl);
// The operator ticks a tree item's check box on or off: the mark is set and
// EVENT_MARK_STATE_CHANGE queued (eventData1 the item, eventData2 the
// mark). On a tree of radio marks (ATTR_RADIO_MARKS) marking an item clears
// its siblings' marks and EVENT_COMMIT follows; clearing a mark there is
// refused with UI_ERR_STATE.
int operatorMark(int panel, int ctrl, int item, int on);
// A key typed into a control: EVENT_KEYPRESS goes to its callback at once
// (eventData1 the key code).  Returns 1 when the callback consumed the key;
// an unconsumed Tab (Shift+Tab) moves the keyboard to the next (previous)
// control that takes input.
int operatorKey(int panel, int ctrl, int code);
// A left click on a control at (x, y) of the panel's client area: the
// control takes the keyboard, and EVENT_LEFT_CLICK, then
// EVENT_LEFT_CLICK_UP, are queued with the position (eventData1 vertical,
// eventData2 horizontal).
int operatorClick(int panel, int ctrl, int x, int y);
// A click on an increment arrow of a numeric (a selector without items
// has them too): steps > 0 the up arrow, < 0 the down one, at (x, y) of the
// panel's client area. The control takes the keyboard and its value moves
// by steps increments (ATTR_INCR_VALUE) inside its range; the box holds the
// stepped value while EVENT_LEFT_CLICK and EVENT_LEFT_CLICK_UP go to its
// callback (eventData1 vertical, eventData2 horizontal), and
// EVENT_VAL_CHANGED and EVENT_COMMIT follow when the value changed. So a
// callback that steps the value its own way on the release (through a
// table, say) has done so before the commit.
int operatorArrowClick(int panel, int ctrl, int steps, int x, int y);
// A key on a knob, slide, selector or numeric after its callback did not
// consume it (operatorKey returned other than 1): Up (and, but on a
// numeric, Right) moves it one increment up, Down (Left) one down, Page Up
// and Page Down ten; Home and End (not on a numeric) to its ends. A
// selector with items steps through them. EVENT_VAL_CHANGED and
// EVENT_COMMIT follow when the value changed. Returns 1 when the key is
// one of these, else 0.
int operatorStepKey(int panel, int ctrl, int code);
// A knob or slide worked with the mouse, in pixels of the panel's client
// area. The press takes the keyboard and queues EVENT_LEFT_CLICK; each move
// while the button is held hands over the value the pointer reached, which
// the model keeps inside the range on whole increments from the minimum
// and, when it changed, stores and queues EVENT_VAL_CHANGED; the release
// queues EVENT_LEFT_CLICK_UP and then, when the value changed since the
// press, EVENT_COMMIT. A press on a control that is no slide is refused
// with UI_ERR_CONTROL, a move or release without the press with
// UI_ERR_STATE.
int operatorSlidePress(int panel, int ctrl, int x, int y);
int operatorSlideMove(int panel, int ctrl, double value);
int operatorSlideRelease(int panel, int ctrl, int x, int y);
// A splitter dragged by the operator, at pixels of the panel's client area:
// the press that begins the drag queues EVENT_DRAG, each move of the
// pointer while the button is held notes it, the release queues EVENT_DROP,
// moves the splitter along its axis by as far as the pointer went since the
// press (inside the client area) and queues EVENT_DROPPED. Each event notes
// the pointer as it is dispatched, so its callback reads where the pointer
// was then (getRelativeMouseState). A press on a control that is no
// splitter is refused with UI_ERR_CONTROL, a move or a release without the
// press on that splitter with UI_ERR_STATE.
int operatorDragStart(int panel, int ctrl, int x, int y);
int operatorDragMove(int panel, int ctrl, int x, int y);
int operatorDrop(int panel, int ctrl, int x, int y);
// True when the operator can drag the control now: a splitter that is shown,
// not dimmed and not an indicator, on a panel that takes input.
bool draggable(int panel, int ctrl, std::string* why = nullptr);
// True when the control takes operator input now: shown, not dimmed, not an
// indicator, and inside the active popup if one is up.
bool operable(int panel, int ctrl, std::string* why = nullptr);
bool panelOperable(int panel, std::string* why = nullptr);
// Number of processSystemEvents calls so far (nested ones included).
long processCount();
bool quitRequested();

}  // namespace ui
