#include "bp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <system_error>
#include <vector>

#include "data/dialogs.h"
#include "data/globals.h"
#include "data/language.h"
#include "gp/fft.h"
#include "gp/pulse_window.h"
#include "data/toolbars.h"
#include "gp/graph.h"
#include "gp/measure.h"
#include "gp_uir.h"
#include "ini/ini.h"
#include "localize/localize.h"
#include "toolbar/toolbar.h"
#include "ui/resource.h"
#include "ui/ui.h"

namespace {
constexpr const char* kSection = "DEFINES";
constexpr const char* kItem = "Language";

// Frame styles of the tree's windows: an empty panel inside a window, and
// the thin frame of docked and floating windows.
constexpr int kFrameInner = 4;
constexpr int kFrameWindow = 6;
constexpr int kFrameThickness = 2;
// Pixels between two docked windows.
constexpr int kGap = 2;
// A dragged border leaves a window at least this many pixels.
constexpr int kMinDragSize = 100;
// A floating window outside its resized parent lands this far inside.
constexpr int kPullInside = 10;
// Menu items 3 to 10 of MFUNC stand for the function windows 0 to 7.
constexpr int kFirstFunctionItem = 3;
constexpr int kFunctionWindows = 8;
// The arrow buttons of ARM and its two widths.
constexpr int kArmExpanded = 120;
constexpr int kArmCollapsed = 10;

const ui::Resource* treeResource = nullptr;
bool failNextCreate = false;
// Layouts in progress: geometry events they cause on docked windows are
// theirs, not the operator's, and pass straight to the windows' own
// callbacks.
int layoutDepth = 0;
// The node whose panel a layout is sizing or moving right now with its
// callback attached: the layout holds it, so its callback knows the node is
// live without a look-up in the registry. Taken by the first event that
// names it.
const void* sizing = nullptr;

const ui::Resource& resource() { return treeResource ? *treeResource : gp_uir::resource(); }

BasePanel* liveNode(void* p) { return bp_owner(p) ? static_cast<BasePanel*>(p) : nullptr; }

int panelInt(int panel, int attr) {
  int v = 0;
  ui::getPanelAttribute(panel, attr, v);
  return v;
}

struct Geometry {
  int top = 0, left = 0, height = 0, width = 0;
};
Geometry readGeometry(int panel) {
  ui::PanelGeometry p;
  return ui::getPanelGeometry(panel, p) == ui::UI_OK ? Geometry{p.top, p.left, p.height, p.width} : Geometry{};
}
// A node's width is its own; its panel has its scroll bar's beside it.
void takeGeometry(BasePanel* n, const Geometry& g) {
  n->top = g.top;
  n->left = g.left;
  n->height = g.height;
  n->width = g.width - n->scrollBar;
}
bool sameGeometry(const BasePanel* n, const Geometry& g) {
  return n->top == g.top && n->left == g.left && n->height == g.height && n->width + n->scrollBar == g.width;
}

// The scroll bar's width when the panel's controls scroll (the control
// panel) and reach below the height it is given, else 0.
int scrollBarFor(const BasePanel* n, int height) {
  int scrolls = 0;
  ui::getPanelAttribute(n->panel, ui::ATTR_SCROLL_BARS, scrolls);
  return scrolls != 0 && ui::panelContentHeight(n->panel) > height ? ui::kPanelScrollBarWidth : 0;
}

// Rounds to the nearest integer, halves away from zero, as lround does,
// without a library call for the sizes a layout computes, and without a
// branch on the fraction: the sizes of two layouts in a row may round
// either way.
int roundToInt(double v) {
  if (!(std::fabs(v) < 1e9)) return static_cast<int>(std::lround(v));
  const long long i = static_cast<long long>(v);
  const double rest = v - static_cast<double>(i);
  return static_cast<int>(i + static_cast<long long>(rest >= 0.5) - static_cast<long long>(rest <= -0.5));
}

// Whether the node's callback does anything with the size and move events
// a layout raises on its panel: a floating window keeps its geometry,
// floating children may have to be pulled inside, and a window's own
// callback is told. Without any of these the layout need not be heard.
bool hearsLayout(const BasePanel* n) {
  return n->kind == BP_FLOATING || n->nFloating > 0 || n->uirCallback != nullptr;
}

// Sizes and moves a panel without its callback hearing it, as the layout
// does for windows that are not to hear it; was gets its geometry and
// display before.  False when there is no such panel.
bool placeDetached(int panel, int height, int width, int top, int left, ui::PanelGeometry& was) {
  return ui::setPanelGeometryQuietly(panel, top, left, height, width, &was) == ui::UI_OK;
}
// Sizes and moves the panel of a window whose callback hears the layout.
// The tree's callback makes nothing of a layout's move of a docked window
// that has no callback of its own, so that move goes unheard.
void placeHeard(BasePanel* c, int height, int width) {
  const void* outer = sizing;
  sizing = c;
  ui::setPanelSize(c->panel, height, width);
  // The size event ran the callback, which may have done anything: the
  // panel's callback is read again.
  if (!c->uirCallback && ui::panelCallbackIs(c->panel, bp_pBaseCallback, c)) {
    ui::setPanelPosQuietly(c->panel, c->top, c->left);
  } else {
    sizing = c;
    ui::setPanelPos(c->panel, c->top, c->left);
  }
  sizing = outer;
}

// Adds a visible docked child's share to its parent's sums.
void addToSums(BasePanel* parent, const BasePanel* child) {
  if (parent->kind == BP_STACKED && child->fixedHeight != 0)
    parent->fixedSum += child->height;
  else if (parent->kind == BP_SIDE_BY_SIDE && child->fixedWidth != 0)
    parent->fixedSum += child->width;
  else
    parent->weightSum += child->weight;
}

// Recounts node's sums and visible children, then its parents' up to the
// root or a floating node.
void recount(BasePanel* p) {
  while (p) {
    p->fixedSum = 0;
    p->weightSum = 0;
    int count = 0;
    for (int i = 0; i < p->nChildren; ++i) {
      const BasePanel* c = p->children[i];
      if (!c->visible) continue;
      ++count;
      addToSums(p, c);
    }
    for (int i = 0; i < p->nFloating; ++i)
      if (p->floating[i]->visible) ++count;
    p->nVisible = count;
    p->visible = (p->nChildren == 0 && p->nFloating == 0) || count != 0 ? 1 : 0;
    if (!p->parent || p->kind == BP_FLOATING) break;
    p = p->parent;
  }
}

// Shuts the panel's callbacks off the record and frees it with its whole
// subtree.
void freeSubtree(BasePanel* n, bool discardPanels) {
  for (int i = 0; i < n->nChildren; ++i) freeSubtree(n->children[i], false);
  for (int i = 0; i < n->nFloating; ++i) freeSubtree(n->floating[i], false);
  if (ui::panelCallbackData(n->panel) == n) ui::installPanelCallback(n->panel, nullptr, nullptr);
  if (discardPanels) ui::discardPanel(n->panel);  // its children's panels go with it
  UnregisterNode(n);
  delete n;
}

// Takes n out of its parent's list and renumbers the later siblings.
void unlink(BasePanel* n) {
  BasePanel* p = n->parent;
  const bool floats = n->kind == BP_FLOATING;
  BasePanel** list = floats ? p->floating : p->children;
  int& count = floats ? p->nFloating : p->nChildren;
  for (int i = n->index; i + 1 < count; ++i) {
    list[i] = list[i + 1];
    list[i]->index = i;
  }
  list[--count] = nullptr;
}

// A function window hidden: the work arrays that only it needs go (the
// next build makes them anew).
void functionWindowHidden(int index) {
  switch (index) {
    case FN_SPECTRUM: fftReleaseWork(); break;
    case FN_HISTOGRAM: gstReleaseWork(); break;
    case FN_PULSE: impReleaseWork(); break;
    default: break;
  }
}

// The nearest visible docked sibling before (after) n.
BasePanel* neighbour(const BasePanel* n, bool before) {
  const BasePanel* p = n->parent;
  if (before) {
    for (int i = n->index - 1; i >= 0; --i)
      if (p->children[i]->visible) return p->children[i];
  } else {
    for (int i = n->index + 1; i < p->nChildren; ++i)
      if (p->children[i]->visible) return p->children[i];
  }
  return nullptr;
}

// Puts the panel back where the node says it is, without hearing it.
void putBack(BasePanel* n) {
  ui::installPanelCallback(n->panel, nullptr, n);
  ui::setPanelSize(n->panel, n->height, n->width + n->scrollBar);
  ui::setPanelPos(n->panel, n->top, n->left);
  ui::installPanelCallback(n->panel, bp_pBaseCallback, n);
}

// The operator dragged a border of a docked window, or moved it: the
// weight moves between it and the neighbour whose border moved, or the
// window is put back.
void dragged(BasePanel* n, const Geometry& now) {
  BasePanel* p = n->parent;
  const bool across = p->kind == BP_SIDE_BY_SIDE;
  if (!across && p->kind != BP_STACKED) return;
  const int newSize = across ? now.width : now.height;
  const int oldSize = across ? n->width + n->scrollBar : n->height;
  if (newSize == oldSize) {
    // A move: the layout puts the window back in its place.
    n->top = now.top;
    if (across)
      n->width = now.width - n->scrollBar;
    else
      n->height = now.height;
    bp_setPosBP(n->root);
    return;
  }
  const bool edgeBefore = across ? now.left != n->left : now.top != n->top;
  BasePanel* other = neighbour(n, edgeBefore);
  const bool fixed = across ? (n->fixedWidth != 0 || (other && other->fixedWidth != 0))
                            : (n->fixedHeight != 0 || (other && other->fixedHeight != 0));
  // A stored size of 0 or less gives no ratio to move weight by.
  if (!other || fixed || oldSize <= 0) {
    putBack(n);
    return;
  }
  const int size = std::max(newSize, kMinDragSize);
  other->weight += n->weight;
  n->weight *= static_cast<double>(size) / oldSize;
  other->weight -= n->weight;
  bp_setPosBP(p);
}

}  // namespace

