// The window tree of an instance, and the language choice file.
//
// Every window of an instance is a node of a tree of BasePanel records. A
// node lays out its docked children stacked (kind 1) or side by side
// (kind 2), sharing the free space by weight after the fixed sizes and
// 2-pixel gaps; floating nodes (kind -1) hang under the window they belong
// to and are never laid out by it. The panel of each node has the node as
// its callback data, and, for nodes of a kind other than 0 and every docked
// node of a stacked or side-by-side parent, bp_pBaseCallback as its panel
// callback, which handles the operator's border drags and then calls the
// panel's own callback from the resource.
//
// Nodes are registered with their owner, so a node given as callback data
// leads to its instance. A close request on a window of the tree hides it;
// records are freed only when the instance's teardown deletes the root.
#pragma once

#include <filesystem>
#include <string>

#include "data/globals.h"
#include "ui/ui.h"

namespace ui {
struct Resource;
}

constexpr int BP_MAX_CHILDREN = 10;

enum BpKind { BP_FLOATING = -1, BP_PLAIN = 0, BP_STACKED = 1, BP_SIDE_BY_SIDE = 2 };

struct BasePanel {
  int32_t kind = 0;
  int32_t visible = 0;
  Globals* owner = nullptr;
  BasePanel* root = nullptr;
  BasePanel* parent = nullptr;
  int32_t panel = 0;
  int32_t toolbarPanel = 0;  // the panel of the window's toolbar strip, 0: none
  int32_t closeButton = 0;   // control id of the close button on panel, 0: none
  ui::PanelCallback uirCallback = nullptr;  // the panel's own callback before the tree took it over
  void* uirCallbackData = nullptr;
  double weight = 0;     // share of the free space among the weighted siblings
  double weightSum = 0;  // over the visible weighted docked children
  double fixedSum = 0;   // pixels of the visible fixed-size docked children
  int32_t topInset = 0;  // pixels kept free above the children
  // Non-zero: in a stacked (side-by-side) parent the node keeps its current
  // height (width); a node laid out by itself (the root, a container, a
  // floating window) is given this size.
  int32_t fixedHeight = 0;
  int32_t fixedWidth = 0;
  int32_t height = 0, width = 0;
  int32_t top = 0, left = 0;
  int32_t hasTitleBar = 0;
  std::string title;
  int32_t index = 0;  // place in the parent's docked or floating list
  int32_t nChildren = 0;
  BasePanel* children[BP_MAX_CHILDREN] = {};
  int32_t nFloating = 0;
  BasePanel* floating[BP_MAX_CHILDREN] = {};
  int32_t nVisible = 0;  // visible children, docked and floating, as last counted
  // Pixels the layout gives the panel beside `width` for its scroll bar: a
  // fixed-width window whose controls scroll and are taller than it is.
  int32_t scrollBar = 0;
};

// Makes a node and its panel: uirPanel 0 makes an empty panel, otherwise the
// panel of that number is loaded from the resource, inside the parent's
// panel (top level for a root). root nullptr makes the node its own root;
// position -1 (or one past the list) appends; height and width become
// fixedHeight and fixedWidth. localize non-zero gives a panel of the
// resource the language file's texts when the owner's language is English.
// closeTemplate non-zero copies that control of imagesPanel onto the panel
// as its close button (none for a window with a title bar inside a parent).
// The panel is not shown: the next layout shows it. nullptr when memory
// runs out or the parent's list is full (the panel is then not made).
BasePanel* bp_createBP(Globals* owner, BasePanel* root, BasePanel* parent, int uirPanel, int kind, int position,
                       int height, int width, double weight, int visible, int imagesPanel, int closeTemplate,
                       int localize, int titleBar, int* panelOut);
// Recounts sums and visible children after node's visibility or fixed size
// changed, upward to the root; a container whose children are all hidden
// hides.
void bp_loadBP(BasePanel* node);
// Lays out node's docked children, recursively, and sizes and shows node.
void bp_setPosBP(BasePanel* node);
// Places the close button at the top right and widens the toolbar strip up
// to it.
void bp_setScrollBP(BasePanel* node);
void bp_hideBP(BasePanel* node);
// What a window's close control does: hides it and, when it is a function
// window, turns its "shown" indicator and its check mark in MFUNC off.
void bp_closeWindow(Globals* g, BasePanel* node);
// Shows the window, lays out again and calls the window's own callback with
// EVENT_PANEL_SIZE so it fits its contents to its new size.
void bp_displayBP(BasePanel* node);
// The root: frees every record of the tree (the teardown; the panels go
// with the main window). A node with children of its kind: deletes them and
// keeps the node. Any other node: its panel is discarded and its record
// freed. Returns 0.
int bp_delBP(BasePanel* node);
int bp_pBaseCallback(int panel, int event, void* callbackData, int eventData1, int eventData2);

// Callbacks the resource and the toolbar tables name.
int bp_ClosePanelCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int MoveLRCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
void MFUNCallback(int menuBar, int menuItem, void* callbackData, int panel);
int MBPCallback(int toolbar, int item, int event, void* callbackData, int eventData1, int eventData2);
int cfgBP(Globals* g, int toolbar, int item, int value);

// The live instance a node belongs to, nullptr for anything else.
Globals* bp_owner(const void* node);
// The resource bp_createBP loads panels from (nullptr: gp.uir); for tests.
void bp_useResource(const ui::Resource* res);
// For tests: the next bp_createBP fails as if memory ran out.
void bp_failNextCreate();

// $XDG_CONFIG_HOME/kivo/language.ini, or ~/.config/kivo/language.ini when
// the variable is not set.
std::filesystem::path LanguageFilePath();
// Reads the stored choice into language. A missing file or item leaves it
// as it is, silently; a file that cannot be read or an item that is not an
// integer is reported with the file's path. Returns 0, or -1 when reported.
int iniLoadfile(Globals* g, const std::filesystem::path& path);
// Stores nextLanguage; 0, or -1 when the file cannot be written.
int iniWritefile(Globals* g, const std::filesystem::path& path);
