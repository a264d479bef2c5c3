// Toolbar strips: rows of fixed-width items on a host panel.
//
// A strip is a child panel of its host, 24 pixels high; strips of one host
// stack one below the other in the order they were made. Its items are
// ordinary controls of the strip's panel, placed left to right at the
// widths the program gives them: an inactive item is hidden and takes no
// room, the items after it move left (its control keeps the item's width). Each item has a tool tip (several
// lines allowed), an optional image, pull-down menu bar and callback.
//
// An item callback has the control-callback shape, called as
//   callback(toolbar, position, event, callbackData, 0, 0)
// with the strip's handle and the item's position, counted from 1.
//
// Functions return 0 (or a handle, position or id) on success and a
// negative ui::Error code on failure. User-interface thread only.
#pragma once

#include <string>
#include <string_view>

#include "ui/ui.h"

namespace toolbar {

constexpr int STRIP_HEIGHT = 24;

enum ItemType {
  ITEM_SEPARATOR = 0,       // a thin bar, width pixels wide
  ITEM_COMMAND_BUTTON = 1,  // a button showing its image
  ITEM_TOGGLE_BUTTON = 2,   // an on/off button showing its image; its value is 0 or 1
  ITEM_TEXT_BOX = 5,        // a text field (a place for a control laid over it)
  ITEM_MENU_BUTTON = 6,     // a button showing its image that opens its pull-down
  ITEM_TEXT_BUTTON = 7,     // a button showing its text; opens its pull-down if it has one
  ITEM_COLOR_BOX = 9,       // a box showing a colour (its value, 0xRRGGBB)
  ITEM_SPACE = 10,          // empty room, width pixels wide, no control
};

// How an item reacts.
enum CallbackKind {
  CALL_ITEM = 0,  // the item's callback runs for its events
  CALL_NONE = 2,  // the item has no callback of its own
};

// Strip attributes.
enum ToolbarAttr {
  TB_ATTR_STYLE = 1,          // int: style flags, stored
  TB_ATTR_CALLBACK_DATA = 12, // the strip's callback data: setCallbackData / callbackData
  TB_ATTR_MARK = 17,          // int: a program's mark on the strip, stored
  TB_ATTR_SIZE = 21,          // int: the strip's text size, kept between 4 and 500
  TB_ATTR_BACKGROUND = 22,    // string: image name of the strip's background
};

// Item attributes.
enum ItemAttr {
  ITEM_ATTR_WIDTH = 2,        // int, pixels
  ITEM_ATTR_DIMMED = 4,       // int 0/1
  ITEM_ATTR_IMAGE = 16,       // string: image name shown on the item
  ITEM_ATTR_ON_TEXT = 18,     // string: the text a text button shows when on
  ITEM_ATTR_OFF_TEXT = 19,    // string: ... and when off
  ITEM_ATTR_TEXT = 20,        // string: the text of a text box
  ITEM_ATTR_NO_FOCUS = 21,    // int 0/1: the item's control never takes the keyboard
  ITEM_ATTR_FONT = 29,        // string: font name of the item's text
  ITEM_ATTR_FONT_SIZE = 33,   // int: height of a line of the item's text in pixels
  ITEM_ATTR_TOOLTIP = 34,     // string: tool tip
};

// A new empty strip on the host panel, below the host's earlier strips.
// menuBar and title are kept for the program; top and left place the
// first strip of a host (later strips follow the previous one). The strip
// starts hidden; display shows it. Returns the strip's handle.
int newToolbar(int hostPanel, int menuBar, std::string_view title, int top, int left);
int discardToolbar(int toolbar);
int display(int toolbar);
int setAttribute(int toolbar, int attr, const ui::Value& v);
int getAttribute(int toolbar, int attr, ui::Value& v);
int setCallbackData(int toolbar, void* data);
void* callbackData(int toolbar);
// The panel the strip's items are controls of.
int stripPanel(int toolbar);
int hostPanel(int toolbar);
// Number of items of the strip, hidden ones included.
int numItems(int toolbar);

// Inserts an item before position (1-based; -1 or past the end: at the end)
// and returns its position. An item of callback kind 0 calls cb with
// callbackData.
int insertItem(int toolbar, int position, int type, int active, std::string_view tip, int callbackKind,
               ui::CtrlCallback cb, void* callbackData);
int setItemAttribute(int toolbar, int position, int attr, const ui::Value& v);
int getItemAttribute(int toolbar, int position, int attr, ui::Value& v);
// Shows (active 1) or hides an item; a hidden item takes no room. With
// redraw the items after it move at once; without, they stay until the next
// change that lays the strip out (an activateItem with redraw, a new width,
// an insertion), so that several items switched together move only once.
int activateItem(int toolbar, int position, int active, int redraw);
int itemActive(int toolbar, int position);
int setItemVal(int toolbar, int position, int value);
int getItemVal(int toolbar, int position, int& value);
// The item's pull-down: the menu bar (not on any panel) and its menu that
// the item opens.
int setPulldownMenu(int toolbar, int position, int menuBar, int menu);
int pulldownMenu(int toolbar, int position);
// The control that is the item: its panel and id (0 for a space item).
int getCtrlFromIndex(int toolbar, int position, int& panel, int& ctrl);

}  // namespace toolbar