Globals* bp_owner(const void* node) { return GetNodeOwner(node); }

void bp_closeWindow(Globals* g, BasePanel* n) {
  bp_hideBP(n);
  // The window's callbacks may have ended the instance.
  if (!bp_owner(n) || !IsInstance(g)) return;
  for (int i = 0; i < kFunctionWindows; ++i) {
    if (g->fnNode[i] != n) continue;
    g->fnShown[i] = 0;
    if (i == FN_MEASURE) msrReleaseWork(g);
    if (g->mfuncMenuBar > 0)
      ui::setMenuBarAttribute(g->mfuncMenuBar, kFirstFunctionItem + i, ui::ATTR_CHECKED, 0);
    functionWindowHidden(i);
  }
}
void bp_useResource(const ui::Resource* res) { treeResource = res; }
void bp_failNextCreate() { failNextCreate = true; }

BasePanel* bp_createBP(Globals* owner, BasePanel* root, BasePanel* parent, int uirPanel, int kind, int position,
                       int height, int width, double weight, int visible, int imagesPanel, int closeTemplate,
                       int localize, int titleBar, int* panelOut) {
  const bool floats = kind == BP_FLOATING;
  if (parent && (floats ? parent->nFloating : parent->nChildren) >= BP_MAX_CHILDREN) return nullptr;
  if (failNextCreate) {
    failNextCreate = false;
    return nullptr;
  }
  BasePanel* n = new (std::nothrow) BasePanel();
  if (!n) return nullptr;

  const int parentPanel = parent ? parent->panel : 0;
  if (uirPanel == 0) {
    n->panel = ui::newPanel(parentPanel, "", 0, 0, 400, 400);
    if (parentPanel > 0) ui::setPanelAttribute(n->panel, ui::ATTR_FRAME_STYLE, kFrameInner);
  } else {
    n->panel = ui::loadPanel(parentPanel, resource(), uirPanel);
    // An English instance gives the panel the language file's texts before
    // its title is read; a panel the file lacks keeps the resource's.
    if (localize && n->panel > 0 && owner && owner->language != 0)
      localize::localizePanel(n->panel, tbLanguageFile());
  }
  takeGeometry(n, readGeometry(n->panel));

  n->owner = owner;
  n->root = root ? root : n;
  n->kind = kind;
  n->visible = visible;
  n->parent = parent;
  n->hasTitleBar = titleBar;
  n->fixedHeight = height;
  n->fixedWidth = width;
  n->weight = weight;

  n->uirCallback = ui::panelCallback(n->panel);
  n->uirCallbackData = ui::panelCallbackData(n->panel);
  ui::installPanelCallback(n->panel, kind != BP_PLAIN ? bp_pBaseCallback : n->uirCallback, n);
  n->topInset = panelInt(n->panel, ui::ATTR_MENU_HEIGHT);

  if (n->hasTitleBar) ui::getPanelAttribute(n->panel, ui::ATTR_TITLE, n->title);
  ui::setPanelAttribute(n->panel, ui::ATTR_TITLEBAR_VISIBLE, n->hasTitleBar ? 1 : 0);
  if (floats) {
    if (n->fixedHeight == 0) n->fixedHeight = 100;
    if (n->fixedWidth == 0) n->fixedWidth = 100;
    n->height = n->fixedHeight;
    n->width = n->fixedWidth;
    if (parent) {
      ui::setPanelAttribute(n->panel, ui::ATTR_FRAME_STYLE, kFrameWindow);
      ui::setPanelAttribute(n->panel, ui::ATTR_FRAME_THICKNESS, kFrameThickness);
      ui::setPanelAttribute(n->panel, ui::ATTR_FLOATING, 1);
    }
    ui::setPanelAttribute(n->panel, ui::ATTR_TITLE, n->title);
    ui::setPanelAttribute(n->panel, ui::ATTR_TITLEBAR_VISIBLE, n->hasTitleBar ? 1 : 0);
    ui::installPanelCallback(n->panel, bp_pBaseCallback, n);
  }
  // A close button is a copy of a control of the picture library; windows
  // with a title bar inside a parent close through their own controls. The
  // layout puts it at the top right.
  if (closeTemplate != 0 && !(n->hasTitleBar && parent)) {
    const int button = ui::duplicateCtrl(imagesPanel, closeTemplate, n->panel, "", 0, 0);
    if (button > 0) {
      ui::installCtrlCallback(n->panel, button, bp_ClosePanelCallback, n);
      n->closeButton = button;
    }
  }

  if (parent) {
    if (n->visible && !floats) addToSums(parent, n);
    if (floats) {
      n->index = parent->nFloating;
      parent->floating[parent->nFloating++] = n;
    } else {
      const int count = parent->nChildren;
      if (position < 0 || position >= count) {
        n->index = count;
        parent->children[count] = n;
      } else {
        for (int i = count; i > position; --i) {
          parent->children[i] = parent->children[i - 1];
          parent->children[i]->index = i;
        }
        n->index = position;
        parent->children[position] = n;
      }
      ++parent->nChildren;
      if (parent->kind == BP_STACKED || parent->kind == BP_SIDE_BY_SIDE) {
        ui::setPanelAttribute(n->panel, ui::ATTR_FRAME_STYLE, kFrameWindow);
        ui::setPanelAttribute(n->panel, ui::ATTR_FRAME_THICKNESS, kFrameThickness);
        ui::setPanelAttribute(n->panel, ui::ATTR_TITLE, n->title);
        ui::setPanelAttribute(n->panel, ui::ATTR_TITLEBAR_VISIBLE, n->hasTitleBar ? 1 : 0);
        ui::installPanelCallback(n->panel, bp_pBaseCallback, n);
        takeGeometry(n, readGeometry(n->panel));
      }
    }
  }
  RegisterNode(n, owner);
  if (panelOut) *panelOut = n->panel;
  return n;
}

