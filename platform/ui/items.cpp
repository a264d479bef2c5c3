// List, tree, text box and tab items of the user-interface model.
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

// ---- trees ----

int depth(const Control& c, int i) {
  // Counts parent links from item i up to a top-level item, one whose parent is negative;
  // top-level items have depth 0.
  int d = 0;
  while (c.items[static_cast<std::size_t>(i)].parent >= 0) {
    i = c.items[static_cast<std::size_t>(i)].parent;
    ++d;
  }
  return d;
}

// Items are kept in pre-order, each subtree contiguous right after its root, so the items after i
// that lie deeper than i are exactly its descendants; the result is one past the last of them.
// Example: A(depth 0), A1(1), A1a(2), B(0): the end for A is 3, for A1 is 3, for B is 4. Each step
// recomputes a depth, walking a parent chain for every item scanned.
int treeSubtreeEnd(const Control& c, int i) {
  const int d = depth(c, i);
  int j = i + 1;
  while (j < static_cast<int>(c.items.size()) && depth(c, j) > d) ++j;
  return j;
}

// Direct children in list order, found by a full scan; parent -1 gives the top-level items.
std::vector<int> treeChildren(const Control& c, int parent) {
  std::vector<int> out;
  for (int i = 0; i < static_cast<int>(c.items.size()); ++i)
    if (c.items[static_cast<std::size_t>(i)].parent == parent) out.push_back(i);
  return out;
}

// Items from pos onward move up one place, so parent links and the chosen index at or past pos are
// bumped to keep naming the same items. The new item's own parent is not adjusted: it must already
// name its parent by its index before insertion, which for a tree child lies before pos. A chosen
// index of -1 stays -1.
void insertItemAt(Control& c, int pos, ListItem item) {
  for (auto& it : c.items)
    if (it.parent >= pos) ++it.parent;
  c.items.insert(c.items.begin() + pos, std::move(item));
  int& index = std::get<int>(c.attrs[ATTR_CTRL_INDEX]);
  if (index >= pos) ++index;
}

// Removes items [from, to) and shifts parent links past the range down by the number removed.
void eraseItems(Control& c, int from, int to) {
  const int n = to - from;
  c.items.erase(c.items.begin() + from, c.items.begin() + to);
  for (auto& it : c.items)
    if (it.parent >= to) it.parent -= n;
  // A chosen index past the range shifts down; one inside it moves to the item now at from, or to
  // the last item if from is past the end, or to -1 if nothing is left. Example: five items,
  // chosen 4, erase [3,5): three remain and the index becomes min(3, 2) = 2.
  int index = c.intAttr(ATTR_CTRL_INDEX, -1);
  if (index >= to)
    index -= n;
  else if (index >= from)
    index = c.items.empty() ? -1 : std::min(from, static_cast<int>(c.items.size()) - 1);
  c.attrs[ATTR_CTRL_INDEX] = index;
  // The control's value follows the chosen item, and is 0 when the list is empty.
  c.value = index >= 0 ? c.items[static_cast<std::size_t>(index)].value : Value(0);
}

}  // namespace

// ---- list items ----

int insertListItem(int panel, int ctrl, int index, std::string_view label, const Value& value) {
  LOCATE(panel, ctrl);
  // A tree takes the item at top level: a negative index appends it (VAL_LAST), otherwise the
  // index is its top-level position.
  if (c->kind == Kind::Tree) return insertTreeItem(panel, ctrl, VAL_CHILD, -1, index < 0 ? VAL_LAST : index, label, value);
  if (!takesItems(c->kind)) return UI_ERR_CONTROL;
  const int n = static_cast<int>(c->items.size());
  // An out-of-range index, negative included, appends instead of failing.
  if (index < 0 || index > n) index = n;
  insertItemAt(*c, index, {std::string(label), value});
  // The first item added to an empty list becomes the chosen one; the return value is where the
  // item landed.
  if (c->intAttr(ATTR_CTRL_INDEX, -1) < 0) {
    c->attrs[ATTR_CTRL_INDEX] = 0;
    c->value = c->items[0].value;
  }
  notifyCtrl(panel, ctrl, Change::Items);
  return index;
}

int replaceListItem(int panel, int ctrl, int index, std::string_view label, const Value& value) {
  LOCATE(panel, ctrl);
  if (!takesItems(c->kind)) return UI_ERR_CONTROL;
  if (index < 0 || index >= static_cast<int>(c->items.size())) return UI_ERR_INDEX;
  auto& it = c->items[static_cast<std::size_t>(index)];
  it.label = label;
  it.value = value;
  // Keeps the control's value in step when the replaced item is the chosen one.
  if (c->intAttr(ATTR_CTRL_INDEX, -1) == index) c->value = value;
  notifyCtrl(panel, ctrl, Change::Items);
  return UI_OK;
}

