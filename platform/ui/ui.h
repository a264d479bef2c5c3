// The user-interface layer the programs are written against: panels loaded
// from resource tables, controls, menu bars, popups and the event loop.
//
// A retained model holds every panel, control and menu; a backend (headless
// for tests, Qt for real windows) renders it and feeds operator input back as
// events.  The programs never know which backend runs.  All calls belong to
// the thread that owns the user interface, except postDeferredCall.
//
// Functions return 0 (or a handle, id or count) on success and a negative
// error code (see Error) on failure.  Texts are UTF-8.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ui {

struct Resource;

using Value = std::variant<int, double, std::string>;

// Callback shapes.  Control and panel callbacks return 0 by convention.
using CtrlCallback = int (*)(int panel, int control, int event, void* callbackData, int eventData1,
                             int eventData2);
using PanelCallback = int (*)(int panel, int event, void* callbackData, int eventData1, int eventData2);
using MenuCallback = void (*)(int menuBar, int menuItem, void* callbackData, int panel);
using DeferredCallback = void (*)(void* callbackData);

enum Event {
  EVENT_NONE = 0,
  EVENT_COMMIT,
  EVENT_VAL_CHANGED,
  EVENT_LEFT_CLICK,
  EVENT_LEFT_CLICK_UP,
  EVENT_RIGHT_CLICK,
  EVENT_LEFT_DOUBLE_CLICK,
  EVENT_RIGHT_DOUBLE_CLICK,
  EVENT_KEYPRESS,
  EVENT_GOT_FOCUS,
  EVENT_LOST_FOCUS,
  EVENT_CLOSE,
  EVENT_PANEL_SIZE,
  EVENT_PANEL_MOVE,
  EVENT_DISCARD,
  EVENT_MOUSE_POINTER_MOVE,
  EVENT_TIMER_TICK,
  EVENT_MARK_STATE_CHANGE,    // tree check box: eventData1 = item index
  EVENT_SELECTION_CHANGE,     // tree or list: eventData1 = item index
  EVENT_ACTIVE_TAB_CHANGE,    // tab: eventData1 = old page, eventData2 = new page
  // A splitter dragged by the operator: EVENT_DRAG when the drag begins,
  // EVENT_DROP when the button is released, then the splitter moves along
  // its axis by as far as the pointer went and EVENT_DROPPED follows.
  // eventData1 and eventData2 are the pointer's vertical and horizontal
  // position in the panel's client area, which getRelativeMouseState also
  // gives while the callback runs.
  EVENT_DRAG,
  EVENT_DROP,
  EVENT_DROPPED,
  EVENT_TABLE_ROW_COL_LABEL_CLICK,
};

enum class Kind {
  CommandButton,
  PictureButton,
  ToggleButton,
  CheckBox,
  Numeric,
  Ring,
  ListBox,
  TextBox,
  TextMessage,
  String,
  Slide,
  Tree,
  Tab,
  Picture,
  Decoration,
  Splitter,
  IndicatorLight,
  Selector,
  Timer,
  Graph,  // axes, plots, annotations and cursors: ui/graph.h
  Table,  // labelled columns over rows of cells: ui/table.h
};

// Kinds that show their label on the control itself (buttons, boxes, texts);
// every other kind's label stands above it. Views and layouts share it.
bool labelOnControl(Kind k);

// Key codes of EVENT_KEYPRESS (eventData1): a virtual key, or a character,
// with the modifier bits added.  A control callback that returns 1 for a key
// consumes it; any other result lets the key do what it does by default (Tab
// moves the keyboard to the next control).
enum KeyCode {
  VAL_TAB_VKEY = 0x400,
  VAL_UP_ARROW_VKEY = 0x600,
  VAL_DOWN_ARROW_VKEY = 0x700,
  VAL_LEFT_ARROW_VKEY = 0x800,
  VAL_RIGHT_ARROW_VKEY = 0x900,
  VAL_HOME_VKEY = 0xB00,
  VAL_END_VKEY = 0xC00,
  VAL_PAGE_UP_VKEY = 0xD00,
  VAL_PAGE_DOWN_VKEY = 0xE00,
  VAL_SHIFT_MODIFIER = 0x10000,
  VAL_MENUKEY_MODIFIER = 0x40000,  // the Ctrl key
};