void bp_loadBP(BasePanel* node) {
  if (!node) return;
  recount(node->kind == BP_FLOATING ? node : node->parent);
}

namespace {

// Lays out n's docked children, recursively, and sizes and shows n.
void layOut(BasePanel* n) {
  ++layoutDepth;
  if (n->nChildren > 0) {
    const int availHeight = n->height - n->topInset;
    const int availWidth = n->width;
    int visible = 0;  // the gaps lie between the visible docked windows
    for (int i = 0; i < n->nChildren; ++i)
      if (n->children[i]->visible) ++visible;
    const double gaps = kGap * (visible - 1);
    const bool stacked = n->kind == BP_STACKED;
    const bool places = stacked || n->kind == BP_SIDE_BY_SIDE;
    const int avail = stacked ? availHeight : availWidth;
    // Side by side, a fixed-width window too low for its scrolling controls
    // is given its scroll bar's width beside its own; the weighted windows
    // share what is left.
    int scrollBars = 0;
    for (int i = 0; i < n->nChildren; ++i) {
      BasePanel* c = n->children[i];
      c->scrollBar = !stacked && places && c->visible && c->fixedWidth != 0 ? scrollBarFor(c, availHeight) : 0;
      scrollBars += c->scrollBar;
    }
    int y = n->topInset, x = 0;
    for (int i = 0; i < n->nChildren; ++i) {
      BasePanel* c = n->children[i];
      if (!c->visible) {
        if (ui::PanelGeometry p; ui::getPanelGeometry(c->panel, p) == ui::UI_OK && p.displayed)
          ui::hidePanel(c->panel);
        continue;
      }
      if (!places) continue;
      // The sums are read for each window: a window's own callback may have
      // recounted them.
      auto share = [&] {
        return n->weightSum <= 0 ? 0
                                 : roundToInt((avail - n->fixedSum - scrollBars - gaps) * c->weight / n->weightSum);
      };
      int height, width, top, left;
      if (stacked) {
        // A weighted window keeps its share however tall the window grows
        // (maximised on a tall screen): giving it the whole height would
        // push the fixed windows below it out of the window.
        height = c->fixedHeight != 0 ? c->height : std::min(share(), availHeight);
        width = availWidth;
        top = y;
        left = 0;
      } else {
        width = c->fixedWidth != 0 ? c->width + c->scrollBar : share();
        height = availHeight;
        top = n->topInset;
        left = x;
      }
      c->height = height = std::max(height, 1);
      width = std::max(width, 1);
      c->width = width - c->scrollBar;
      c->top = top;
      c->left = left;
      // Windows that lay out children of their own have their callback
      // detached while the layout sizes and moves them, and so have windows
      // whose callback would make nothing of it; the others' own callbacks
      // hear it as no change of the tree, which already holds the new
      // geometry. A window already in place is left alone.
      ui::PanelGeometry p;
      bool found = false;
      if (c->kind != BP_PLAIN || !hearsLayout(c)) {
        // Placed and read in one call: what it was tells whether it moved.
        found = placeDetached(c->panel, height, width, top, left, p);
        // The tree's callback stays out of the layout, but the window's
        // own one fits its contents to the size it was given, as when it
        // is shown.
        if (found && (p.height != height || p.width != width) && c->uirCallback && c->kind != BP_FLOATING)
          c->uirCallback(c->panel, ui::EVENT_PANEL_SIZE, c->uirCallbackData, 0, 0);
      } else {
        found = ui::getPanelGeometry(c->panel, p) == ui::UI_OK;
        if (found && (p.height != height || p.width != width || p.top != top || p.left != left))
          placeHeard(c, height, width);
      }
      const bool displayed = found && p.displayed;
      if (!displayed) ui::displayPanel(c->panel);
      if (c->nChildren > 0) layOut(c);
      if (c->closeButton != 0) bp_setScrollBP(c);
      y += c->height + kGap;
      x += width + kGap;
    }
  }
  if (n->visible) {
    if (n->fixedWidth != 0) n->width = n->fixedWidth;
    if (n->fixedHeight != 0) n->height = n->fixedHeight;
    // One read serves the size and the display unless something ran in
    // between.
    ui::PanelGeometry p;
    bool found = ui::getPanelGeometry(n->panel, p) == ui::UI_OK;
    bool ran = false;
    if (found && (p.height != n->height || p.width != n->width)) {
      if (!hearsLayout(n)) {
        ui::setPanelSizeQuietly(n->panel, n->height, n->width);
      } else {
        const void* outer = sizing;
        sizing = n;
        ui::setPanelSize(n->panel, n->height, n->width);
        sizing = outer;
        ran = true;
      }
    }
    if (n->closeButton != 0) {
      bp_setScrollBP(n);
      ran = true;
    }
    if (ran) found = ui::getPanelGeometry(n->panel, p) == ui::UI_OK;
    if (found && !p.displayed) ui::displayPanel(n->panel);
  }
  --layoutDepth;
}

}  // namespace