int deleteListItem(int panel, int ctrl, int index, int count) {
  LOCATE(panel, ctrl);
  if (!takesItems(c->kind)) return UI_ERR_CONTROL;
  const int n = static_cast<int>(c->items.size());
  if (index < 0 || index >= n) return UI_ERR_INDEX;
  // For a tree, each erase removes the item at index with its whole subtree, and the next item
  // slides into index, so count counts subtrees, not items; a negative count goes on until no item
  // is left at index.
  if (c->kind == Kind::Tree) {
    // Each deleted item takes its descendants along.
    for (int k = 0; (count < 0 || k < count) && index < static_cast<int>(c->items.size()); ++k)
      eraseItems(*c, index, treeSubtreeEnd(*c, index));
  } else {
    // A negative count deletes to the end; a count running past the end is clamped to it.
    const int end = count < 0 ? n : std::min(n, index + count);
    eraseItems(*c, index, end);
  }
  notifyCtrl(panel, ctrl, Change::Items);
  return UI_OK;
}

int clearListCtrl(int panel, int ctrl) {
  LOCATE(panel, ctrl);
  (void)p;
  if (!takesItems(c->kind)) return UI_ERR_CONTROL;
  c->items.clear();
  // Nothing is chosen after clearing, and the value goes to 0.
  c->attrs[ATTR_CTRL_INDEX] = -1;
  c->value = 0;
  notifyCtrl(panel, ctrl, Change::Items);
  return UI_OK;
}

int getNumListItems(int panel, int ctrl, int& count) {
  LOCATE(panel, ctrl);
  (void)p;
  if (!takesItems(c->kind)) return UI_ERR_CONTROL;
  count = static_cast<int>(c->items.size());
  return UI_OK;
}

int getCtrlIndex(int panel, int ctrl, int& index) {
  LOCATE(panel, ctrl);
  (void)p;
  if (!takesItems(c->kind)) return UI_ERR_CONTROL;
  index = c->intAttr(ATTR_CTRL_INDEX, -1);
  return UI_OK;
}

int setCtrlIndex(int panel, int ctrl, int index) {
  LOCATE(panel, ctrl);
  (void)p;
  if (!takesItems(c->kind)) return UI_ERR_CONTROL;
  // Only a tree accepts -1, meaning no item chosen; the control's value is not touched in that
  // case.
  if (c->kind == Kind::Tree && index == -1) {  // a tree may have no item chosen
    c->attrs[ATTR_CTRL_INDEX] = -1;
    notifyCtrl(panel, ctrl, Change::Value);
    return UI_OK;
  }
  // For any other index the item must exist, and the control's value is copied from it.
  if (index < 0 || index >= static_cast<int>(c->items.size())) return UI_ERR_INDEX;
  c->attrs[ATTR_CTRL_INDEX] = index;
  c->value = c->items[static_cast<std::size_t>(index)].value;
  notifyCtrl(panel, ctrl, Change::Value);
  return UI_OK;
}

int getLabelFromIndex(int panel, int ctrl, int index, std::string& label) {
  LOCATE(panel, ctrl);
  (void)p;
  if (!takesItems(c->kind)) return UI_ERR_CONTROL;
  if (index < 0 || index >= static_cast<int>(c->items.size())) return UI_ERR_INDEX;
  label = c->items[static_cast<std::size_t>(index)].label;
  return UI_OK;
}

int getValueFromIndex(int panel, int ctrl, int index, Value& value) {
  LOCATE(panel, ctrl);
  (void)p;
  if (!takesItems(c->kind)) return UI_ERR_CONTROL;
  if (index < 0 || index >= static_cast<int>(c->items.size())) return UI_ERR_INDEX;
  value = c->items[static_cast<std::size_t>(index)].value;
  return UI_OK;
}

int getIndexFromValue(int panel, int ctrl, const Value& value, int& index) {
  LOCATE(panel, ctrl);
  (void)p;
  if (!takesItems(c->kind)) return UI_ERR_CONTROL;
  // Returns the first item whose value matches by sameValue; when none does, UI_ERR_VALUE is
  // returned and index is left untouched.
  for (std::size_t i = 0; i < c->items.size(); ++i) {
    if (sameValue(c->items[i].value, value)) {
      index = static_cast<int>(i);
      return UI_OK;
    }
  }
  return UI_ERR_VALUE;
}

// ---- trees ----

