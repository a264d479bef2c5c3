// The retained user-interface model: panels, controls and their values.
// Backends render it; programs change it through ui.h.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "ui/model_internal.h"
#include "ui/resource.h"
#include "util/clock.h"
#include "util/text.h"

namespace ui {

using namespace detail;

namespace detail {

// Holds the one State that every function here shares. As a function-local static it is built on
// first use.
State& S() {
  static State s;
  return s;
}

// Anything that is not a string counts as a number. asDouble gives 0 for a string.
bool isNumber(const Value& v) { return !std::holds_alternative<std::string>(v); }
double asDouble(const Value& v) {
  if (const int* i = std::get_if<int>(&v)) return *i;
  if (const double* d = std::get_if<double>(&v)) return *d;
  return 0;
}
bool sameValue(const Value& a, const Value& b) {
  // Numbers compare by value, so int 1 matches double 1.0. A number never matches a string.
  if (isNumber(a) && isNumber(b)) return asDouble(a) == asDouble(b);
  if (!isNumber(a) && !isNumber(b)) return std::get<std::string>(a) == std::get<std::string>(b);
  return false;
}
// Same type and same contents: a set that changes neither shows nothing new.
bool identical(const Value& a, const Value& b) { return a.index() == b.index() && sameValue(a, b); }

bool isList(Kind k) { return k == Kind::Ring || k == Kind::ListBox || k == Kind::Tree; }
bool takesItems(Kind k) { return isList(k) || k == Kind::Selector; }
// A selector with items picks among them like a list. Without items it stays a plain numeric
// control.
bool choosesItem(const Control& c) { return isList(c.kind) || (c.kind == Kind::Selector && !c.items.empty()); }
bool isNumeric(Kind k) { return k == Kind::Numeric || k == Kind::Slide || k == Kind::Selector; }
bool isBinary(Kind k) { return k == Kind::CheckBox || k == Kind::ToggleButton || k == Kind::IndicatorLight; }
bool isText(Kind k) { return k == Kind::String || k == Kind::TextMessage || k == Kind::TextBox; }

// Lines of a text box that fit its height.
constexpr int kLinePixels = 15;
// Example: height 51 gives (51 − 6) / 15 = 3 lines. Any height under 21 still gives 1 line.
int visibleLines(const Control& c) { return std::max(1, (c.intAttr(ATTR_HEIGHT) - 6) / kLinePixels); }

// Splits at each '\n' and drops one trailing '\r' from each line. Example: "a\r\nb\n" gives "a",
// "b" and a final empty line. Empty text gives one empty line.
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find('\n', start);
    std::string line(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

// Both forward straight to the backend currently installed.
void notifyCtrl(int panel, int ctrl, Change what) { S().backend->controlChanged(panel, ctrl, what); }
void notifyPanel(int panel, Change what) { S().backend->panelChanged(panel, what); }

// Coerces a value into what the control can hold.
int coerce(const Control& c, const Value& in, Value& out) {
  // Numeric kinds refuse strings and clamp into [min, max]. A missing bound counts as infinite.
  if (isNumeric(c.kind)) {
    if (!isNumber(in)) return UI_ERR_VALUE;
    double v = asDouble(in);
    // Only double controls keep NaN. For an integer control NaN passes the clamp unchanged, then
    // fails the range check after rounding and gives UI_ERR_VALUE.
    if (std::isnan(v) && c.type == VAL_DOUBLE) {
      out = v;
      return UI_OK;
    }
    const double lo = c.doubleAttr(ATTR_MIN_VALUE, -std::numeric_limits<double>::infinity());
    // A maximum set below the minimum leaves the minimum as the only value.
    const double hi = std::max(lo, c.doubleAttr(ATTR_MAX_VALUE, std::numeric_limits<double>::infinity()));
    // Example: with min 10 and max 5, hi becomes 10, so every input yields 10.
    v = std::clamp(v, lo, hi);
    if (c.type == VAL_INTEGER) {
      // std::round moves halves away from zero, so 2.5 becomes 3 and −2.5 becomes −3. A rounded
      // value outside int range is refused rather than cast.
      const double r = std::round(v);
      if (!(r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max())) return UI_ERR_VALUE;
      out = static_cast<int>(r);
    } else {
      out = v;
    }
    return UI_OK;
  }
  if (isBinary(c.kind)) {
    if (!isNumber(in)) return UI_ERR_VALUE;
    // Binary kinds hold only 0 or 1, whatever nonzero number arrives.
    out = asDouble(in) != 0 ? 1 : 0;
    return UI_OK;
  }
  if (c.kind == Kind::Tab) {
    if (!isNumber(in)) return UI_ERR_VALUE;
    // A tab's value is a page index, truncated toward zero, and it must name one of the control's
    // pages.
    const int page = static_cast<int>(asDouble(in));
    if (page < 0 || page >= static_cast<int>(c.pages.size())) return UI_ERR_INDEX;
    out = page;
    return UI_OK;
  }
  if (isText(c.kind)) {
    if (isNumber(in)) return UI_ERR_VALUE;
    std::string s = std::get<std::string>(in);
    const int maxLen = c.intAttr(ATTR_MAX_ENTRY_LENGTH);
    // Only String controls truncate, and only under a positive limit; setDefaults stores 0 there.
    if (c.kind == Kind::String && maxLen > 0) s = util::utf8Truncate(s, static_cast<std::size_t>(maxLen));
    out = std::move(s);
    return UI_OK;
  }
  // Any other kind holds no value of its own.
  return UI_ERR_VALUE;
}

// Applies a coerced value; lists select the item that holds it.
int store(Panel& p, Control& c, const Value& v) {
  // List-like controls do not coerce. The first item whose value equals v under sameValue is
  // selected, and the control takes that item's own value. Setting 1.0 on an item holding int 1
  // therefore stores int 1. If nothing matches, both the index and the value stay as they were.
  if (choosesItem(c)) {
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      if (sameValue(c.items[i].value, v)) {
        // The backend is told only when the index or the exact value actually changes.
        const bool same = c.intAttr(ATTR_CTRL_INDEX, -1) == static_cast<int>(i) && identical(c.value, c.items[i].value);
        c.attrs[ATTR_CTRL_INDEX] = static_cast<int>(i);
        c.value = c.items[i].value;
        if (!same) notifyCtrl(p.handle, c.id, Change::Value);
        return UI_OK;
      }
    }
    return UI_ERR_VALUE;
  }
  // A text box keeps its text in lines, not in value. An empty string leaves no lines, scrolling
  // goes back to the top, and Lines is always notified.
  if (c.kind == Kind::TextBox) {
    if (isNumber(v)) return UI_ERR_VALUE;
    c.lines = splitLines(std::get<std::string>(v));
    if (c.lines.size() == 1 && c.lines[0].empty()) c.lines.clear();
    c.attrs[ATTR_FIRST_VISIBLE_LINE] = 0;
    notifyCtrl(p.handle, c.id, Change::Lines);
    return UI_OK;
  }
  Value out;
  if (int rc = coerce(c, v, out); rc < 0) return rc;
  // Shows the chosen page's panel and hides every other page, notifying each page even when its
  // state has not changed.
  if (c.kind == Kind::Tab) {
    const int page = std::get<int>(out);
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
      if (Panel* pp = findPanel(c.pages[i])) {
        pp->displayed = static_cast<int>(i) == page;
        notifyPanel(pp->handle, pp->displayed ? Change::Shown : Change::Hidden);
      }
    }
  }
  // The view redraws only for a value it does not show yet.
  const bool same = c.kind != Kind::Tab && identical(c.value, out);
  c.value = std::move(out);
  if (!same) notifyCtrl(p.handle, c.id, Change::Value);
  return UI_OK;
}

// p is set before the control lookup, so it is valid whenever the result is not UI_ERR_PANEL. c is
// set only on success.
int locate(int panel, int ctrl, Panel*& p, Control*& c) {
  p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  c = p->control(ctrl);
  if (!c) return UI_ERR_CONTROL;
  return UI_OK;
}

}  // namespace detail

