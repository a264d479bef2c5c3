// Control widgets: one Qt widget per control (and a QLabel above it where the
// control's label is not part of the widget), brought up to date from the
// model on every notice, and operator input handed back as model events.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSpinBox>
#include <QStylePainter>
#include <QTabBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>

#include "ui/graph.h"
#include "ui_qt/qt_view.h"

namespace ui::qt::detail {

namespace {

double num(const Value& v) {
  if (const int* i = std::get_if<int>(&v)) return *i;
  if (const double* d = std::get_if<double>(&v)) return *d;
  return 0;
}

std::string text(const Value& v) {
  const std::string* s = std::get_if<std::string>(&v);
  return s ? *s : std::string();
}

int clampInt(double d) {
  if (std::isnan(d)) return 0;
  return static_cast<int>(std::lround(std::clamp(d, double(INT_MIN), double(INT_MAX))));
}

QColor rgb(int c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// Qt reads '&' as a shortcut mark; labels mean it literally.
QString literal(const std::string& s) { return qs(s).replace('&', QStringLiteral("&&")); }

bool twoPositions(const Control& c);

// A text with the blanks around it taken off: room on a face, not part of
// what it says.
std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\n");
  return first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(" \t\n") - first + 1);
}

bool shownInModel(const Control& c) { return !c.discarded && c.intAttr(ATTR_VISIBLE, 1) != 0; }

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

bool isStrip(const Panel& p) {
  const auto strip = p.attrs.find(ATTR_TOOLBAR_STRIP);
  return strip != p.attrs.end() && std::holds_alternative<int>(strip->second) && std::get<int>(strip->second) != 0;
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

// Doubles beyond this are shown clamped: a spin box sizes itself to the
// text of its limits, and the model's default range is the whole double.
constexpr double kSpinLimit = 1e15;

// A number as the operator types it: Acceptable when the text is one, of any
// size (the range is applied on commit), Intermediate when more keys could
// still make it one ("", "-", "1.", "1e-"), else Invalid.  The decimal point
// may be typed as '.', ',' or the locale's own.  Too large a number reads as
// an infinity, which the range brings to its end.
QValidator::State readTyped(const QString& typed, const QLocale& locale, double& value) {
  QString t = typed.trimmed();
  t.replace(locale.decimalPoint(), QStringLiteral("."));
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  static const QRegularExpression shape(QStringLiteral("^[+-]?[0-9]*\\.?[0-9]*([eE][+-]?[0-9]*)?$"));
  if (!shape.match(t).hasMatch()) return QValidator::Invalid;
  bool ok = false;
  const double v = QLocale::c().toDouble(t, &ok);
  if (!ok && !std::isinf(v)) return QValidator::Intermediate;
  value = v;
  return QValidator::Acceptable;
}

// The numeric controls take any typed number and bring it into the range on
// Enter or on leaving the box, instead of refusing the keys that would leave
// it; an integer control rounds a typed fraction, a double one keeps the
// digits it shows.  A text that is no number gives the previous value back.
// Both boxes accept what readTyped accepts; valueFromText turns the typed
// number into the box's value, or gives the previous one back.
//
// A click on an increment arrow goes to the model as the platform reports
// one (operatorArrowClick: the stepped value in the box while the click and
// its release reach the callback, then the change and the commit); the
// keyboard's and the wheel's steps are edits like a typed value.
template <class Box>
class TypedBox : public Box {
 public:
  TypedBox(QWidget* parent, int panel, int ctrl) : Box(parent), panel_(panel), ctrl_(ctrl) {}
  QValidator::State validate(QString& text, int&) const override {
    double v = 0;
    return readTyped(text, this->locale(), v);
  }

 protected:
  bool typed(const QString& text, double& v) const {
    return readTyped(text, this->locale(), v) == QValidator::Acceptable;
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && !this->isReadOnly() && this->buttonSymbols() != QAbstractSpinBox::NoButtons) {
      QStyleOptionSpinBox opt;
      this->initStyleOption(&opt);
      const auto hit = this->style()->hitTestComplexControl(QStyle::CC_SpinBox, &opt, e->position().toPoint(), this);
      if (hit == QStyle::SC_SpinBoxUp || hit == QStyle::SC_SpinBoxDown) {
        if (operable(panel_, ctrl_)) {
          this->setFocus(Qt::MouseFocusReason);
          const QPoint at = this->mapToParent(e->position().toPoint());
          operatorArrowClick(panel_, ctrl_, hit == QStyle::SC_SpinBoxUp ? 1 : -1, at.x(), at.y());
        }
        e->accept();
        return;
      }
    }
    Box::mousePressEvent(e);
  }

 private:
  int panel_, ctrl_;
};

// Holds doubles unrounded (the widget's own rounding is to more digits than
// a double has) and shows them as the model's text does (numberText): with
// the control's precision, or in engineering notation where that precision
// would hide the value.
class DoubleBox final : public TypedBox<QDoubleSpinBox> {
 public:
  DoubleBox(QWidget* parent, int panel, int ctrl) : TypedBox(parent, panel, ctrl) {
    setDecimals(DBL_MAX_10_EXP + DBL_DIG);
  }
  void setPrecision(int digits) {
    if (digits == precision_) return;
    precision_ = digits;
    setValue(value());  // shown again
    lineEdit()->setText(textFromValue(value()));
  }
  QString textFromValue(double v) const override { return qs(numberText(v, precision_)); }
  double valueFromText(const QString& text) const override {
    double v = 0;
    if (!typed(text, v)) return value();
    v = std::clamp(v, minimum(), maximum());
    // A value shown with the precision keeps the digits shown.
    const double a = std::fabs(v);
    if (a >= 0.01 && a < 1e7) v = QString::number(v, 'f', precision_).toDouble();
    return v;
  }

 private:
  int precision_ = 2;
};

class IntBox final : public TypedBox<QSpinBox> {
 public:
  using TypedBox::TypedBox;
  int valueFromText(const QString& text) const override {
    double v = 0;
    if (!typed(text, v)) return value();
    return clampInt(std::clamp(v, double(minimum()), double(maximum())));
  }
};

// An indicator light: a round lamp, lit when the value is not zero.
class Lamp final : public QWidget {
 public:
  explicit Lamp(QWidget* parent) : QWidget(parent) {}
  void setOn(bool on) {
    if (on_ == on) return;
    on_ = on;
    update();
    QAccessible::State lit;
    lit.checked = true;
    QAccessibleStateChangeEvent told(this, lit);
    QAccessible::updateAccessibility(&told);
  }
  bool on() const { return on_; }
  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double d = std::max(2, std::min(width(), height()) - 2);
    const QRectF r((width() - d) / 2, (height() - d) / 2, d, d);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    QColor fill = on_ ? QColor(0x20, 0xD0, 0x20) : QColor(0x60, 0x60, 0x60);
    if (!isEnabled()) fill = fill.lighter(150);
    p.setBrush(fill);
    p.drawEllipse(r);
  }

 private:
  bool on_ = false;
};

