// The names a screen reader gives the controls: each control's own, from
// the texts an operator reads on and around it, and those of a panel's
// controls made apart where two would share one.
#include <QString>
#include <QTreeWidget>
#include <algorithm>
#include <climits>
#include <map>
#include <vector>

#include "ui_qt/qt_controls_detail.h"

namespace ui::qt::detail {

namespace {

// The texts an operator reads beside a control that has none of its own:
// the shown text messages of its panel that start just right of it and
// reach into its height, and those that continue them on their line, top to
// bottom and left to right. The positions of a two-position switch are
// named one under the other ("АВТО / ЖДУЩ"); other texts read as one line
// ("УСТ. НАЧ.", "ОЧИСТ ЭКРАНА").
std::string textBeside(const Panel& p, const Control& c) {
  constexpr int kGap = 12;
  const int top = c.intAttr(ATTR_TOP), bottom = top + c.intAttr(ATTR_HEIGHT);
  struct Piece {
    int top, left, right;
    std::string text;
  };
  std::vector<Piece> all, beside;
  for (const Control& t : p.controls) {
    if (t.kind != Kind::TextMessage || !shownInModel(t)) continue;
    const int tt = t.intAttr(ATTR_TOP), tl = t.intAttr(ATTR_LEFT);
    const std::string said = trimmed(text(t.value));
    if (said.empty() || tt >= bottom || tt + t.intAttr(ATTR_HEIGHT) <= top) continue;
    all.push_back({tt, tl, tl + t.intAttr(ATTR_WIDTH), said});
  }
  int reach = c.intAttr(ATTR_LEFT) + c.intAttr(ATTR_WIDTH);
  std::sort(all.begin(), all.end(), [](const Piece& a, const Piece& b) { return a.left < b.left; });
  for (const Piece& t : all) {
    const bool next = t.left >= reach - 1 && t.left <= reach + kGap;
    const bool under = !beside.empty() && std::abs(t.left - beside.front().left) <= kGap;
    if (!next && !under) continue;
    beside.push_back(t);
    reach = std::max(reach, t.right);
  }
  if (beside.empty()) return {};
  std::sort(beside.begin(), beside.end(),
            [](const Piece& a, const Piece& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
  const bool positions = twoPositions(c);
  std::string name;
  for (std::size_t i = 0; i < beside.size(); ++i) {
    if (i) name += positions && beside[i].top != beside[i - 1].top ? " / " : " ";
    name += beside[i].text;
  }
  return name;
}

// The tool tip of the toolbar item a number box panel lies over: the item
// of the strip under the panel's top left corner.
std::string itemUnder(const Panel& box) {
  const Panel* strip = box.parent ? findPanel(box.parent) : nullptr;
  if (!strip) return {};
  const auto mark = strip->attrs.find(ATTR_TOOLBAR_STRIP);
  if (mark == strip->attrs.end() || !std::holds_alternative<int>(mark->second) || std::get<int>(mark->second) == 0)
    return {};
  for (const Control& item : strip->controls) {
    if (!shownInModel(item)) continue;
    const int top = item.intAttr(ATTR_TOP), left = item.intAttr(ATTR_LEFT);
    if (box.top >= top && box.top < top + item.intAttr(ATTR_HEIGHT) && box.left >= left &&
        box.left < left + item.intAttr(ATTR_WIDTH))
      if (std::string tip = item.stringAttr(ATTR_TOOLTIP_TEXT); !tip.empty()) return tip;
  }
  return {};
}

// A toolbar item that does nothing for a person who reaches it: a picture
// or text button with neither a callback nor a pull-down (the mark or the
// short text before a number box, which names itself; a strip's title
// picture, whose window says it), and a text field that a number box panel
// or another control of the strip lies over (it only makes room for what
// covers it, which carries its name). Assistive technology does not meet
// these.
bool idleItem(const Panel& strip, const Control& c) {
  if (!isStrip(strip) || !shownInModel(c)) return false;
  if (c.kind == Kind::PictureButton || c.kind == Kind::CommandButton)
    return !c.callback && c.intAttr(ATTR_PULLDOWN_MENU) == 0;
  if (c.kind != Kind::String) return false;
  const int top = c.intAttr(ATTR_TOP), left = c.intAttr(ATTR_LEFT);
  const int bottom = top + c.intAttr(ATTR_HEIGHT), right = left + c.intAttr(ATTR_WIDTH);
  auto over = [&](int t, int l) { return t >= top && t < bottom && l >= left && l < right; };
  for (int child : strip.children)
    if (const Panel* box = findPanel(child); box && box->displayed && over(box->top, box->left)) return true;
  for (const Control& o : strip.controls)
    if (&o != &c && o.kind != Kind::Decoration && shownInModel(o) && over(o.intAttr(ATTR_TOP), o.intAttr(ATTR_LEFT)))
      return true;
  return false;
}

// The heading over a control: the nearest shown text message above it
// that reaches over it from side to side in part.
std::string headingAbove(const Panel& p, const Control& c) {
  const int top = c.intAttr(ATTR_TOP), left = c.intAttr(ATTR_LEFT), right = left + c.intAttr(ATTR_WIDTH);
  int best = INT_MIN;
  std::string found;
  for (const Control& t : p.controls) {
    if (t.kind != Kind::TextMessage || !shownInModel(t)) continue;
    const int tl = t.intAttr(ATTR_LEFT), bottom = t.intAttr(ATTR_TOP) + t.intAttr(ATTR_HEIGHT);
    const std::string said = trimmed(text(t.value));
    if (said.empty() || bottom > top || bottom <= best || tl >= right || tl + t.intAttr(ATTR_WIDTH) <= left) continue;
    best = bottom;
    found = said;
  }
  if (!found.empty()) return found;
  // Else the heading of the group it stands in: the nearest such text
  // above that starts left of it, the rightmost of those on one line.
  int bestLeft = INT_MIN;
  for (const Control& t : p.controls) {
    if (t.kind != Kind::TextMessage || !shownInModel(t)) continue;
    const int tl = t.intAttr(ATTR_LEFT), bottom = t.intAttr(ATTR_TOP) + t.intAttr(ATTR_HEIGHT);
    const std::string said = trimmed(text(t.value));
    if (said.empty() || bottom > top || tl > left || bottom < best || (bottom == best && tl <= bestLeft)) continue;
    best = bottom;
    bestLeft = tl;
    found = said;
  }
  return found;
}

// The text a person reads at the start of a control's line: the nearest
// shown text message, or labelled check box, on its line left of it.
std::string rowStart(const Panel& p, const Control& c) {
  const int top = c.intAttr(ATTR_TOP), bottom = top + c.intAttr(ATTR_HEIGHT), left = c.intAttr(ATTR_LEFT);
  int best = INT_MIN;
  std::string found;
  for (const Control& t : p.controls) {
    if ((t.kind != Kind::TextMessage && t.kind != Kind::CheckBox) || !shownInModel(t) || &t == &c) continue;
    const int tt = t.intAttr(ATTR_TOP), right = t.intAttr(ATTR_LEFT) + t.intAttr(ATTR_WIDTH);
    const std::string said = trimmed(t.kind == Kind::TextMessage ? text(t.value) : t.stringAttr(ATTR_LABEL_TEXT));
    if (said.empty() || tt >= bottom || tt + t.intAttr(ATTR_HEIGHT) <= top || right > left + 1 || right <= best)
      continue;
    best = right;
    found = said;
  }
  return found;
}

// A text spelled out letter by letter for the eye ("С Т А Р Т") as the word
// it spells; any other text as it is.
std::string unspaced(const std::string& s) {
  const QString q = qs(s);
  if (q.size() < 5) return s;
  for (qsizetype i = 0; i < q.size(); ++i)
    if ((i % 2 == 1) != (q[i] == QLatin1Char(' ')) || (i % 2 == 0 && !q[i].isLetterOrNumber())) return s;
  return us(QString(q).remove(QLatin1Char(' ')));
}

// A label that is only a unit, written after the value (" В", ",В", " мВ")
// or a single letter ("с"): the control's quantity is the text written
// before it. Two letters written as they are ("Np") are a name.
bool isUnit(const std::string& label) {
  QString q = qs(label);
  const bool after = q.startsWith(QLatin1Char(',')) || q.startsWith(QLatin1Char(' '));
  q = q.trimmed();
  if (q.startsWith(QLatin1Char(','))) q = q.mid(1).trimmed();
  if (q.isEmpty() || q.size() > (after ? 2 : 1)) return false;
  return std::all_of(q.begin(), q.end(), [](QChar ch) { return ch.isLetter(); });
}

// The shown text message just left of a control on its line.
std::string textBefore(const Panel& p, const Control& c) {
  constexpr int kGap = 24;
  const int top = c.intAttr(ATTR_TOP), bottom = top + c.intAttr(ATTR_HEIGHT), left = c.intAttr(ATTR_LEFT);
  int best = INT_MIN;
  std::string found;
  for (const Control& t : p.controls) {
    if (t.kind != Kind::TextMessage || !shownInModel(t)) continue;
    const int tt = t.intAttr(ATTR_TOP), right = t.intAttr(ATTR_LEFT) + t.intAttr(ATTR_WIDTH);
    const std::string said = trimmed(text(t.value));
    if (said.empty() || tt >= bottom || tt + t.intAttr(ATTR_HEIGHT) <= top || right > left + 1 ||
        right < left - kGap || right <= best)
      continue;
    best = right;
    found = said;
  }
  return found;
}

}  // namespace

bool isStrip(const Panel& p) {
  const auto strip = p.attrs.find(ATTR_TOOLBAR_STRIP);
  return strip != p.attrs.end() && std::holds_alternative<int>(strip->second) && std::get<int>(strip->second) != 0;
}

// The name a screen reader gives a control, the one an operator reads: the
// name the program gave it (ATTR_ACCESSIBLE_NAME); a toolbar item's tool
// tip; a graph or table without a label of its own its window's title; else
// the control's label or the text it shows (a toggle button's face, a text
// message's text; spelled letter by letter, the word), a number box's unit
// after the text before it ("Напряжение, В"), and its tool tip where it
// shows none; a tree, text box or list box without either its window's
// title; else the text beside it (textBeside), or for the box of a number
// box panel the tool tip of the toolbar item it lies over; a ring's choice,
// an indicator text field's text. A frame, a picture, a splitter, a tab
// control or an empty text says nothing; the constant is left for any other
// control that has none of these.
std::string accessibleNameOf(const Panel& p, const Control& c) {
  if (std::string given = c.stringAttr(ATTR_ACCESSIBLE_NAME); !given.empty()) return given;
  const std::string tip = c.stringAttr(ATTR_TOOLTIP_TEXT);
  if (isStrip(p) && !tip.empty()) return tip;
  if ((c.kind == Kind::Graph || c.kind == Kind::Table) && c.stringAttr(ATTR_LABEL_TEXT).empty()) {
    for (const Panel* q = &p; q; q = q->parent ? findPanel(q->parent) : nullptr)
      if (std::string title = q->title(); !title.empty()) return title;
  }
  std::string name = c.stringAttr(ATTR_LABEL_TEXT);
  if (c.kind == Kind::ToggleButton) {
    const std::string face = c.stringAttr(num(c.value) != 0 ? ATTR_ON_TEXT : ATTR_OFF_TEXT);
    if (!face.empty()) name = face;
  }
  if (c.kind == Kind::TextMessage) name = text(c.value);
  const bool unit = c.kind == Kind::Numeric && isUnit(name);
  name = unspaced(trimmed(name));
  if (unit)
    if (std::string before = textBefore(p, c); !before.empty())
      return before + ", " + trimmed(name.substr(name.front() == ',' ? 1 : 0));
  if (!name.empty()) return name;
  if (!tip.empty()) return tip;
  if (c.kind == Kind::Decoration || c.kind == Kind::Picture || c.kind == Kind::TextMessage ||
      c.kind == Kind::Splitter || c.kind == Kind::Tab)
    return {};
  if (c.kind == Kind::Tree || c.kind == Kind::TextBox || c.kind == Kind::ListBox)
    for (const Panel* q = &p; q; q = q->parent ? findPanel(q->parent) : nullptr)
      if (std::string title = trimmed(q->title()); !title.empty()) return title;
  if (std::string beside = textBeside(p, c); !beside.empty()) return beside;
  if (std::string over = itemUnder(p); !over.empty()) return over;
  // A ring with nothing beside it reads as its choice, an indicator text
  // field as the text it shows.
  if (c.kind == Kind::Ring || (c.kind == Kind::Selector && !c.items.empty())) {
    const int at = c.intAttr(ATTR_CTRL_INDEX, -1);
    if (at >= 0 && at < static_cast<int>(c.items.size()))
      if (std::string chosen = trimmed(c.items[static_cast<std::size_t>(at)].label); !chosen.empty()) return chosen;
  }
  if (c.kind == Kind::String && c.isIndicator())
    if (std::string shown = trimmed(text(c.value)); !shown.empty()) return shown;
  return c.constant;
}

// A tree's rows that show no text of their own (marks standing beside a
// column of texts, one a row) are read as the text on their line: the
// nearest shown text message of the panel left of the tree whose height
// holds the row's middle.
void nameRows(const Panel& p, const Control& c, const CtrlView& cv) {
  auto* tree = qobject_cast<QTreeWidget*>(cv.body.data());
  if (!tree) return;
  const int left = c.intAttr(ATTR_LEFT), top = c.intAttr(ATTR_TOP) + tree->frameWidth();
  for (std::size_t i = 0; i < cv.treeItems.size() && i < c.items.size(); ++i) {
    QTreeWidgetItem* item = cv.treeItems[i];
    QString name;
    if (trimmed(c.items[i].label).empty()) {
      const QRect row = tree->visualItemRect(item);
      const int y = top + row.center().y();
      int best = INT_MIN;
      for (const Control& t : p.controls) {
        if (t.kind != Kind::TextMessage || !shownInModel(t) || row.isEmpty()) continue;
        const int tt = t.intAttr(ATTR_TOP), right = t.intAttr(ATTR_LEFT) + t.intAttr(ATTR_WIDTH);
        const std::string said = trimmed(text(t.value));
        if (said.empty() || y < tt || y >= tt + t.intAttr(ATTR_HEIGHT) || right > left + 1 || right <= best) continue;
        best = right;
        name = qs(said);
      }
    }
    if (item->data(0, Qt::AccessibleTextRole).toString() != name) item->setData(0, Qt::AccessibleTextRole, name);
  }
}

// The accessible names of a panel's controls: each one's own
// (accessibleNameOf), and where two shown controls of the panel would share
// one, each of them qualified by its face text or the heading above it
// ("Канал 1, Плата").
void QtBackend::nameControls(int panel) {
  Panel* p = findPanel(panel);
  PanelView* v = view(panel);
  if (!p || !v) return;
  std::map<std::string, int> uses;
  for (auto& [id, cv] : v->ctrls) {
    const Control* c = p->control(id);
    if (!c || !cv.body) continue;
    cv.ownName = accessibleNameOf(*p, *c);
    cv.shownNamed = shownInModel(*c);
    cv.named = true;
    const bool idle = idleItem(*p, *c);
    if (cv.body->property(kIdleItemProperty).toBool() != idle) cv.body->setProperty(kIdleItemProperty, idle);
    if (cv.shownNamed && !idle && !cv.ownName.empty() && c->kind != Kind::TextMessage) ++uses[cv.ownName];
  }
  std::map<int, std::string> names;
  std::map<std::string, int> qualified;
  for (auto& [id, cv] : v->ctrls) {
    const Control* c = p->control(id);
    if (!c || !cv.body) continue;
    std::string name = cv.ownName;
    if (c->kind != Kind::TextMessage && uses[name] > 1) {
      // A button that shows a text besides the name it shares (a toolbar
      // item's face under a tool tip two items have) adds it; any other
      // control takes the heading above it.
      const std::string face = trimmed(c->stringAttr(ATTR_LABEL_TEXT));
      if (!face.empty() && face != name) name += " " + face;
      else if (const std::string over = headingAbove(*p, *c); !over.empty()) name = over + ", " + name;
      if (cv.shownNamed && !idleItem(*p, *c)) ++qualified[name];
    }
    names[id] = std::move(name);
  }
  for (auto& [id, cv] : v->ctrls) {
    const Control* c = p->control(id);
    if (!c || !cv.body) continue;
    std::string name = names[id];
    // Fields of a table laid out in rows share their column's heading too:
    // the text at the start of their row comes first.
    if (qualified[name] > 1)
      if (const std::string row = rowStart(*p, *c); !row.empty()) name = row + ", " + name;
    const QString q = qs(name);
    if (cv.body->accessibleName() != q) cv.body->setAccessibleName(q);
    if (c->kind == Kind::Tree) nameRows(*p, *c, cv);
  }
}

}  // namespace ui::qt::detail