enum DataType { VAL_INTEGER = 0, VAL_DOUBLE = 1, VAL_STRING = 2 };

enum CtrlMode { VAL_HOT = 0, VAL_INDICATOR = 1 };

// Attributes of controls, panels, menu items and tree items.  Numbers from
// ATTR_USER_BASE on are free for a program's own attributes: they are stored
// and read back unchanged.
enum Attr {
  // controls
  ATTR_LABEL_TEXT = 1,     // string
  ATTR_DIMMED,             // int 0/1 (controls, panels, menu items)
  ATTR_VISIBLE,            // int 0/1 (controls, panels, menu items)
  ATTR_CTRL_MODE,          // CtrlMode
  ATTR_DATA_TYPE,          // DataType (read only after load)
  ATTR_MIN_VALUE,          // numeric, slide: int or double
  ATTR_MAX_VALUE,
  ATTR_INCR_VALUE,
  ATTR_PRECISION,          // digits after the point for doubles
  ATTR_TEXT_COLOR,         // 0xRRGGBB
  ATTR_LABEL_COLOR,
  ATTR_LABEL_VISIBLE,      // int 0/1, default 1: the control's label is drawn
  ATTR_BACK_COLOR,         // button face, control background, or the bar of a splitter
  ATTR_TOP,                // pixels, relative to the panel's client area
  ATTR_LEFT,
  ATTR_WIDTH,
  ATTR_HEIGHT,
  ATTR_ON_TEXT,            // toggle button
  ATTR_OFF_TEXT,
  ATTR_ON_COLOR,           // toggle button: the face while pressed (0xRRGGBB); unset: ATTR_BACK_COLOR
  ATTR_OFF_COLOR,          // toggle button: the face while released
  ATTR_VISIBLE_LINES,      // text box: lines that fit; read only
  ATTR_FIRST_VISIBLE_LINE, // text box
  ATTR_TOTAL_LINES,        // text box; read only
  ATTR_MAX_ENTRY_LENGTH,   // string: characters, 0 = no limit
  ATTR_INTERVAL,           // timer: seconds (double)
  ATTR_ENABLED,            // timer: int 0/1
  ATTR_TOOLTIP_TEXT,
  ATTR_TEXT_POINT_SIZE,    // int: height of a text line in pixels (the model measures text by it)
  ATTR_CTRL_INDEX,         // ring, list box, tree: index of the chosen item
  ATTR_TEXT_FONT,          // string: font name of the control's text
  ATTR_NO_FOCUS,           // int 0/1: the control never takes the keyboard
  ATTR_SHOW_INCDEC_ARROWS, // numeric, int 0/1, default 1: the box shows its increment arrows
  ATTR_PULLDOWN_MENU,      // int: the menu bar the control opens as a pull-down (0: none); the bar is
                           // reachable while the control takes input
  ATTR_TOOLBAR_STRIP,      // panels, int: non-zero (the strip's own number) for a toolbar strip, whose
                           // controls are toolbar items
  // panels
  ATTR_TITLE,              // string
  ATTR_TITLEBAR_VISIBLE,   // int 0/1
  ATTR_CLOSE_ITEM_VISIBLE, // int 0/1: the window has a close box
  ATTR_FRAME_STYLE,        // int: the look of a child panel's frame, a FrameStyle
  ATTR_FRAME_THICKNESS,    // int: pixels of a child panel's frame around its client area, 0 none; unset:
                           // 2 for a child panel with a title bar, else none. A framed child panel that has
                           // no title bar and does not float is a docked window, resized by its edges
  ATTR_MENU_HEIGHT,        // read only: height of the menu bar band
  ATTR_WAIT_CURSOR,
  ATTR_PANEL_PARENT,       // read only
  ATTR_FLOATING,           // int 0/1: a child panel with its title bar, moved inside its parent by the title
                           // bar, with no close box
  // menu items
  ATTR_CHECKED,            // int 0/1
  ATTR_ITEM_NAME,          // string (the item's label)
  // tree items
  ATTR_MARK_STATE,         // int 0/1: the item's check box
  ATTR_IMAGE_INDEX,        // int, index into the tree's image list, -1 = none
  ATTR_COLLAPSED,          // int 0/1
  ATTR_RADIO_MARKS,        // trees, int 0/1, default 0: the marks are radio buttons: the operator marking an
                           // item clears its siblings' marks and cannot clear its own, and EVENT_COMMIT
                           // follows EVENT_MARK_STATE_CHANGE (a program sets marks freely)
  // picture controls
  ATTR_IMAGE_NAME,         // string: the image shown, one the view draws itself: "plate:TEXT" (a name
                           // plate reading TEXT), "trace" (a signal trace on a screen) or "icon:NAME" (a
                           // small glyph drawn for NAME); "" shows nothing
  // knobs and slides
  ATTR_SHOW_DIG_DISP,      // int 0/1, default 0: the digital display of the value is shown beside the
                           // control (slides, selectors and numerics; a numeric shows its value anyway)
  ATTR_ACCESSIBLE_NAME,    // string: the name assistive technology gives the control where its texts do not
                           // tell it from another (toolbar items sharing a tool tip); "": its texts name it
  // panels
  ATTR_SCROLL_BARS,        // int 0/1, default 0: the panel's controls scroll up and down: while they reach
                           // below its client area (panelContentHeight), a scroll bar kPanelScrollBarWidth
                           // pixels wide stands along the client area's right edge, over what lies there
  ATTR_MIN_HEIGHT,         // top-level panels, int pixels of the client area, default 0 (none): the window
  ATTR_MIN_WIDTH,          //   manager lets the operator make the window no smaller
  ATTR_USER_BASE = 10000,
};

