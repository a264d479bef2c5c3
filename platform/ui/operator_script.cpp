// Parses operator scripts into expectations and scripted actions.
#include "ui/operator_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "ui/table.h"
#include "util/files.h"

namespace ui::headless {

namespace {

std::string trim(std::string s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Splits off the first blank-delimited word.
std::string word(std::string& rest) {
  rest = trim(rest);
  const auto sp = rest.find_first_of(" \t");
  std::string w = rest.substr(0, sp);
  rest = sp == std::string::npos ? std::string() : trim(rest.substr(sp));
  return w;
}

bool toInt(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

Value toValue(const std::string& s) {
  int i;
  if (toInt(s, i)) return i;
  double d;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  if (ec == std::errc() && p == s.data() + s.size() && !s.empty()) return d;
  return s;
}

bool isNumberValue(const Value& v) { return !std::holds_alternative<std::string>(v); }
double numberOf(const Value& v) {
  if (const int* i = std::get_if<int>(&v)) return *i;
  return std::get<double>(v);
}

// "\t" and "\n" in a script text stand for a tab and a line break.
std::string unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 't' || s[i + 1] == 'n')) {
      out += s[++i] == 't' ? '\t' : '\n';
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string valueText(const Value& v) {
  if (const int* i = std::get_if<int>(&v)) return std::to_string(*i);
  if (const double* d = std::get_if<double>(&v)) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", *d);
    return buf;
  }
  return std::get<std::string>(v);
}

// A point of a graph's plot area along one axis: pixels, or a percentage
// of the area's width or height ("50%").
struct Coordinate {
  double value = 0;
  bool percent = false;
  double pixels(int size) const { return percent ? value / 100.0 * size : value; }
};
bool parseCoordinate(const std::string& text, Coordinate& out) {
  std::string number = text;
  out.percent = !number.empty() && number.back() == '%';
  if (out.percent) number.pop_back();
  auto [p, ec] = std::from_chars(number.data(), number.data() + number.size(), out.value);
  return !number.empty() && ec == std::errc() && p == number.data() + number.size() && std::isfinite(out.value);
}

// Runs of blanks as one blank.
std::string normalSpaces(const std::string& s) {
  std::string out;
  for (char ch : s) {
    const bool blank = ch == ' ' || ch == '\t';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : ch;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Resolved when the action runs: panels may not exist when the script loads.
// "NAME:n" (or "NAME@n") is the n-th live panel loaded from the constant
// NAME, in the order they were loaded (the windows of a second instance of a
// plug-in); "CONST:n" the n-th control of the panel with that constant
// (Operator::panel, Operator::ctrl).
int panelOf(Operator& op, const std::string& name) { return op.panel(name); }

// Attributes a script can check, by the name it uses.
struct NamedAttr {
  const char* name;
  int attr;
  bool colour;
};
constexpr NamedAttr kPanelAttrs[] = {{"title", ATTR_TITLE, false}, {"top", ATTR_TOP, false},
                                     {"left", ATTR_LEFT, false},   {"height", ATTR_HEIGHT, false},
                                     {"width", ATTR_WIDTH, false}};
constexpr NamedAttr kCtrlAttrs[] = {
    {"label", ATTR_LABEL_TEXT, false}, {"dimmed", ATTR_DIMMED, false}, {"visible", ATTR_VISIBLE, false},
    {"color", ATTR_BACK_COLOR, true},  {"textcolor", ATTR_TEXT_COLOR, true}, {"top", ATTR_TOP, false},
    {"left", ATTR_LEFT, false},        {"width", ATTR_WIDTH, false},   {"height", ATTR_HEIGHT, false},
    {"labelcolor", ATTR_LABEL_COLOR, true}, {"oncolor", ATTR_ON_COLOR, true}, {"offcolor", ATTR_OFF_COLOR, true},
    {"digdisp", ATTR_SHOW_DIG_DISP, false}};

template <std::size_t N>
const NamedAttr* findAttr(const NamedAttr (&table)[N], const std::string& name) {
  for (const NamedAttr& a : table)
    if (name == a.name) return &a;
  return nullptr;
}

// A colour reads as 0xRRGGBB, everything else as its value.
std::string attrText(const Value& v, bool colour) {
  if (const int* i = std::get_if<int>(&v); i && colour) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%06X", unsigned(*i) & 0xFFFFFFu);
    return buf;
  }
  return valueText(v);
}

// "NAME:n" (or "NAME@n") is the n-th live menu bar loaded from the constant
// NAME (the pull-down of the n-th toolbar item that loads it); "NAME" the
// first.
int menuBarOf(const std::string& name) {
  const std::size_t at = name.find_last_of(":@");
  int n = 1;
  if (at != std::string::npos && (!toInt(name.substr(at + 1), n) || n < 1)) return UI_ERR_MENU;
  const std::string constant = name.substr(0, at);
  for (int h : menuBarHandles())
    if (findMenuBar(h)->constant == constant && --n == 0) return h;
  return UI_ERR_MENU;
}

// An item of a menu bar by its resource constant, or (an item made at run
// time has none) by its label or the label's part before its first colon
// ("C2" for "C2: <its source>").
int menuItemOf(int menuBar, const std::string& name) {
  const int id = menuItemId(menuBar, name);
  if (id > 0) return id;
  if (const MenuBar* bar = findMenuBar(menuBar))
    for (const auto& n : bar->nodes)
      if (n.constant.empty() && !n.isMenu && !n.separator &&
          (n.label == name || n.label.substr(0, n.label.find(':')) == name))
        return n.id;
  return id;
}

// An entry of a pull-down by its label, or the label's part before its
// first colon (blanks around either do not count).
int pulldownEntryOf(int menuBar, const std::string& label) {
  if (const MenuBar* bar = findMenuBar(menuBar))
    for (const auto& n : bar->nodes)
      if (!n.isMenu && !n.separator &&
          (trim(n.label) == label || trim(n.label.substr(0, n.label.find(':'))) == label))
        return n.id;
  return UI_ERR_MENU;
}

// The toolbar items of a window with this tool tip, in the order of its
// strips (depth first over its child panels) and of the items in a strip.
void toolItems(int panel, const std::string& tip, std::vector<std::pair<int, int>>& out) {
  Panel* p = findPanel(panel);
  if (!p) return;
  const auto strip = p->attrs.find(ATTR_TOOLBAR_STRIP);
  if (strip != p->attrs.end() && std::holds_alternative<int>(strip->second) && std::get<int>(strip->second) != 0)
    for (const Control& c : p->controls)
      if (c.stringAttr(ATTR_TOOLTIP_TEXT) == tip) out.emplace_back(panel, c.id);
  const std::vector<int> children = p->children;
  for (int ch : children) toolItems(ch, tip, out);
}

// A field a person types into.
bool isField(const Control& c) { return c.kind == Kind::String || c.kind == Kind::TextBox || c.kind == Kind::Numeric; }

// What a person meets at the middle of a toolbar item: the box laid over
// it (the last shown child panel of the strip that covers that point, its
// first control that holds a value, or the last control of the strip made
// after the item that covers it), else the item itself.
std::pair<int, int> boxOver(int panel, int ctrl) {
  Panel* p = findPanel(panel);
  const Control* item = p ? p->control(ctrl) : nullptr;
  if (!item) return {panel, ctrl};
  const int x = item->intAttr(ATTR_LEFT) + item->intAttr(ATTR_WIDTH) / 2;
  const int y = item->intAttr(ATTR_TOP) + item->intAttr(ATTR_HEIGHT) / 2;
  auto covers = [&](int top, int left, int height, int width) {
    return x >= left && x < left + width && y >= top && y < top + height;
  };
  auto holdsValue = [](const Control& c) {
    return c.kind == Kind::Numeric || c.kind == Kind::Ring || c.kind == Kind::String || c.kind == Kind::TextBox ||
           c.kind == Kind::ListBox;
  };
  std::pair<int, int> found{panel, ctrl};
  for (const Control& c : p->controls)
    if (c.id > ctrl && !c.discarded && c.intAttr(ATTR_VISIBLE, 1) && holdsValue(c) &&
        covers(c.intAttr(ATTR_TOP), c.intAttr(ATTR_LEFT), c.intAttr(ATTR_HEIGHT), c.intAttr(ATTR_WIDTH)))
      found = {panel, c.id};
  for (int child : p->children) {
    Panel* box = findPanel(child);
    if (!box || !box->displayed || !covers(box->top, box->left, box->height, box->width)) continue;
    for (const Control& c : box->controls)
      if (!c.discarded && holdsValue(c)) {
        found = {child, c.id};
        break;
      }
  }
  return found;
}

// The text a person reads in a value control: a ring's or list's chosen
// item by its label, a number as "%g", a text as it is.
std::string shownValue(int panel, int ctrl) {
  const Control* c = findPanel(panel)->control(ctrl);
  if (c->kind == Kind::Ring || c->kind == Kind::ListBox) {
    int index = -1;
    std::string label;
    if (getCtrlIndex(panel, ctrl, index) >= 0 && index >= 0 && getLabelFromIndex(panel, ctrl, index, label) >= 0)
      return trim(label);
    return "";
  }
  return valueText(c->value);
}

// The operator gives a value control the text: a ring or list the item of
// that label (blanks around it do not count), a number box the number, a
// text field the text.
bool typeInto(Operator& op, int panel, int ctrl, const std::string& text) {
  const Control* c = findPanel(panel)->control(ctrl);
  if (c->kind == Kind::Ring || c->kind == Kind::ListBox) {
    for (std::size_t i = 0; i < c->items.size(); ++i)
      if (trim(c->items[i].label) == text) return op.choose(panel, ctrl, int(i));
    return op.choose(panel, ctrl, -1);
  }
  if (c->kind == Kind::Numeric) return op.edit(panel, ctrl, toValue(text));
  return op.edit(panel, ctrl, text);
}

// What the operator sees of a toolbar item.
std::string toolState(int panel, int ctrl) {
  Control* c = findPanel(panel)->control(ctrl);
  if (!panelShown(panel) || !c->intAttr(ATTR_VISIBLE, 1)) return "hidden";
  if (c->intAttr(ATTR_DIMMED)) return "dimmed";
  if (c->kind == Kind::ToggleButton) {
    const int* on = std::get_if<int>(&c->value);
    return on && *on ? "on" : "off";
  }
  return "shown";
}

// A refused scripted action means the script and the program disagree.
void reportRefusal(Operator& op, const std::string& action) {
  op.reportFailure("scripted action refused: " + action + " (" + op.lastRefusal() + ")");
}

// The panel and the control every control verb starts with.
bool panelAndControl(const std::string& verb, std::string& rest, std::string& panel, std::string& ctrl,
                     std::string& why) {
  panel = word(rest);
  ctrl = word(rest);
  if (panel.empty() || ctrl.empty()) return why = verb + " needs a panel and a control", false;
  return true;
}

// press|click PANEL CONTROL
bool parsePress(Operator& op, const std::string& verb, std::string& rest, const std::string& line,
                std::function<void()>& action, std::string& why) {
  std::string panel, ctrl;
  if (!panelAndControl(verb, rest, panel, ctrl, why)) return false;
  if (!rest.empty()) return why = verb + " takes a panel and a control only", false;
  const bool click = verb == "click";
  action = [&op, panel, ctrl, click, line] {
    const int p = panelOf(op, panel);
    const int c = op.ctrl(p, ctrl);
    if (!(click ? op.click(p, c) : op.press(p, c))) reportRefusal(op, line);
  };
  return true;
}

// edit PANEL CONTROL value, or edit PANEL CONTROL <file
bool parseEdit(Operator& op, const std::string& verb, std::string& rest, const std::string& line,
               std::function<void()>& action, std::string& why) {
  std::string panel, ctrl;
  if (!panelAndControl(verb, rest, panel, ctrl, why)) return false;
  if (rest.empty()) return why = "edit needs a value", false;
  if (rest[0] == '<') {
    // The value is what the file shows when the action runs (an outside
    // instrument's reading).
    const std::string path = trim(rest.substr(1));
    if (path.empty()) return why = "edit <file needs a file name", false;
    action = [&op, panel, ctrl, path, line] {
      const std::optional<std::string> text = util::readFile(path);
      if (!text) return op.reportFailure("scripted action failed: " + line + " (cannot read " + path + ")");
      const int p = panelOf(op, panel);
      if (!op.edit(p, op.ctrl(p, ctrl), toValue(trim(*text)))) reportRefusal(op, line);
    };
    return true;
  }
  const Value v = toValue(rest);
  action = [&op, panel, ctrl, v, line] {
    const int p = panelOf(op, panel);
    if (!op.edit(p, op.ctrl(p, ctrl), v)) reportRefusal(op, line);
  };
  return true;
}

// choose PANEL CONTROL index
bool parseChoose(Operator& op, const std::string& verb, std::string& rest, const std::string& line,
                 std::function<void()>& action, std::string& why) {
  std::string panel, ctrl;
  if (!panelAndControl(verb, rest, panel, ctrl, why)) return false;
  int index;
  if (!toInt(rest, index)) return why = "choose needs an index", false;
  action = [&op, panel, ctrl, index, line] {
    const int p = panelOf(op, panel);
    if (!op.choose(p, op.ctrl(p, ctrl), index)) reportRefusal(op, line);
  };
  return true;
}

// tick PANEL CONTROL item on|off
bool parseTick(Operator& op, const std::string& verb, std::string& rest, const std::string& line,
               std::function<void()>& action, std::string& why) {
  std::string panel, ctrl;
  if (!panelAndControl(verb, rest, panel, ctrl, why)) return false;
  int item;
  const std::string itemText = word(rest), state = word(rest);
  if (!toInt(itemText, item) || (state != "on" && state != "off") || !rest.empty())
    return why = "tick needs an item index and on or off", false;
  const bool on = state == "on";
  action = [&op, panel, ctrl, item, on, line] {
    const int p = panelOf(op, panel);
    if (!op.tick(p, op.ctrl(p, ctrl), item, on)) reportRefusal(op, line);
  };
  return true;
}

// check tool WINDOW tooltip = hidden|dimmed|shown|on|off: the first
// item of the window with that tip
bool parseCheckTool(Operator& op, std::string& probe, const std::string& line, std::function<void()>& action,
                    std::string& why) {
  const std::string window = word(probe);
  if (const auto arrowAt = probe.find(" => "); arrowAt != std::string::npos) {
    // check tool WINDOW tooltip => text: what the first shown item with
    // that tip shows: the value of the box laid over it or of the
    // field, or a text button's text
    const std::string tip = unescape(trim(probe.substr(0, arrowAt)));
    const std::string expected = unescape(trim(probe.substr(arrowAt + 4)));
    if (window.empty() || tip.empty()) return why = "check tool needs a window, a tool tip and => text", false;
    action = [&op, window, tip, expected, line] {
      std::vector<std::pair<int, int>> items;
      toolItems(panelOf(op, window), tip, items);
      // A box laid over an item comes first, then a field, then a
      // text button (a label of the same tip stands beside a box).
      std::string found = "no shown item with that tip that shows a value";
      int best = 0;
      for (const auto& [p, c] : items) {
        if (toolState(p, c) == "hidden") continue;
        const Control* ctl = findPanel(p)->control(c);
        const auto [bp, bc] = boxOver(p, c);
        const bool field = isField(*ctl);
        const bool textButton = ctl->kind == Kind::CommandButton && !ctl->stringAttr(ATTR_LABEL_TEXT).empty();
        const int rank = (bp != p || bc != c) ? 3 : field ? 2 : textButton ? 1 : 0;
        if (rank <= best) continue;
        best = rank;
        found = rank == 3   ? shownValue(bp, bc)
                : rank == 2 ? shownValue(p, c)
                            : trim(ctl->stringAttr(ATTR_LABEL_TEXT));
      }
      if (found != expected) op.reportFailure("scripted check failed: " + line + " (found \"" + found + "\")");
    };
    return true;
  }
  const auto eq = probe.rfind(" = ");
  if (window.empty() || eq == std::string::npos)
    return why = "check tool needs a window, a tool tip and = hidden|dimmed|shown|on|off", false;
  const std::string tip = unescape(trim(probe.substr(0, eq)));
  const std::string expected = trim(probe.substr(eq + 3));
  if (expected != "hidden" && expected != "dimmed" && expected != "shown" && expected != "on" && expected != "off")
    return why = "check tool needs = hidden|dimmed|shown|on|off", false;
  action = [&op, window, tip, expected, line] {
    std::vector<std::pair<int, int>> items;
    toolItems(panelOf(op, window), tip, items);
    const std::string found = items.empty() ? "no such item" : toolState(items[0].first, items[0].second);
    // A toggle that is shown reads on or off; "shown" accepts either.
    const bool ok = found == expected || (expected == "shown" && (found == "on" || found == "off"));
    if (!ok) op.reportFailure("scripted check failed: " + line + " (found " + found + ")");
  };
  return true;
}

// check menu BAR ITEM :checked = 0|1
bool parseCheckMenu(Operator& op, std::string& probe, const std::string& line, std::function<void()>& action,
                    std::string& why) {
  const std::string bar = word(probe), item = word(probe), attr = word(probe);
  if (bar.empty() || item.empty() || attr != ":checked" || probe.rfind("=", 0) != 0)
    return why = "check menu needs a menu bar, an item and :checked = 0|1", false;
  const std::string expected = trim(probe.substr(1));
  if (expected != "0" && expected != "1") return why = "check menu needs :checked = 0|1", false;
  action = [&op, bar, item, expected, line] {
    const int b = menuBarOf(bar);
    int checked = 0;
    const int rc = b < 0 ? b : getMenuBarAttribute(b, menuItemOf(b, item), ATTR_CHECKED, checked);
    if (rc < 0 || std::to_string(checked) != expected)
      op.reportFailure("scripted check failed: " + line + " (found \"" +
                       (rc < 0 ? std::string(errorText(rc)) : std::to_string(checked)) + "\")");
  };
  return true;
}

// check active PANEL CONTROL: the control that has the panel's keyboard
bool parseCheckActive(Operator& op, std::string& probe, const std::string& line, std::function<void()>& action,
                      std::string& why) {
  const std::string panel = word(probe), ctrl = word(probe);
  if (panel.empty() || ctrl.empty() || !probe.empty())
    return why = "check active needs a panel and a control", false;
  action = [&op, panel, ctrl, line] {
    const int p = panelOf(op, panel);
    const int active = getActiveCtrl(p);
    if (active >= 0 && active == op.ctrl(p, ctrl)) return;
    const Control* c = active > 0 ? findPanel(p)->control(active) : nullptr;
    const std::string found = active < 0 ? errorText(active) : c ? c->constant : "none";
    op.reportFailure("scripted check failed: " + line + " (found " + found + ")");
  };
  return true;
}

// check PANEL GRAPH xrange = min max: the X axis's range, each "%g"
bool parseCheckXRange(Operator& op, const std::string& panel, const std::string& ctrl, std::string& probe2,
                      const std::string& line, std::function<void()>& action, std::string& why) {
  if (probe2.rfind("=", 0) != 0 || panel.empty() || ctrl.empty())
    return why = "check needs PANEL GRAPH xrange = min max", false;
  const std::string expected = trim(probe2.substr(1));
  action = [&op, panel, ctrl, expected, line] {
    const int p = panelOf(op, panel);
    int mode = 0;
    double lo = 0, hi = 0;
    const int rc = getAxisScalingMode(p, op.ctrl(p, ctrl), VAL_XAXIS, mode, lo, hi);
    char found[64];
    std::snprintf(found, sizeof found, "%g %g", lo, hi);
    if (rc < 0 || normalSpaces(expected) != found)
      op.reportFailure("scripted check failed: " + line + " (found \"" + (rc < 0 ? errorText(rc) : found) + "\")");
  };
  return true;
}

// check PANEL GRAPH traces = n: the waveforms and point series drawn
bool parseCheckTraces(Operator& op, const std::string& panel, const std::string& ctrl, std::string& probe2,
                      const std::string& line, std::function<void()>& action, std::string& why) {
  int n = -1;
  if (probe2.rfind("=", 0) != 0 || !toInt(trim(probe2.substr(1)), n) || n < 0 || panel.empty() || ctrl.empty())
    return why = "check needs PANEL GRAPH traces = <count>", false;
  action = [&op, panel, ctrl, n, line] {
    const int p = panelOf(op, panel);
    const Graph* g = graphOf(p, op.ctrl(p, ctrl));
    const long found =
        g ? std::count_if(g->plots.begin(), g->plots.end(),
                          [](const GraphPlot& plot) {
                            return plot.type == GraphPlot::Type::Waveform || plot.type == GraphPlot::Type::Points;
                          })
          : -1;
    if (found != n)
      op.reportFailure("scripted check failed: " + line + " (found " + (g ? std::to_string(found) : "no graph") +
                       ")");
  };
  return true;
}

// check PANEL GRAPH annotation n contains text
bool parseCheckAnnotation(Operator& op, const std::string& panel, const std::string& ctrl, std::string& probe2,
                          const std::string& line, std::function<void()>& action, std::string& why) {
  int n = 0;
  const std::string number = word(probe2), contains = word(probe2);
  if (!toInt(number, n) || n < 1 || contains != "contains" || probe2.empty())
    return why = "check needs PANEL GRAPH annotation <n> contains <text>", false;
  const std::string text = unescape(probe2);
  action = [&op, panel, ctrl, n, text, line] {
    const int p = panelOf(op, panel);
    std::string caption;
    const int rc = getAnnotationAttribute(p, op.ctrl(p, ctrl), n, ATTR_ANNOTATION_CAPTION, caption);
    if (rc < 0 || caption.find(text) == std::string::npos)
      op.reportFailure("scripted check failed: " + line + " (found \"" + (rc < 0 ? errorText(rc) : caption) +
                       "\")");
  };
  return true;
}

// check PANEL TABLE cell <column> <row> contains <text> | = <text>
bool parseCheckCell(Operator& op, const std::string& panel, const std::string& ctrl, std::string& probe2,
                    const std::string& line, std::function<void()>& action, std::string& why) {
  int column = 0, row = 0;
  const std::string c = word(probe2), r = word(probe2);
  const bool exact = probe2.rfind("=", 0) == 0;
  const std::string how = exact ? "=" : word(probe2);
  if (!toInt(c, column) || !toInt(r, row) || column < 1 || row < 1 || (!exact && (how != "contains" || probe2.empty())))
    return why = "check needs PANEL TABLE cell <column> <row> contains <text> (or = <text>)", false;
  const std::string text = unescape(exact ? trim(probe2.substr(1)) : probe2);
  action = [&op, panel, ctrl, column, row, text, exact, line] {
    const int p = panelOf(op, panel);
    Value v;
    const int rc = getTableCellVal(p, op.ctrl(p, ctrl), column, row, v);
    const std::string found = rc < 0 ? errorText(rc) : valueText(v);
    if (rc < 0 || (exact ? found != text : found.find(text) == std::string::npos))
      op.reportFailure("scripted check failed: " + line + " (found \"" + found + "\")");
  };
  return true;
}

// check PANEL CONTROL contains text: the control's value (a text
// box's lines joined by line breaks) contains the text
bool parseCheckContains(Operator& op, const std::string& panel, const std::string& ctrl, std::string& probe2,
                        const std::string& line, std::function<void()>& action, std::string& why) {
  if (panel.empty() || ctrl.empty() || probe2.empty())
    return why = "check needs PANEL CONTROL contains <text>", false;
  const std::string text = unescape(probe2);
  action = [&op, panel, ctrl, text, line] {
    const int p = panelOf(op, panel);
    Value v;
    const int rc = getCtrlVal(p, op.ctrl(p, ctrl), v);
    const std::string actual = rc < 0 ? errorText(rc) : valueText(v);
    if (rc < 0 || actual.find(text) == std::string::npos)
      op.reportFailure("scripted check failed: " + line + " (found \"" + actual + "\")");
  };
  return true;
}

// check PANEL :ATTR = text: an attribute of a panel ("shown" whether it
// is on screen).
bool parseCheckPanelAttr(Operator& op, const std::string& panel, std::string& rest, const std::string& line,
                         std::function<void()>& action, std::string& why) {
  const std::string name = word(rest).substr(1);
  const NamedAttr* a = findAttr(kPanelAttrs, name);
  if ((!a && name != "shown") || rest.rfind("=", 0) != 0)
    return why = "check needs PANEL :title|shown|top|left|height|width = text", false;
  const std::string expected = unescape(trim(rest.substr(1)));
  action = [&op, panel, a, expected, line] {
    const int p = panelOf(op, panel);
    std::string actual;
    int rc = findPanel(p) ? 0 : UI_ERR_PANEL;
    if (rc == 0 && !a) {
      actual = panelShown(p) ? "1" : "0";
    } else if (rc == 0) {
      Value v;
      rc = getPanelAttribute(p, a->attr, v);
      actual = attrText(v, false);
    }
    if (rc < 0 || actual != expected)
      op.reportFailure("scripted check failed: " + line + " (found \"" + (rc < 0 ? errorText(rc) : actual) + "\")");
  };
  return true;
}

// check PANEL CONTROL :ATTR = text
bool parseCheckCtrlAttr(Operator& op, const std::string& panel, const std::string& ctrl, std::string& rest,
                        const std::string& line, std::function<void()>& action, std::string& why) {
  const NamedAttr* a = findAttr(kCtrlAttrs, word(rest).substr(1));
  if (!a || panel.empty() || ctrl.empty() || rest.rfind("=", 0) != 0)
    return why = "check needs PANEL CONTROL :label|dimmed|visible|color|textcolor|labelcolor|oncolor|offcolor|"
                 "digdisp|top|left|width|height = text",
           false;
  const std::string expected = unescape(trim(rest.substr(1)));
  action = [&op, panel, ctrl, a, expected, line] {
    const int p = panelOf(op, panel);
    Value v;
    const int rc = getCtrlAttribute(p, op.ctrl(p, ctrl), a->attr, v);
    const std::string actual = attrText(v, a->colour);
    if (rc < 0 || actual != expected)
      op.reportFailure("scripted check failed: " + line + " (found \"" + (rc < 0 ? errorText(rc) : actual) + "\")");
  };
  return true;
}

// check PANEL CONTROL = text, check PANEL CONTROL #index = text (an item's
// label)
bool parseCheckValue(Operator& op, const std::string& panel, const std::string& ctrl, std::string& rest,
                     const std::string& line, std::function<void()>& action, std::string& why) {
  int item = -1;
  if (!rest.empty() && rest[0] == '#') {
    if (!toInt(word(rest).substr(1), item) || item < 0) return why = "check needs #index with a number", false;
  }
  if (panel.empty() || ctrl.empty() || rest.rfind("=", 0) != 0) return why = "check needs PANEL CONTROL = text", false;
  const std::string expected = unescape(trim(rest.substr(1)));
  action = [&op, panel, ctrl, item, expected, line] {
    const int p = panelOf(op, panel);
    const int c = op.ctrl(p, ctrl);
    std::string actual;
    int rc;
    if (item >= 0) {
      rc = getLabelFromIndex(p, c, item, actual);
    } else {
      Value v;
      rc = getCtrlVal(p, c, v);
      actual = valueText(v);
    }
    if (rc < 0 || actual != expected)
      op.reportFailure("scripted check failed: " + line + " (found \"" + (rc < 0 ? errorText(rc) : actual) + "\")");
  };
  return true;
}

// What a check of a graph's or a table's contents, or of a control's value,
// reads after the panel and the control.
using CheckProbe = bool (*)(Operator& op, const std::string& panel, const std::string& ctrl, std::string& probe2,
                            const std::string& line, std::function<void()>& action, std::string& why);
const std::pair<const char*, CheckProbe> kCheckProbes[] = {
    {"xrange", parseCheckXRange}, {"traces", parseCheckTraces},     {"annotation", parseCheckAnnotation},
    {"cell", parseCheckCell},     {"contains", parseCheckContains},
};

bool parseCheck(Operator& op, const std::string&, std::string& rest, const std::string& line,
                std::function<void()>& action, std::string& why) {
  std::string probe = rest;
  const std::string first = word(probe);
  if (first == "tool") return parseCheckTool(op, probe, line, action, why);
  if (first == "menu") return parseCheckMenu(op, probe, line, action, why);
  if (first == "active") return parseCheckActive(op, probe, line, action, why);
  const std::string panel = word(rest);
  if (!rest.empty() && rest[0] == ':') return parseCheckPanelAttr(op, panel, rest, line, action, why);
  const std::string ctrl = word(rest);
  if (!rest.empty() && rest[0] == ':') return parseCheckCtrlAttr(op, panel, ctrl, rest, line, action, why);
  std::string probe2 = rest;
  const std::string probeWord = word(probe2);
  for (const auto& [name, parse] : kCheckProbes)
    if (probeWord == name) return parse(op, panel, ctrl, probe2, line, action, why);
  return parseCheckValue(op, panel, ctrl, rest, line, action, why);
}

// tool WINDOW tooltip: the first shown, enabled item with that tip; a
// toggle changes its state as it is pressed.
// tool WINDOW tooltip => text: the item's field gets the text typed.
bool parseTool(Operator& op, const std::string&, std::string& rest, const std::string& line,
               std::function<void()>& action, std::string& why) {
  const std::string window = word(rest);
  std::optional<std::string> typed;
  if (const auto arrowAt = rest.find("=>"); arrowAt != std::string::npos) {
    typed = unescape(trim(rest.substr(arrowAt + 2)));
    rest = trim(rest.substr(0, arrowAt));
  }
  const std::string tip = unescape(rest);
  if (window.empty() || tip.empty()) return why = "tool needs a window and a tool tip", false;
  action = [&op, window, tip, typed, line] {
    std::vector<std::pair<int, int>> items;
    toolItems(panelOf(op, window), tip, items);
    if (typed) {
      // Text goes into the box laid over the item or into a field; else
      // it picks the entry of that label from the item's pull-down. A
      // button of the same tip is passed by.
      for (const bool pulldowns : {false, true})
        for (const auto& [p, c] : items) {
          // A box laid over an item is what the operator works, whatever
          // the item under it shows.
          const auto [bp, bc] = boxOver(p, c);
          const bool box = bp != p || bc != c;
          if (!operable(bp, bc)) continue;
          const Control* ctl = findPanel(p)->control(c);
          const int pulldown = ctl->intAttr(ATTR_PULLDOWN_MENU);
          bool done;
          if (pulldowns && pulldown > 0)
            done = op.pickMenu(pulldown, pulldownEntryOf(pulldown, *typed));
          else if (!pulldowns && box)
            done = typeInto(op, bp, bc, *typed);
          else if (!pulldowns && isField(*ctl))
            done = op.edit(p, c, *typed);
          else
            continue;
          if (!done) reportRefusal(op, line);
          return;
        }
      return op.reportFailure("scripted action refused: " + line + " (no shown, enabled item with that tip)");
    }
    for (const auto& [p, c] : items) {
      if (!operable(p, c)) continue;
      const Control* ctl = findPanel(p)->control(c);
      bool done;
      if (ctl->kind == Kind::ToggleButton) {
        const int* on = std::get_if<int>(&ctl->value);
        done = op.edit(p, c, (on && *on) ? 0 : 1);
      } else {
        done = op.press(p, c);
      }
      if (!done) reportRefusal(op, line);
      return;
    }
    op.reportFailure("scripted action refused: " + line + " (no shown, enabled item with that tip)");
  };
  return true;
}

bool parseMenu(Operator& op, const std::string&, std::string& rest, const std::string& line,
               std::function<void()>& action, std::string& why) {
  const std::string bar = word(rest), item = word(rest);
  if (bar.empty() || item.empty() || !rest.empty()) return why = "menu needs a menu bar and an item", false;
  action = [&op, bar, item, line] {
    const int b = menuBarOf(bar);
    if (!op.pickMenu(b, menuItemOf(b, item))) reportRefusal(op, line);
  };
  return true;
}

bool parseGraph(Operator& op, const std::string&, std::string& rest, const std::string& line,
                std::function<void()>& action, std::string& why) {
  const std::string what = word(rest), panel = word(rest), ctrl = word(rest);
  if ((what != "press" && what != "move" && what != "release") || panel.empty() || ctrl.empty())
    return why = "graph needs press, move or release, a panel and a control", false;
  if (what == "release") {
    if (!rest.empty()) return why = "graph release takes a panel and a control only", false;
    action = [&op, panel, ctrl, line] {
      const int p = panelOf(op, panel);
      if (!op.graphRelease(p, op.ctrl(p, ctrl))) reportRefusal(op, line);
    };
    return true;
  }
  const Value x = toValue(word(rest)), y = toValue(word(rest));
  if (!isNumberValue(x) || !isNumberValue(y) || !rest.empty())
    return why = "graph " + what + " needs x and y", false;
  const double dx = numberOf(x), dy = numberOf(y);
  const bool press = what == "press";
  action = [&op, panel, ctrl, dx, dy, press, line] {
    const int p = panelOf(op, panel);
    const int c = op.ctrl(p, ctrl);
    if (!(press ? op.graphPress(p, c, dx, dy) : op.graphMove(p, c, dx, dy))) reportRefusal(op, line);
  };
  return true;
}

// mouse PANEL GRAPH left|right|leftdouble|rightdouble|move|press|drag|release x y [ctrl] [shift]:
// x and y in pixels of the plot area, or "N%" of its width and height
bool parseMouse(Operator& op, const std::string&, std::string& rest, const std::string& line,
                std::function<void()>& action, std::string& why) {
  static const std::pair<const char*, Operator::Mouse> kWays[] = {
      {"left", Operator::Mouse::Left},       {"right", Operator::Mouse::Right},
      {"leftdouble", Operator::Mouse::LeftDouble}, {"rightdouble", Operator::Mouse::RightDouble},
      {"move", Operator::Mouse::Move},       {"press", Operator::Mouse::Press},
      {"drag", Operator::Mouse::Drag},       {"release", Operator::Mouse::Release}};
  const std::string panel = word(rest), ctrl = word(rest), way = word(rest);
  const auto* w = std::find_if(std::begin(kWays), std::end(kWays), [&](const auto& k) { return way == k.first; });
  const char* usage = "mouse needs a panel, a graph, left|right|leftdouble|rightdouble|move|press|drag|release, "
                      "x and y (pixels of the plot area or N%) and optionally ctrl and shift";
  if (panel.empty() || ctrl.empty() || w == std::end(kWays)) return why = usage, false;
  Coordinate x, y;
  if (!parseCoordinate(word(rest), x) || !parseCoordinate(word(rest), y)) return why = usage, false;
  int keys = 0;
  for (std::string k = word(rest); !k.empty(); k = word(rest)) {
    if (k == "ctrl")
      keys |= VAL_MENUKEY_MODIFIER;
    else if (k == "shift")
      keys |= VAL_SHIFT_MODIFIER;
    else
      return why = usage, false;
  }
  const Operator::Mouse what = w->second;
  action = [&op, panel, ctrl, what, x, y, keys, line] {
    const int p = panelOf(op, panel);
    const int c = op.ctrl(p, ctrl);
    const Graph* g = graphOf(p, c);
    PlotArea a;
    if (g) {
      const Control* control = findPanel(p)->control(c);
      a = plotAreaOf(*g, control->intAttr(ATTR_WIDTH), control->intAttr(ATTR_HEIGHT));
    }
    if (!op.mouse(p, c, what, x.pixels(a.width), y.pixels(a.height), keys)) reportRefusal(op, line);
  };
  return true;
}

// drag PANEL SPLITTER fromX fromY toX toY, in pixels of the panel's
// client area
bool parseDrag(Operator& op, const std::string&, std::string& rest, const std::string& line,
               std::function<void()>& action, std::string& why) {
  const std::string panel = word(rest), ctrl = word(rest);
  int n[4] = {};
  for (int& v : n)
    if (!toInt(word(rest), v)) return why = "drag needs a panel, a splitter and fromX fromY toX toY", false;
  if (panel.empty() || ctrl.empty() || !rest.empty())
    return why = "drag takes a panel, a splitter and four numbers", false;
  action = [&op, panel, ctrl, n0 = n[0], n1 = n[1], n2 = n[2], n3 = n[3], line] {
    const int p = panelOf(op, panel);
    if (!op.drag(p, op.ctrl(p, ctrl), n0, n1, n2, n3)) reportRefusal(op, line);
  };
  return true;
}

// arrow PANEL CONTROL up|down [n]: clicks on a numeric's arrow
bool parseArrow(Operator& op, const std::string&, std::string& rest, const std::string& line,
                std::function<void()>& action, std::string& why) {
  const std::string panel = word(rest), ctrl = word(rest), way = word(rest), count = word(rest);
  int n = 1;
  if (panel.empty() || ctrl.empty() || (way != "up" && way != "down") || (!count.empty() && !toInt(count, n)) ||
      n < 1 || !rest.empty())
    return why = "arrow needs a panel, a control, up or down and a count of clicks", false;
  const int steps = way == "up" ? n : -n;
  action = [&op, panel, ctrl, steps, line] {
    const int p = panelOf(op, panel);
    if (!op.arrow(p, op.ctrl(p, ctrl), steps)) reportRefusal(op, line);
  };
  return true;
}

bool parseKey(Operator& op, const std::string&, std::string& rest, const std::string& line,
              std::function<void()>& action, std::string& why) {
  const std::string panel = word(rest), ctrl = word(rest), codeText = word(rest);
  int code = 0;
  static const std::pair<const char*, int> kArrows[] = {{"left", VAL_LEFT_ARROW_VKEY},
                                                       {"right", VAL_RIGHT_ARROW_VKEY},
                                                       {"up", VAL_UP_ARROW_VKEY},
                                                       {"down", VAL_DOWN_ARROW_VKEY}};
  const auto* named =
      std::find_if(std::begin(kArrows), std::end(kArrows), [&](const auto& k) { return codeText == k.first; });
  if (named != std::end(kArrows)) {
    code = named->second;
    if (panel.empty() || ctrl.empty() || !rest.empty())
      return why = "key needs a panel, a control and a key (left, right, up, down or a code)", false;
  } else {
    const bool hex = codeText.rfind("0x", 0) == 0 || codeText.rfind("0X", 0) == 0;
    const std::string digits = hex ? codeText.substr(2) : codeText;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    if (panel.empty() || ctrl.empty() || digits.empty() || ec != std::errc() ||
        end != digits.data() + digits.size() || !rest.empty())
      return why = "key needs a panel, a control and a key (left, right, up, down or a code)", false;
  }
  action = [&op, panel, ctrl, code, line] {
    const int p = panelOf(op, panel);
    if (!op.key(p, op.ctrl(p, ctrl), code)) reportRefusal(op, line);
  };
  return true;
}

// What a person does on the bench, told to a simulated stand through a
// file: written whole (beside, then renamed), so a reader never sees it
// half-written.
bool parseWrite(Operator& op, const std::string&, std::string& rest, const std::string& line,
                std::function<void()>& action, std::string& why) {
  const std::string path = word(rest);
  if (path.empty()) return why = "write needs a file and a text", false;
  const std::string text = unescape(rest);
  action = [&op, path, text, line] {
    if (!util::writeFileAtomic(path, text)) op.reportFailure("scripted action failed: " + line);
  };
  return true;
}

bool parseClose(Operator& op, const std::string&, std::string& rest, const std::string& line,
                std::function<void()>& action, std::string& why) {
  const std::string panel = word(rest);
  if (panel.empty() || !rest.empty()) return why = "close needs a panel", false;
  action = [&op, panel, line] {
    if (!op.closePanel(panelOf(op, panel))) reportRefusal(op, line);
  };
  return true;
}

// resize PANEL top left height width, move PANEL top left
bool parseResizeOrMove(Operator& op, const std::string& verb, std::string& rest, const std::string& line,
                       std::function<void()>& action, std::string& why) {
  const std::string panel = word(rest);
  const int count = verb == "resize" ? 4 : 2;
  int n[4] = {};
  for (int i = 0; i < count; ++i)
    if (!toInt(word(rest), n[i])) return why = verb + (count == 4 ? " needs a panel, top, left, height and width"
                                                                  : " needs a panel, top and left"), false;
  if (panel.empty() || !rest.empty()) return why = verb + " takes a panel and " + std::to_string(count) + " numbers", false;
  if (count == 4) {
    action = [&op, panel, n0 = n[0], n1 = n[1], n2 = n[2], n3 = n[3], line] {
      if (!op.resize(panelOf(op, panel), n0, n1, n2, n3)) reportRefusal(op, line);
    };
  } else {
    action = [&op, panel, n0 = n[0], n1 = n[1], line] {
      if (!op.move(panelOf(op, panel), n0, n1)) reportRefusal(op, line);
    };
  }
  return true;
}

// One verb's parser: the words after the verb in rest, the whole line for
// the reports; it makes the action, or says why the line is refused.
using VerbParser = bool (*)(Operator& op, const std::string& verb, std::string& rest, const std::string& line,
                            std::function<void()>& action, std::string& why);
const std::pair<const char*, VerbParser> kVerbs[] = {
    {"press", parsePress}, {"click", parsePress},   {"edit", parseEdit},   {"choose", parseChoose},
    {"tick", parseTick},   {"check", parseCheck},   {"tool", parseTool},   {"menu", parseMenu},
    {"graph", parseGraph}, {"mouse", parseMouse},   {"drag", parseDrag},   {"arrow", parseArrow},
    {"key", parseKey},     {"write", parseWrite},   {"close", parseClose}, {"resize", parseResizeOrMove},
    {"move", parseResizeOrMove},
};

bool parseAction(Operator& op, std::string rest, std::function<void()>& action, std::string& why) {
  const std::string verb = word(rest);
  const std::string line = verb + " " + rest;
  for (const auto& [name, parse] : kVerbs)
    if (verb == name) return parse(op, verb, rest, line, action, why);
  why = "unknown action \"" + verb + "\"";
  return false;
}

bool parseExpect(Operator& op, std::string rest, std::function<void(Operator&)>& reg, std::string& why) {
  const std::string kind = word(rest);
  // A message or a question may carry "=> action": what the person does on
  // answering it, before the program goes on.
  std::function<void()> answered;
  if (kind == "message" || kind == "yes" || kind == "no" || kind == "button") {
    const auto a = rest.find("=>");
    if (a != std::string::npos) {
      if (!parseAction(op, trim(rest.substr(a + 2)), answered, why)) return false;
      rest = trim(rest.substr(0, a));
    }
  }
  auto arrow = [&](std::string& lhs, std::string& rhs) {
    const auto a = rest.find("=>");
    if (a == std::string::npos) return false;
    lhs = trim(rest.substr(0, a));
    rhs = trim(rest.substr(a + 2));
    return true;
  };
  if (kind == "message") {
    reg = [rest, answered](Operator& op) { op.expectMessage(rest, "", answered); };
  } else if (kind == "yes" || kind == "no") {
    const int button = kind == "yes" ? 1 : 2;
    reg = [rest, button, answered](Operator& op) { op.expectQuestion(rest, button, "", answered); };
  } else if (kind == "button") {
    int n;
    if (!toInt(word(rest), n) || n < 1 || n > 3) return why = "expect button needs 1, 2 or 3", false;
    reg = [rest, n, answered](Operator& op) { op.expectQuestion(rest, n, "", answered); };
  } else if (kind == "prompt") {
    std::string text, typed;
    if (!arrow(text, typed)) return why = "expect prompt needs => and the typed text", false;
    std::optional<std::string> answer = typed == "cancel" ? std::nullopt : std::optional<std::string>(typed);
    reg = [text, answer](Operator& op) { op.expectPrompt(text, answer); };
  } else if (kind == "file") {
    std::string title, path;
    if (!arrow(title, path) || path.empty()) return why = "expect file needs => and a path or cancel", false;
    std::optional<std::filesystem::path> chosen =
        path == "cancel" ? std::nullopt : std::optional<std::filesystem::path>(path);
    reg = [title, chosen](Operator& op) { op.expectFile(title, chosen); };
  } else if (kind == "failure") {
    reg = [rest](Operator& op) { op.expectPopupFailure(rest); };
  } else {
    return why = "unknown popup kind \"" + kind + "\"", false;
  }
  return true;
}

}  // namespace

bool loadOperatorScriptText(Operator& op, const std::string& text, std::string* error) {
  // Every line is checked before anything is registered, so a bad script
  // leaves the operator as it was.
  std::vector<std::function<void(Operator&)>> regs;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  // Per file of "when appears" lines: whether it may fire the next line.
  std::map<std::string, std::shared_ptr<bool>> armedFiles;
  while (std::getline(in, raw)) {
    ++number;
    std::string rest = trim(raw);
    if (rest.empty() || rest[0] == '#') continue;
    std::string probe = rest;
    const std::string verb = word(probe);
    std::string why;
    std::function<void(Operator&)> reg;
    bool ok;
    if (verb == "expect") {
      ok = parseExpect(op, probe, reg, why);
    } else if (verb == "sleep") {
      double seconds = 0;
      std::istringstream number(trim(probe));
      ok = static_cast<bool>(number >> seconds) && number.eof() && seconds >= 0;
      if (!ok) why = "sleep needs a number of seconds";
      reg = [seconds](Operator& o) { o.pause(seconds); };
    } else if (verb == "when") {
      // when appears <file> <action>: fires inside event processing as soon
      // as the file is there (an outside instrument shows a reading).  Once
      // a line has fired on a file, the next one waits until the file has
      // been gone and come back: one reading, one action, even when the
      // action's own event processing would fire the next line at once.
      const std::string cond = word(probe), path = word(probe);
      if (cond != "appears" || path.empty()) {
        if (error) *error = "line " + std::to_string(number) + ": when needs \"appears <file>\" and an action";
        return false;
      }
      std::function<void()> action;
      ok = parseAction(op, probe, action, why);
      auto& armed = armedFiles[path];
      if (!armed) armed = std::make_shared<bool>(true);
      reg = [path, action, armed](Operator& o) {
        o.when(
            [path, armed] {
              if (!std::filesystem::exists(path)) return *armed = true, false;
              if (!*armed) return false;
              *armed = false;
              return true;
            },
            action);
      };
    } else {
      long after = 0;
      std::string actionText = rest;
      int n = 0;
      if (verb == "after") {
        if (!toInt(word(probe), n) || n < 0) {
          if (error) *error = "line " + std::to_string(number) + ": after needs a count";
          return false;
        }
        after = n;
        actionText = probe;
      }
      std::function<void()> action;
      ok = parseAction(op, actionText, action, why);
      // A plain action waits until the program waits for the operator; one
      // with "after" fires inside event processing, as a stop press does.
      const bool counted = verb == "after";
      reg = [after, action, counted](Operator& o) {
        if (counted)
          o.afterCalls(after, action);
        else
          o.then(action);
      };
    }
    if (!ok) {
      if (error) *error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    regs.push_back(std::move(reg));
  }
  for (auto& reg : regs) reg(op);
  return true;
}

bool loadOperatorScript(Operator& op, const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + file.string();
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  return loadOperatorScriptText(op, all.str(), error);
}

}  // namespace ui::headless