namespace {

// ---- resource numbering ----

std::vector<const PanelDef*> numberedPanels(const Resource& res) {
  // Numbering order puts ordinary panels first, sorted by constant, then all tab pages, also
  // sorted. Example: panels "B" and "A" with page "P" come out as A, B, P.
  std::vector<const PanelDef*> normal, pages;
  for (const auto& d : res.panels) (d.tabPage ? pages : normal).push_back(&d);
  auto byName = [](const PanelDef* a, const PanelDef* b) { return a->constant < b->constant; };
  std::sort(normal.begin(), normal.end(), byName);
  std::sort(pages.begin(), pages.end(), byName);
  normal.insert(normal.end(), pages.begin(), pages.end());
  return normal;
}

const PanelDef* panelDef(const Resource& res, std::string_view constant) {
  for (const auto& d : res.panels)
    if (d.constant == constant) return &d;
  return nullptr;
}

// Checks the same lookups that createPanel makes without checking: the panel callback, each
// control callback and each tab page, recursing into the pages. A page name must resolve to a
// tabPage def, or the result is UI_ERR_RESOURCE.
int checkPanelCallbacks(const Resource& res, const PanelDef& def) {
  if (!def.callback.empty() && !res.callbacks.panels.count(def.callback)) return UI_ERR_CALLBACK;
  for (const auto& cd : def.controls) {
    if (!cd.callback.empty() && !res.callbacks.controls.count(cd.callback)) return UI_ERR_CALLBACK;
    for (const auto& page : cd.pages) {
      const PanelDef* pd = panelDef(res, page);
      if (!pd || !pd->tabPage) return UI_ERR_RESOURCE;
      if (int rc = checkPanelCallbacks(res, *pd); rc < 0) return rc;
    }
  }
  return UI_OK;
}

}  // namespace

// Sets the defaults for each kind before resource attributes are written over them. Integer
// controls are bounded by the int limits and double controls by the largest finite double, so the
// infinite fallback in coerce applies only where a bound is absent.
void detail::setDefaults(Control& c) {
  c.attrs[ATTR_VISIBLE] = 1;
  c.attrs[ATTR_DIMMED] = 0;
  c.attrs[ATTR_CTRL_MODE] = (c.kind == Kind::TextMessage || c.kind == Kind::IndicatorLight) ? VAL_INDICATOR : VAL_HOT;
  c.attrs[ATTR_TEXT_COLOR] = 0x000000;
  switch (c.kind) {
    case Kind::Numeric:
    case Kind::Slide:
    case Kind::Selector:
      // A selector starts at index -1, as lists do, with no item chosen.
      if (c.kind == Kind::Selector) c.attrs[ATTR_CTRL_INDEX] = -1;
      c.attrs[ATTR_INCR_VALUE] = 1;
      c.attrs[ATTR_SHOW_DIG_DISP] = 0;
      if (c.type == VAL_INTEGER) {
        c.attrs[ATTR_MIN_VALUE] = std::numeric_limits<int>::min();
        c.attrs[ATTR_MAX_VALUE] = std::numeric_limits<int>::max();
      } else {
        c.attrs[ATTR_MIN_VALUE] = -std::numeric_limits<double>::max();
        c.attrs[ATTR_MAX_VALUE] = std::numeric_limits<double>::max();
        c.attrs[ATTR_PRECISION] = 2;
      }
      break;
    case Kind::Ring:
    case Kind::ListBox:
    case Kind::Tree:
      c.attrs[ATTR_CTRL_INDEX] = -1;
      break;
    case Kind::TextBox:
      c.attrs[ATTR_FIRST_VISIBLE_LINE] = 0;
      break;
    case Kind::String:
      c.attrs[ATTR_MAX_ENTRY_LENGTH] = 0;
      break;
    case Kind::Timer:
      c.attrs[ATTR_INTERVAL] = 1.0;
      c.attrs[ATTR_ENABLED] = 1;
      break;
    default:
      break;
  }
}

