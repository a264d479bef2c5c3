// The widgets of the controls the view does not take from Qt as they are
// (number boxes, lamps, switches, slides, splitters, text boxes, buttons and
// labels with fitted texts), and the fonts and fitted texts they show.
#pragma once

#include <QColor>
#include <QDoubleSpinBox>
#include <QFont>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "ui/model.h"

class QAbstractSpinBox;

namespace ui::qt::detail {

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
  QValidator::State validate(QString& text, int&) const override;

 protected:
  bool typed(const QString& text, double& v) const;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  int panel_, ctrl_;
};
extern template class TypedBox<QDoubleSpinBox>;
extern template class TypedBox<QSpinBox>;

// Holds doubles unrounded (the widget's own rounding is to more digits than
// a double has) and shows them as the model's text does (numberText): with
// the control's precision, or in engineering notation where that precision
// would hide the value.
class DoubleBox final : public TypedBox<QDoubleSpinBox> {
 public:
  DoubleBox(QWidget* parent, int panel, int ctrl);
  void setPrecision(int digits);
  QString textFromValue(double v) const override;
  double valueFromText(const QString& text) const override;

 private:
  int precision_ = 2;
};

class IntBox final : public TypedBox<QSpinBox> {
 public:
  using TypedBox::TypedBox;
  int valueFromText(const QString& text) const override;
};

// An indicator light: a round lamp, lit when the value is not zero.
class Lamp final : public QWidget {
 public:
  explicit Lamp(QWidget* parent) : QWidget(parent) {}
  void setOn(bool on);
  bool on() const { return on_; }
  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent*) override;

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
  SwitchView(QWidget* parent, int panel, int ctrl);
  void setPositions(int low, int high, int value);
  bool up() const { return up_; }
  // Thrown to the other position as a click throws it (assistive
  // technology's toggle); refused where the operator could not click.
  void toggle();
  // Where a throw goes: the value of the new position.
  void onThrow(std::function<void(int)> thrown) { thrown_ = std::move(thrown); }
  QSize sizeHint() const override { return {16, 24}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void throwTo(bool up);
  int panel_, ctrl_;
  std::function<void(int)> thrown_;
  int low_ = 0, high_ = 1;
  bool up_ = false;
};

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
  SlideView(QWidget* parent, int panel, int ctrl);
  // Where the pointer stands (0 at the minimum, 1 at the maximum) and the
  // value's text.
  void show(double fraction, const QString& text);
  // Where a value set from outside the mouse and keys goes (assistive
  // technology's value); the model's range applies.
  void onSet(std::function<void(double)> set) { set_ = std::move(set); }
  void set(double v);
  // One step up or down, as the arrow key steps it (assistive technology's
  // increase and decrease).
  void step(bool up);
  bool meter() const { return meter_; }
  int panel() const { return panel_; }
  int ctrl() const { return ctrl_; }
  // An indicator slide is a meter: a bar filled from its left end to the
  // value in `fill` (the control's colour; the highlight without one), the
  // share of its range written in whole per cent in the middle.
  void setMeter(bool meter, const QColor& fill);
  // The meter's text: the share of the range in whole per cent, never
  // 100 % before the end.
  QString percentText() const;
  const QString& text() const { return text_; }
  double fraction() const { return fraction_; }
  // Whether the slide writes its value itself: not while its digital
  // display stands over it and shows the value.
  void setWritesValue(bool on);
  QSize sizeHint() const override { return {100, 20}; }
  // The pointer's centre, in the widget.
  int pointerX() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  static constexpr int kThumb = 9;
  static constexpr int kGroove = 4;  // the scale's height
  int scaleLength() const;
  void paintMeter(QPainter& p) const;
  // The key goes to the callback first (EVENT_KEYPRESS), then steps the
  // control unless the callback kept it.
  void key(int code);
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
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  int panel_, ctrl_;
  bool held_ = false;
  QPoint from_, start_;
};

// The text of a slide's digital display.
QString digitsText(const Control& c);

// A text box: its first visible line follows the model, and is set again
// once the widget is shown or resized (a hidden widget has no scroll range).
class TextBoxView final : public QPlainTextEdit {
 public:
  explicit TextBoxView(QWidget* parent);
  // A box of one or two lines (a value field) shows no scroll bars.
  void fitScrollBars();
  void showLine(int line);

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  int first_ = 0;
};

// A tree item image: a small square in a colour of its own per image index.
QIcon imageIcon(int index);

// ---- fonts and fitted texts (qt_text_fit.cpp) ----

// The font the look gave a widget (applyLook), which a fitted text starts
// from each time.
QFont lookFont(const QWidget* w);

// Colours and font of a widget; skipped when nothing changed since last time.
// Every font name of the model is drawn in the one family the view has
// (fontFamily), a size of the model as modelFont gives it; without a name
// or a size the widget keeps its parent's.  The font is kept as the one a
// fitted text starts from (lookFont).
void applyLook(QWidget* w, std::string& last, int textColour, bool hasBack, int back, int size,
               const std::string& fontName = {});

// A number box's text in its whole: where the box's font would not fit it
// into the edit field (a narrow toolbar box), its line edit draws it in a
// smaller size of that font.
void fitText(QAbstractSpinBox* box);

// How a text is shown in a room `room` pixels wide: the font, and the text
// drawn in place of the whole one (null: the whole text).  A text that fits
// in the look's font stays as it is.  Else the spaces around it go, and it
// takes the largest size that fits; where even the smallest does not, it is
// cut short at its end with an ellipsis, so that its first letters show.
// `flags` are those the text is drawn with (a button's text reads "&&" as
// one '&').
struct Fitted {
  QFont font;
  QString text;
};
Fitted fitInto(const QFont& base, const QString& text, int room, int flags);

// The fitted font and face text taken by a widget that paints shown itself
// (a null text: its own whole text).
void applyFitted(QWidget* w, const Fitted& fitted, QString& shown);

// A push button (a command, picture or toggle button) whose face text is
// fitted to the room inside its frame: where the text in the look's font is
// wider than that, the button takes a smaller font, or shows the text cut
// short (fitInto); its text stays the whole one.  Buttons showing an image
// keep their font.
class FaceButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;
  void fit();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QString shown_;
};

// A text message whose text is fitted to its width as a button's is.
class FaceLabel final : public QLabel {
 public:
  using QLabel::QLabel;
  void fit();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QString shown_;
};

}  // namespace ui::qt::detail