// Frame styles (ATTR_FRAME_STYLE): an inset panel's frame is light outside and dark inside; every other
// style draws a window's frame, dark outside and light inside.
enum FrameStyle { VAL_FRAME_INSET = 4, VAL_FRAME_WINDOW = 6 };

// Tree insertion.
enum TreeRelation { VAL_SIBLING = 0, VAL_CHILD = 1 };
enum TreePosition { VAL_FIRST = 0, VAL_LAST = -1, VAL_NEXT = -2, VAL_PREV = -3 };

enum Error {
  UI_OK = 0,
  UI_ERR_PANEL = -2,      // no such panel
  UI_ERR_CONTROL = -3,    // no such control on the panel
  UI_ERR_ATTRIBUTE = -4,  // attribute not valid for this object, or read only
  UI_ERR_VALUE = -5,      // value of the wrong type, or no item holds it
  UI_ERR_INDEX = -6,      // item, line or page index out of range
  UI_ERR_RESOURCE = -7,   // no such panel or menu bar in the resource
  UI_ERR_CALLBACK = -8,   // a callback named by the resource does not exist
  UI_ERR_MENU = -9,       // no such menu bar or menu item
  UI_ERR_FILE = -10,      // file missing, unreadable, malformed or out of range
  UI_ERR_POPUP = -11,     // a popup could not be shown
  UI_ERR_STATE = -12,     // not possible now (no active popup, not a tab ...)
};
const char* errorText(int code);

// ---- panels -------------------------------------------------------------