// A selector of two positions (its range two whole values, no items): a
// lever switch standing in a slot, up at the upper value, down at the
// lower one, the texts beside it naming the positions.  A click or Space
// throws it to the other position, the up and down arrows to that one;
// each goes to the model as an edit of the value.
class SwitchView final : public QWidget {
 public:
  SwitchView(QWidget* parent, int panel, int ctrl) : QWidget(parent), panel_(panel), ctrl_(ctrl) {
    setFocusPolicy(Qt::StrongFocus);
  }
  void setPositions(int low, int high, int value) {
    const bool up = value == high;
    if (low == low_ && high == high_ && up == up_) return;
    low_ = low;
    high_ = high;
    const bool turned = up != up_;
    up_ = up;
    setAccessibleDescription(QString::number(up ? high : low));
    update();
    if (turned) {
      QAccessible::State thrown;
      thrown.checked = true;
      QAccessibleStateChangeEvent told(this, thrown);
      QAccessible::updateAccessibility(&told);
    }
  }
  bool up() const { return up_; }
  // Thrown to the other position as a click throws it (assistive
  // technology's toggle); refused where the operator could not click.
  void toggle() {
    if (operable(panel_, ctrl_)) throwTo(!up_);
  }
  // Where a throw goes: the value of the new position.
  void onThrow(std::function<void(int)> thrown) { thrown_ = std::move(thrown); }
  QSize sizeHint() const override { return {16, 24}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& app = QApplication::palette();
    // The slot: a dark rounded well, centred.
    const double h = std::max(8, height() - 2), w = std::clamp(h * 0.75, 8.0, 18.0);
    const QRectF slot((width() - w) / 2, (height() - h) / 2, w, h);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    p.setBrush(isEnabled() ? QColor(0x50, 0x54, 0x5A) : QColor(0xA0, 0xA0, 0xA0));
    p.drawRoundedRect(slot.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    // The lever: a raised cap over the half of the slot it is thrown to,
    // lit green when up.
    const QRectF cap(slot.left() + 1.5, up_ ? slot.top() + 1.5 : slot.center().y(), slot.width() - 3,
                     slot.height() / 2 - 1.5);
    QLinearGradient g(cap.topLeft(), cap.bottomLeft());
    const QColor face = up_ ? QColor(0x40, 0xC0, 0x50) : app.color(QPalette::Button);
    g.setColorAt(0, face.lighter(125));
    g.setColorAt(1, face.darker(115));
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
    p.setBrush(g);
    p.drawRoundedRect(cap, 2, 2);
    p.setPen(QPen(face.darker(160), 1));
    const double gy = cap.center().y();
    p.drawLine(QPointF(cap.left() + 2, gy - 1.5), QPointF(cap.right() - 2, gy - 1.5));
    p.drawLine(QPointF(cap.left() + 2, gy + 1.5), QPointF(cap.right() - 2, gy + 1.5));
    if (hasFocus()) {
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setPen(QPen(app.color(QPalette::Highlight), 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawRect(slot.toRect().adjusted(-2, -1, 1, 0));
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || !operable(panel_, ctrl_)) return QWidget::mousePressEvent(e);
    setFocus(Qt::MouseFocusReason);
    throwTo(!up_);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (!operable(panel_, ctrl_)) return QWidget::keyPressEvent(e);
    if (e->key() == Qt::Key_Space) throwTo(!up_);
    else if (e->key() == Qt::Key_Up) throwTo(true);
    else if (e->key() == Qt::Key_Down) throwTo(false);
    else QWidget::keyPressEvent(e);
  }
  void focusInEvent(QFocusEvent* e) override {
    QWidget::focusInEvent(e);
    update();
  }
  void focusOutEvent(QFocusEvent* e) override {
    QWidget::focusOutEvent(e);
    update();
  }

 private:
  void throwTo(bool up) {
    if (up != up_ && thrown_) thrown_(up ? high_ : low_);
  }
  int panel_, ctrl_;
  std::function<void(int)> thrown_;
  int low_ = 0, high_ = 1;
  bool up_ = false;
};

// A selector without items whose range holds two whole values.
bool twoPositions(const Control& c) {
  if (c.kind != Kind::Selector || !c.items.empty() || !c.attrs.count(ATTR_MIN_VALUE) || !c.attrs.count(ATTR_MAX_VALUE))
    return false;
  const double lo = c.doubleAttr(ATTR_MIN_VALUE, 0), hi = c.doubleAttr(ATTR_MAX_VALUE, 0);
  return std::isfinite(lo) && lo == std::floor(lo) && hi == lo + 1;
}

// A knob or slide of the model: a scale with a pointer at the value and the
// value written beside the pointer. The operator turns it with the mouse:
// the press takes the keyboard and is a left click (operatorSlidePress);
// dragging along the scale (or up and down) moves the value by as much of
// the range as the pointer moved of the scale's length, in whole
// increments (operatorSlideMove); the release ends the click and commits a
// change (operatorSlideRelease). The arrow keys, Page Up and Page Down,
// Home and End and the wheel step it (operatorStepKey) once its callback
// has heard the key. When another control of the panel takes the
// keyboard, the model tells it (EVENT_LOST_FOCUS).
class SlideView final : public QWidget {
 public:
  SlideView(QWidget* parent, int panel, int ctrl) : QWidget(parent), panel_(panel), ctrl_(ctrl) {
    setFocusPolicy(Qt::StrongFocus);
  }
  // Where the pointer stands (0 at the minimum, 1 at the maximum) and the
  // value's text.
  void show(double fraction, const QString& text) {
    fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    if (fraction == fraction_ && text == text_) return;
    fraction_ = fraction;
    text_ = text;
    setAccessibleDescription(text);
    update();
    QAccessibleValueChangeEvent told(this, text);
    QAccessible::updateAccessibility(&told);
  }
  // Where a value set from outside the mouse and keys goes (assistive
  // technology's value); the model's range applies.
  void onSet(std::function<void(double)> set) { set_ = std::move(set); }
  void set(double v) {
    if (set_ && !meter_ && operable(panel_, ctrl_)) set_(v);
  }
  // One step up or down, as the arrow key steps it (assistive technology's
  // increase and decrease).
  void step(bool up) {
    if (!meter_ && operable(panel_, ctrl_)) key(up ? VAL_UP_ARROW_VKEY : VAL_DOWN_ARROW_VKEY);
  }
  bool meter() const { return meter_; }
  int panel() const { return panel_; }
  int ctrl() const { return ctrl_; }
  // An indicator slide is a meter: a bar filled from its left end to the
  // value in `fill` (the control's colour; the highlight without one), the
  // share of its range written in whole per cent in the middle.
  void setMeter(bool meter, const QColor& fill) {
    if (meter == meter_ && fill == fill_) return;
    meter_ = meter;
    fill_ = fill;
    update();
  }
  // The meter's text: the share of the range in whole per cent, never
  // 100 % before the end.
  QString percentText() const {
    return QString::number(static_cast<int>(std::floor(fraction_ * 100 + 1e-9))) + QStringLiteral(" %");
  }
  const QString& text() const { return text_; }
  double fraction() const { return fraction_; }
  // Whether the slide writes its value itself: not while its digital
  // display stands over it and shows the value.
  void setWritesValue(bool on) {
    if (on == writes_) return;
    writes_ = on;
    update();
  }
  QSize sizeHint() const override { return {100, 20}; }
  // The pointer's centre, in the widget.
  int pointerX() const { return kThumb / 2 + static_cast<int>(std::lround(fraction_ * scaleLength())); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (meter_) return paintMeter(p);
    const QPalette& pal = palette();
    // The value is written above the scale, clear of it: the scale stands
    // in the middle when the text fits above it, lower down (to the bottom
    // edge) when it does not, and a slide too low for the text in its own
    // font writes it smaller.
    QFont font = p.font();
    QFontMetrics fm(font);
    const int grooveTop = std::max(height() / 2 - 2, std::min(height() - kGroove, fm.height() + 1));
    const int band = std::max(0, grooveTop - 1);
    if (fm.height() > band && band > 0) {
      font.setPixelSize(std::max(6, band - 1));
      while (font.pixelSize() > 6 && QFontMetrics(font).height() > band) font.setPixelSize(font.pixelSize() - 1);
      p.setFont(font);
      fm = QFontMetrics(font);
    }
    // The scale: a sunken groove the length of the widget.
    const QRect groove(kThumb / 2, grooveTop, std::max(1, width() - kThumb), kGroove);
    p.fillRect(groove, pal.color(QPalette::Base));
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(groove.topLeft(), groove.topRight());
    p.drawLine(groove.topLeft(), groove.bottomLeft());
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(groove.bottomLeft(), groove.bottomRight());
    // The value, on the side of the scale the pointer leaves free.
    p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const int x = pointerX();
    const bool right = fraction_ <= 0.5;
    const QRect room = right ? QRect(x + kThumb / 2 + 2, 0, std::max(0, width() - x - kThumb / 2 - 2), height())
                             : QRect(0, 0, std::max(0, x - kThumb / 2 - 2), height());
    const QString shown = fm.elidedText(text_, Qt::ElideRight, room.width());
    if (writes_)
      p.drawText(QRect(room.left(), 0, room.width(), band), (right ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                 shown);
    // The pointer: a raised button across the groove.
    const QRect thumb(x - kThumb / 2, 1, kThumb, std::max(4, height() - 2));
    p.fillRect(thumb, pal.color(QPalette::Button));
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(thumb.topLeft(), thumb.topRight());
    p.drawLine(thumb.topLeft(), thumb.bottomLeft());
    p.setPen(pal.color(QPalette::Shadow));
    p.drawLine(thumb.bottomLeft(), thumb.bottomRight());
    p.drawLine(thumb.topRight(), thumb.bottomRight());
    if (hasFocus()) {
      p.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
      p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || held_ || !operable(panel_, ctrl_)) return;
    setFocus(Qt::MouseFocusReason);
    const QPoint at = mapToParent(e->position().toPoint());
    const Control* c = findPanel(panel_)->control(ctrl_);
    from_ = at;
    start_ = num(c->value);
    lo_ = c->doubleAttr(ATTR_MIN_VALUE, 0);
    hi_ = c->doubleAttr(ATTR_MAX_VALUE, 100);
    held_ = operatorSlidePress(panel_, ctrl_, at.x(), at.y()) == 0;
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!held_) return;
    const QPoint at = mapToParent(e->position().toPoint());
    const int dx = at.x() - from_.x(), dy = at.y() - from_.y();
    // Along the scale, or up and down (up is more).
    const int moved = std::abs(dx) >= std::abs(dy) ? dx : -dy;
    double span = hi_ - lo_;
    if (!std::isfinite(span) || span <= 0) span = 0;
    const double v = start_ + span * moved / std::max(1, scaleLength());
    if (operatorSlideMove(panel_, ctrl_, v) == UI_ERR_STATE) held_ = false;  // the model let go (a reset)
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || !held_) return;
    held_ = false;
    const QPoint at = mapToParent(e->position().toPoint());
    operatorSlideRelease(panel_, ctrl_, at.x(), at.y());
  }
  void keyPressEvent(QKeyEvent* e) override {
    int code = navigationKey(e->key());
    if (!code) return QWidget::keyPressEvent(e);
    if (!operable(panel_, ctrl_)) return QWidget::keyPressEvent(e);
    if (e->modifiers() & Qt::ShiftModifier) code |= VAL_SHIFT_MODIFIER;
    key(code);
  }
  void wheelEvent(QWheelEvent* e) override {
    const int notches = e->angleDelta().y() / 120;
    if (notches == 0 || !operable(panel_, ctrl_)) return QWidget::wheelEvent(e);
    for (int k = 0; k < std::abs(notches); ++k) key(notches > 0 ? VAL_UP_ARROW_VKEY : VAL_DOWN_ARROW_VKEY);
    e->accept();
  }
  void focusInEvent(QFocusEvent* e) override {
    QWidget::focusInEvent(e);
    update();
  }
  void focusOutEvent(QFocusEvent* e) override {
    QWidget::focusOutEvent(e);
    update();
  }

 private:
  static constexpr int kThumb = 9;
  static constexpr int kGroove = 4;  // the scale's height
  int scaleLength() const { return std::max(1, width() - kThumb); }
  void paintMeter(QPainter& p) const {
    const QPalette& app = QApplication::palette();
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    p.fillRect(inside, app.color(QPalette::Base));
    const QColor fill = fill_.isValid() ? fill_ : app.color(QPalette::Highlight);
    const QRect done(inside.left(), inside.top(), static_cast<int>(std::lround(fraction_ * inside.width())),
                     inside.height());
    p.fillRect(done, fill);
    // The sunken frame.
    p.setPen(app.color(QPalette::Dark));
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(app.color(QPalette::Light));
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    // The per cent in dark letters over the empty part and in letters that
    // stand out from the fill over the filled part.
    QFont f = font();
    f.setBold(true);
    const int px = std::clamp(inside.height() - 2, 8, 13);
    f.setPixelSize(px);
    p.setFont(f);
    const QString shown = percentText();
    const QColor ink = isEnabled() ? app.color(QPalette::Text) : app.color(QPalette::Disabled, QPalette::Text);
    p.setClipRect(inside.adjusted(done.width(), 0, 0, 0));
    p.setPen(ink);
    p.drawText(inside, Qt::AlignCenter, shown);
    p.setClipRect(done);
    p.setPen(qGray(fill.rgb()) < 140 ? QColor(Qt::white) : QColor(Qt::black));
    p.drawText(inside, Qt::AlignCenter, shown);
  }
  // The key goes to the callback first (EVENT_KEYPRESS), then steps the
  // control unless the callback kept it.
  void key(int code) {
    const int panel = panel_, ctrl = ctrl_;
    queueCall([panel, ctrl, code] {
      if (operatorKey(panel, ctrl, code) != 1) operatorStepKey(panel, ctrl, code);
    });
  }
  int panel_, ctrl_;
  std::function<void(double)> set_;
  double fraction_ = 0;
  QString text_;
  bool held_ = false;
  bool meter_ = false;
  bool writes_ = true;
  QColor fill_;
  QPoint from_;
  double start_ = 0, lo_ = 0, hi_ = 0;
};

// A splitter: a bar the operator drags along its axis (a bar lying across up
// and down, a standing one sideways). The press, the moves and the release
// go to the model (operatorDragStart ... operatorDrop, in pixels of the
// panel's client area), which raises the drag events; while the button is
// held the bar follows the pointer, and the model places it on release.
class SplitterView final : public QFrame {
 public:
  SplitterView(QWidget* parent, int panel, int ctrl) : QFrame(parent), panel_(panel), ctrl_(ctrl) {}
  void setAcross(bool across) { setCursor(across ? Qt::SplitVCursor : Qt::SplitHCursor); }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || held_ || !draggable(panel_, ctrl_)) return QFrame::mousePressEvent(e);
    const QPoint at = mapToParent(e->position().toPoint());
    held_ = true;
    from_ = at;
    start_ = pos();
    operatorDragStart(panel_, ctrl_, at.x(), at.y());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!held_) return QFrame::mouseMoveEvent(e);
    const QPoint at = mapToParent(e->position().toPoint());
    if (operatorDragMove(panel_, ctrl_, at.x(), at.y()) < 0) {
      held_ = false;  // the model ended the drag (a reset)
      return;
    }
    QPoint to = start_;
    if (width() >= height())
      to.setY(std::clamp(start_.y() + at.y() - from_.y(), 0, std::max(0, parentWidget()->height() - height())));
    else
      to.setX(std::clamp(start_.x() + at.x() - from_.x(), 0, std::max(0, parentWidget()->width() - width())));
    move(to);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || !held_) return QFrame::mouseReleaseEvent(e);
    held_ = false;
    const QPoint at = mapToParent(e->position().toPoint());
    move(start_);  // where the model has it, until its notice of the drop
    operatorDrop(panel_, ctrl_, at.x(), at.y());
  }

 private:
  int panel_, ctrl_;
  bool held_ = false;
  QPoint from_, start_;
};