namespace {

int createPanel(int parent, const Resource& res, const PanelDef& def) {
  State& s = S();
  // Handles only count up. byHandle grows so that slot h points at this panel, which lets
  // findPanel read it without a search.
  const int h = s.nextPanel++;
  Panel& p = s.panels[h];
  if (s.byHandle.size() <= static_cast<std::size_t>(h)) s.byHandle.resize(static_cast<std::size_t>(h) + 1, nullptr);
  // Stores the address of the map element, which relies on s.panels keeping element addresses
  // stable across later insertions.
  s.byHandle[static_cast<std::size_t>(h)] = &p;
  p.handle = h;
  p.constant = def.constant;
  p.parent = parent;
  p.top = def.top;
  p.left = def.left;
  p.height = def.height;
  p.width = def.width;
  p.tabPage = def.tabPage;
  p.attrs[ATTR_TITLE] = def.title;
  p.attrs[ATTR_TITLEBAR_VISIBLE] = 1;
  p.attrs[ATTR_CLOSE_ITEM_VISIBLE] = 0;
  p.attrs[ATTR_DIMMED] = 0;
  p.attrs[ATTR_MENU_HEIGHT] = 0;
  p.attrs[ATTR_FLOATING] = 0;
  // Resource attributes override the panel defaults set just above.
  for (const auto& [a, v] : def.attrs) p.attrs[a] = v;
  // loadPanel runs checkPanelCallbacks before this lookup. newPanel passes a def with no callback
  // name.
  if (!def.callback.empty()) p.callback = res.callbacks.panels.find(def.callback)->second;
  s.order.push_back(h);
  if (Panel* pp = findPanel(parent)) pp->children.push_back(h);

  // Control ids start at 2 and follow def order. This matches ctrlNumber and the id − 2 indexing
  // in Panel::control.
  int id = 2;
  for (const auto& cd : def.controls) {
    Control c;
    c.id = id++;
    c.constant = cd.constant;
    c.kind = cd.kind;
    // The data type follows the alternative of the resource value: double, string, or otherwise
    // integer.
    c.type = std::holds_alternative<double>(cd.value)      ? VAL_DOUBLE
             : std::holds_alternative<std::string>(cd.value) ? VAL_STRING
                                                             : VAL_INTEGER;
    setDefaults(c);
    c.attrs[ATTR_LABEL_TEXT] = cd.label;
    c.attrs[ATTR_DATA_TYPE] = static_cast<int>(c.type);
    c.attrs[ATTR_TOP] = cd.top;
    c.attrs[ATTR_LEFT] = cd.left;
    c.attrs[ATTR_WIDTH] = cd.width;
    c.attrs[ATTR_HEIGHT] = cd.height;
    for (const auto& [a, v] : cd.attrs) {
      // Graph attributes are stored through setGraphAttr; all others go straight into attrs.
      if (isGraphAttr(a))
        setGraphAttr(c, a, v);
      else
        c.attrs[a] = v;
    }
    if (!cd.callback.empty()) c.callback = res.callbacks.controls.find(cd.callback)->second;
    for (const auto& it : cd.items) c.items.push_back({it.label, it.value});
    if (c.kind == Kind::Table) loadTable(c, cd.columns, cd.rows);
    // Text controls other than text boxes take the resource string, or an empty one if the value
    // is a number. A text box keeps its text as lines with an empty value, and an empty resource
    // string gives no lines.
    if (isText(c.kind) && c.kind != Kind::TextBox) {
      c.value = isNumber(cd.value) ? std::string() : std::get<std::string>(cd.value);
    } else if (c.kind == Kind::TextBox) {
      if (!isNumber(cd.value) && !std::get<std::string>(cd.value).empty())
        c.lines = splitLines(std::get<std::string>(cd.value));
      c.value = std::string();
    } else if (choosesItem(c)) {
      if (!c.items.empty()) {
        // The resource may name the item a ring starts on.
        int i = c.intAttr(ATTR_CTRL_INDEX, -1);
        // An index outside the items falls back to the first item. With no items the index stays
        // at -1 from setDefaults.
        if (i < 0 || i >= static_cast<int>(c.items.size())) i = 0;
        c.attrs[ATTR_CTRL_INDEX] = i;
        c.value = c.items[static_cast<std::size_t>(i)].value;
      }
    } else if (isNumeric(c.kind) || isBinary(c.kind)) {
      Value v;
      // A resource value the control cannot hold leaves it at 0.
      c.value = coerce(c, cd.value, v) == UI_OK ? v : Value(0);
    } else {
      c.value = 0;
    }
    if (c.kind == Kind::Timer) {
      // A timer first fires one interval after creation. s.timerControls counts live timers, and
      // discardPanel counts them back down.
      c.nextTick = util::timer() + c.doubleAttr(ATTR_INTERVAL, 1.0);
      ++s.timerControls;
    }
    // defaultValue is what defaultCtrl restores later.
    c.defaultValue = c.value;
    p.controls.push_back(std::move(c));
  }
  // Tab pages are child panels; the first one is shown with its tab control.
  for (std::size_t i = 0; i < p.controls.size(); ++i) {
    // def.controls and p.controls line up one to one here, because each def produced exactly one
    // control.
    const CtrlDef& cd = def.controls[i];
    for (std::size_t k = 0; k < cd.pages.size(); ++k) {
      // Each page is created recursively as a child panel of h. Pages, and any pages they hold,
      // therefore get their Created notice before this panel does. Only the first page starts
      // displayed.
      const int page = createPanel(h, res, *panelDef(res, cd.pages[k]));
      Panel& pp = s.panels[page];
      pp.displayed = k == 0;
      s.panels[h].controls[i].pages.push_back(page);
    }
  }
  notifyPanel(h, Change::Created);
  return h;
}

}  // namespace

// ---- model records ----

int Control::intAttr(int attr, int fallback) const {
  // A missing or string attribute gives the fallback. A double is truncated toward zero.
  auto it = attrs.find(attr);
  if (it == attrs.end() || !isNumber(it->second)) return fallback;
  return static_cast<int>(asDouble(it->second));
}
double Control::doubleAttr(int attr, double fallback) const {
  auto it = attrs.find(attr);
  if (it == attrs.end() || !isNumber(it->second)) return fallback;
  return asDouble(it->second);
}
std::string Control::stringAttr(int attr) const {
  auto it = attrs.find(attr);
  if (it == attrs.end() || isNumber(it->second)) return {};
  return std::get<std::string>(it->second);
}
bool Control::holdsValue() const {
  // TextMessage is absent from this list, and setCtrlVal admits it separately.
  return isNumeric(kind) || isBinary(kind) || isList(kind) || kind == Kind::String || kind == Kind::TextBox ||
         kind == Kind::Tab;
}
std::string numberText(double v, int precision) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Inf" : "Inf";
  char buf[64];
  const double a = std::fabs(v);
  // Zero and magnitudes in [0.01, 1e7) print in fixed point, with precision clamped to 0–15. All
  // other values get engineering notation: an exponent that is a multiple of 3, six significant
  // digits and trailing zeros dropped. Example: 123456789 gives "123.457e6".
  if (v == 0 || (a >= 0.01 && a < 1e7)) {
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(precision, 0, 15), v);
    return buf;
  }
  // Six significant digits first, so that a mantissa rounded up to 1000
  // moves on to the next exponent.
  std::snprintf(buf, sizeof buf, "%.5e", v);
  // Example: 999999600 prints as 1.00000e+09, so exp3 is 9 and the result is "1e9". From the
  // unrounded value the exponent would be 6 and the mantissa would print as "1000.000".
  const double rounded = std::strtod(buf, nullptr);
  // Example: 0.00999999 rounds to 0.01. log10 gives −2, and −2 / 3 floors to −1, so exp3 is −3 and
  // the mantissa 10, printed as "10e-3".
  int exp3 = static_cast<int>(std::floor(std::log10(std::fabs(rounded)) / 3)) * 3;
  double mantissa = rounded / std::pow(10.0, exp3);
  // log10 of an exact power of ten may fall just beside it.
  if (std::fabs(mantissa) >= 999.9995) mantissa /= 1000, exp3 += 3;
  if (std::fabs(mantissa) < 1) mantissa *= 1000, exp3 -= 3;
  // The number of digits before the point decides how many follow it, keeping six in total.
  const int whole = std::fabs(mantissa) >= 100 ? 3 : std::fabs(mantissa) >= 10 ? 2 : 1;
  std::snprintf(buf, sizeof buf, "%.*f", 6 - whole, mantissa);
  std::string m = buf;
  // Zeros are trimmed only after a decimal point, so whole-number mantissas keep their digits.
  if (m.find('.') != std::string::npos) {
    while (m.back() == '0') m.pop_back();
    if (m.back() == '.') m.pop_back();
  }
  return m + "e" + std::to_string(exp3);
}