// Loads a panel of the resource (by constant or by number) as a top-level
// panel (parent 0) or a child panel.  The panel starts hidden.
int loadPanel(int parent, const Resource& res, std::string_view constant);
int loadPanel(int parent, const Resource& res, int number);
// An empty panel made at run time.
int newPanel(int parent, std::string_view title, int top, int left, int height, int width);
int discardPanel(int panel);
int displayPanel(int panel);
int hidePanel(int panel);
int setPanelAttribute(int panel, int attr, const Value& v);
int getPanelAttribute(int panel, int attr, Value& v);
int getPanelAttribute(int panel, int attr, int& v);
int getPanelAttribute(int panel, int attr, std::string& v);
// Both raise their event (EVENT_PANEL_MOVE, EVENT_PANEL_SIZE) at once, to
// the panel callback installed at the moment of the call, and only when the
// position or size changes: a caller that must not hear its own changes
// removes the callback around them.
int setPanelPos(int panel, int top, int left);
int setPanelSize(int panel, int height, int width);
int installPanelCallback(int panel, PanelCallback cb, void* callbackData);
// The installed panel callback (nullptr when none) and its data.
PanelCallback panelCallback(int panel);
void* panelCallbackData(int panel);
// The panel's callback is cb with its data data, at one look-up.
bool panelCallbackIs(int panel, PanelCallback cb, const void* data);
// The resource constant a panel was loaded from ("" for run-time panels).
std::string panelConstant(int panel);
// Visible on screen: displayed, and every parent displayed too.
bool panelShown(int panel);
bool panelExists(int panel);
// A panel's place and size, as setPanelPos and setPanelSize take them, and
// whether it is displayed itself (ATTR_VISIBLE), read at one call.
struct PanelGeometry {
  int top = 0, left = 0, height = 0, width = 0;
  bool displayed = false;
};
int getPanelGeometry(int panel, PanelGeometry& g);
// The height a panel's client area needs for its visible controls: the
// lowest bottom edge of one, and kPanelContentMargin below it; 0 for none
// or no such panel. A panel that scrolls (ATTR_SCROLL_BARS) and is lower
// than that shows its scroll bar.
constexpr int kPanelContentMargin = 4;
constexpr int kPanelScrollBarWidth = 16;
int panelContentHeight(int panel);
// setPanelSize and setPanelPos that raise no event: no panel callback hears
// the change, which the panel shows as ever. For a program's own layouts
// that its callback is not to take for the operator's.
int setPanelSizeQuietly(int panel, int height, int width);
int setPanelPosQuietly(int panel, int top, int left);
// Both at once, in one look-up of the panel and one notice to the view (a
// layout places many); before, when given, gets the panel's geometry and
// display as they were.
int setPanelGeometryQuietly(int panel, int top, int left, int height, int width,
                            PanelGeometry* before = nullptr);
// The panel's child panels (tab pages included), in the order they were made.
int getChildPanels(int panel, std::vector<int>& children);

// ---- controls -----------------------------------------------------------

// A control made at run time (label, position; the kind's default size),
// shown at once; returns its id (see also the sized form below).
int newCtrl(int panel, Kind kind, std::string_view label, int top, int left);
// Its callback hears EVENT_DISCARD first; the id is not used again on the
// panel.  Discarding a panel discards its controls the same way.
int discardCtrl(int panel, int ctrl);

// The id of the control with this constant on the panel, or UI_ERR_CONTROL.
int ctrlId(int panel, std::string_view constant);
int setCtrlVal(int panel, int ctrl, const Value& v);
int getCtrlVal(int panel, int ctrl, int& v);
int getCtrlVal(int panel, int ctrl, double& v);
int getCtrlVal(int panel, int ctrl, std::string& v);
int getCtrlVal(int panel, int ctrl, Value& v);
int defaultCtrl(int panel, int ctrl);
// Every value control of the panel (numerics, boxes, rings, lists, strings,
// slides) back to its resource default; text boxes, trees, tab pages and
// texts keep what they show.
int defaultPanel(int panel);
int setCtrlAttribute(int panel, int ctrl, int attr, const Value& v);
int getCtrlAttribute(int panel, int ctrl, int attr, Value& v);
int getCtrlAttribute(int panel, int ctrl, int attr, int& v);
int getCtrlAttribute(int panel, int ctrl, int attr, double& v);
int getCtrlAttribute(int panel, int ctrl, int attr, std::string& v);
int installCtrlCallback(int panel, int ctrl, CtrlCallback cb, void* callbackData);
// Controls made at run time, appended to the panel (their id follows the
// last control's).  newCtrl makes an empty control of the kind with the
// label (constant ""); duplicateCtrl copies a control, its constant,
// value, attributes, items and callback included, onto a panel at a new
// place with a new label.  Both return the new control's id.
int newCtrl(int panel, Kind kind, std::string_view label, int top, int left, int width, int height);
int duplicateCtrl(int srcPanel, int ctrl, int destPanel, std::string_view label, int top, int left);
void* ctrlCallbackData(int panel, int ctrl);
// The installed control callback (nullptr when none).
CtrlCallback ctrlCallback(int panel, int ctrl);
// The resource constant of a control ("" when it has none, or there is no
// such control).
std::string ctrlConstant(int panel, int ctrl);
// The active control of a panel takes the keys typed while the panel's
// window is active: setting it gives that control the keyboard focus (and
// brings its window forward when it is shown), so the operator can type into
// it at once.  getActiveCtrl returns its id, or 0 when none was made active
// (by the program, or by the operator clicking or typing into a control).
int setActiveCtrl(int panel, int ctrl);
int getActiveCtrl(int panel);