// The text of a slide's digital display.
QString digitsText(const Control& c) {
  if (const int* i = std::get_if<int>(&c.value)) return QString::number(*i);
  return QString::number(num(c.value), 'g', 6);
}

// A text box: its first visible line follows the model, and is set again
// once the widget is shown or resized (a hidden widget has no scroll range).
class TextBoxView final : public QPlainTextEdit {
 public:
  explicit TextBoxView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
  }
  // A box of one or two lines (a value field) shows no scroll bars.
  void fitScrollBars() {
    const auto policy = height() < 40 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    setVerticalScrollBarPolicy(policy);
    setHorizontalScrollBarPolicy(policy);
  }
  void showLine(int line) {
    first_ = line;
    verticalScrollBar()->setValue(first_);
  }

 protected:
  void showEvent(QShowEvent* e) override {
    QPlainTextEdit::showEvent(e);
    verticalScrollBar()->setValue(first_);
  }
  void resizeEvent(QResizeEvent* e) override {
    QPlainTextEdit::resizeEvent(e);
    fitScrollBars();
    verticalScrollBar()->setValue(first_);
  }

 private:
  int first_ = 0;
};

// A tree item image: a small square in a colour of its own per image index.
QIcon imageIcon(int index) {
  static std::map<int, QIcon> cache;
  auto it = cache.find(index);
  if (it != cache.end()) return it->second;
  static const QColor colours[] = {
      QColor(0x2E, 0x9E, 0x3E), QColor(0xD0, 0x30, 0x30), QColor(0x30, 0x60, 0xD0), QColor(0xE0, 0xA0, 0x10),
      QColor(0x80, 0x80, 0x80), QColor(0x90, 0x40, 0xC0), QColor(0x10, 0xA0, 0xB0), QColor(0x60, 0x40, 0x20),
  };
  QPixmap pm(12, 12);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QColor(0x30, 0x30, 0x30));
  p.setBrush(colours[static_cast<std::size_t>(index) % std::size(colours)]);
  p.drawRect(0, 0, 11, 11);
  p.end();
  return cache[index] = QIcon(pm);
}

// The font the look gave a widget (applyLook), which a fitted text starts
// from each time.
const char* const kLookFont = "lookFont";
QFont lookFont(const QWidget* w) {
  const QVariant v = w->property(kLookFont);
  return v.isValid() ? v.value<QFont>() : w->font();
}

// Colours and font of a widget; skipped when nothing changed since last time.
// Every font name of the model is drawn in the one family the view has
// (fontFamily), a size of the model as modelFont gives it; without a name
// or a size the widget keeps its parent's.  The font is kept as the one a
// fitted text starts from (lookFont).
void applyLook(QWidget* w, std::string& last, int textColour, bool hasBack, int back, int size,
               const std::string& fontName = {}) {
  std::string key = std::to_string(textColour) + "/" + (hasBack ? std::to_string(back) : "-") + "/" +
                    std::to_string(size) + "/" + fontName;
  if (key == last) return;
  last = std::move(key);
  QPalette pal;  // nothing set: everything not set below comes from the parent
  if (textColour != 0)
    for (auto g : {QPalette::Active, QPalette::Inactive})
      for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(g, role, rgb(textColour));
  if (hasBack)
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      for (auto role : {QPalette::Button, QPalette::Base, QPalette::Window}) pal.setColor(g, role, rgb(back));
  w->setPalette(pal);
  if (hasBack && (qobject_cast<QLabel*>(w) || qobject_cast<QFrame*>(w))) w->setAutoFillBackground(true);
  QFont font;
  if (!fontName.empty()) font.setFamily(fontFamily());
  w->setFont(modelFont(font, size));
  w->setProperty(kLookFont, w->font());
}

// The largest size of `base`, from its own down to kSmallestText pixels,
// at which `fits` holds; the smallest one when none does.  A font given in
// points is counted in the pixels it has on the screen.  A font already
// smaller than that is never made larger.
constexpr int kSmallestText = 8;
template <class Fits>
QFont shrunk(const QFont& base, Fits fits) {
  if (fits(base)) return base;
  QFont f = base;
  for (int px = QFontInfo(base).pixelSize() - 1; px >= kSmallestText; --px) {
    f.setPixelSize(px);
    if (fits(f)) return f;
  }
  return f;
}

// A number box's text in its whole: where the box's font would not fit it
// into the edit field (a narrow toolbar box), its line edit draws it in a
// smaller size of that font, as shrunk gives it.
void fitText(QAbstractSpinBox* box) {
  auto* edit = box->findChild<QLineEdit*>();
  if (!edit) return;
  QStyleOptionSpinBox opt;
  opt.initFrom(box);
  opt.rect = box->rect();
  opt.buttonSymbols = box->buttonSymbols();
  opt.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
  if (box->buttonSymbols() != QAbstractSpinBox::NoButtons) opt.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
  opt.frame = box->hasFrame();
  const QRect field = box->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, box);
  const QString text = box->text();
  const QFont f = shrunk(box->font(), [&](const QFont& font) {
    const QFontMetrics fm(font);
    return fm.horizontalAdvance(text) + 4 <= field.width() && fm.height() <= field.height() + 2;
  });
  if (edit->font() != f) edit->setFont(f);
}

// How a text is shown in a room `room` pixels wide: the font, and the text
// drawn in place of the whole one (null: the whole text).  A text that fits
// in the look's font stays as it is.  Else the spaces around it go, and it
// takes the largest size that fits (shrunk); where even the smallest does
// not, it is cut short at its end with an ellipsis, so that its first
// letters show.  `flags` are those the text is drawn with (a button's text
// reads "&&" as one '&').
struct Fitted {
  QFont font;
  QString text;
};
Fitted fitInto(const QFont& base, const QString& text, int room, int flags) {
  auto fits = [room, flags](const QFont& font, const QString& t) {
    return QFontMetrics(font).size(flags, t).width() <= room;
  };
  if (text.isEmpty() || fits(base, text)) return {base, QString()};
  const QString bare = text.trimmed();
  const QFont f = shrunk(base, [&](const QFont& font) { return fits(font, bare); });
  if (fits(f, bare)) return {f, bare == text ? QString() : bare};
  const bool mnemonic = flags & Qt::TextShowMnemonic;
  const QFontMetrics fm(f);
  QStringList lines = bare.split(QLatin1Char('\n'));
  for (QString& line : lines) {
    const QString plain = mnemonic ? QString(line).replace(QStringLiteral("&&"), QStringLiteral("&")) : line;
    QString cut = fm.elidedText(plain, Qt::ElideRight, std::max(0, room));
    // Too narrow even for a letter and the ellipsis: the first letter.
    if (!plain.isEmpty() && !cut.startsWith(plain.front())) cut = plain.left(1);
    line = mnemonic ? cut.replace(QLatin1Char('&'), QStringLiteral("&&")) : cut;
  }
  return {f, lines.join(QLatin1Char('\n'))};
}