int insertTreeItem(int panel, int ctrl, TreeRelation relation, int relativeIndex, int position,
                   std::string_view label, const Value& value) {
  LOCATE(panel, ctrl);
  if (c->kind != Kind::Tree) return UI_ERR_CONTROL;
  const int n = static_cast<int>(c->items.size());
  // relativeIndex -1 stands for the top level and is usable only with VAL_CHILD; VAL_SIBLING needs
  // an existing item.
  if (relativeIndex < -1 || relativeIndex >= n || (relation == VAL_SIBLING && relativeIndex < 0)) return UI_ERR_INDEX;
  int parent;
  int pos;
  if (relation == VAL_CHILD) {
    parent = relativeIndex;
    const auto kids = treeChildren(*c, parent);
    // A child goes before the existing child at VAL_FIRST or at a numbered position; with no
    // children yet it goes right after the parent (index 0 at top level). Any other position
    // appends it after the parent's whole subtree, or at the end for top level. Example: A(0),
    // A1(1), B(2); adding a last child of A gives treeSubtreeEnd(A) = 2, so it lands between A1
    // and B.
    if (position == VAL_FIRST || (position >= 0 && position < static_cast<int>(kids.size()))) {
      pos = kids.empty() ? (parent + 1) : kids[static_cast<std::size_t>(position == VAL_FIRST ? 0 : position)];
    } else {
      pos = parent < 0 ? n : treeSubtreeEnd(*c, parent);
    }
  } else {
    // A sibling shares relativeIndex's parent: VAL_PREV puts it right before that item, VAL_NEXT
    // after that item's subtree, VAL_FIRST before the first sibling, anything else after the last
    // sibling's subtree. kids is never empty here, since relativeIndex itself is among them.
    parent = c->items[static_cast<std::size_t>(relativeIndex)].parent;
    if (position == VAL_PREV) {
      pos = relativeIndex;
    } else if (position == VAL_NEXT) {
      pos = treeSubtreeEnd(*c, relativeIndex);
    } else {
      const auto kids = treeChildren(*c, parent);
      pos = position == VAL_FIRST ? kids.front() : treeSubtreeEnd(*c, kids.back());
    }
  }
  ListItem item{std::string(label), value};
  item.parent = parent;
  insertItemAt(*c, pos, std::move(item));
  if (c->intAttr(ATTR_CTRL_INDEX, -1) < 0) {
    c->attrs[ATTR_CTRL_INDEX] = 0;
    c->value = c->items[0].value;
  }
  notifyCtrl(panel, ctrl, Change::Items);
  // Returns the flat index where the item was placed, not the position asked for.
  return pos;
}

int setTreeItemAttribute(int panel, int ctrl, int index, int attr, const Value& v) {
  LOCATE(panel, ctrl);
  (void)p;
  if (c->kind != Kind::Tree) return UI_ERR_CONTROL;
  if (index < 0 || index >= static_cast<int>(c->items.size())) return UI_ERR_INDEX;
  auto& it = c->items[static_cast<std::size_t>(index)];
  switch (attr) {
    case ATTR_LABEL_TEXT:
      // A label must be text; a number is refused with UI_ERR_VALUE.
      if (isNumber(v)) return UI_ERR_VALUE;
      it.label = std::get<std::string>(v);
      break;
    // Mark and collapsed states are stored as 0 or 1 for any zero or nonzero value given; the
    // image index is truncated to int.
    case ATTR_MARK_STATE: it.mark = asDouble(v) != 0 ? 1 : 0; break;
    case ATTR_IMAGE_INDEX: it.image = static_cast<int>(asDouble(v)); break;
    case ATTR_COLLAPSED: it.collapsed = asDouble(v) != 0 ? 1 : 0; break;
    default: return UI_ERR_ATTRIBUTE;
  }
  notifyCtrl(panel, ctrl, Change::Items);
  return UI_OK;
}

int operatorMark(int panel, int ctrl, int index, int on) {
  LOCATE(panel, ctrl);
  (void)p;
  if (c->kind != Kind::Tree) return UI_ERR_CONTROL;
  if (index < 0 || index >= static_cast<int>(c->items.size())) return UI_ERR_INDEX;
  // With radio marks the operator cannot untick an item, and ticking one clears every item with
  // the same parent, leaving it the only marked one among its siblings.
  const bool radio = c->intAttr(ATTR_RADIO_MARKS) != 0;
  if (radio && !on) return UI_ERR_STATE;
  const int parent = c->items[static_cast<std::size_t>(index)].parent;
  for (std::size_t i = 0; i < c->items.size(); ++i) {
    ListItem& it = c->items[i];
    if (int(i) == index)
      it.mark = on ? 1 : 0;
    else if (radio && it.parent == parent)
      it.mark = 0;
  }
  // The view is notified before events are queued; the mark-change event carries the item index
  // and the new state, and a radio tree also gets a commit.
  notifyCtrl(panel, ctrl, Change::Items);
  queueCtrlEvent(panel, ctrl, EVENT_MARK_STATE_CHANGE, index, on ? 1 : 0);
  if (radio) queueCtrlEvent(panel, ctrl, EVENT_COMMIT);
  return UI_OK;
}