// Rings, list boxes and trees share the item functions; index -1 = the end.
int insertListItem(int panel, int ctrl, int index, std::string_view label, const Value& value);
int replaceListItem(int panel, int ctrl, int index, std::string_view label, const Value& value);
int deleteListItem(int panel, int ctrl, int index, int count);  // count -1: to the end
int clearListCtrl(int panel, int ctrl);
int getNumListItems(int panel, int ctrl, int& count);
int getCtrlIndex(int panel, int ctrl, int& index);
int setCtrlIndex(int panel, int ctrl, int index);
int getLabelFromIndex(int panel, int ctrl, int index, std::string& label);
int getValueFromIndex(int panel, int ctrl, int index, Value& value);
int getIndexFromValue(int panel, int ctrl, const Value& value, int& index);

// Trees.  Items are indexed in display order (depth first).  Deleting an item
// deletes its descendants.
int insertTreeItem(int panel, int ctrl, TreeRelation relation, int relativeIndex, int position,
                   std::string_view label, const Value& value);
int setTreeItemAttribute(int panel, int ctrl, int index, int attr, const Value& v);
int getTreeItemAttribute(int panel, int ctrl, int index, int attr, Value& v);
int getTreeItemAttribute(int panel, int ctrl, int index, int attr, int& v);
int getTreeItemParent(int panel, int ctrl, int index, int& parent);  // -1: top level
int getTreeItemChildren(int panel, int ctrl, int index, std::vector<int>& children);  // index -1: top level
int setTreeImages(int panel, int ctrl, std::vector<std::string> imageNames);

// Text boxes hold lines; a text with line breaks becomes several lines.
int appendTextBoxLine(int panel, int ctrl, std::string_view text);
int resetTextBox(int panel, int ctrl, std::string_view text);
int getNumTextBoxLines(int panel, int ctrl, int& count);
int getTextBoxLine(int panel, int ctrl, int index, std::string& line);

// Tab controls: the value is the active page index; each page is a panel.
int getNumTabPages(int panel, int ctrl, int& count);
int getPanelHandleFromTabPage(int panel, int ctrl, int index, int& pagePanel);

// The mouse pointer's position as the backend last saw it, in pixels from
// the top-left corner of the control (ctrl > 0) or of the panel's client
// area (ctrl 0).  UI_ERR_STATE when the pointer was never seen over that
// panel.
int getRelativeMouseState(int panel, int ctrl, int& x, int& y);
// The same with the buttons (1 while down) and the modifier keys held
// (VAL_MENUKEY_MODIFIER, VAL_SHIFT_MODIFIER), as they are now.
int getRelativeMouseState(int panel, int ctrl, int& x, int& y, int& left, int& right, int& keys);
// For backends and the operator driver: the pointer is over the panel at
// (x, y) of its client area.
void notePointer(int panel, int x, int y);

// Draws the panel, as it shows now, into a PDF file (one page).
int printPanelToPdf(int panel, const std::filesystem::path& pdf);

// ---- menu bars ----------------------------------------------------------

// Loads a menu bar of the resource onto a panel (0: not attached).
int loadMenuBar(int panel, const Resource& res, std::string_view constant);
int newMenuBar(int panel);
int discardMenuBar(int menuBar);
int getPanelMenuBar(int panel);
// The id of the menu or item with this constant, or UI_ERR_MENU.
int menuItemId(int menuBar, std::string_view constant);
// New menu on the bar, item in a menu, or separator; before -1 = at the end.
int newMenu(int menuBar, std::string_view label, int beforeMenu);
int newMenuItem(int menuBar, int menu, std::string_view label, int beforeItem, MenuCallback cb,
                void* callbackData);