// The fitted font and face text taken by a widget that paints shown itself
// (a null text: its own whole text).
void applyFitted(QWidget* w, const Fitted& fitted, QString& shown) {
  if (w->font() != fitted.font) w->setFont(fitted.font);
  if (fitted.text != shown) {
    shown = fitted.text;
    w->update();
  }
}

// A push button (a command, picture or toggle button) whose face text is
// fitted to the room inside its frame: where the text in the look's font is
// wider than that, the button takes a smaller font, or shows the text cut
// short (fitInto); its text stays the whole one.  Buttons showing an image
// keep their font.
class FaceButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;
  void fit() {
    const QFont base = lookFont(this);
    Fitted fitted{base, QString()};
    if (icon().isNull()) {
      QStyleOptionButton opt;
      initStyleOption(&opt);
      const QRect inside = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
      fitted = fitInto(base, text(), inside.width(), Qt::TextShowMnemonic);
    }
    applyFitted(this, fitted, shown_);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (shown_.isNull()) return QPushButton::paintEvent(e);
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text = shown_;
    p.drawControl(QStyle::CE_PushButton, opt);
  }

 private:
  QString shown_;
};

// A text message whose text is fitted to its width as a button's is.
class FaceLabel final : public QLabel {
 public:
  using QLabel::QLabel;
  void fit() {
    const QFont base = lookFont(this);
    Fitted fitted{base, QString()};
    if (textFormat() == Qt::PlainText || !Qt::mightBeRichText(text()))
      fitted = fitInto(base, text(), contentsRect().width() - 2 * margin() - std::max(0, indent()), 0);
    applyFitted(this, fitted, shown_);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (shown_.isNull()) return QLabel::paintEvent(e);
    QPainter p(this);
    drawFrame(&p);
    const int m = margin();
    style()->drawItemText(&p, contentsRect().adjusted(m, m, -m, -m),
                          QStyle::visualAlignment(layoutDirection(), alignment()), palette(), isEnabled(), shown_,
                          foregroundRole());
  }

 private:
  QString shown_;
};

// ---- what assistive technology reads and works ----

// The controls the view paints itself, as assistive technology sees them: a
// two-position switch is a check box, checked when up, that the toggle
// action throws; a slide a slider whose value can be read and set, and
// stepped as by the arrow keys (a meter a progress bar, read only); a lamp a check box that only shows, checked
// while lit (the bridge has no role for an indicator light). The
// name is the widget's accessible name, which syncControl keeps.
class SwitchAccessible final : public QAccessibleWidget {
 public:
  explicit SwitchAccessible(SwitchView* w) : QAccessibleWidget(w, QAccessible::CheckBox) {}
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = view()->up();
    return s;
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (view()->isEnabled()) names.prepend(toggleAction());
    return names;
  }
  void doAction(const QString& name) override {
    if (name == toggleAction() || name == pressAction()) view()->toggle();
    else QAccessibleWidget::doAction(name);
  }

 private:
  SwitchView* view() const { return static_cast<SwitchView*>(widget()); }
};

class SlideAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit SlideAccessible(SlideView* w) : QAccessibleWidget(w, QAccessible::Slider) {}
  // A slide becomes a meter when its mode changes to indicator.
  QAccessible::Role role() const override { return view()->meter() ? QAccessible::ProgressBar : QAccessible::Slider; }
  // A meter's value is read as its description: the bridge offers Increase
  // and Decrease on anything with a value interface, and a meter takes no
  // value from outside.
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ValueInterface)
      return view()->meter() ? nullptr : static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (view()->meter()) s.readOnly = true;
    return s;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value || (t == QAccessible::Description && view()->meter()))
      return view()->meter() ? view()->percentText() : view()->text();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (!view()->meter() && view()->isEnabled()) names << increaseAction() << decreaseAction();
    return names;
  }
  void doAction(const QString& name) override {
    if (name == increaseAction() || name == decreaseAction()) view()->step(name == increaseAction());
    else QAccessibleWidget::doAction(name);
  }
  QVariant currentValue() const override { return attr(-1); }
  void setCurrentValue(const QVariant& value) override {
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (ok) view()->set(v);
  }
  QVariant maximumValue() const override { return attr(ATTR_MAX_VALUE, 100); }
  QVariant minimumValue() const override { return attr(ATTR_MIN_VALUE, 0); }
  QVariant minimumStepSize() const override { return attr(ATTR_INCR_VALUE, 1); }

 private:
  SlideView* view() const { return static_cast<SlideView*>(widget()); }
  // The model's value (attribute -1) or attribute of the slide.
  QVariant attr(int a, double fallback = 0) const {
    Panel* p = findPanel(view()->panel());
    const Control* c = p ? p->control(view()->ctrl()) : nullptr;
    if (!c) return fallback;
    return a < 0 ? num(c->value) : c->doubleAttr(a, fallback);
  }
};

class LampAccessible final : public QAccessibleWidget {
 public:
  explicit LampAccessible(Lamp* w) : QAccessibleWidget(w, QAccessible::CheckBox) {}
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = static_cast<Lamp*>(widget())->on();
    s.readOnly = true;
    s.focusable = false;
    return s;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return static_cast<Lamp*>(widget())->on() ? QStringLiteral("1") : QStringLiteral("0");
    return QAccessibleWidget::text(t);
  }
};

// The model's control behind a control's widget (its panel and id are kept
// on the widget as it is built); null once it is gone.
constexpr const char* kPanelProperty = "modelPanel";
constexpr const char* kCtrlProperty = "modelCtrl";
const Control* modelControl(const QObject* w) {
  if (!w) return nullptr;
  Panel* p = findPanel(w->property(kPanelProperty).toInt());
  return p ? p->control(w->property(kCtrlProperty).toInt()) : nullptr;
}

// A command or picture button: the press action clicks it. One with a
// pull-down has the pull-down's menu as its child while it is open, so that
// its entries can be read and chosen (a pop-up is no child of the window it
// opens over, and the toolkit lists no pop-up among the program's windows);
// its description is what it shows chosen: its face text, or the ticked
// entry of its menu, or else its tool tip.
class ButtonAccessible final : public QAccessibleWidget {
 public:
  explicit ButtonAccessible(QPushButton* b) : QAccessibleWidget(b, QAccessible::Button) {}
  QAccessible::Role role() const override { return menuBar() ? QAccessible::ButtonMenu : QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.pressed = button()->isDown();
    if (menuBar()) {
      s.hasPopup = true;
      s.expandable = true;
      s.expanded = openMenu() != nullptr;
    }
    return s;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString given = widget()->accessibleName();
      return given.isEmpty() ? QString(button()->text()).remove(QLatin1Char('&')) : given;
    }
    if (t == QAccessible::Description)
      if (const QString chosen = choice(); !chosen.isEmpty()) return chosen;
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (button()->isEnabled()) {
      if (menuBar()) names.prepend(showMenuAction());
      names.prepend(pressAction());
    }
    return names;
  }
  void doAction(const QString& name) override {
    if ((name == pressAction() || name == showMenuAction()) && button()->isEnabled()) button()->click();
    else QAccessibleWidget::doAction(name);
  }
  int childCount() const override { return QAccessibleWidget::childCount() + (openMenu() ? 1 : 0); }
  QAccessibleInterface* child(int index) const override {
    const int own = QAccessibleWidget::childCount();
    if (index < own) return QAccessibleWidget::child(index);
    QMenu* menu = openMenu();
    return index == own && menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (QMenu* menu = openMenu(); menu && child && child->object() == menu) return QAccessibleWidget::childCount();
    return QAccessibleWidget::indexOfChild(child);
  }

 private:
  QPushButton* button() const { return static_cast<QPushButton*>(widget()); }
  const MenuBar* menuBar() const {
    const Control* c = modelControl(widget());
    const int handle = c ? c->intAttr(ATTR_PULLDOWN_MENU) : 0;
    return handle > 0 ? findMenuBar(handle) : nullptr;
  }
  QMenu* openMenu() const {
    for (QMenu* m : widget()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
      if (m->isVisible()) return m;
    return nullptr;
  }
  QString choice() const {
    const MenuBar* bar = menuBar();
    const Control* c = modelControl(widget());
    if (!bar || !c) return {};
    if (const std::string face = trimmed(c->stringAttr(ATTR_LABEL_TEXT)); !face.empty()) return qs(face);
    int first = 0;
    for (const MenuNode& n : bar->nodes) {
      if (!first && n.parent == 0 && n.isMenu) first = n.id;
      else if (first && n.parent == first && n.checked && !n.separator) return qs(trimmed(n.label));
    }
    return {};
  }
};

