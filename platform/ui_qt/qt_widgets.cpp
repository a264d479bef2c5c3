// The widgets of the controls the view does not take from Qt as they are:
// the typed number boxes, the lamp, the two-position switch, the slide, the
// splitter, the text box and the buttons and labels with fitted texts.
#include "ui_qt/qt_widgets.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSpinBox>
#include <QStylePainter>
#include <QTextDocument>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

#include "ui_qt/qt_controls_detail.h"

namespace ui::qt::detail {

namespace {

// A number as the operator types it: Acceptable when the text is one, of any
// size (the range is applied on commit), Intermediate when more keys could
// still make it one ("", "-", "1.", "1e-"), else Invalid.  The decimal point
// may be typed as '.', ',' or the locale's own.  Too large a number reads as
// an infinity, which the range brings to its end.
QValidator::State readTyped(const QString& typed, const QLocale& locale, double& value) {
  // The locale's decimal point and then any comma both become '.', so "1,5" reads 1.5 in every
  // locale and a comma is never taken as a group separator.
  QString t = typed.trimmed();
  t.replace(locale.decimalPoint(), QStringLiteral("."));
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  // Only the shape is checked here: an optional sign, digits, one point, and an exponent whose
  // digits may still be missing. "abc" or "1..2" fails at once, while "-", "." and "1e-" pass the
  // shape but do not convert.
  static const QRegularExpression shape(QStringLiteral("^[+-]?[0-9]*\\.?[0-9]*([eE][+-]?[0-9]*)?$"));
  if (!shape.match(t).hasMatch()) return QValidator::Invalid;
  bool ok = false;
  const double v = QLocale::c().toDouble(t, &ok);
  // A failed conversion that is not an infinity is a number still being typed, so value is left
  // untouched. An infinity is Acceptable, and the clamp on commit takes it to the range's end.
  if (!ok && !std::isinf(v)) return QValidator::Intermediate;
  value = v;
  return QValidator::Acceptable;
}

}  // namespace

template <class Box>
QValidator::State TypedBox<Box>::validate(QString& text, int&) const {
  double v = 0;
  return readTyped(text, this->locale(), v);
}

template <class Box>
bool TypedBox<Box>::typed(const QString& text, double& v) const {
  // True only for an Acceptable text, the one case in which readTyped writes v; otherwise v keeps
  // what the caller put in it.
  return readTyped(text, this->locale(), v) == QValidator::Acceptable;
}

template <class Box>
void TypedBox<Box>::mousePressEvent(QMouseEvent* e) {
  // Only a left press on a shown arrow of an editable box is taken over. A press on the text
  // field, or with another button, goes to the box's own handler.
  if (e->button() == Qt::LeftButton && !this->isReadOnly() && this->buttonSymbols() != QAbstractSpinBox::NoButtons) {
    QStyleOptionSpinBox opt;
    this->initStyleOption(&opt);
    const auto hit = this->style()->hitTestComplexControl(QStyle::CC_SpinBox, &opt, e->position().toPoint(), this);
    if (hit == QStyle::SC_SpinBoxUp || hit == QStyle::SC_SpinBoxDown) {
      // The event is accepted even when the control is not operable, so the box never steps its
      // value itself on an arrow click. operatorArrowClick alone makes the step, with +1 for up
      // and -1 for down.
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

// These explicit instantiations match the header's extern declarations, so the members defined
// only in this file are compiled here for both boxes.
template class TypedBox<QDoubleSpinBox>;
template class TypedBox<QSpinBox>;

DoubleBox::DoubleBox(QWidget* parent, int panel, int ctrl) : TypedBox(parent, panel, ctrl) {
  // With 308 + 15 = 323 decimals, the box's own rounding leaves every double as it is. The shown
  // text comes only from textFromValue.
  setDecimals(DBL_MAX_10_EXP + DBL_DIG);
}

void DoubleBox::setPrecision(int digits) {
  if (digits == precision_) return;
  precision_ = digits;
  setValue(value());  // shown again
  // The edit's text is written directly from textFromValue, so the new precision shows at once
  // whatever setValue did with an equal value.
  lineEdit()->setText(textFromValue(value()));
}

QString DoubleBox::textFromValue(double v) const {
  return qs(numberText(v, precision_));
}

double DoubleBox::valueFromText(const QString& text) const {
  double v = 0;
  // A text that is not Acceptable gives back the current value, so leaving the box with a
  // half-typed "1e-" changes nothing.
  if (!typed(text, v)) return value();
  v = std::clamp(v, minimum(), maximum());
  // A value shown with the precision keeps the digits shown.
  const double a = std::fabs(v);
  // Rounding applies only for 0.01 <= |v| < 1e7: with precision 2, "3.14159" commits 3.14. Outside
  // that band, 0.000123 or 2.5e9 keep all their digits.
  if (a >= 0.01 && a < 1e7) v = QString::number(v, 'f', precision_).toDouble();
  return v;
}

int IntBox::valueFromText(const QString& text) const {
  double v = 0;
  if (!typed(text, v)) return value();
  // The clamp is done in double before conversion, so an infinite or huge typed value ends at
  // maximum() and never has to fit an int first.
  return clampInt(std::clamp(v, double(minimum()), double(maximum())));
}

void Lamp::setOn(bool on) {
  // A repeated state returns early, so it sends neither a repaint nor an accessibility event.
  if (on_ == on) return;
  on_ = on;
  update();
  QAccessible::State lit;
  lit.checked = true;
  QAccessibleStateChangeEvent told(this, lit);
  QAccessible::updateAccessibility(&told);
}

void Lamp::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The lamp's diameter is the smaller side less 2, at least 2, and it is centred: the 16 x 16
  // size hint gives a 14-pixel lamp at (1, 1).
  const double d = std::max(2, std::min(width(), height()) - 2);
  const QRectF r((width() - d) / 2, (height() - d) / 2, d, d);
  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
  QColor fill = on_ ? QColor(0x20, 0xD0, 0x20) : QColor(0x60, 0x60, 0x60);
  if (!isEnabled()) fill = fill.lighter(150);
  p.setBrush(fill);
  p.drawEllipse(r);
}

SwitchView::SwitchView(QWidget* parent, int panel, int ctrl) : QWidget(parent), panel_(panel), ctrl_(ctrl) {
  setFocusPolicy(Qt::StrongFocus);
}

void SwitchView::setPositions(int low, int high, int value) {
  const bool up = value == high;
  if (low == low_ && high == high_ && up == up_) return;
  low_ = low;
  high_ = high;
  // turned must be taken before up_ is overwritten. The description names the current position's
  // value, and the state event goes out only on a real turn, not when only low or high change.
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

void SwitchView::toggle() {
  // Goes through throwTo as a click does, so it only asks the model and nothing moves on screen
  // until setPositions comes back.
  if (operable(panel_, ctrl_)) throwTo(!up_);
}

void SwitchView::paintEvent(QPaintEvent*) {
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
  // Two grip lines, 3 pixels apart around the cap's middle, are drawn in a much darker shade of
  // the face.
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

void SwitchView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !operable(panel_, ctrl_)) return QWidget::mousePressEvent(e);
  setFocus(Qt::MouseFocusReason);
  throwTo(!up_);
}

void SwitchView::keyPressEvent(QKeyEvent* e) {
  if (!operable(panel_, ctrl_)) return QWidget::keyPressEvent(e);
  // Space flips the lever, while Up and Down name a position, so Up on a lever already up does
  // nothing. Other keys, and every key while not operable, go to QWidget.
  if (e->key() == Qt::Key_Space) throwTo(!up_);
  else if (e->key() == Qt::Key_Up) throwTo(true);
  else if (e->key() == Qt::Key_Down) throwTo(false);
  else QWidget::keyPressEvent(e);
}

void SwitchView::focusInEvent(QFocusEvent* e) {
  // The repaint shows the dotted focus frame; focusOutEvent repaints to take it away.
  QWidget::focusInEvent(e);
  update();
}

void SwitchView::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  update();
}

void SwitchView::throwTo(bool up) {
  // up_ is never changed here: only the new position's value is reported, and the lever moves when
  // the model answers through setPositions. With no callback, or a throw to the current position,
  // nothing happens.
  if (up != up_ && thrown_) thrown_(up ? high_ : low_);
}

// A selector without items whose range holds two whole values.
bool twoPositions(const Control& c) {
  // Without the presence check, a control with only a maximum of 1 would read its minimum as the
  // default 0 and count as a switch.
  if (c.kind != Kind::Selector || !c.items.empty() || !c.attrs.count(ATTR_MIN_VALUE) || !c.attrs.count(ATTR_MAX_VALUE))
    return false;
  const double lo = c.doubleAttr(ATTR_MIN_VALUE, 0), hi = c.doubleAttr(ATTR_MAX_VALUE, 0);
  // lo must be finite and whole, with hi exactly one above it: 0..1 and -3..-2 qualify, but 0..2
  // and 0.5..1.5 do not.
  return std::isfinite(lo) && lo == std::floor(lo) && hi == lo + 1;
}

// Items are tested first, so a selector with items is a combo box (1) even with a two-value range.
// selectorShapeOf gives the same codes from a widget's type.
int selectorShape(const Control& c) { return !c.items.empty() ? 1 : twoPositions(c) ? 2 : 0; }
int selectorShapeOf(const QWidget* w) {
  return qobject_cast<const QComboBox*>(w) ? 1 : dynamic_cast<const SwitchView*>(w) ? 2 : 0;
}

SlideView::SlideView(QWidget* parent, int panel, int ctrl) : QWidget(parent), panel_(panel), ctrl_(ctrl) {
  setFocusPolicy(Qt::StrongFocus);
}

void SlideView::show(double fraction, const QString& text) {
  // A NaN or infinite fraction puts the pointer at the minimum. An unchanged pointer and text send
  // neither a repaint nor a value event.
  fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
  if (fraction == fraction_ && text == text_) return;
  fraction_ = fraction;
  text_ = text;
  setAccessibleDescription(text);
  update();
  QAccessibleValueChangeEvent told(this, text);
  QAccessible::updateAccessibility(&told);
}

void SlideView::set(double v) {
  if (set_ && !meter_ && operable(panel_, ctrl_)) set_(v);
}

void SlideView::step(bool up) {
  if (!meter_ && operable(panel_, ctrl_)) key(up ? VAL_UP_ARROW_VKEY : VAL_DOWN_ARROW_VKEY);
}

void SlideView::setMeter(bool meter, const QColor& fill) {
  if (meter == meter_ && fill == fill_) return;
  meter_ = meter;
  fill_ = fill;
  update();
}

QString SlideView::percentText() const {
  // The 1e-9 keeps rounding error from losing a whole per cent: 0.29 * 100 is 28.999999999999996
  // in double and still shows 29 %.
  return QString::number(static_cast<int>(std::floor(fraction_ * 100 + 1e-9))) + QStringLiteral(" %");
}

void SlideView::setWritesValue(bool on) {
  if (on == writes_) return;
  writes_ = on;
  update();
}

int SlideView::pointerX() const {
  // At 100 pixels wide the scale is 91, so fraction 0.5 gives x = 4 + lround(45.5) = 50, and the
  // pointer runs from 4 to 95.
  return kThumb / 2 + static_cast<int>(std::lround(fraction_ * scaleLength()));
}

void SlideView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (meter_) return paintMeter(p);
  const QPalette& pal = palette();
  // The value is written above the scale, clear of it: the scale stands
  // in the middle when the text fits above it, lower down (to the bottom
  // edge) when it does not, and a slide too low for the text in its own
  // font writes it smaller.
  QFont font = p.font();
  QFontMetrics fm(font);
  // At height 20 with a 16-pixel font, max(8, min(16, 17)) = 16 leaves a band of 15, too low, so
  // the font shrinks. At height 40 the groove sits at 18 and the text fits.
  const int grooveTop = std::max(height() / 2 - 2, std::min(height() - kGroove, fm.height() + 1));
  const int band = std::max(0, grooveTop - 1);
  if (fm.height() > band && band > 0) {
    // The size starts one pixel under the band and drops until the font's line fits it, but never
    // below 6 pixels.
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
  // Up to the middle the text goes right of the pointer, past it to the left. It is elided with an
  // ellipsis to that room.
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

void SlideView::mousePressEvent(QMouseEvent* e) {
  // The press point, the starting value and the range are kept for measuring moves; a missing
  // minimum or maximum reads as 0 or 100.
  if (e->button() != Qt::LeftButton || held_ || !operable(panel_, ctrl_)) return;
  setFocus(Qt::MouseFocusReason);
  const QPoint at = mapToParent(e->position().toPoint());
  const Control* c = findPanel(panel_)->control(ctrl_);
  from_ = at;
  start_ = num(c->value);
  lo_ = c->doubleAttr(ATTR_MIN_VALUE, 0);
  hi_ = c->doubleAttr(ATTR_MAX_VALUE, 100);
  // Only a press the model accepts (result 0) starts a drag; otherwise moves and the release are
  // ignored.
  held_ = operatorSlidePress(panel_, ctrl_, at.x(), at.y()) == 0;
}

void SlideView::mouseMoveEvent(QMouseEvent* e) {
  if (!held_) return;
  const QPoint at = mapToParent(e->position().toPoint());
  const int dx = at.x() - from_.x(), dy = at.y() - from_.y();
  // Along the scale, or up and down (up is more).
  const int moved = std::abs(dx) >= std::abs(dy) ? dx : -dy;
  double span = hi_ - lo_;
  if (!std::isfinite(span) || span <= 0) span = 0;
  // The change is measured from the press, not from where the pointer stands: for a 0..100 range
  // on a 91-pixel scale, 45 pixels right adds about 49.45. A reversed or non-finite range gives
  // span 0, so the value stays at start_.
  const double v = start_ + span * moved / std::max(1, scaleLength());
  if (operatorSlideMove(panel_, ctrl_, v) == UI_ERR_STATE) held_ = false;  // the model let go (a reset)
}

void SlideView::mouseReleaseEvent(QMouseEvent* e) {
  // A release with no drag under way, including one the model ended during a move, sends nothing
  // to the model.
  if (e->button() != Qt::LeftButton || !held_) return;
  held_ = false;
  const QPoint at = mapToParent(e->position().toPoint());
  operatorSlideRelease(panel_, ctrl_, at.x(), at.y());
}

void SlideView::keyPressEvent(QKeyEvent* e) {
  int code = navigationKey(e->key());
  if (!code) return QWidget::keyPressEvent(e);
  if (!operable(panel_, ctrl_)) return QWidget::keyPressEvent(e);
  if (e->modifiers() & Qt::ShiftModifier) code |= VAL_SHIFT_MODIFIER;
  key(code);
}

void SlideView::wheelEvent(QWheelEvent* e) {
  // Each 120 units of delta is one step, by integer division: 240 gives two up steps. A delta
  // under 120, such as 60, counts as none and goes to QWidget.
  const int notches = e->angleDelta().y() / 120;
  if (notches == 0 || !operable(panel_, ctrl_)) return QWidget::wheelEvent(e);
  for (int k = 0; k < std::abs(notches); ++k) key(notches > 0 ? VAL_UP_ARROW_VKEY : VAL_DOWN_ARROW_VKEY);
  e->accept();
}

void SlideView::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  update();
}

void SlideView::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  update();
}

int SlideView::scaleLength() const {
  return std::max(1, width() - kThumb);
}

void SlideView::paintMeter(QPainter& p) const {
  const QPalette& app = QApplication::palette();
  // At 100 pixels wide the bar is 98 inside, so a fraction of 0.25 fills lround(24.5) = 25 pixels.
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
  // The text is drawn twice under clips: over the empty part in the text colour, then over the
  // fill in white on a dark fill (grey under 140) or black on a light one. A figure crossing the
  // fill's edge changes colour there.
  p.setClipRect(inside.adjusted(done.width(), 0, 0, 0));
  p.setPen(ink);
  p.drawText(inside, Qt::AlignCenter, shown);
  p.setClipRect(done);
  p.setPen(qGray(fill.rgb()) < 140 ? QColor(Qt::white) : QColor(Qt::black));
  p.drawText(inside, Qt::AlignCenter, shown);
}

void SlideView::key(int code) {
  const int panel = panel_, ctrl = ctrl_;
  // The queued call captures panel and ctrl, not this, so it holds no pointer to the widget. A
  // result of 1 from operatorKey means the callback kept the key.
  queueCall([panel, ctrl, code] {
    if (operatorKey(panel, ctrl, code) != 1) operatorStepKey(panel, ctrl, code);
  });
}

void SplitterView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || held_ || !draggable(panel_, ctrl_)) return QFrame::mousePressEvent(e);
  const QPoint at = mapToParent(e->position().toPoint());
  held_ = true;
  from_ = at;
  start_ = pos();
  operatorDragStart(panel_, ctrl_, at.x(), at.y());
}