std::string numericText(const Control& c) {
  // List-like controls show the chosen item's label, or an empty string when nothing is chosen.
  // Ints print plainly, and doubles go through numberText with ATTR_PRECISION, which defaults to
  // 2.
  if (choosesItem(c)) {
    const int i = c.intAttr(ATTR_CTRL_INDEX, -1);
    return i >= 0 && i < static_cast<int>(c.items.size()) ? c.items[static_cast<std::size_t>(i)].label : "";
  }
  if (const int* i = std::get_if<int>(&c.value)) return std::to_string(*i);
  return numberText(asDouble(c.value), c.intAttr(ATTR_PRECISION, 2));
}

bool Control::isIndicator() const { return intAttr(ATTR_CTRL_MODE) == VAL_INDICATOR; }

Control* Panel::control(int id) {
  // An id maps to slot id − 2. A discarded control keeps its slot, so later ids stay valid, but it
  // is reported as missing.
  if (id < 2 || id - 2 >= static_cast<int>(controls.size())) return nullptr;
  Control& c = controls[static_cast<std::size_t>(id - 2)];
  return c.discarded ? nullptr : &c;
}
std::string Panel::title() const {
  auto it = attrs.find(ATTR_TITLE);
  return it != attrs.end() && !isNumber(it->second) ? std::get<std::string>(it->second) : std::string();
}

MenuNode* MenuBar::node(int id) {
  for (auto& n : nodes)
    if (n.id == id) return &n;
  return nullptr;
}

// Passing null installs a NullBackend, so later notifications always have a target.
void setBackend(std::unique_ptr<Backend> b) { S().backend = b ? std::move(b) : std::make_unique<NullBackend>(); }
Backend& backend() { return *S().backend; }

bool labelOnControl(Kind k) {
  switch (k) {
    case Kind::CommandButton:
    case Kind::PictureButton:
    case Kind::ToggleButton:
    case Kind::CheckBox:
    case Kind::TextMessage:
    case Kind::Splitter:
    case Kind::Timer: return true;
    default: return false;
  }
}

Panel* findPanel(int handle) {
  const std::vector<Panel*>& index = S().byHandle;
  // Looks the handle up directly. Handle 0, negative handles, handles past the index and discarded
  // panels, whose slots discardPanel clears, all give null.
  return handle > 0 && static_cast<std::size_t>(handle) < index.size() ? index[static_cast<std::size_t>(handle)]
                                                                        : nullptr;
}
// The index still contains the null slots left by discarded panels.
const std::vector<Panel*>& panelIndex() { return S().byHandle; }
MenuBar* findMenuBar(int handle) {
  auto it = S().bars.find(handle);
  return it == S().bars.end() ? nullptr : &it->second;
}
std::vector<int> panelHandles() { return S().order; }
std::vector<int> menuBarHandles() {
  std::vector<int> out;
  for (const auto& [h, bar] : S().bars) out.push_back(h);
  return out;
}
const std::vector<int>& popupStack() { return S().popups; }

const char* errorText(int code) {
  switch (code) {
    case UI_OK: return "no error";
    case UI_ERR_PANEL: return "no such panel";
    case UI_ERR_CONTROL: return "no such control";
    case UI_ERR_ATTRIBUTE: return "attribute not valid here";
    case UI_ERR_VALUE: return "value not valid for the control";
    case UI_ERR_INDEX: return "index out of range";
    case UI_ERR_RESOURCE: return "not in the resource";
    case UI_ERR_CALLBACK: return "callback named by the resource not found";
    case UI_ERR_MENU: return "no such menu bar or menu item";
    case UI_ERR_FILE: return "file missing, unreadable or not valid";
    case UI_ERR_POPUP: return "popup could not be shown";
    case UI_ERR_STATE: return "not possible now";
    default: return "unknown error";
  }
}

// ---- resource numbering ----

int panelNumber(const Resource& res, std::string_view constant) {
  const auto ordered = numberedPanels(res);
  for (std::size_t i = 0; i < ordered.size(); ++i)
    if (ordered[i]->constant == constant) return ordered[i]->number ? ordered[i]->number : static_cast<int>(i) + 1;
  return UI_ERR_RESOURCE;
}

int menuBarNumber(const Resource& res, std::string_view constant) {
  std::vector<const MenuBarDef*> bars;
  for (const auto& b : res.menuBars) bars.push_back(&b);
  // Menu bars are numbered the same way, without the split for tab pages.
  std::sort(bars.begin(), bars.end(), [](auto* a, auto* b) { return a->constant < b->constant; });
  for (std::size_t i = 0; i < bars.size(); ++i)
    if (bars[i]->constant == constant) return bars[i]->number ? bars[i]->number : static_cast<int>(i) + 1;
  return UI_ERR_RESOURCE;
}

int ctrlNumber(const Resource& res, std::string_view panel, std::string_view control) {
  const PanelDef* d = panelDef(res, panel);
  if (!d) return UI_ERR_RESOURCE;
  for (std::size_t i = 0; i < d->controls.size(); ++i)
    if (d->controls[i].constant == control) return static_cast<int>(i) + 2;
  return UI_ERR_CONTROL;
}

