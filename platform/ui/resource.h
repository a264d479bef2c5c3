// Panel resources as tables in code: the panels, controls and menu bars a
// program loads, with callbacks named and bound by name at load time.
//
// Numbering: a panel or menu bar is numbered by the position of its constant
// in the ASCII order of the resource's panel (or menu bar) constants, from 1;
// tab-page panels come after all other panels, in the ASCII order of their
// own constants.  A resource whose numbers have gaps gives them explicitly.
// Controls are numbered from 2 in list order; menus and items from 2 within
// their bar, depth first.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/table.h"
#include "ui/ui.h"

namespace ui {

struct ItemDef {
  std::string label = {};
  Value value = 0;
};

struct CtrlDef {
  std::string constant = {};
  Kind kind = Kind::CommandButton;
  std::string label = {};
  Value value = 0;  // default value; its type sets the data type of numerics
  int top = 0, left = 0, width = 0, height = 0;
  std::string callback = {};                          // name in Callbacks::controls
  std::vector<std::pair<int, Value>> attrs = {};  // further attributes (range, mode, colours ...)
  std::vector<ItemDef> items = {};               // rings and list boxes
  std::vector<std::string> pages = {};           // tab controls: constants of the page panels
  std::vector<TableColumn> columns = {};         // tables: the columns
  int rows = 0;                                  // tables: the rows it starts with
};

struct PanelDef {
  std::string constant = {};
  std::string title = {};
  int top = 0, left = 0, height = 0, width = 0;
  std::string callback = {};  // name in Callbacks::panels
  std::vector<std::pair<int, Value>> attrs = {};
  std::vector<CtrlDef> controls = {};
  bool tabPage = false;
  int number = 0;  // 0: numbered by the rule
};

enum class MenuType { Menu, Item, Separator };

struct MenuDef {
  std::string constant = {};
  MenuType type = MenuType::Item;
  std::string label = {};
  std::string callback = {};  // name in Callbacks::menus; a menu with a callback and no items acts as a command
  std::vector<MenuDef> items = {};
};

struct MenuBarDef {
  std::string constant = {};
  std::vector<MenuDef> menus = {};
  int number = 0;  // 0: numbered by the rule
};

struct Callbacks {
  std::map<std::string, CtrlCallback, std::less<>> controls = {};
  std::map<std::string, PanelCallback, std::less<>> panels = {};
  std::map<std::string, MenuCallback, std::less<>> menus = {};
};

struct Resource {
  std::string name = {};
  std::vector<PanelDef> panels = {};
  std::vector<MenuBarDef> menuBars = {};
  Callbacks callbacks = {};
};

// The number of a panel or menu bar of the resource, or UI_ERR_RESOURCE.
int panelNumber(const Resource& res, std::string_view constant);
int menuBarNumber(const Resource& res, std::string_view constant);
// Id of a control within its panel definition, or UI_ERR_CONTROL.
int ctrlNumber(const Resource& res, std::string_view panel, std::string_view control);
// Id of a menu or item within its bar definition, or UI_ERR_MENU.
int menuNumber(const Resource& res, std::string_view menuBar, std::string_view item);
// Every callback name of the resource that the callback tables lack.
std::vector<std::string> unresolvedCallbacks(const Resource& res);

}  // namespace ui