void SplitterView::mouseMoveEvent(QMouseEvent* e) {
  if (!held_) return QFrame::mouseMoveEvent(e);
  const QPoint at = mapToParent(e->position().toPoint());
  if (operatorDragMove(panel_, ctrl_, at.x(), at.y()) < 0) {
    held_ = false;  // the model ended the drag (a reset)
    return;
  }
  QPoint to = start_;
  // Only the axis across the bar moves, and the bar is held inside its parent. In a 300-high
  // parent, a 4-high bar at y 100 dragged 250 down stops at 296.
  if (width() >= height())
    to.setY(std::clamp(start_.y() + at.y() - from_.y(), 0, std::max(0, parentWidget()->height() - height())));
  else
    to.setX(std::clamp(start_.x() + at.x() - from_.x(), 0, std::max(0, parentWidget()->width() - width())));
  move(to);
}

void SplitterView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !held_) return QFrame::mouseReleaseEvent(e);
  held_ = false;
  const QPoint at = mapToParent(e->position().toPoint());
  move(start_);  // where the model has it, until its notice of the drop
  operatorDrop(panel_, ctrl_, at.x(), at.y());
}

// The text of a slide's digital display.
QString digitsText(const Control& c) {
  // An int value is written exactly, any other in up to 6 significant digits: 3.14159265 shows
  // "3.14159" and 1234567.0 shows "1.23457e+06".
  if (const int* i = std::get_if<int>(&c.value)) return QString::number(*i);
  return QString::number(num(c.value), 'g', 6);
}