int menuNumber(const Resource& res, std::string_view menuBar, std::string_view item) {
  for (const auto& b : res.menuBars) {
    if (b.constant != menuBar) continue;
    int id = 2;
    int found = UI_ERR_MENU;
    // Counts ids from 2 in the same depth-first order that buildMenus uses. The check found < 0
    // keeps the first match when a constant repeats.
    std::function<void(const std::vector<MenuDef>&)> walk = [&](const std::vector<MenuDef>& defs) {
      for (const auto& d : defs) {
        if (d.constant == item && found < 0) found = id;
        ++id;
        walk(d.items);
      }
    };
    walk(b.menus);
    return found;
  }
  return UI_ERR_RESOURCE;
}

// Lists every unresolved name once per use, so repeats stay in. Tab pages are included because
// they are entries of res.panels.
std::vector<std::string> unresolvedCallbacks(const Resource& res) {
  std::vector<std::string> out;
  for (const auto& p : res.panels) {
    if (!p.callback.empty() && !res.callbacks.panels.count(p.callback)) out.push_back(p.callback);
    for (const auto& c : p.controls)
      if (!c.callback.empty() && !res.callbacks.controls.count(c.callback)) out.push_back(c.callback);
  }
  std::function<void(const std::vector<MenuDef>&)> walk = [&](const std::vector<MenuDef>& defs) {
    for (const auto& d : defs) {
      if (!d.callback.empty() && !res.callbacks.menus.count(d.callback)) out.push_back(d.callback);
      walk(d.items);
    }
  };
  for (const auto& b : res.menuBars) walk(b.menus);
  return out;
}

// ---- panels ----

int loadPanel(int parent, const Resource& res, std::string_view constant) {
  // All checks run before anything is created, so a failure creates nothing.
  if (parent != 0 && !findPanel(parent)) return UI_ERR_PANEL;
  const PanelDef* def = panelDef(res, constant);
  if (!def) return UI_ERR_RESOURCE;
  if (int rc = checkPanelCallbacks(res, *def); rc < 0) return rc;
  return createPanel(parent, res, *def);
}

int loadPanel(int parent, const Resource& res, int number) {
  for (const auto& d : res.panels)
    if (panelNumber(res, d.constant) == number) return loadPanel(parent, res, d.constant);
  return UI_ERR_RESOURCE;
}

int newPanel(int parent, std::string_view title, int top, int left, int height, int width) {
  if (parent != 0 && !findPanel(parent)) return UI_ERR_PANEL;
  // The resource is empty and the def has no controls or callback names, so createPanel looks
  // nothing up in it.
  Resource none;
  PanelDef def;
  def.title = title;
  def.top = top;
  def.left = left;
  def.height = height;
  def.width = width;
  return createPanel(parent, none, def);
}

int discardPanel(int panel) {
  State& s = S();
  Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  // Copied because each child's discard erases the child from this list. Children go before their
  // parent.
  const std::vector<int> children = p->children;
  for (int ch : children) discardPanel(ch);
  // Looked up again because the children's discards have run callbacks.
  p = findPanel(panel);
  if (p->menuBar) discardMenuBar(p->menuBar);
  if (Panel* parent = findPanel(p->parent))
    parent->children.erase(std::remove(parent->children.begin(), parent->children.end(), panel),
                           parent->children.end());
  // Each control's callback hears its discard while the panel still stands.
  for (std::size_t i = 0; i < p->controls.size(); ++i) {
    const Control& c = p->controls[i];
    if (c.discarded || !c.callback) continue;
    c.callback(panel, c.id, EVENT_DISCARD, c.callbackData, 0, 0);
    // If the callback discarded this panel, the nested call has already done the rest of the work.
    p = findPanel(panel);
    if (!p) return UI_OK;  // the callback discarded the panel itself
  }
  // The backend hears Discarded while the records still exist, and the erasure follows.
  const bool wasPopup = std::find(s.popups.begin(), s.popups.end(), panel) != s.popups.end();
  s.popups.erase(std::remove(s.popups.begin(), s.popups.end(), panel), s.popups.end());
  notifyPanel(panel, Change::Discarded);
  // Only live timers were counted, so only those are subtracted.
  for (const Control& c : p->controls)
    if (c.kind == Kind::Timer && !c.discarded) --s.timerControls;
  // Clearing the slot makes findPanel reject this handle. Handles are not reused, because
  // nextPanel only increases.
  s.byHandle[static_cast<std::size_t>(panel)] = nullptr;
  s.panels.erase(panel);
  s.order.erase(std::remove(s.order.begin(), s.order.end(), panel), s.order.end());
  if (wasPopup) s.backend->popupStackChanged();
  return UI_OK;
}

int displayPanel(int panel) {
  Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  p->displayed = true;
  // The backend is notified even when the panel was already displayed.
  notifyPanel(panel, Change::Shown);
  return UI_OK;
}

int hidePanel(int panel) {
  Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  p->displayed = false;
  notifyPanel(panel, Change::Hidden);
  return UI_OK;
}

bool panelShown(int panel) {
  // A panel counts as shown only if it and every ancestor up to a top-level panel are displayed. A
  // missing parent in the chain gives false.
  for (Panel* p = findPanel(panel); p; p = findPanel(p->parent)) {
    if (!p->displayed) return false;
    if (p->parent == 0) return true;
  }
  return false;
}

int setPanelAttribute(int panel, int attr, const Value& v) {
  Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  switch (attr) {
    case ATTR_TITLE:
      if (isNumber(v)) return UI_ERR_VALUE;
      p->attrs[attr] = v;
      notifyPanel(panel, Change::Title);
      return UI_OK;
    // Geometry goes through setPanelPos and setPanelSize so that the panel callback hears it. A
    // string value reads as 0.
    case ATTR_TOP: return setPanelPos(panel, static_cast<int>(asDouble(v)), p->left);
    case ATTR_LEFT: return setPanelPos(panel, p->top, static_cast<int>(asDouble(v)));
    case ATTR_HEIGHT: return setPanelSize(panel, static_cast<int>(asDouble(v)), p->width);
    case ATTR_WIDTH: return setPanelSize(panel, p->height, static_cast<int>(asDouble(v)));
    case ATTR_VISIBLE: return asDouble(v) != 0 ? displayPanel(panel) : hidePanel(panel);
    case ATTR_MENU_HEIGHT:
    // Both are read-only here: menu height follows the menu bar, and the parent is fixed when the
    // panel is created.
    case ATTR_PANEL_PARENT: return UI_ERR_ATTRIBUTE;
    case ATTR_FLOATING:
      if (!isNumber(v)) return UI_ERR_VALUE;
      // Only a child panel floats inside a parent; a floating window has no
      // close box.
      if (p->parent == 0 && asDouble(v) != 0) return UI_ERR_ATTRIBUTE;
      p->attrs[attr] = asDouble(v) != 0 ? 1 : 0;
      if (asDouble(v) != 0) p->attrs[ATTR_CLOSE_ITEM_VISIBLE] = 0;
      notifyPanel(panel, Change::Attribute);
      return UI_OK;
    default:
      // Other attributes are stored as given, with no type check.
      p->attrs[attr] = v;
      notifyPanel(panel, Change::Attribute);
      return UI_OK;
  }
}