int insertSeparator(int menuBar, int menu, int beforeItem);
int newSubMenu(int menuBar, int item);  // the item becomes a submenu; returns its menu id
int discardMenuItem(int menuBar, int item);
int setMenuBarAttribute(int menuBar, int item, int attr, const Value& v);
int getMenuBarAttribute(int menuBar, int item, int attr, Value& v);
int getMenuBarAttribute(int menuBar, int item, int attr, int& v);
int getMenuBarAttribute(int menuBar, int item, int attr, std::string& v);
int installMenuCallback(int menuBar, int item, MenuCallback cb, void* callbackData);
// The callback installed on a menu item (nullptr when none, or no such item)
// and its data.
MenuCallback menuItemCallback(int menuBar, int item);
void* menuItemCallbackData(int menuBar, int item);
// True for an entry that is a separator line.
bool menuItemIsSeparator(int menuBar, int item);
// The panel the menu bar was made for (0: none), or UI_ERR_MENU.
int getMenuBarPanel(int menuBar);
// Ids of the menus of the bar (menu 0) or the entries of a menu, in order.
int getMenuEntries(int menuBar, int menu, std::vector<int>& ids);

// ---- popups -------------------------------------------------------------

int messagePopup(std::string_view title, std::string_view text);
// "Да" and "Нет": 1 for "Да", 0 for "Нет", negative when it could not be shown.
int confirmPopup(std::string_view title, std::string_view text);
// Up to three buttons (empty labels are left out).  Returns the number of the
// pressed button (1 to 3); Enter presses enterButton, Escape escapeButton.
int genericMessagePopup(std::string_view title, std::string_view text, std::string_view button1,
                        std::string_view button2, std::string_view button3, int focusButton, int enterButton,
                        int escapeButton);
// 1 with the typed text, 0 when cancelled.
int promptPopup(std::string_view title, std::string_view message, std::string& response, int maxChars);

struct FileSelectRequest {
  std::filesystem::path defaultDir;
  std::string defaultFile;
  std::string filter;  // "*.log;*.txt"
  std::string title;
  bool save = false;   // the chosen file may be new
  bool restrictDir = false;
  bool restrictExtension = false;
  bool allowCancel = true;
  bool allowMakeDir = false;
};
enum { VAL_NO_FILE_SELECTED = 0, VAL_EXISTING_FILE_SELECTED = 1, VAL_NEW_FILE_SELECTED = 2 };
int fileSelectPopup(const FileSelectRequest& request, std::filesystem::path& chosen);

// A panel shown as a modal popup: only it (and its children) take input until
// it is removed.  Installing does not block the caller.
int installPopup(int panel);
int removePopup(int all);  // 0: the active (topmost) popup, 1: every popup
int activePopup();         // 0 when none

// ---- event loop ---------------------------------------------------------

// Dispatches events until quitUserInterface; returns its code.
int runUserInterface();
// Ends runUserInterface once the callback that is running returns.
void quitUserInterface(int code);
// Dispatches what is pending now and returns.  May be called from inside a
// callback; callbacks run nested.
int processSystemEvents();
int processDrawEvents();
// For a loop a program runs itself (process events, rest, again): the rest
// counts as waiting for the operator, so a headless script's next action
// fires here and pictures of the windows are taken. Rests up to seconds on
// the clock. False when no input can ever come (a headless script that has
// ended, with no timer running): the loop should then end.
bool waitForOperator(double seconds);
// Runs fn(data) on the user-interface thread from the event loop.  May be
// called from any thread.
int postDeferredCall(DeferredCallback fn, void* callbackData);

// ---- panel state --------------------------------------------------------

// The values of a panel's controls, one entry per control that holds a value,
// in ini form under the panel's constant.  The file is written atomically.
int savePanelState(int panel, const std::filesystem::path& file);
// Restores them, each entry on its own: an entry its control cannot take
// leaves that control as it is.  Returns the number of such entries (0:
// all taken).  A file that cannot be read, is not in ini form or holds no
// section of the panel changes nothing and returns UI_ERR_FILE.
int recallPanelState(int panel, const std::filesystem::path& file);

// Discards every panel, menu bar, popup and pending event (between tests,
// and at the end of a program's run).
void resetAll();

}  // namespace ui
