// Toolbar strips as child panels whose controls are the items.
#include "toolbar/toolbar.h"

#include <algorithm>
#include <map>
#include <vector>

#include "ui/model.h"

namespace toolbar {

namespace {

// One toolbar position. ctrl is its control on the strip panel. attrs keeps every attribute set,
// so getItemAttribute can return values that no control shows.
struct Item {
  int type = ITEM_SEPARATOR;
  int active = 1;
  int width = 0;
  int kind = CALL_NONE;
  ui::CtrlCallback cb = nullptr;
  void* data = nullptr;
  int ctrl = 0;  // 0: a space, no control
  int pulldown = 0;
  int menu = 0;
  std::map<int, ui::Value> attrs;
};

// A toolbar: its child panel on host, with items in display order. Position n in the calls below
// is items[n - 1].
struct Strip {
  int host = 0;
  int panel = 0;
  int menuBar = 0;
  std::string title;
  std::map<int, ui::Value> attrs;
  void* data = nullptr;
  std::vector<Item> items;
};

// Registry of strips keyed by toolbar handle, held as a function-local static so it exists on
// first use.
std::map<int, Strip>& strips() {
  static std::map<int, Strip> s;
  return s;
}
// Handles start at 1 and only increase, so 0 never names a strip, and stripOfPanel uses 0 for
// none.
int nextHandle = 1;

// Whether the strip's panel still lives: panel handles are used again once
// a panel is gone, so the panel must carry this strip's own handle.
bool alive(int tb, const Strip& s) {
  // The panel must still exist and carry this handle in ATTR_TOOLBAR_STRIP, as newToolbar set it.
  // A later panel that reuses the number lacks the tag and fails.
  const ui::Panel* p = ui::findPanel(s.panel);
  if (!p) return false;
  const auto a = p->attrs.find(ui::ATTR_TOOLBAR_STRIP);
  return a != p->attrs.end() && std::holds_alternative<int>(a->second) && std::get<int>(a->second) == tb;
}

// The live strip of a handle; a strip whose panel went with its host is
// forgotten here.
Strip* find(int tb) {
  auto it = strips().find(tb);
  if (it == strips().end()) return nullptr;
  // Dead entries are erased on access, so callers see only live strips. The returned pointer lasts
  // only until that entry is erased.
  if (!alive(tb, it->second)) {
    strips().erase(it);
    return nullptr;
  }
  return &it->second;
}

Item* findItem(int tb, int position, Strip** strip = nullptr) {
  Strip* s = find(tb);
  // Positions are 1-based, from 1 to items.size().
  if (!s || position < 1 || position > static_cast<int>(s->items.size())) return nullptr;
  if (strip) *strip = s;
  return &s->items[static_cast<std::size_t>(position - 1)];
}

int stripOfPanel(int panel) {
  // Linear search; 0 when no strip uses the panel, which find() then rejects.
  for (auto& [h, s] : strips())
    if (s.panel == panel) return h;
  return 0;
}

// Control callbacks of the items: the toolbar's own call shape.
int itemCallback(int panel, int ctrl, int event, void* data, int, int) {
  // Maps the control back to its position. It then calls the item's callback with the toolbar
  // handle and 1-based position in place of panel and control, the control's callback data, and
  // zeros for the last two arguments.
  const int tb = stripOfPanel(panel);
  Strip* s = find(tb);
  if (!s) return 0;
  for (std::size_t i = 0; i < s->items.size(); ++i)
    if (s->items[i].ctrl == ctrl && s->items[i].cb) return s->items[i].cb(tb, static_cast<int>(i) + 1, event, data, 0, 0);
  return 0;
}

// Places the active items left to right; hidden ones take no room. Every
// item's control has the item's width, a hidden one's too, so that what is
// laid over an item (a number box) can be sized before the item shows.
void layout(Strip& s) {
  // x adds up the widths of active items only. With widths 20, 30 (hidden) and 40, the lefts are 0
  // and 20 and x ends at 60.
  int x = 0;
  for (const Item& it : s.items) {
    if (it.ctrl) ui::setCtrlAttribute(s.panel, it.ctrl, ui::ATTR_WIDTH, it.width);
    if (!it.active) continue;
    if (it.ctrl) ui::setCtrlAttribute(s.panel, it.ctrl, ui::ATTR_LEFT, x);
    x += it.width;
  }
  int hostWidth = 0;
  ui::getPanelAttribute(s.host, ui::ATTR_WIDTH, hostWidth);
  // The strip is at least as wide as its host and never narrower than 1, so an empty strip still
  // gets a valid size.
  ui::setPanelSize(s.panel, STRIP_HEIGHT, std::max({x, hostWidth, 1}));
}

// ITEM_COMMAND_BUTTON, ITEM_MENU_BUTTON and any unlisted type fall through to a picture button.
ui::Kind controlKind(int type) {
  switch (type) {
    case ITEM_SEPARATOR: return ui::Kind::Decoration;
    case ITEM_TOGGLE_BUTTON: return ui::Kind::ToggleButton;
    case ITEM_TEXT_BOX: return ui::Kind::String;
    case ITEM_TEXT_BUTTON:
    case ITEM_COLOR_BOX: return ui::Kind::CommandButton;
    default: return ui::Kind::PictureButton;
  }
}

// The control attribute an item attribute shows as (0: none).
int controlAttr(int attr) {
  switch (attr) {
    case ITEM_ATTR_DIMMED: return ui::ATTR_DIMMED;
    case ITEM_ATTR_IMAGE: return ui::ATTR_IMAGE_NAME;
    case ITEM_ATTR_ON_TEXT: return ui::ATTR_ON_TEXT;
    case ITEM_ATTR_OFF_TEXT: return ui::ATTR_OFF_TEXT;
    case ITEM_ATTR_NO_FOCUS: return ui::ATTR_NO_FOCUS;
    case ITEM_ATTR_FONT: return ui::ATTR_TEXT_FONT;
    case ITEM_ATTR_FONT_SIZE: return ui::ATTR_TEXT_POINT_SIZE;
    case ITEM_ATTR_TOOLTIP: return ui::ATTR_TOOLTIP_TEXT;
    default: return 0;
  }
}

}  // namespace

int newToolbar(int host, int menuBar, std::string_view title, int top, int left) {
  if (!ui::findPanel(host)) return ui::UI_ERR_PANEL;
  // Strips whose panels went with their hosts are forgotten first.
  for (auto it = strips().begin(); it != strips().end();)
    it = alive(it->first, it->second) ? std::next(it) : strips().erase(it);
  // Below the host's last strip.
  for (auto& [h, s] : strips())
    if (s.host == host) {
      // Each earlier strip of this host pushes top to at least one strip height below it and sets
      // left to its left, so strips stack in a column.
      ui::Panel* p = ui::findPanel(s.panel);
      top = std::max(top, p->top + STRIP_HEIGHT);
      left = p->left;
    }
  // Created 1 wide; layout() then widens it to at least the host's width.
  const int panel = ui::newPanel(host, "", top, left, STRIP_HEIGHT, 1);
  if (panel < 0) return panel;
  ui::setPanelAttribute(panel, ui::ATTR_TITLEBAR_VISIBLE, 0);
  ui::setPanelAttribute(panel, ui::ATTR_FRAME_THICKNESS, 0);
  const int h = nextHandle++;
  // Tagging the panel with the handle lets alive() tell this strip's panel from a later panel with
  // the same number.
  ui::setPanelAttribute(panel, ui::ATTR_TOOLBAR_STRIP, h);
  Strip& s = strips()[h];
  s.host = host;
  s.panel = panel;
  s.menuBar = menuBar;
  s.title = title;
  // These four defaults let getAttribute find them from the start. TB_ATTR_CALLBACK_DATA has no
  // entry, so getAttribute reports UI_ERR_ATTRIBUTE for it.
  s.attrs[TB_ATTR_STYLE] = 0;
  s.attrs[TB_ATTR_SIZE] = 12;
  s.attrs[TB_ATTR_MARK] = 0;
  s.attrs[TB_ATTR_BACKGROUND] = std::string();
  layout(s);
  return h;
}

int discardToolbar(int tb) {
  Strip* s = find(tb);
  if (!s) return ui::UI_ERR_PANEL;
  ui::discardPanel(s->panel);
  // The panel is discarded before the entry is erased by handle; s is not valid after this line.
  strips().erase(tb);
  return ui::UI_OK;
}

int display(int tb) {
  Strip* s = find(tb);
  if (!s) return ui::UI_ERR_PANEL;
  layout(*s);
  return ui::displayPanel(s->panel);
}

int setAttribute(int tb, int attr, const ui::Value& v) {
  Strip* s = find(tb);
  if (!s) return ui::UI_ERR_PANEL;
  // Any non-string alternative, int or double, counts as a number.
  const bool number = !std::holds_alternative<std::string>(v);
  switch (attr) {
    case TB_ATTR_STYLE:
    case TB_ATTR_MARK:
      if (!number) return ui::UI_ERR_VALUE;
      s->attrs[attr] = v;
      return ui::UI_OK;
    case TB_ATTR_SIZE: {
      if (!number) return ui::UI_ERR_VALUE;
      const int size = std::holds_alternative<int>(v) ? std::get<int>(v) : static_cast<int>(std::get<double>(v));
      // The size is truncated to int and clamped to 4..500, so 2.9 becomes 4 and 800 becomes 500.
      s->attrs[attr] = std::clamp(size, 4, 500);
      return ui::UI_OK;
    }
    case TB_ATTR_BACKGROUND:
      if (number) return ui::UI_ERR_VALUE;
      s->attrs[attr] = v;
      // Only the background reaches the panel; style, mark and size are just stored here.
      return ui::setPanelAttribute(s->panel, ui::ATTR_IMAGE_NAME, v);
    case TB_ATTR_CALLBACK_DATA: return ui::UI_ERR_VALUE;  // a pointer: setCallbackData
    default: return ui::UI_ERR_ATTRIBUTE;
  }
}

int getAttribute(int tb, int attr, ui::Value& v) {
  Strip* s = find(tb);
  if (!s) return ui::UI_ERR_PANEL;
  auto it = s->attrs.find(attr);
  if (it == s->attrs.end()) return ui::UI_ERR_ATTRIBUTE;
  v = it->second;
  return ui::UI_OK;
}

int setCallbackData(int tb, void* data) {
  Strip* s = find(tb);
  if (!s) return ui::UI_ERR_PANEL;
  s->data = data;
  return ui::UI_OK;
}

void* callbackData(int tb) {
  Strip* s = find(tb);
  return s ? s->data : nullptr;
}

int stripPanel(int tb) {
  Strip* s = find(tb);
  return s ? s->panel : ui::UI_ERR_PANEL;
}

int hostPanel(int tb) {
  Strip* s = find(tb);
  return s ? s->host : ui::UI_ERR_PANEL;
}

int numItems(int tb) {
  Strip* s = find(tb);
  return s ? static_cast<int>(s->items.size()) : ui::UI_ERR_PANEL;
}

int insertItem(int tb, int position, int type, int active, std::string_view tip, int callbackKind,
               ui::CtrlCallback cb, void* data) {
  Strip* s = find(tb);
  if (!s) return ui::UI_ERR_PANEL;
  switch (type) {
    case ITEM_SEPARATOR: case ITEM_COMMAND_BUTTON: case ITEM_TOGGLE_BUTTON: case ITEM_TEXT_BOX:
    case ITEM_MENU_BUTTON: case ITEM_TEXT_BUTTON: case ITEM_COLOR_BOX: case ITEM_SPACE: break;
    default: return ui::UI_ERR_VALUE;
  }
  Item it;
  it.type = type;
  it.active = active ? 1 : 0;
  it.kind = callbackKind;
  // The callback is kept only for CALL_ITEM; for any other kind, no control callback is installed
  // below.
  it.cb = callbackKind == CALL_ITEM ? cb : nullptr;
  it.data = data;
  it.attrs[ITEM_ATTR_TOOLTIP] = std::string(tip);
  it.attrs[ITEM_ATTR_DIMMED] = 0;
  if (type != ITEM_SPACE) {
    // Each control sits 1 from the strip's top and is STRIP_HEIGHT - 2 high, with width 0 until
    // layout(). A creation error returns before the strip changes.
    it.ctrl = ui::newCtrl(s->panel, controlKind(type), "", 1, 0, 0, STRIP_HEIGHT - 2);
    if (it.ctrl < 0) return it.ctrl;
    ui::setCtrlAttribute(s->panel, it.ctrl, ui::ATTR_TOOLTIP_TEXT, std::string(tip));
    ui::setCtrlAttribute(s->panel, it.ctrl, ui::ATTR_VISIBLE, it.active);
    if (type == ITEM_SEPARATOR) ui::setCtrlAttribute(s->panel, it.ctrl, ui::ATTR_CTRL_MODE, ui::VAL_INDICATOR);
    ui::installCtrlCallback(s->panel, it.ctrl, it.cb ? itemCallback : nullptr, data);
  }
  const int n = static_cast<int>(s->items.size());
  // An out-of-range position appends. On a strip of 3 items, 0 or 9 both become 4, and that
  // position is returned.
  if (position < 1 || position > n) position = n + 1;
  s->items.insert(s->items.begin() + (position - 1), std::move(it));
  layout(*s);
  return position;
}

int setItemAttribute(int tb, int position, int attr, const ui::Value& v) {
  Strip* s = nullptr;
  Item* it = findItem(tb, position, &s);
  if (!it) return ui::UI_ERR_INDEX;
  const bool number = !std::holds_alternative<std::string>(v);
  switch (attr) {
    case ITEM_ATTR_WIDTH:
      if (!number) return ui::UI_ERR_VALUE;
      // Negative widths become 0, and doubles are truncated toward zero.
      it->width = std::max(0, std::holds_alternative<int>(v) ? std::get<int>(v) : static_cast<int>(std::get<double>(v)));
      it->attrs[attr] = it->width;
      layout(*s);
      return ui::UI_OK;
    case ITEM_ATTR_DIMMED:
    case ITEM_ATTR_NO_FOCUS:
    case ITEM_ATTR_FONT_SIZE:
      if (!number) return ui::UI_ERR_VALUE;
      break;
    case ITEM_ATTR_IMAGE:
    case ITEM_ATTR_ON_TEXT:
    case ITEM_ATTR_OFF_TEXT:
    case ITEM_ATTR_TEXT:
    case ITEM_ATTR_FONT:
    case ITEM_ATTR_TOOLTIP:
      if (number) return ui::UI_ERR_VALUE;
      break;
    default: return ui::UI_ERR_ATTRIBUTE;
  }
  // Stored even for an item with no control, so a space keeps attributes it cannot show.
  it->attrs[attr] = v;
  if (!it->ctrl) return ui::UI_OK;
  // ITEM_ATTR_TEXT is the control's value, not an attribute of it.
  if (attr == ITEM_ATTR_TEXT) return ui::setCtrlVal(s->panel, it->ctrl, v);
  // A text button shows its text as its label.
  if (attr == ITEM_ATTR_OFF_TEXT && it->type == ITEM_TEXT_BUTTON)
    ui::setCtrlAttribute(s->panel, it->ctrl, ui::ATTR_LABEL_TEXT, v);
  return ui::setCtrlAttribute(s->panel, it->ctrl, controlAttr(attr), v);
}

int getItemAttribute(int tb, int position, int attr, ui::Value& v) {
  Item* it = findItem(tb, position);
  if (!it) return ui::UI_ERR_INDEX;
  // Width is read from the field, so it is 0 before any width was set, even though attrs holds no
  // entry for it.
  if (attr == ITEM_ATTR_WIDTH) {
    v = it->width;
    return ui::UI_OK;
  }
  auto a = it->attrs.find(attr);
  if (a == it->attrs.end()) return ui::UI_ERR_ATTRIBUTE;
  v = a->second;
  return ui::UI_OK;
}

int activateItem(int tb, int position, int active, int redraw) {
  Strip* s = nullptr;
  Item* it = findItem(tb, position, &s);
  if (!it) return ui::UI_ERR_INDEX;
  it->active = active ? 1 : 0;
  if (it->ctrl) ui::setCtrlAttribute(s->panel, it->ctrl, ui::ATTR_VISIBLE, it->active);
  // Without redraw, the control is shown or hidden but other items are not moved until a later
  // layout(), from display() or a width change.
  if (redraw) layout(*s);
  return ui::UI_OK;
}

int itemActive(int tb, int position) {
  Item* it = findItem(tb, position);
  return it ? it->active : ui::UI_ERR_INDEX;
}

int setItemVal(int tb, int position, int value) {
  Strip* s = nullptr;
  Item* it = findItem(tb, position, &s);
  if (!it) return ui::UI_ERR_INDEX;
  if (!it->ctrl || it->type == ITEM_SEPARATOR) return ui::UI_ERR_CONTROL;
  // A color box keeps its value as its background color instead of a control value.
  if (it->type == ITEM_COLOR_BOX) {
    return ui::setCtrlAttribute(s->panel, it->ctrl, ui::ATTR_BACK_COLOR, value);
  }
  return ui::setCtrlVal(s->panel, it->ctrl, value);
}

int getItemVal(int tb, int position, int& value) {
  Strip* s = nullptr;
  Item* it = findItem(tb, position, &s);
  if (!it) return ui::UI_ERR_INDEX;
  if (!it->ctrl || it->type == ITEM_SEPARATOR) return ui::UI_ERR_CONTROL;
  if (it->type == ITEM_COLOR_BOX) return ui::getCtrlAttribute(s->panel, it->ctrl, ui::ATTR_BACK_COLOR, value);
  return ui::getCtrlVal(s->panel, it->ctrl, value);
}

int setPulldownMenu(int tb, int position, int menuBar, int menu) {
  Strip* s = nullptr;
  Item* it = findItem(tb, position, &s);
  if (!it) return ui::UI_ERR_INDEX;
  // A menuBar of 0 removes the pulldown; any other bar must exist.
  if (menuBar != 0 && !ui::findMenuBar(menuBar)) return ui::UI_ERR_MENU;
  it->pulldown = menuBar;
  it->menu = menu;
  if (it->ctrl) ui::setCtrlAttribute(s->panel, it->ctrl, ui::ATTR_PULLDOWN_MENU, menuBar);
  return ui::UI_OK;
}

int pulldownMenu(int tb, int position) {
  Item* it = findItem(tb, position);
  return it ? it->pulldown : ui::UI_ERR_INDEX;
}

int getCtrlFromIndex(int tb, int position, int& panel, int& ctrl) {
  Strip* s = nullptr;
  Item* it = findItem(tb, position, &s);
  if (!it) return ui::UI_ERR_INDEX;
  panel = s->panel;
  // ctrl is 0 for a space item, which has no control.
  ctrl = it->ctrl;
  return ui::UI_OK;
}

}  // namespace toolbar