void bp_setPosBP(BasePanel* n) {
  if (n) layOut(n);
}

void bp_setScrollBP(BasePanel* n) {
  if (!n || n->closeButton == 0) return;
  n->width = panelInt(n->panel, ui::ATTR_WIDTH);
  int buttonWidth = 0;
  ui::getCtrlAttribute(n->panel, n->closeButton, ui::ATTR_WIDTH, buttonWidth);
  ui::setCtrlAttribute(n->panel, n->closeButton, ui::ATTR_TOP, 0);
  ui::setCtrlAttribute(n->panel, n->closeButton, ui::ATTR_LEFT, n->width - buttonWidth + 2);
  if (n->toolbarPanel > 0) ui::setPanelAttribute(n->toolbarPanel, ui::ATTR_WIDTH, n->width - buttonWidth);
}

void bp_hideBP(BasePanel* n) {
  if (!n) return;
  n->visible = 0;
  if (n->kind == BP_FLOATING) {
    ui::hidePanel(n->panel);
    return;
  }
  bp_loadBP(n);
  bp_setPosBP(n->root);
}

void bp_displayBP(BasePanel* n) {
  if (!n) return;
  n->visible = 1;
  if (n->closeButton != 0) {
    int buttonWidth = 0;
    ui::getCtrlAttribute(n->panel, n->closeButton, ui::ATTR_WIDTH, buttonWidth);
    ui::setCtrlAttribute(n->panel, n->closeButton, ui::ATTR_TOP, 0);
    ui::setCtrlAttribute(n->panel, n->closeButton, ui::ATTR_LEFT, n->width - buttonWidth + 2);
    if (n->toolbarPanel > 0) ui::setPanelAttribute(n->toolbarPanel, ui::ATTR_WIDTH, n->width - buttonWidth);
  }
  bp_loadBP(n);
  bp_setPosBP(n->kind == BP_FLOATING ? n : n->root);
  if (n->uirCallback) n->uirCallback(n->panel, ui::EVENT_PANEL_SIZE, n->uirCallbackData, 0, 0);
}