int getTreeItemAttribute(int panel, int ctrl, int index, int attr, Value& v) {
  LOCATE(panel, ctrl);
  (void)p;
  if (c->kind != Kind::Tree) return UI_ERR_CONTROL;
  if (index < 0 || index >= static_cast<int>(c->items.size())) return UI_ERR_INDEX;
  const auto& it = c->items[static_cast<std::size_t>(index)];
  switch (attr) {
    case ATTR_LABEL_TEXT: v = it.label; return UI_OK;
    case ATTR_MARK_STATE: v = it.mark; return UI_OK;
    case ATTR_IMAGE_INDEX: v = it.image; return UI_OK;
    case ATTR_COLLAPSED: v = it.collapsed; return UI_OK;
    default: return UI_ERR_ATTRIBUTE;
  }
}

// Reads through the Value overload; a label is not a number, so it yields UI_ERR_VALUE here.
int getTreeItemAttribute(int panel, int ctrl, int index, int attr, int& v) {
  Value val;
  if (int rc = getTreeItemAttribute(panel, ctrl, index, attr, val); rc < 0) return rc;
  if (!isNumber(val)) return UI_ERR_VALUE;
  v = static_cast<int>(asDouble(val));
  return UI_OK;
}

int getTreeItemParent(int panel, int ctrl, int index, int& parent) {
  LOCATE(panel, ctrl);
  (void)p;
  if (c->kind != Kind::Tree) return UI_ERR_CONTROL;
  if (index < 0 || index >= static_cast<int>(c->items.size())) return UI_ERR_INDEX;
  parent = c->items[static_cast<std::size_t>(index)].parent;
  return UI_OK;
}

int getTreeItemChildren(int panel, int ctrl, int index, std::vector<int>& children) {
  LOCATE(panel, ctrl);
  (void)p;
  if (c->kind != Kind::Tree) return UI_ERR_CONTROL;
  // Index -1 asks for the top-level items.
  if (index < -1 || index >= static_cast<int>(c->items.size())) return UI_ERR_INDEX;
  children = treeChildren(*c, index);
  return UI_OK;
}

int setTreeImages(int panel, int ctrl, std::vector<std::string> names) {
  LOCATE(panel, ctrl);
  (void)p;
  if (c->kind != Kind::Tree) return UI_ERR_CONTROL;
  // Replaces the image list; the items' image indexes are not checked against it.
  c->images = std::move(names);
  notifyCtrl(panel, ctrl, Change::Items);
  return UI_OK;
}

// ---- text boxes ----

int appendTextBoxLine(int panel, int ctrl, std::string_view text) {
  LOCATE(panel, ctrl);
  (void)p;
  if (c->kind != Kind::TextBox) return UI_ERR_CONTROL;
  // Text holding several lines becomes several lines, as split by splitLines, appended in order.
  for (auto& line : splitLines(text)) c->lines.push_back(std::move(line));
  notifyCtrl(panel, ctrl, Change::Lines);
  return UI_OK;
}

int resetTextBox(int panel, int ctrl, std::string_view text) {
  LOCATE(panel, ctrl);
  if (c->kind != Kind::TextBox) return UI_ERR_CONTROL;
  // Replacement goes through store with the panel and the whole text, and its result code is
  // returned.
  return store(*p, *c, std::string(text));
}

int getNumTextBoxLines(int panel, int ctrl, int& count) {
  LOCATE(panel, ctrl);
  (void)p;
  if (c->kind != Kind::TextBox) return UI_ERR_CONTROL;
  count = static_cast<int>(c->lines.size());
  return UI_OK;
}

int getTextBoxLine(int panel, int ctrl, int index, std::string& line) {
  LOCATE(panel, ctrl);
  (void)p;
  if (c->kind != Kind::TextBox) return UI_ERR_CONTROL;
  if (index < 0 || index >= static_cast<int>(c->lines.size())) return UI_ERR_INDEX;
  line = c->lines[static_cast<std::size_t>(index)];
  return UI_OK;
}

// ---- tab controls ----

int getNumTabPages(int panel, int ctrl, int& count) {
  LOCATE(panel, ctrl);
  (void)p;
  if (c->kind != Kind::Tab) return UI_ERR_CONTROL;
  count = static_cast<int>(c->pages.size());
  return UI_OK;
}

int getPanelHandleFromTabPage(int panel, int ctrl, int index, int& pagePanel) {
  LOCATE(panel, ctrl);
  (void)p;
  if (c->kind != Kind::Tab) return UI_ERR_CONTROL;
  if (index < 0 || index >= static_cast<int>(c->pages.size())) return UI_ERR_INDEX;
  // Each tab page is a panel; pages holds their handles in page order.
  pagePanel = c->pages[static_cast<std::size_t>(index)];
  return UI_OK;
}

}  // namespace ui
