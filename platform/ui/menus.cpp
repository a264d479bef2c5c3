// Menu bars of the user-interface model.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "ui/model_internal.h"
#include "ui/resource.h"
#include "util/clock.h"
#include "util/text.h"

namespace ui {

using namespace detail;

namespace {

// Appends the defs depth-first, so each node sits directly before everything inside it. Ids come
// in that order from bar.nextId, and top-level menus get parent 0. subtreeEnd and addMenuNode
// depend on this layout. The callback lookup expects menuCallbacksResolve to have passed for the
// same defs, and loadMenuBar checks that first.
void buildMenus(const Resource& res, MenuBar& bar, const std::vector<MenuDef>& defs, int parent) {
  for (const auto& d : defs) {
    MenuNode n;
    n.id = bar.nextId++;
    n.constant = d.constant;
    n.parent = parent;
    n.isMenu = d.type == MenuType::Menu;
    n.separator = d.type == MenuType::Separator;
    n.label = d.label;
    if (!d.callback.empty()) n.callback = res.callbacks.menus.find(d.callback)->second;
    // n is moved into the bar on the next line, so its id is kept here to serve as the children's
    // parent link.
    const int id = n.id;
    bar.nodes.push_back(std::move(n));
    buildMenus(res, bar, d.items, id);
  }
}

// Walks the same tree as buildMenus and stops at the first nonempty callback name that
// res.callbacks.menus lacks. An empty name means the entry has no callback.
bool menuCallbacksResolve(const Resource& res, const std::vector<MenuDef>& defs) {
  for (const auto& d : defs) {
    if (!d.callback.empty() && !res.callbacks.menus.count(d.callback)) return false;
    if (!menuCallbacksResolve(res, d.items)) return false;
  }
  return true;
}

// Index just past a node and everything inside it.
std::size_t subtreeEnd(const MenuBar& bar, std::size_t i) {
  // Collects ids while walking forward. A node belongs to the subtree when its parent has already
  // been collected, which works because descendants sit right after their ancestor. Example: nodes
  // with (id, parent) (2,0), (3,2), (4,3), (5,0) and i = 0 collect 2, 3 and 4, then stop and
  // return index 3.
  std::vector<int> inside{bar.nodes[i].id};
  std::size_t j = i + 1;
  while (j < bar.nodes.size() &&
         std::find(inside.begin(), inside.end(), bar.nodes[j].parent) != inside.end()) {
    inside.push_back(bar.nodes[j].id);
    ++j;
  }
  return j;
}

// Returns bar.nodes.size() when no node has the id, and callers compare against that value.
std::size_t nodeIndex(const MenuBar& bar, int id) {
  for (std::size_t i = 0; i < bar.nodes.size(); ++i)
    if (bar.nodes[i].id == id) return i;
  return bar.nodes.size();
}

}  // namespace

// ---- menu bars ----

int loadMenuBar(int panel, const Resource& res, std::string_view constant) {
  // Panel 0 makes a bar that belongs to no panel. Every callback name in the tree is checked
  // before newMenuBar runs, so a failed load leaves no bar behind.
  if (panel != 0 && !findPanel(panel)) return UI_ERR_PANEL;
  for (const auto& def : res.menuBars) {
    if (def.constant != constant) continue;
    if (!menuCallbacksResolve(res, def.menus)) return UI_ERR_CALLBACK;
    const int h = newMenuBar(panel);
    S().bars[h].constant = def.constant;
    buildMenus(res, S().bars[h], def.menus, 0);
    // newMenuBar has already told the backend about an empty bar; this second notice covers the
    // nodes that buildMenus just added.
    S().backend->menuBarChanged(h);
    return h;
  }
  return UI_ERR_RESOURCE;
}

int newMenuBar(int panel) {
  State& s = S();
  Panel* p = nullptr;
  if (panel != 0 && !(p = findPanel(panel))) return UI_ERR_PANEL;
  // Handles only count up, so this function never hands out a discarded bar's handle again.
  const int h = s.nextBar++;
  MenuBar& bar = s.bars[h];
  bar.handle = h;
  bar.panel = panel;
  if (p) {
    // A panel holds one bar, so any bar it already has is discarded before the new handle is
    // recorded.
    if (p->menuBar) discardMenuBar(p->menuBar);
    p->menuBar = h;
    p->attrs[ATTR_MENU_HEIGHT] = 22;
  }
  s.backend->menuBarChanged(h);
  return h;
}

int discardMenuBar(int menuBar) {
  State& s = S();
  MenuBar* bar = findMenuBar(menuBar);
  if (!bar) return UI_ERR_MENU;
  // The panel is detached only if it still names this bar.
  if (Panel* p = findPanel(bar->panel); p && p->menuBar == menuBar) {
    p->menuBar = 0;
    p->attrs[ATTR_MENU_HEIGHT] = 0;
  }
  s.bars.erase(menuBar);
  // The backend hears of the change after the erase, so findMenuBar on this handle already returns
  // null.
  s.backend->menuBarChanged(menuBar);
  return UI_OK;
}

int getPanelMenuBar(int panel) {
  Panel* p = findPanel(panel);
  return p ? p->menuBar : UI_ERR_PANEL;
}

int menuItemId(int menuBar, std::string_view constant) {
  MenuBar* bar = findMenuBar(menuBar);
  if (!bar) return UI_ERR_MENU;
  for (const auto& n : bar->nodes)
    if (n.constant == constant) return n.id;
  return UI_ERR_MENU;
}

namespace {
int addMenuNode(int menuBar, int menu, MenuNode n, int before) {
  MenuBar* bar = findMenuBar(menuBar);
  if (!bar) return UI_ERR_MENU;
  // Menu 0 means the top level. Any other parent must exist and be marked as a menu.
  if (menu != 0) {
    MenuNode* m = bar->node(menu);
    if (!m || !m->isMenu) return UI_ERR_MENU;
  }
  std::size_t pos;
  // With before > 0 the node goes right in front of that sibling, which must share the same
  // parent. Otherwise a top-level menu goes last and an item goes just past its menu's subtree.
  // Either way every subtree stays contiguous. Example: nodes (2,0), (3,2), (5,0) and a new item
  // under menu 2 land at index 2, before menu 5.
  if (before > 0) {
    pos = nodeIndex(*bar, before);
    if (pos == bar->nodes.size() || bar->nodes[pos].parent != menu) return UI_ERR_MENU;
  } else if (menu == 0) {
    pos = bar->nodes.size();
  } else {
    pos = subtreeEnd(*bar, nodeIndex(*bar, menu));
  }
  // The id is drawn only after every check has passed, so a failed call uses up no id.
  n.id = bar->nextId++;
  n.parent = menu;
  const int id = n.id;
  bar->nodes.insert(bar->nodes.begin() + static_cast<long>(pos), std::move(n));
  S().backend->menuBarChanged(menuBar);
  return id;
}
}  // namespace

int newMenu(int menuBar, std::string_view label, int beforeMenu) {
  MenuNode n;
  n.isMenu = true;
  n.label = label;
  return addMenuNode(menuBar, 0, std::move(n), beforeMenu);
}

int newMenuItem(int menuBar, int menu, std::string_view label, int beforeItem, MenuCallback cb, void* data) {
  // Items need a containing menu, so menu 0 is refused here rather than letting addMenuNode place
  // the item at the top level.
  if (menu == 0) return UI_ERR_MENU;
  MenuNode n;
  n.label = label;
  n.callback = cb;
  n.callbackData = data;
  return addMenuNode(menuBar, menu, std::move(n), beforeItem);
}

int insertSeparator(int menuBar, int menu, int beforeItem) {
  // Separators follow the same rule as items: they must sit inside a menu.
  if (menu == 0) return UI_ERR_MENU;
  MenuNode n;
  n.separator = true;
  return addMenuNode(menuBar, menu, std::move(n), beforeItem);
}

int newSubMenu(int menuBar, int item) {
  MenuBar* bar = findMenuBar(menuBar);
  if (!bar) return UI_ERR_MENU;
  MenuNode* n = bar->node(item);
  // Marks an existing item as a menu so that newMenuItem will accept it as a parent. Separators
  // and top-level nodes are refused, and the item keeps its own id, which is returned.
  if (!n || n->separator || n->parent == 0) return UI_ERR_MENU;
  n->isMenu = true;
  S().backend->menuBarChanged(menuBar);
  return item;
}

int discardMenuItem(int menuBar, int item) {
  MenuBar* bar = findMenuBar(menuBar);
  if (!bar) return UI_ERR_MENU;
  const std::size_t i = nodeIndex(*bar, item);
  if (i == bar->nodes.size()) return UI_ERR_MENU;
  // Removes the item together with every node inside it as one range, so discarding a menu leaves
  // no orphan entries.
  bar->nodes.erase(bar->nodes.begin() + static_cast<long>(i), bar->nodes.begin() + static_cast<long>(subtreeEnd(*bar, i)));
  S().backend->menuBarChanged(menuBar);
  return UI_OK;
}

int setMenuBarAttribute(int menuBar, int item, int attr, const Value& v) {
  MenuBar* bar = findMenuBar(menuBar);
  if (!bar) return UI_ERR_MENU;
  MenuNode* n = bar->node(item);
  if (!n) return UI_ERR_MENU;
  // A flag is true for any nonzero number. A string reads as 0 through asDouble and clears the
  // flag. The name must be a string.
  switch (attr) {
    case ATTR_DIMMED: n->dimmed = asDouble(v) != 0; break;
    case ATTR_CHECKED: n->checked = asDouble(v) != 0; break;
    case ATTR_VISIBLE: n->visible = asDouble(v) != 0; break;
    case ATTR_ITEM_NAME:
      if (isNumber(v)) return UI_ERR_VALUE;
      n->label = std::get<std::string>(v);
      break;
    default: return UI_ERR_ATTRIBUTE;
  }
  S().backend->menuBarChanged(menuBar);
  return UI_OK;
}

int getMenuBarAttribute(int menuBar, int item, int attr, Value& v) {
  MenuBar* bar = findMenuBar(menuBar);
  if (!bar) return UI_ERR_MENU;
  MenuNode* n = bar->node(item);
  if (!n) return UI_ERR_MENU;
  switch (attr) {
    case ATTR_DIMMED: v = n->dimmed; return UI_OK;
    case ATTR_CHECKED: v = n->checked; return UI_OK;
    case ATTR_VISIBLE: v = n->visible; return UI_OK;
    case ATTR_ITEM_NAME: v = n->label; return UI_OK;
    default: return UI_ERR_ATTRIBUTE;
  }
}

int getMenuBarAttribute(int menuBar, int item, int attr, int& v) {
  Value val;
  if (int rc = getMenuBarAttribute(menuBar, item, attr, val); rc < 0) return rc;
  if (!isNumber(val)) return UI_ERR_VALUE;
  v = static_cast<int>(asDouble(val));
  return UI_OK;
}

int getMenuBarAttribute(int menuBar, int item, int attr, std::string& v) {
  Value val;
  if (int rc = getMenuBarAttribute(menuBar, item, attr, val); rc < 0) return rc;
  if (isNumber(val)) return UI_ERR_VALUE;
  v = std::get<std::string>(val);
  return UI_OK;
}

int installMenuCallback(int menuBar, int item, MenuCallback cb, void* data) {
  MenuBar* bar = findMenuBar(menuBar);
  if (!bar) return UI_ERR_MENU;
  MenuNode* n = bar->node(item);
  if (!n) return UI_ERR_MENU;
  // Replaces the callback without telling the backend.
  n->callback = cb;
  n->callbackData = data;
  return UI_OK;
}

MenuCallback menuItemCallback(int menuBar, int item) {
  MenuBar* bar = findMenuBar(menuBar);
  // Both an unknown bar and an unknown item give null.
  const MenuNode* n = bar ? bar->node(item) : nullptr;
  return n ? n->callback : nullptr;
}

void* menuItemCallbackData(int menuBar, int item) {
  MenuBar* bar = findMenuBar(menuBar);
  const MenuNode* n = bar ? bar->node(item) : nullptr;
  return n ? n->callbackData : nullptr;
}

bool menuItemIsSeparator(int menuBar, int item) {
  MenuBar* bar = findMenuBar(menuBar);
  const MenuNode* n = bar ? bar->node(item) : nullptr;
  return n && n->separator;
}

int getMenuBarPanel(int menuBar) {
  const MenuBar* bar = findMenuBar(menuBar);
  return bar ? bar->panel : UI_ERR_MENU;
}

int getMenuEntries(int menuBar, int menu, std::vector<int>& ids) {
  MenuBar* bar = findMenuBar(menuBar);
  if (!bar) return UI_ERR_MENU;
  // Lists only direct children, in stored order. Menu 0 lists the top-level menus. An id with no
  // children gives an empty list and still returns UI_OK.
  ids.clear();
  for (const auto& n : bar->nodes)
    if (n.parent == menu) ids.push_back(n.id);
  return UI_OK;
}

}  // namespace ui