int getPanelAttribute(int panel, int attr, Value& v) {
  Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  switch (attr) {
    // Geometry, visibility and parent come from panel fields, not from attrs.
    case ATTR_TOP: v = p->top; return UI_OK;
    case ATTR_LEFT: v = p->left; return UI_OK;
    case ATTR_HEIGHT: v = p->height; return UI_OK;
    case ATTR_WIDTH: v = p->width; return UI_OK;
    case ATTR_VISIBLE: v = p->displayed ? 1 : 0; return UI_OK;
    case ATTR_PANEL_PARENT: v = p->parent; return UI_OK;
    default: {
      auto it = p->attrs.find(attr);
      if (it == p->attrs.end()) return UI_ERR_ATTRIBUTE;
      v = it->second;
      return UI_OK;
    }
  }
}

int getPanelAttribute(int panel, int attr, int& v) {
  Value val;
  if (int rc = getPanelAttribute(panel, attr, val); rc < 0) return rc;
  if (!isNumber(val)) return UI_ERR_VALUE;
  v = static_cast<int>(asDouble(val));
  return UI_OK;
}

int getPanelAttribute(int panel, int attr, std::string& v) {
  Value val;
  if (int rc = getPanelAttribute(panel, attr, val); rc < 0) return rc;
  if (isNumber(val)) return UI_ERR_VALUE;
  v = std::get<std::string>(val);
  return UI_OK;
}

namespace {

// The moves and sizes of both setPanelPos and setPanelSize, on the record
// of the panel, already found; heard false: no callback hears them.
inline int movePanel(Panel& p, int panel, int top, int left, bool heard = true) {
  // An unchanged position sends no notification and calls no callback.
  if (p.top == top && p.left == left) return UI_OK;
  p.top = top;
  p.left = left;
  // The callback installed now hears the change at once.
  const PanelCallback cb = heard ? p.callback : nullptr;
  void* data = p.callbackData;
  notifyPanel(panel, Change::Geometry);
  if (cb) cb(panel, EVENT_PANEL_MOVE, data, 0, 0);
  return UI_OK;
}

inline int sizePanel(Panel& p, int panel, int height, int width, bool heard = true) {
  // Negative sizes are refused before the comparison.
  if (height < 0 || width < 0) return UI_ERR_VALUE;
  if (p.height == height && p.width == width) return UI_OK;
  p.height = height;
  p.width = width;
  const PanelCallback cb = heard ? p.callback : nullptr;
  void* data = p.callbackData;
  notifyPanel(panel, Change::Geometry);
  if (cb) cb(panel, EVENT_PANEL_SIZE, data, 0, 0);
  return UI_OK;
}

}  // namespace

int setPanelPos(int panel, int top, int left) {
  Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  return movePanel(*p, panel, top, left);
}

int setPanelSize(int panel, int height, int width) {
  Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  return sizePanel(*p, panel, height, width);
}

int setPanelPos(Panel& p, int top, int left) { return movePanel(p, p.handle, top, left); }
int setPanelSize(Panel& p, int height, int width) { return sizePanel(p, p.handle, height, width); }

int setPanelPosQuietly(int panel, int top, int left) {
  Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  // The quiet variants still notify the backend, but the panel callback does not hear them.
  return movePanel(*p, panel, top, left, false);
}

int setPanelSizeQuietly(int panel, int height, int width) {
  Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  return sizePanel(*p, panel, height, width, false);
}

int setPanelGeometryQuietly(int panel, int top, int left, int height, int width, PanelGeometry* before) {
  Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  // The snapshot is written before the size check, so even a refused call reports the old
  // geometry.
  if (before) *before = {p->top, p->left, p->height, p->width, p->displayed};
  if (height < 0 || width < 0) return UI_ERR_VALUE;
  if (p->top == top && p->left == left && p->height == height && p->width == width) return UI_OK;
  // All four fields change under one notification, and no callback hears it.
  p->top = top, p->left = left, p->height = height, p->width = width;
  notifyPanel(panel, Change::Geometry);
  return UI_OK;
}

int getPanelGeometry(int panel, PanelGeometry& g) {
  const Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  g = {p->top, p->left, p->height, p->width, p->displayed};
  return UI_OK;
}

int panelContentHeight(int panel) {
  const Panel* p = findPanel(panel);
  if (!p) return 0;
  int lowest = 0;
  // Ignores timers, hidden controls and discarded controls. Example: visible bottoms at 40 and 100
  // give 100 + kPanelContentMargin. No bottom above 0 gives 0.
  for (const Control& c : p->controls)
    if (!c.discarded && c.kind != Kind::Timer && c.intAttr(ATTR_VISIBLE, 1) != 0)
      lowest = std::max(lowest, c.intAttr(ATTR_TOP) + c.intAttr(ATTR_HEIGHT));
  return lowest > 0 ? lowest + kPanelContentMargin : 0;
}

bool panelExists(int panel) { return findPanel(panel) != nullptr; }

int getChildPanels(int panel, std::vector<int>& children) {
  const Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  children = p->children;
  return UI_OK;
}

int installPanelCallback(int panel, PanelCallback cb, void* data) {
  Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  p->callback = cb;
  p->callbackData = data;
  return UI_OK;
}

PanelCallback panelCallback(int panel) {
  Panel* p = findPanel(panel);
  return p ? p->callback : nullptr;
}

void* panelCallbackData(int panel) {
  Panel* p = findPanel(panel);
  return p ? p->callbackData : nullptr;
}

bool panelCallbackIs(int panel, PanelCallback cb, const void* data) {
  const Panel* p = findPanel(panel);
  // True only when both the function and its data match.
  return p && p->callback == cb && p->callbackData == data;
}

std::string panelConstant(int panel) {
  Panel* p = findPanel(panel);
  return p ? p->constant : std::string();
}

// ---- controls ----

int ctrlId(int panel, std::string_view constant) {
  Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  // Returns the first control in order whose constant matches.
  for (const auto& c : p->controls)
    if (c.constant == constant) return c.id;
  return UI_ERR_CONTROL;
}