// A ring: a combo box named as the control is, whose value and description
// are its choice, with one list item per entry that the press action
// chooses, as a click on the entry in the open list does. (The toolkit's
// own combo box names itself by its choice and offers its list's entries
// only a toggle that selects them in the list and chooses nothing.)
class RingItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  RingItemAccessible(QComboBox* ring, int index) : ring_(ring), index_(index) {}
  bool isValid() const override { return ring_ && index_ < ring_->count(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return ring_ ? ring_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return ring_ ? QAccessible::queryAccessibleInterface(ring_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name && isValid() ? ring_->itemText(index_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    return ring_ ? QRect(ring_->mapToGlobal(QPoint(0, 0)), ring_->size()) : QRect();
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.selectable = true;
    s.selected = index_ == ring_->currentIndex();
    s.disabled = !ring_->isEnabled();
    s.invisible = !ring_->isVisible();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override {
    return isValid() && ring_->isEnabled() ? QStringList{pressAction()} : QStringList{};
  }
  void doAction(const QString& name) override {
    if (name != pressAction() || !isValid() || !ring_->isEnabled()) return;
    ring_->hidePopup();
    ring_->setCurrentIndex(index_);
    Q_EMIT ring_->activated(index_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<QComboBox> ring_;
  int index_;
};

class RingAccessible final : public QAccessibleWidget {
 public:
  explicit RingAccessible(QComboBox* r) : QAccessibleWidget(r, QAccessible::ComboBox) {}
  ~RingAccessible() override {
    for (QAccessible::Id id : items_) QAccessible::deleteAccessibleInterface(id);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString given = widget()->accessibleName();
      return given.isEmpty() ? ring()->currentText() : given;
    }
    if (t == QAccessible::Value || t == QAccessible::Description) return ring()->currentText();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (ring()->isEnabled()) names.prepend(showMenuAction());
    return names;
  }
  void doAction(const QString& name) override {
    if (name == showMenuAction() && ring()->isEnabled()) ring()->showPopup();
    else QAccessibleWidget::doAction(name);
  }
  int childCount() const override { return ring()->count(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= ring()->count()) return nullptr;
    while (static_cast<int>(items_.size()) <= index)
      items_.push_back(QAccessible::registerAccessibleInterface(
          new RingItemAccessible(ring(), static_cast<int>(items_.size()))));
    return QAccessible::accessibleInterface(items_[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (QAccessible::accessibleInterface(items_[i]) == child) return static_cast<int>(i);
    return -1;
  }

 private:
  QComboBox* ring() const { return static_cast<QComboBox*>(widget()); }
  mutable std::vector<QAccessible::Id> items_;
};

// A splitter someone follows (it has a callback: a signal's position
// handle) is a slider: its value is how far it stands from the top (a bar
// lying across, which moves up and down) or left edge of its panel, and a
// value set, or a step of the increase and decrease actions, drags it there
// as the mouse does. Any other splitter is a separator that says nothing.
class SplitterAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit SplitterAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Separator) {}
  QAccessible::Role role() const override { return followed() ? QAccessible::Slider : QAccessible::Separator; }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ValueInterface) return followed() ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
    return QAccessibleWidget::interface_cast(t);
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (followed()) names << increaseAction() << decreaseAction();
    return names;
  }
  void doAction(const QString& name) override {
    if (name == increaseAction() || name == decreaseAction()) {
      const int step = std::max(1, room() / 20);
      dragTo(at() + (name == increaseAction() ? step : -step));
    } else {
      QAccessibleWidget::doAction(name);
    }
  }
  QVariant currentValue() const override { return at(); }
  void setCurrentValue(const QVariant& value) override {
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (ok && std::isfinite(v)) dragTo(clampInt(v));
  }
  QVariant maximumValue() const override { return room(); }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }

 private:
  bool followed() const {
    const Control* c = modelControl(widget());
    return c && c->callback;
  }
  bool across() const {
    const Control* c = modelControl(widget());
    return !c || c->intAttr(ATTR_WIDTH) >= c->intAttr(ATTR_HEIGHT);
  }
  int at() const {
    const Control* c = modelControl(widget());
    return c ? c->intAttr(across() ? ATTR_TOP : ATTR_LEFT) : 0;
  }
  int room() const {
    const Panel* p = findPanel(widget()->property(kPanelProperty).toInt());
    const Control* c = modelControl(widget());
    if (!p || !c) return 0;
    return std::max(0, across() ? p->height - c->intAttr(ATTR_HEIGHT) : p->width - c->intAttr(ATTR_WIDTH));
  }
  // The drag of the mouse from the splitter's middle to where it puts it.
  void dragTo(int to) {
    const int panel = widget()->property(kPanelProperty).toInt(), ctrl = widget()->property(kCtrlProperty).toInt();
    const Control* c = modelControl(widget());
    if (!c || !followed() || !draggable(panel, ctrl)) return;
    to = std::clamp(to, 0, room());
    const int x = c->intAttr(ATTR_LEFT) + c->intAttr(ATTR_WIDTH) / 2, y = c->intAttr(ATTR_TOP) + c->intAttr(ATTR_HEIGHT) / 2;
    const int dx = across() ? 0 : to - at(), dy = across() ? to - at() : 0;
    if (operatorDragStart(panel, ctrl, x, y) < 0) return;
    operatorDragMove(panel, ctrl, x + dx, y + dy);
    operatorDrop(panel, ctrl, x + dx, y + dy);
  }
};

// A panel: a toolbar strip is a tool bar (its items belong to it), any
// other panel the client area of a window, as Qt has a plain widget. The
// area inside a panel's frame, which holds its controls, is read as a plain
// widget too. Both leave out the idle toolbar items.
class PanelAccessible final : public QAccessibleWidget {
 public:
  explicit PanelAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Client) {}
  QAccessible::Role role() const override {
    return widget()->property(kStripProperty).toBool() ? QAccessible::ToolBar : QAccessible::Client;
  }
  // Its children but the idle toolbar items.
  int childCount() const override { return static_cast<int>(reached().size()); }
  QAccessibleInterface* child(int index) const override {
    const auto all = reached();
    return index >= 0 && index < all.size() ? all[index] : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return static_cast<int>(reached().indexOf(const_cast<QAccessibleInterface*>(child)));
  }

 private:
  QList<QAccessibleInterface*> reached() const {
    QList<QAccessibleInterface*> out;
    for (int i = 0, n = QAccessibleWidget::childCount(); i < n; ++i) {
      QAccessibleInterface* c = QAccessibleWidget::child(i);
      if (c && !(c->object() && c->object()->property(kIdleItemProperty).toBool())) out << c;
    }
    return out;
  }
};

QAccessibleInterface* accessibleFor(const QString&, QObject* object) {
  if (auto* panel = dynamic_cast<PanelWidget*>(object)) return new PanelAccessible(panel);
  if (auto* area = qobject_cast<QWidget*>(object);
      area && area->metaObject() == &QWidget::staticMetaObject && dynamic_cast<PanelWidget*>(area->parentWidget()))
    return new PanelAccessible(area);
  if (auto* sw = dynamic_cast<SwitchView*>(object)) return new SwitchAccessible(sw);
  if (auto* slide = dynamic_cast<SlideView*>(object)) return new SlideAccessible(slide);
  if (auto* lamp = dynamic_cast<Lamp*>(object)) return new LampAccessible(lamp);
  if (auto* splitter = dynamic_cast<SplitterView*>(object)) return new SplitterAccessible(splitter);
  if (auto* b = dynamic_cast<FaceButton*>(object); b && !b->isCheckable()) return new ButtonAccessible(b);
  if (auto* r = qobject_cast<QComboBox*>(object); r && !r->isEditable() && r->property(kCtrlProperty).isValid())
    return new RingAccessible(r);
  return nullptr;
}

}  // namespace

void installAccessibility() {
  static const bool installed = (QAccessible::installFactory(accessibleFor), true);
  (void)installed;
}

int selectorShape(const Control& c) { return !c.items.empty() ? 1 : twoPositions(c) ? 2 : 0; }
int selectorShapeOf(const QWidget* w) {
  return qobject_cast<const QComboBox*>(w) ? 1 : dynamic_cast<const SwitchView*>(w) ? 2 : 0;
}

namespace {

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

}  // namespace

// ---- building ----