int bp_delBP(BasePanel* n) {
  if (!n) return 0;
  if (!n->parent) {
    // The teardown: the records go; the panels go with the main window.
    freeSubtree(n, false);
    return 0;
  }
  if (n->kind == BP_FLOATING ? n->nFloating > 0 : n->nChildren > 0) {
    BasePanel** list = n->kind == BP_FLOATING ? n->floating : n->children;
    int& count = n->kind == BP_FLOATING ? n->nFloating : n->nChildren;
    while (count > 0) bp_delBP(list[0]);
    recount(n);
    return 0;
  }
  BasePanel* parent = n->parent;
  unlink(n);
  freeSubtree(n, true);
  recount(parent);
  return 0;
}

int bp_pBaseCallback(int panel, int event, void* callbackData, int d1, int d2) {
  BasePanel* n = nullptr;
  if (callbackData && callbackData == sizing) {
    n = static_cast<BasePanel*>(callbackData);
    sizing = nullptr;
  } else {
    n = liveNode(callbackData);
  }
  if (!n) return 0;
  switch (event) {
    case ui::EVENT_PANEL_SIZE:
    case ui::EVENT_PANEL_MOVE: {
      // The panel's geometry matters to a floating window, to floating
      // children that a smaller window may have to pull in, and to an
      // operator's change outside a layout.
      const bool needed = n->kind == BP_FLOATING || layoutDepth == 0 ||
                          (event == ui::EVENT_PANEL_SIZE && n->nFloating > 0);
      const Geometry now = needed ? readGeometry(panel) : Geometry{};
      if (n->kind == BP_FLOATING) {
        n->top = now.top;
        n->left = now.left;
        if (n->fixedHeight == 0) n->height = now.height;
        if (n->fixedWidth == 0) n->width = now.width;
        if (n->uirCallback) n->uirCallback(panel, event, n, d1, d2);
        return 0;
      }
      if (event == ui::EVENT_PANEL_SIZE) {
        for (int i = 0; i < n->nFloating; ++i) {
          BasePanel* f = n->floating[i];
          int top = f->top, left = f->left;
          if (left > now.width) left = now.width - kPullInside;
          if (top > now.height) top = now.height - kPullInside;
          if (top != f->top || left != f->left) {
            f->top = top;
            f->left = left;
            ui::setPanelPos(f->panel, top, left);
          }
        }
      }
      // A layout moving the window, or an event that changes nothing,
      // leaves the tree as it is.
      if (layoutDepth == 0 && !sameGeometry(n, now)) {
        if (!n->parent && n->height == now.height && n->width == now.width) {
          // The tree's window moved as a whole (the window manager placed
          // it): its windows keep their places in it, and a drag of one of
          // them that waits behind this event still counts.
          takeGeometry(n, now);
        } else if (!n->parent || n->parent->nChildren <= 1) {
          takeGeometry(n, now);
          bp_setPosBP(n->root);
        } else {
          dragged(n, now);
        }
      }
      if (n->uirCallback && bp_owner(n)) n->uirCallback(panel, event, n, d1, d2);
      return 0;
    }
    case ui::EVENT_GOT_FOCUS:
      if (n->uirCallback) n->uirCallback(panel, event, n->uirCallbackData, d1, d2);
      return 0;
    case ui::EVENT_CLOSE: {
      if (n->uirCallback) n->uirCallback(panel, event, n->uirCallbackData, d1, d2);
      // The instance keeps pointers to every node: a close request hides
      // the window as its close control does, and the record stays. The
      // main window's own callback decides what its close means.
      Globals* g = bp_owner(n);
      if (g && n->parent) bp_closeWindow(g, n);
      return 0;
    }
    default: return 0;
  }
}