int setCtrlVal(int panel, int ctrl, const Value& v) {
  LOCATE(panel, ctrl);
  // TextMessage is accepted even though holdsValue excludes it, and coerce treats it as text.
  if (!c->holdsValue() && c->kind != Kind::TextMessage) return UI_ERR_VALUE;
  return store(*p, *c, v);
}

int getCtrlVal(int panel, int ctrl, Value& v) {
  LOCATE(panel, ctrl);
  // Joins the lines with '\n'. A '\r' removed when the text was stored does not come back.
  // Example: lines "a" and "b" give "a\nb".
  if (c->kind == Kind::TextBox) {
    std::string all;
    for (std::size_t i = 0; i < c->lines.size(); ++i) {
      if (i) all += '\n';
      all += c->lines[i];
    }
    v = std::move(all);
    return UI_OK;
  }
  // A list with nothing chosen gives UI_ERR_INDEX instead of a value.
  if (choosesItem(*c) && c->intAttr(ATTR_CTRL_INDEX, -1) < 0) return UI_ERR_INDEX;
  v = c->value;
  return UI_OK;
}

int getCtrlVal(int panel, int ctrl, int& v) {
  Value val;
  if (int rc = getCtrlVal(panel, ctrl, val); rc < 0) return rc;
  if (!isNumber(val)) return UI_ERR_VALUE;
  // A double value is truncated toward zero.
  v = static_cast<int>(asDouble(val));
  return UI_OK;
}

int getCtrlVal(int panel, int ctrl, double& v) {
  Value val;
  if (int rc = getCtrlVal(panel, ctrl, val); rc < 0) return rc;
  if (!isNumber(val)) return UI_ERR_VALUE;
  v = asDouble(val);
  return UI_OK;
}

int getCtrlVal(int panel, int ctrl, std::string& v) {
  Value val;
  if (int rc = getCtrlVal(panel, ctrl, val); rc < 0) return rc;
  if (isNumber(val)) return UI_ERR_VALUE;
  v = std::get<std::string>(val);
  return UI_OK;
}

int defaultCtrl(int panel, int ctrl) {
  LOCATE(panel, ctrl);
  // A text box is emptied. A list goes back to its first item rather than to defaultValue, and an
  // empty list is left alone. Every other kind stores defaultValue under the usual notification
  // rules.
  if (c->kind == Kind::TextBox) return resetTextBox(panel, ctrl, "");
  if (isList(c->kind)) return c->items.empty() ? UI_OK : setCtrlIndex(panel, ctrl, 0);
  return store(*p, *c, c->defaultValue);
}

int defaultPanel(int panel) {
  Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  // Text boxes, trees and tabs are left as they are, and each defaultCtrl error is ignored.
  for (const auto& c : p->controls)
    if (c.holdsValue() && c.kind != Kind::TextBox && c.kind != Kind::Tree && c.kind != Kind::Tab)
      defaultCtrl(panel, c.id);
  return UI_OK;
}

int setCtrlAttribute(int panel, int ctrl, int attr, const Value& v) {
  LOCATE(panel, ctrl);
  if (isGraphAttr(attr)) {
    if (int rc = setGraphAttr(*c, attr, v); rc < 0) return rc;
    notifyCtrl(panel, ctrl, Change::Attribute);
    return UI_OK;
  }
  switch (attr) {
    // Read-only: the data type is fixed, and getCtrlAttribute computes both line counts.
    case ATTR_DATA_TYPE:
    case ATTR_VISIBLE_LINES:
    case ATTR_TOTAL_LINES: return UI_ERR_ATTRIBUTE;
    case ATTR_CTRL_INDEX: return setCtrlIndex(panel, ctrl, static_cast<int>(asDouble(v)));
    case ATTR_MIN_VALUE:
    case ATTR_MAX_VALUE: {
      if (!isNumeric(c->kind)) return UI_ERR_ATTRIBUTE;
      if (!isNumber(v)) return UI_ERR_VALUE;
      c->attrs[attr] = v;
      // The value stays inside the new range.
      Value out;
      // Example: with value 50, setting max to 20 makes the value 20. If coerce fails, the value
      // stays as it was, yet Value is still notified.
      if (coerce(*c, c->value, out) == UI_OK) c->value = out;
      notifyCtrl(panel, ctrl, Change::Value);
      return UI_OK;
    }
    case ATTR_SHOW_DIG_DISP:
      if (!isNumeric(c->kind)) return UI_ERR_ATTRIBUTE;
      if (!isNumber(v)) return UI_ERR_VALUE;
      // Stored only as 0 or 1.
      c->attrs[attr] = asDouble(v) != 0 ? 1 : 0;
      notifyCtrl(panel, ctrl, Change::Attribute);
      return UI_OK;
    case ATTR_FIRST_VISIBLE_LINE: {
      if (c->kind != Kind::TextBox) return UI_ERR_ATTRIBUTE;
      const int n = static_cast<int>(c->lines.size());
      c->attrs[attr] = std::clamp(static_cast<int>(asDouble(v)), 0, std::max(0, n - 1));
      notifyCtrl(panel, ctrl, Change::Lines);
      return UI_OK;
    }
    case ATTR_INTERVAL:
      // Accepted only for timers and only when positive. It restarts the countdown from now, and
      // the backend is not told.
      if (c->kind != Kind::Timer || !isNumber(v) || asDouble(v) <= 0) return UI_ERR_VALUE;
      c->attrs[attr] = asDouble(v);
      c->nextTick = util::timer() + asDouble(v);
      return UI_OK;
    case ATTR_ENABLED:
      c->attrs[attr] = asDouble(v) != 0 ? 1 : 0;
      // Any control may take this attribute. On a timer it restarts the countdown for a full
      // interval.
      if (c->kind == Kind::Timer) c->nextTick = util::timer() + c->doubleAttr(ATTR_INTERVAL, 1.0);
      return UI_OK;
    default: {
      // An attribute set to what it holds already leaves the view as it is.
      auto it = c->attrs.find(attr);
      if (it != c->attrs.end() && identical(it->second, v)) return UI_OK;
      c->attrs[attr] = v;
      notifyCtrl(panel, ctrl, Change::Attribute);
      return UI_OK;
    }
  }
}