void QtBackend::buildControl(PanelView& v, Control& c) {
  if (c.discarded) return;
  QWidget* parent = v.window->client();
  const int panel = v.handle;
  const int ctrl = c.id;
  QWidget* w = nullptr;
  switch (c.kind) {
    case Kind::CommandButton:
    case Kind::PictureButton: {
      auto* b = new FaceButton(parent);
      b->setAutoDefault(false);
      QObject::connect(b, &QPushButton::clicked, b, [this, panel, ctrl] { operatorPress(panel, ctrl); });
      w = b;
      break;
    }
    case Kind::ToggleButton: {
      auto* b = new FaceButton(parent);
      b->setCheckable(true);
      b->setAutoDefault(false);
      // Toggled by a click, or by assistive technology's toggle action.
      QObject::connect(b, &QPushButton::toggled, b,
                       [this, panel, ctrl](bool on) { operatorValue(panel, ctrl, on ? 1 : 0); });
      w = b;
      break;
    }
    case Kind::CheckBox: {
      auto* b = new QCheckBox(parent);
      QObject::connect(b, &QCheckBox::toggled, b,
                       [this, panel, ctrl](bool on) { operatorValue(panel, ctrl, on ? 1 : 0); });
      w = b;
      break;
    }
    case Kind::Numeric:
    case Kind::Selector:
      // Without keyboard tracking the value changes on Enter, on leaving the
      // box and on each arrow step, not on every typed digit.
      if (twoPositions(c)) {
        auto* sw = new SwitchView(parent, panel, ctrl);
        sw->onThrow([this, panel, ctrl](int v) { operatorValue(panel, ctrl, v); });
        w = sw;
      } else if (c.kind == Kind::Selector && !c.items.empty()) {
        // A selector with items chooses among them as a ring does.
        auto* r = new QComboBox(parent);
        QObject::connect(r, &QComboBox::activated, r, [this, panel, ctrl](int i) { operatorChoose(panel, ctrl, i); });
        w = r;
      } else if (c.kind == Kind::Numeric && c.type == VAL_DOUBLE) {
        auto* s = new DoubleBox(parent, panel, ctrl);
        s->setKeyboardTracking(false);
        QObject::connect(s, &QDoubleSpinBox::valueChanged, s,
                         [this, panel, ctrl](double x) { operatorValue(panel, ctrl, x); });
        w = s;
      } else {
        auto* s = new IntBox(parent, panel, ctrl);
        s->setKeyboardTracking(false);
        QObject::connect(s, &QSpinBox::valueChanged, s, [this, panel, ctrl](int x) { operatorValue(panel, ctrl, x); });
        w = s;
      }
      break;
    case Kind::Ring: {
      auto* r = new QComboBox(parent);
      QObject::connect(r, &QComboBox::activated, r, [this, panel, ctrl](int i) { operatorChoose(panel, ctrl, i); });
      w = r;
      break;
    }
    case Kind::ListBox: {
      auto* l = new QListWidget(parent);
      l->setItemDelegate(new ColumnDelegate(l));
      QObject::connect(l, &QListWidget::currentRowChanged, l,
                       [this, panel, ctrl](int i) { operatorChoose(panel, ctrl, i); });
      w = l;
      break;
    }
    case Kind::TextBox: w = new TextBoxView(parent); break;
    case Kind::TextMessage: w = new FaceLabel(parent); break;
    case Kind::String: {
      auto* e = new QLineEdit(parent);
      QObject::connect(e, &QLineEdit::editingFinished, e,
                       [this, panel, ctrl, e] { operatorText(panel, ctrl, e->text()); });
      w = e;
      break;
    }
    case Kind::Slide: {
      auto* slide = new SlideView(parent, panel, ctrl);
      // A value set through assistive technology is an edit, as a typed
      // one: the slide's type keeps whole numbers whole.
      slide->onSet([this, panel, ctrl](double v) {
        Panel* p = findPanel(panel);
        const Control* c = p ? p->control(ctrl) : nullptr;
        if (c && std::holds_alternative<int>(c->value)) operatorValue(panel, ctrl, clampInt(v));
        else operatorValue(panel, ctrl, v);
      });
      w = slide;
      break;
    }
    case Kind::Tree: {
      auto* t = new QTreeWidget(parent);
      t->setHeaderHidden(true);
      t->setColumnCount(1);
      // The one column as wide as its items, not the header's 100 px
      // minimum, so a narrow tree does not scroll sideways for nothing.
      t->header()->setStretchLastSection(false);
      t->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
      QObject::connect(t, &QTreeWidget::itemChanged, t,
                       [this, panel, ctrl](QTreeWidgetItem* it, int) { operatorTick(panel, ctrl, it); });
      QObject::connect(t, &QTreeWidget::currentItemChanged, t,
                       [this, panel, ctrl](QTreeWidgetItem* it) { operatorSelect(panel, ctrl, it); });
      QObject::connect(t, &QTreeWidget::itemExpanded, t,
                       [this, panel, ctrl](QTreeWidgetItem* it) { operatorExpand(panel, ctrl, it, true); });
      QObject::connect(t, &QTreeWidget::itemCollapsed, t,
                       [this, panel, ctrl](QTreeWidgetItem* it) { operatorExpand(panel, ctrl, it, false); });
      w = t;
      break;
    }
    case Kind::Tab: {
      auto* t = new TabHost(parent);
      QObject::connect(t->bar(), &QTabBar::currentChanged, t,
                       [this, panel, ctrl](int page) { operatorTab(panel, ctrl, page); });
      w = t;
      break;
    }
    case Kind::Picture: w = new PictureView(parent); break;
    case Kind::Decoration: {
      // A frame drawn behind the controls it groups; clicks go through it.
      auto* f = new QFrame(parent);
      f->setFrameStyle(QFrame::Box | QFrame::Sunken);
      f->setAttribute(Qt::WA_TransparentForMouseEvents);
      w = f;
      break;
    }
    case Kind::Splitter: w = new SplitterView(parent, panel, ctrl); break;
    case Kind::IndicatorLight: w = new Lamp(parent); break;
    case Kind::Graph: w = newGraphView(parent, panel, ctrl); break;
    case Kind::Table: w = newTableView(parent, panel, ctrl); break;
    case Kind::Timer: break;
  }
  CtrlView& cv = v.ctrls[c.id];
  cv.panel = panel;
  cv.id = c.id;
  cv.kind = c.kind;
  cv.body = w;
  if (!w) return;
  w->setObjectName(qs(c.constant));
  w->setProperty(kPanelProperty, panel);
  w->setProperty(kCtrlProperty, ctrl);
  if (!labelOnControl(c.kind)) {
    cv.label = new QLabel(parent);
    cv.label->setObjectName(qs(c.constant + "_LABEL"));
  }
  if (c.kind == Kind::Slide) {
    cv.digits = new QLabel(parent);
    cv.digits->setObjectName(qs(c.constant + "_DIGITS"));
    cv.digits->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    cv.digits->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cv.digits->setAutoFillBackground(true);
    cv.digits->setBackgroundRole(QPalette::Base);
  }
  syncControl(cv, c);
  if (c.kind == Kind::Decoration) w->lower();
}

// ---- bringing widgets up to date ----