TextBoxView::TextBoxView(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
}

void TextBoxView::fitScrollBars() {
  // Under 40 pixels tall both bars are always off. From 40 up, each bar appears only when needed;
  // resizeEvent calls this again on every resize.
  const auto policy = height() < 40 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
  setVerticalScrollBarPolicy(policy);
  setHorizontalScrollBarPolicy(policy);
}

void TextBoxView::showLine(int line) {
  // The line is kept in first_ as well, because the scroll bar clamps the value to whatever range
  // it has at this moment.
  first_ = line;
  verticalScrollBar()->setValue(first_);
}

void TextBoxView::showEvent(QShowEvent* e) {
  QPlainTextEdit::showEvent(e);
  verticalScrollBar()->setValue(first_);
}

void TextBoxView::resizeEvent(QResizeEvent* e) {
  QPlainTextEdit::resizeEvent(e);
  fitScrollBars();
  verticalScrollBar()->setValue(first_);
}

// A tree item image: a small square in a colour of its own per image index.
QIcon imageIcon(int index) {
  // Built icons are kept for the life of the program, one per index asked for.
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
  // Colours repeat every 8 indices, so 9 looks like 1. A negative index, once converted to an
  // unsigned size, still lands in the table: -1 gives the last colour.
  p.setBrush(colours[static_cast<std::size_t>(index) % std::size(colours)]);
  p.drawRect(0, 0, 11, 11);
  p.end();
  return cache[index] = QIcon(pm);
}