int bp_ClosePanelCallback(int panel, int, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT || !callbackData) return 0;
  Globals* g = GetGlobals(nullptr, panel);
  BasePanel* n = liveNode(callbackData);
  if (!g || !n || n->owner != g) return 0;
  bp_closeWindow(g, n);
  return 0;
}

int MoveLRCallback(int panel, int control, int event, void*, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  BasePanel* n = liveNode(ui::panelCallbackData(panel));
  if (!n) return 0;
  const int expand = ui::ctrlId(panel, "mLEFT");
  const int collapse = ui::ctrlId(panel, "mRIGHT");
  if (control != expand && control != collapse) return 0;
  ui::setCtrlAttribute(panel, control, ui::ATTR_VISIBLE, 0);
  ui::setCtrlAttribute(panel, control == expand ? collapse : expand, ui::ATTR_VISIBLE, 1);
  n->width = control == expand ? kArmExpanded : kArmCollapsed;
  // Collapsed, the panel shows its arrow only, which needs no scrolling.
  ui::setPanelAttribute(panel, ui::ATTR_SCROLL_BARS, control == expand ? 1 : 0);
  bp_loadBP(n);
  bp_setPosBP(n->root);
  return 0;
}

void MFUNCallback(int menuBar, int menuItem, void* callbackData, int) {
  if (!IsInstance(callbackData)) return;
  Globals* g = static_cast<Globals*>(callbackData);
  const int index = menuItem - kFirstFunctionItem;
  if (index < 0 || index >= kFunctionWindows) return;
  int checked = 0;
  ui::getMenuBarAttribute(menuBar, menuItem, ui::ATTR_CHECKED, checked);
  checked = !checked;
  ui::setMenuBarAttribute(menuBar, menuItem, ui::ATTR_CHECKED, checked);
  g->fnShown[index] = checked;
  if (!checked && index == FN_MEASURE) msrReleaseWork(g);
  BasePanel* n = liveNode(g->fnNode[index]);
  if (!n) return;
  if (checked) {
    bp_displayBP(n);
  } else {
    bp_hideBP(n);
    functionWindowHidden(index);
  }
}