void QtBackend::syncControl(CtrlView& cv, Control& c) {
  QWidget* w = cv.body;
  if (!w) return;
  Syncing guard(*this);
  const QSignalBlocker block(w);
  const std::string label = c.stringAttr(ATTR_LABEL_TEXT);
  const bool indicator = c.isIndicator();
  const bool visible = c.intAttr(ATTR_VISIBLE, 1) != 0;
  const bool dimmed = c.intAttr(ATTR_DIMMED) != 0;

  switch (c.kind) {
    case Kind::CommandButton:
    case Kind::PictureButton: {
      auto* b = static_cast<QPushButton*>(w);
      b->setText(literal(label));
      // A button with an image shows it as its face (toolbar items).
      // The image fills the face inside the button's frame.
      const QSize face(std::max(0, c.intAttr(ATTR_WIDTH) - 4), std::max(0, c.intAttr(ATTR_HEIGHT) - 4));
      const QPixmap pm = imagePixmap(qs(c.stringAttr(ATTR_IMAGE_NAME)), face);
      b->setIcon(pm.isNull() ? QIcon() : QIcon(pm));
      b->setIconSize(face);
      break;
    }
    case Kind::ToggleButton: {
      auto* b = static_cast<QPushButton*>(w);
      const bool on = num(c.value) != 0;
      const std::string face = c.stringAttr(on ? ATTR_ON_TEXT : ATTR_OFF_TEXT);
      b->setChecked(on);
      b->setText(literal(face.empty() ? label : face));
      const QSize iconSize(std::max(0, c.intAttr(ATTR_WIDTH) - 4), std::max(0, c.intAttr(ATTR_HEIGHT) - 4));
      const QPixmap pm = imagePixmap(qs(c.stringAttr(ATTR_IMAGE_NAME)), iconSize);
      b->setIcon(pm.isNull() ? QIcon() : QIcon(pm));
      b->setIconSize(iconSize);
      break;
    }
    case Kind::CheckBox: {
      auto* b = static_cast<QCheckBox*>(w);
      b->setText(literal(label));
      b->setChecked(num(c.value) != 0);
      break;
    }
    case Kind::Numeric:
    case Kind::Selector: {
      const bool arrows = c.intAttr(ATTR_SHOW_INCDEC_ARROWS, 1) != 0;
      if (qobject_cast<QComboBox*>(w)) {
        syncItems(cv, c);
      } else if (auto* sw = dynamic_cast<SwitchView*>(w)) {
        const int lo = clampInt(c.doubleAttr(ATTR_MIN_VALUE, 0));
        sw->setPositions(lo, lo + 1, clampInt(num(c.value)));
      } else if (auto* d = dynamic_cast<DoubleBox*>(w)) {
        d->setPrecision(std::clamp(c.intAttr(ATTR_PRECISION, 2), 0, 15));
        d->setRange(std::max(c.doubleAttr(ATTR_MIN_VALUE, -kSpinLimit), -kSpinLimit),
                    std::min(c.doubleAttr(ATTR_MAX_VALUE, kSpinLimit), kSpinLimit));
        d->setSingleStep(c.doubleAttr(ATTR_INCR_VALUE, 1));
        d->setValue(num(c.value));
        d->setReadOnly(indicator);
        d->setButtonSymbols(indicator || !arrows ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
      } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
        s->setRange(clampInt(c.doubleAttr(ATTR_MIN_VALUE, INT_MIN)), clampInt(c.doubleAttr(ATTR_MAX_VALUE, INT_MAX)));
        s->setSingleStep(std::max(1, clampInt(c.doubleAttr(ATTR_INCR_VALUE, 1))));
        s->setValue(clampInt(num(c.value)));
        s->setReadOnly(indicator);
        s->setButtonSymbols(indicator || !arrows ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
      }
      break;
    }
    case Kind::Ring:
    case Kind::ListBox: syncItems(cv, c); break;
    case Kind::TextBox: {
      auto* box = static_cast<TextBoxView*>(w);
      const int first = c.intAttr(ATTR_FIRST_VISIBLE_LINE);
      if (c.lines == cv.lines && first == cv.firstLine) break;
      const std::size_t had = cv.lines.size();
      const bool appended = had > 0 && !(had == 1 && cv.lines[0].empty()) && c.lines.size() >= had &&
                            std::equal(cv.lines.begin(), cv.lines.end(), c.lines.begin());
      if (appended) {
        for (std::size_t i = had; i < c.lines.size(); ++i) box->appendPlainText(qs(c.lines[i]));
      } else if (c.lines != cv.lines) {
        QStringList all;
        for (const auto& l : c.lines) all << qs(l);
        box->setPlainText(all.join('\n'));
      }
      cv.lines = c.lines;
      cv.firstLine = first;
      box->showLine(first);
      break;
    }
    case Kind::TextMessage: static_cast<QLabel*>(w)->setText(qs(text(c.value))); break;
    case Kind::String: {
      auto* e = static_cast<QLineEdit*>(w);
      const int maxLen = c.intAttr(ATTR_MAX_ENTRY_LENGTH);
      e->setMaxLength(maxLen > 0 ? maxLen : 32767);
      const QString now = qs(text(c.value));
      if (e->text() != now) e->setText(now);
      e->setReadOnly(indicator);
      break;
    }
    case Kind::Slide: {
      auto* b = static_cast<SlideView*>(w);
      b->setFocusPolicy(indicator ? Qt::NoFocus : Qt::StrongFocus);
      const double lo = c.doubleAttr(ATTR_MIN_VALUE, 0), hi = c.doubleAttr(ATTR_MAX_VALUE, 100);
      b->show(hi > lo ? (num(c.value) - lo) / (hi - lo) : 0.0, digitsText(c));
      b->setMeter(indicator, c.attrs.count(ATTR_BACK_COLOR) ? rgb(c.intAttr(ATTR_BACK_COLOR)) : QColor());
      break;
    }
    case Kind::Tree: syncTree(cv, c); break;
    case Kind::Tab: syncTab(cv, c); break;
    case Kind::Picture: static_cast<PictureView*>(w)->setImage(qs(c.stringAttr(ATTR_IMAGE_NAME))); break;
    case Kind::Splitter: {
      auto* f = static_cast<SplitterView*>(w);
      const bool across = c.intAttr(ATTR_WIDTH) >= c.intAttr(ATTR_HEIGHT);
      f->setFrameStyle((across ? QFrame::HLine : QFrame::VLine) | QFrame::Sunken);
      f->setAcross(across);
      break;
    }
    case Kind::IndicatorLight: static_cast<Lamp*>(w)->setOn(num(c.value) != 0); break;
    case Kind::Graph: w->update(); break;
    case Kind::Table: syncTableView(w, c); break;
    case Kind::Decoration:
    case Kind::Timer: break;
  }

  // Buttons and boxes in indicator mode show the value but take no clicks;
  // the input handlers refuse what still reaches them.
  if (c.kind == Kind::CommandButton || c.kind == Kind::PictureButton || c.kind == Kind::ToggleButton ||
      c.kind == Kind::CheckBox)
    w->setAttribute(Qt::WA_TransparentForMouseEvents, indicator);

  if (const Panel* p = findPanel(cv.panel)) {
    // A change of what names this control may change its neighbours'
    // names too (the text beside them, a name they share). A toolbar
    // item's place, its callback and what lies over it decide whether it is
    // idle: a strip's items are looked at again whenever one changes.
    std::string own = accessibleNameOf(*p, c);
    if (!cv.named || own != cv.ownName || visible != cv.shownNamed || isStrip(*p)) {
      cv.ownName = std::move(own);
      cv.shownNamed = visible;
      cv.named = true;
      const PanelView* v = view(cv.panel);
      if (v && !v->building) nameControls(cv.panel);
    }
  }
  w->setToolTip(qs(c.stringAttr(ATTR_TOOLTIP_TEXT)));
  // A button's label is its face text, so the label colour colours that.
  const bool button =
      c.kind == Kind::CommandButton || c.kind == Kind::PictureButton || c.kind == Kind::ToggleButton;
  const int textColor = button && c.attrs.count(ATTR_LABEL_COLOR) ? c.intAttr(ATTR_LABEL_COLOR) : c.intAttr(ATTR_TEXT_COLOR);
  // A toggle button's face takes its on or off colour where it has one.
  int face = ATTR_BACK_COLOR;
  if (c.kind == Kind::ToggleButton) {
    const int state = num(c.value) != 0 ? ATTR_ON_COLOR : ATTR_OFF_COLOR;
    if (c.attrs.count(state)) face = state;
  }
  applyLook(w, cv.look, textColor, c.attrs.count(face) > 0, c.intAttr(face), c.intAttr(ATTR_TEXT_POINT_SIZE),
            c.stringAttr(ATTR_TEXT_FONT));
  w->setEnabled(!dimmed);
  if (c.intAttr(ATTR_NO_FOCUS)) w->setFocusPolicy(Qt::NoFocus);
  w->setVisible(visible);
  if (cv.label) {
    cv.label->setText(qs(label));
    applyLook(cv.label, cv.labelLook, c.intAttr(ATTR_LABEL_COLOR), false, 0, 0);
    cv.label->setEnabled(!dimmed);
    cv.label->setVisible(visible && !label.empty() && c.intAttr(ATTR_LABEL_VISIBLE, 1) != 0);
  }
  if (cv.digits) {
    cv.digits->setText(digitsText(c));
    cv.digits->setEnabled(!dimmed);
    cv.digits->setVisible(visible && c.intAttr(ATTR_SHOW_DIG_DISP) != 0);
  }
  placeControl(cv, c);
  if (c.kind == Kind::Tree)
    if (const Panel* p = findPanel(cv.panel)) nameRows(*p, c, cv);
  if (auto* box = qobject_cast<QAbstractSpinBox*>(w)) fitText(box);
  if (auto* b = dynamic_cast<FaceButton*>(w)) b->fit();
  if (auto* l = dynamic_cast<FaceLabel*>(w)) l->fit();
  // The columns of a list box follow its rows and the header above it.
  if (c.kind == Kind::ListBox || c.kind == Kind::TextMessage) layoutColumns(cv.panel);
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

// Sets the column stops of every list box of the panel whose rows hold
// tabs.  A text message just above a list box, starting where it starts and
// written as fields apart by runs of spaces, is its column header: the
// columns start under its fields where the rows leave room for that.
void QtBackend::layoutColumns(int panel) {
  Panel* p = findPanel(panel);
  PanelView* v = view(panel);
  if (!p || !v) return;
  for (const Control& c : p->controls) {
    if (c.kind != Kind::ListBox) continue;
    CtrlView* cv = ctrlView(panel, c.id);
    auto* list = cv ? qobject_cast<QListWidget*>(cv->body.data()) : nullptr;
    auto* columns = list ? dynamic_cast<ColumnDelegate*>(list->itemDelegate()) : nullptr;
    if (!columns) continue;
    const QRect box = list->geometry();
    const int origin = box.left() + ColumnDelegate::textOrigin(list);
    std::vector<int> wanted;
    for (const Control& h : p->controls) {
      if (h.kind != Kind::TextMessage || !h.intAttr(ATTR_VISIBLE, 1)) continue;
      CtrlView* hv = ctrlView(panel, h.id);
      auto* header = hv ? qobject_cast<QLabel*>(hv->body.data()) : nullptr;
      if (!header) continue;
      const QRect at = header->geometry();
      const int below = box.top() - (at.bottom() + 1);
      if (std::abs(at.left() - box.left()) > 8 || below < 0 || below > 12) continue;
      const std::vector<int> fields = headerFields(header->fontMetrics(), header->text());
      if (fields.empty()) continue;
      const int from = at.left() + header->contentsRect().left();
      for (int f : fields) wanted.push_back(std::max(0, from + f - origin));
      wanted[0] = 0;
      break;
    }
    std::vector<int> stops = columnStops(list->fontMetrics(), cv->items, wanted);
    if (stops != columns->stops()) {
      columns->setStops(std::move(stops));
      list->viewport()->update();
    }
  }
}

void QtBackend::placeControl(CtrlView& cv, const Control& c) {
  QWidget* w = cv.body;
  const QSize hint = w->sizeHint();
  int width = c.intAttr(ATTR_WIDTH), height = c.intAttr(ATTR_HEIGHT);
  if (width <= 0) width = std::max(hint.width(), 1);
  if (height <= 0) height = std::max(hint.height(), 1);
  const int top = c.intAttr(ATTR_TOP), left = c.intAttr(ATTR_LEFT);
  w->setGeometry(left, top, width, height);
  if (auto* tab = dynamic_cast<TabHost*>(w)) tab->arrange();
  if (cv.label) {
    const QSize lh = cv.label->sizeHint();
    cv.label->setGeometry(left, top - lh.height(), lh.width(), lh.height());
  }
  // The digital display stands just right of the control, centred on it,
  // and where the panel has no room there, left of it. Failing both it
  // stands over the slide's own writing of the value, on the side of the
  // scale the pointer leaves free, and the slide writes nothing there: the
  // value shows once, and the pointer and the scale below stay in sight.
  if (cv.digits) {
    const QSize dh = cv.digits->sizeHint();
    const int dw = std::max(dh.width() + 4, 64);
    const Panel* p = findPanel(cv.panel);
    const int room = p ? p->width : INT_MAX;
    auto* slide = dynamic_cast<SlideView*>(w);
    bool over = false;
    int x = left + width + 2, y = top + (height - dh.height()) / 2, boxWidth = dw;
    if (x + dw > room) {
      if (left - 2 - dw >= 0) {
        x = left - 2 - dw;
      } else {
        over = true;
        boxWidth = std::min(dw, width);
        const bool pointerLeft = !slide || slide->fraction() <= 0.5;
        x = pointerLeft ? left + width - boxWidth : left;
        y = top;
      }
    }
    if (slide) slide->setWritesValue(!over || !cv.digits->isVisibleTo(cv.digits->parentWidget()));
    cv.digits->setGeometry(x, y, boxWidth, std::min(dh.height(), height));
    cv.digits->raise();
  }
}

// Rings, list boxes and selectors with items: the item labels, made again
// only when they changed, and the chosen item.
void QtBackend::syncItems(CtrlView& cv, Control& c) {
  QWidget* w = cv.body;
  std::vector<std::string> labels;
  for (const auto& it : c.items) labels.push_back(it.label);
  auto* ring = qobject_cast<QComboBox*>(w);
  auto* list = qobject_cast<QListWidget*>(w);
  if (labels != cv.items) {
    if (ring) ring->clear();
    if (list) list->clear();
    for (const auto& l : labels) {
      if (ring) ring->addItem(qs(l));
      if (list) list->addItem(qs(l));
    }
    cv.items = std::move(labels);
  }
  const int index = c.intAttr(ATTR_CTRL_INDEX, -1);
  if (ring) ring->setCurrentIndex(index);
  if (list) list->setCurrentRow(index);
  w->setAttribute(Qt::WA_TransparentForMouseEvents, c.isIndicator());
}

void QtBackend::syncTree(CtrlView& cv, Control& c) {
  auto* tree = static_cast<QTreeWidget*>(cv.body.data());
  std::vector<int> parents;
  parents.reserve(c.items.size());
  for (const auto& it : c.items) parents.push_back(it.parent);
  // Items are made again only when the shape of the tree changed, so that a
  // mark or label change never deletes the item whose signal is running.
  if (parents != cv.treeParents) {
    tree->clear();
    cv.treeItems.clear();
    for (std::size_t i = 0; i < parents.size(); ++i) {
      const int up = parents[i];
      auto* item = up >= 0 && up < static_cast<int>(i) ? new QTreeWidgetItem(cv.treeItems[static_cast<std::size_t>(up)])
                                                       : new QTreeWidgetItem(tree);
      item->setData(0, Qt::UserRole, static_cast<int>(i));
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      cv.treeItems.push_back(item);
    }
    cv.treeParents = std::move(parents);
  }
  for (std::size_t i = 0; i < c.items.size(); ++i) {
    const ListItem& m = c.items[i];
    QTreeWidgetItem* item = cv.treeItems[i];
    item->setText(0, qs(m.label));
    item->setCheckState(0, m.mark ? Qt::Checked : Qt::Unchecked);
    item->setIcon(0, m.image >= 0 ? imageIcon(m.image) : QIcon());
    const bool named = m.image >= 0 && m.image < static_cast<int>(c.images.size());
    item->setToolTip(0, named ? qs(c.images[static_cast<std::size_t>(m.image)]) : QString());
    item->setExpanded(!m.collapsed);
  }
  const int index = c.intAttr(ATTR_CTRL_INDEX, -1);
  tree->setCurrentItem(index >= 0 && index < static_cast<int>(cv.treeItems.size())
                           ? cv.treeItems[static_cast<std::size_t>(index)]
                           : nullptr);
}

void QtBackend::syncTab(CtrlView& cv, Control& c) {
  auto* host = static_cast<TabHost*>(cv.body.data());
  QTabBar* bar = host->bar();
  const QSignalBlocker block(bar);
  while (bar->count() > static_cast<int>(c.pages.size())) bar->removeTab(bar->count() - 1);
  while (bar->count() < static_cast<int>(c.pages.size())) bar->addTab(QString());
  int pageWidth = 0, pageHeight = 0;
  for (std::size_t i = 0; i < c.pages.size(); ++i) {
    const Panel* page = findPanel(c.pages[i]);
    const QString title = page ? qs(page->title()) : QString();
    bar->setTabText(static_cast<int>(i), title);
    bar->setAccessibleTabName(static_cast<int>(i), title);
    if (page) {
      pageWidth = std::max(pageWidth, page->width);
      pageHeight = std::max(pageHeight, page->height);
    }
  }
  bar->setCurrentIndex(clampInt(num(c.value)));
  // Without a size of its own the control takes its largest page's.
  host->setHint(pageWidth > 0 && pageHeight > 0 ? QSize(pageWidth + 4, pageHeight + bar->sizeHint().height() + 4)
                                                : QSize(320, 200));
}

// The keyboard goes to the control's widget; its window comes forward when
// it is shown and no modal window holds the input.  A hidden widget gets the
// focus once it is shown.
void QtBackend::focusControl(int panel, int ctrl) {
  CtrlView* cv = ctrlView(panel, ctrl);
  if (!cv || !cv->body) return;
  QWidget* w = cv->body;
  w->setFocus(Qt::OtherFocusReason);
  QWidget* window = w->window();
  QWidget* modal = QApplication::activeModalWidget();
  if (window->isVisible() && (!modal || modal == window)) window->activateWindow();
}

void QtBackend::resync(int panel, int ctrl) {
  Panel* p = findPanel(panel);
  Control* c = p ? p->control(ctrl) : nullptr;
  CtrlView* cv = ctrlView(panel, ctrl);
  if (c && cv) syncControl(*cv, *c);
}

// ---- operator input ----
//
// Each handler does what the headless driver does for the same action, after
// the same check that the operator could reach the control; a refused change
// puts the widget back as the model has it.

void QtBackend::operatorPress(int panel, int ctrl) {
  if (syncing() || !operable(panel, ctrl)) return;
  queueCtrlEvent(panel, ctrl, EVENT_COMMIT);
  // A control with a pull-down opens it below itself: the entries of the
  // bar's first menu.
  const Control* c = findPanel(panel)->control(ctrl);
  const int handle = c->intAttr(ATTR_PULLDOWN_MENU);
  MenuBar* bar = handle > 0 ? findMenuBar(handle) : nullptr;
  CtrlView* cv = ctrlView(panel, ctrl);
  QWidget* w = cv ? cv->body.data() : nullptr;
  if (!bar || !w) return;
  int first = 0;
  for (const MenuNode& n : bar->nodes)
    if (n.parent == 0 && n.isMenu) {
      first = n.id;
      break;
    }
  auto* menu = new QMenu(w);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName(qs(bar->constant));
  for (const MenuNode& n : bar->nodes) {
    if (n.parent != first || first == 0) continue;
    if (n.separator) {
      menu->addSeparator();
      continue;
    }
    QAction* a = menu->addAction(qs(n.label).replace('&', QStringLiteral("&&")));
    a->setObjectName(qs(n.constant));
    a->setCheckable(n.checked != 0);
    a->setChecked(n.checked != 0);
    a->setEnabled(!n.dimmed);
    a->setVisible(n.visible != 0);
    const int id = n.id;
    QObject::connect(a, &QAction::triggered, a, [handle, id, panel, ctrl] {
      MenuBar* b = findMenuBar(handle);
      MenuNode* m = b ? b->node(id) : nullptr;
      if (m && !m->dimmed && m->visible && operable(panel, ctrl)) queueMenuPick(handle, id, panel);
    });
  }
  // An entry chosen by assistive technology's press leaves the menu open
  // (only the mouse and the keys close it): it closes on any choice.
  QObject::connect(menu, &QMenu::triggered, menu, &QWidget::close);
  menu->popup(w->mapToGlobal(QPoint(0, w->height())));
}

void QtBackend::operatorValue(int panel, int ctrl, const Value& v) {
  if (syncing()) return;
  if (!operable(panel, ctrl) || operatorSetValue(panel, ctrl, v) < 0) {
    resync(panel, ctrl);
    return;
  }
  queueCtrlEvent(panel, ctrl, EVENT_VAL_CHANGED);
  queueCtrlEvent(panel, ctrl, EVENT_COMMIT);
}

void QtBackend::operatorText(int panel, int ctrl, const QString& typed) {
  if (syncing()) return;
  Panel* p = findPanel(panel);
  Control* c = p ? p->control(ctrl) : nullptr;
  // Leaving the box without a change is no edit.
  if (!c || qs(text(c->value)) == typed) return;
  operatorValue(panel, ctrl, us(typed));
}

void QtBackend::operatorChoose(int panel, int ctrl, int index) {
  if (syncing()) return;
  Panel* p = findPanel(panel);
  Control* c = p ? p->control(ctrl) : nullptr;
  if (!c || index < 0 || index == c->intAttr(ATTR_CTRL_INDEX, -1)) return;
  if (!operable(panel, ctrl) || setCtrlIndex(panel, ctrl, index) < 0) {
    resync(panel, ctrl);
    return;
  }
  queueCtrlEvent(panel, ctrl, EVENT_VAL_CHANGED);
  queueCtrlEvent(panel, ctrl, EVENT_COMMIT);
}

void QtBackend::operatorTick(int panel, int ctrl, QTreeWidgetItem* item) {
  if (syncing() || !item) return;
  Panel* p = findPanel(panel);
  Control* c = p ? p->control(ctrl) : nullptr;
  const int index = item->data(0, Qt::UserRole).toInt();
  if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return;
  const int mark = item->checkState(0) == Qt::Checked ? 1 : 0;
  if (mark == c->items[static_cast<std::size_t>(index)].mark) return;  // some other part of the item changed
  if (!operable(panel, ctrl) || operatorMark(panel, ctrl, index, mark) < 0) {
    resync(panel, ctrl);
    return;
  }
  // Radio marks cleared their siblings: the view shows the model again.
  if (c->intAttr(ATTR_RADIO_MARKS)) resync(panel, ctrl);
}

void QtBackend::operatorSelect(int panel, int ctrl, QTreeWidgetItem* item) {
  if (syncing() || !item) return;
  Panel* p = findPanel(panel);
  Control* c = p ? p->control(ctrl) : nullptr;
  const int index = item->data(0, Qt::UserRole).toInt();
  if (!c || index == c->intAttr(ATTR_CTRL_INDEX, -1)) return;
  if (!operable(panel, ctrl) || setCtrlIndex(panel, ctrl, index) < 0) {
    resync(panel, ctrl);
    return;
  }
  queueCtrlEvent(panel, ctrl, EVENT_SELECTION_CHANGE, index);
}

void QtBackend::operatorExpand(int panel, int ctrl, QTreeWidgetItem* item, bool expanded) {
  if (syncing() || !item) return;
  // Opening and closing branches is looking, not input: no event, but the
  // model keeps the state so that the next rendering shows it.
  if (!panelOperable(panel) ||
      setTreeItemAttribute(panel, ctrl, item->data(0, Qt::UserRole).toInt(), ATTR_COLLAPSED, expanded ? 0 : 1) < 0)
    resync(panel, ctrl);
}

void QtBackend::operatorTab(int panel, int ctrl, int page) {
  if (syncing()) return;
  Panel* p = findPanel(panel);
  Control* c = p ? p->control(ctrl) : nullptr;
  if (!c) return;
  const int old = clampInt(num(c->value));
  if (page == old) return;
  if (!operable(panel, ctrl) || setCtrlVal(panel, ctrl, page) < 0) {
    resync(panel, ctrl);
    return;
  }
  queueCtrlEvent(panel, ctrl, EVENT_ACTIVE_TAB_CHANGE, old, page);
}

}  // namespace ui::qt::detail