// The font the look gave a widget (applyLook), which a fitted text starts

void FaceButton::fit() {
  const QFont base = lookFont(this);
  // A null text in Fitted means the whole text in the look's font, which is what a button with an
  // icon keeps.
  Fitted fitted{base, QString()};
  if (icon().isNull()) {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QRect inside = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    // The room is the style's content rectangle. TextShowMnemonic makes "&&" measure as one '&',
    // as the button draws it.
    fitted = fitInto(base, text(), inside.width(), Qt::TextShowMnemonic);
  }
  applyFitted(this, fitted, shown_);
}

void FaceButton::paintEvent(QPaintEvent* e) {
  // The style draws the button with shown_ in place of text(), which stays the whole text.
  if (shown_.isNull()) return QPushButton::paintEvent(e);
  QStylePainter p(this);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  opt.text = shown_;
  p.drawControl(QStyle::CE_PushButton, opt);
}

void FaceLabel::fit() {
  const QFont base = lookFont(this);
  Fitted fitted{base, QString()};
  // Only plain text is fitted; a text that may be rich keeps the look's font and its whole text.
  // The room is the contents width less both margins and a positive indent.
  if (textFormat() == Qt::PlainText || !Qt::mightBeRichText(text()))
    fitted = fitInto(base, text(), contentsRect().width() - 2 * margin() - std::max(0, indent()), 0);
  applyFitted(this, fitted, shown_);
}

void FaceLabel::paintEvent(QPaintEvent* e) {
  if (shown_.isNull()) return QLabel::paintEvent(e);
  QPainter p(this);
  drawFrame(&p);
  const int m = margin();
  // The alignment is mirrored for right-to-left layouts, and the text takes the label's foreground
  // role and its enabled or disabled look.
  style()->drawItemText(&p, contentsRect().adjusted(m, m, -m, -m),
                        QStyle::visualAlignment(layoutDirection(), alignment()), palette(), isEnabled(), shown_,
                        foregroundRole());
}

}  // namespace ui::qt::detail