int getCtrlAttribute(int panel, int ctrl, int attr, Value& v) {
  LOCATE(panel, ctrl);
  (void)p;
  if (isGraphAttr(attr)) return getGraphAttr(*c, attr, v);
  switch (attr) {
    case ATTR_VISIBLE_LINES:
      if (c->kind != Kind::TextBox) return UI_ERR_ATTRIBUTE;
      v = visibleLines(*c);
      return UI_OK;
    case ATTR_TOTAL_LINES:
      if (c->kind != Kind::TextBox) return UI_ERR_ATTRIBUTE;
      v = static_cast<int>(c->lines.size());
      return UI_OK;
    default: {
      auto it = c->attrs.find(attr);
      if (it == c->attrs.end()) return UI_ERR_ATTRIBUTE;
      v = it->second;
      return UI_OK;
    }
  }
}

int getCtrlAttribute(int panel, int ctrl, int attr, int& v) {
  Value val;
  if (int rc = getCtrlAttribute(panel, ctrl, attr, val); rc < 0) return rc;
  if (!isNumber(val)) return UI_ERR_VALUE;
  v = static_cast<int>(asDouble(val));
  return UI_OK;
}

int getCtrlAttribute(int panel, int ctrl, int attr, double& v) {
  Value val;
  if (int rc = getCtrlAttribute(panel, ctrl, attr, val); rc < 0) return rc;
  if (!isNumber(val)) return UI_ERR_VALUE;
  v = asDouble(val);
  return UI_OK;
}

int getCtrlAttribute(int panel, int ctrl, int attr, std::string& v) {
  Value val;
  if (int rc = getCtrlAttribute(panel, ctrl, attr, val); rc < 0) return rc;
  if (isNumber(val)) return UI_ERR_VALUE;
  v = std::get<std::string>(val);
  return UI_OK;
}

int newCtrl(int panel, Kind kind, std::string_view label, int top, int left, int width, int height) {
  Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  Control c;
  // The next slot, consistent with the id − 2 indexing in Panel::control.
  c.id = static_cast<int>(p->controls.size()) + 2;
  c.kind = kind;
  // New controls are never typed double. Non-text kinds keep a default-constructed value.
  c.type = isText(kind) ? VAL_STRING : VAL_INTEGER;
  setDefaults(c);
  c.attrs[ATTR_LABEL_TEXT] = std::string(label);
  c.attrs[ATTR_DATA_TYPE] = static_cast<int>(c.type);
  c.attrs[ATTR_TOP] = top;
  c.attrs[ATTR_LEFT] = left;
  c.attrs[ATTR_WIDTH] = width;
  c.attrs[ATTR_HEIGHT] = height;
  if (isText(kind)) c.value = std::string();
  if (kind == Kind::Timer) {
    c.nextTick = util::timer() + c.doubleAttr(ATTR_INTERVAL, 1.0);
    ++S().timerControls;
  }
  c.defaultValue = c.value;
  const int id = c.id;
  p->controls.push_back(std::move(c));
  notifyCtrl(panel, id, Change::Created);
  return id;
}

int duplicateCtrl(int srcPanel, int ctrl, int destPanel, std::string_view label, int top, int left) {
  LOCATE(srcPanel, ctrl);
  (void)p;
  Panel* dest = findPanel(destPanel);
  if (!dest) return UI_ERR_PANEL;
  // The copy keeps the value, items, callback and size. Only its id, label and position change.
  Control copy = *c;
  copy.id = static_cast<int>(dest->controls.size()) + 2;
  copy.attrs[ATTR_LABEL_TEXT] = std::string(label);
  copy.attrs[ATTR_TOP] = top;
  copy.attrs[ATTR_LEFT] = left;
  if (copy.kind == Kind::Tab) copy.pages.clear();  // pages belong to the original
  // A copied timer keeps the source's nextTick and counts as one more live timer.
  if (copy.kind == Kind::Timer) ++S().timerControls;
  const int id = copy.id;
  dest->controls.push_back(std::move(copy));
  notifyCtrl(destPanel, id, Change::Created);
  return id;
}

void notePointer(int panel, int x, int y) {
  // Records the pointer's last position and the panel it was over, which getRelativeMouseState
  // reads.
  State::Pointer& p = S().pointer;
  p.panel = panel;
  p.x = x;
  p.y = y;
}

int getRelativeMouseState(int panel, int ctrl, int& x, int& y) {
  Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  int left = 0, top = 0;
  // With ctrl > 0 the result is relative to the control's left and top. Otherwise it stays in
  // panel coordinates. Example: pointer at (120, 80) and control left 100, top 50 give (20, 30).
  if (ctrl > 0) {
    Control* c = p->control(ctrl);
    if (!c) return UI_ERR_CONTROL;
    left = c->intAttr(ATTR_LEFT);
    top = c->intAttr(ATTR_TOP);
  }
  State::Pointer& seen = S().pointer;
  // The read is counted even when the pointer was last seen over another panel, which then gives
  // UI_ERR_STATE.
  ++seen.reads;
  if (seen.panel != panel) return UI_ERR_STATE;
  x = seen.x - left;
  y = seen.y - top;
  return UI_OK;
}

int getRelativeMouseState(int panel, int ctrl, int& x, int& y, int& left, int& right, int& keys) {
  if (int rc = getRelativeMouseState(panel, ctrl, x, y); rc < 0) return rc;
  const State::Pointer& seen = S().pointer;
  // Bit 0 of buttons is the left button and bit 1 the right.
  left = seen.buttons & 1 ? 1 : 0;
  right = seen.buttons & 2 ? 1 : 0;
  keys = seen.keys;
  return UI_OK;
}

int installCtrlCallback(int panel, int ctrl, CtrlCallback cb, void* data) {
  LOCATE(panel, ctrl);
  (void)p;
  c->callback = cb;
  c->callbackData = data;
  return UI_OK;
}

void* ctrlCallbackData(int panel, int ctrl) {
  Panel* p = findPanel(panel);
  Control* c = p ? p->control(ctrl) : nullptr;
  return c ? c->callbackData : nullptr;
}

CtrlCallback ctrlCallback(int panel, int ctrl) {
  Panel* p = findPanel(panel);
  Control* c = p ? p->control(ctrl) : nullptr;
  return c ? c->callback : nullptr;
}

std::string ctrlConstant(int panel, int ctrl) {
  Panel* p = findPanel(panel);
  Control* c = p ? p->control(ctrl) : nullptr;
  return c ? c->constant : std::string();
}

int setActiveCtrl(int panel, int ctrl) {
  LOCATE(panel, ctrl);
  (void)c;
  // Any existing control can become active, with no visibility or dimming check.
  p->activeCtrl = ctrl;
  notifyCtrl(panel, ctrl, Change::Focus);
  return UI_OK;
}

int getActiveCtrl(int panel) {
  Panel* p = findPanel(panel);
  return p ? p->activeCtrl : UI_ERR_PANEL;
}

}  // namespace ui