int MBPCallback(int toolbar, int item, int, void* callbackData, int, int) {
  Globals* g = GetTBarGlobals(callbackData, toolbar);
  if (!g) return 0;
  // A command item has no value: it reads as 0.
  int value = 0;
  toolbar::getItemVal(toolbar, item, value);
  return cfgBP(g, toolbar, item, value);
}

int cfgBP(Globals* g, int, int item, int) {
  if (!IsInstance(g)) return 0;
  const ToolItem& reset = g->tbTrigger[TRG_RESET_PANEL];
  if (reset.position != 0 && item == reset.position)
    for (int graph = 0; graph < 3; ++graph) grDelete(g, graph, -1);
  return 0;
}

std::filesystem::path LanguageFilePath() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".config";
  } else {
    base = ".config";
  }
  return base / "kivo" / "language.ini";
}

int iniLoadfile(Globals* g, const std::filesystem::path& path) {
  if (!IsInstance(g)) return -1;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec) && !ec) return 0;
  ini::IniText file;
  int value = 0;
  const int read = file.readFromFile(path);
  const int got = read == ini::kOk ? file.getInt(kSection, kItem, value) : read;
  if (got < 0) {
    const std::string shown = path.string();
    MessageforOperatorOK(g, inLanguage(g, "Ошибка файла конфигурации %s", "Configuration file error %s"),
                         shown.c_str());
    return -1;
  }
  if (got == 1) g->language = value;
  return 0;
}

int iniWritefile(Globals* g, const std::filesystem::path& path) {
  if (!IsInstance(g)) return -1;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  ini::IniText file;
  file.putInt(kSection, kItem, g->nextLanguage);
  return file.writeToFile(path) == ini::kOk ? 0 : -1;
}
