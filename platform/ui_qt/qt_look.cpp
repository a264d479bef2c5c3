// The look of things the widgets of Qt do not draw by themselves: the frame
// and title strip of child panels, the images of picture controls, list box
// columns and the size and place of popups.
#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPair>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui_qt/qt_view.h"

namespace ui::qt::detail {

// ---- frame and title strip ----

namespace {

QFont titleFont(const QFont& base) {
  QFont f(base);
  f.setBold(true);
  return f;
}

}  // namespace

int titleBarHeight(const QFont& font) { return QFontMetrics(titleFont(font)).height() + 6; }

void drawTitleBar(QPainter& p, const QRect& bar, const QString& title, const QFont& font, const QPalette& pal) {
  p.save();
  const QColor base = pal.color(QPalette::Active, QPalette::Highlight);
  QLinearGradient g(bar.topLeft(), bar.bottomLeft());
  g.setColorAt(0, base.lighter(115));
  g.setColorAt(1, base.darker(115));
  p.fillRect(bar, g);
  const QFont f = titleFont(font);
  p.setFont(f);
  p.setPen(pal.color(QPalette::Active, QPalette::HighlightedText));
  const QRect text = bar.adjusted(6, 0, -6, 0);
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(f).elidedText(title, Qt::ElideRight, text.width()));
  p.restore();
}

void drawPanelFrame(QPainter& p, const QRect& outer, const QPalette& pal, int width, int style) {
  // The outer half of the lines dark and the inner half light: a window's
  // frame; the other way round for an inset panel.
  const bool inset = style == VAL_FRAME_INSET;
  p.save();
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < width; ++i) {
    const bool outerHalf = i < (width + 1) / 2;
    p.setPen(pal.color(outerHalf != inset ? QPalette::Dark : QPalette::Light));
    p.drawRect(outer.adjusted(i, i, -1 - i, -1 - i));
  }
  p.restore();
}

QString fontFamily() { return QStringLiteral("DejaVu Sans"); }

QFont modelFont(QFont base, int size) {
  if (size <= 0) return base;
  int px = size;
  base.setPixelSize(px);
  while (px > 1 && QFontMetrics(base).height() > size) base.setPixelSize(--px);
  return base;
}

// ---- pictures ----

namespace {

// A metal name plate with a screw in each corner and the text stamped on it.
void drawPlate(QPainter& p, const QRectF& r, const QString& text) {
  const QRectF plate = r.adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient g(plate.topLeft(), plate.bottomLeft());
  g.setColorAt(0, QColor(0xF2, 0xF4, 0xF7));
  g.setColorAt(0.5, QColor(0xC4, 0xCB, 0xD4));
  g.setColorAt(1, QColor(0xDE, 0xE2, 0xE8));
  p.setPen(QPen(QColor(0x4A, 0x52, 0x5E), 1));
  p.setBrush(g);
  p.drawRoundedRect(plate, 3, 3);
  const double screw = std::max(1.5, std::min(r.width(), r.height()) / 12);
  const double in = screw * 2;
  p.setPen(QPen(QColor(0x60, 0x68, 0x74), 0.8));
  p.setBrush(QColor(0xA8, 0xB0, 0xBA));
  for (const QPointF c : {QPointF(r.left() + in, r.top() + in), QPointF(r.right() - in, r.top() + in),
                          QPointF(r.left() + in, r.bottom() - in), QPointF(r.right() - in, r.bottom() - in)}) {
    p.drawEllipse(c, screw, screw);
    p.drawLine(c - QPointF(screw * 0.7, 0), c + QPointF(screw * 0.7, 0));
  }
  if (text.isEmpty()) return;
  // The largest bold face that fits between the screws.
  const QRectF room = r.adjusted(in * 2, 1, -in * 2, -1);
  QFont f = p.font();
  f.setBold(true);
  int px = std::max(6, static_cast<int>(r.height() * 0.6));
  for (; px > 6; --px) {
    f.setPixelSize(px);
    const QFontMetricsF fm(f);
    if (fm.horizontalAdvance(text) <= room.width() && fm.height() <= room.height()) break;
  }
  f.setPixelSize(px);
  p.setFont(f);
  p.setPen(QColor(0xFF, 0xFF, 0xFF, 0xB0));
  p.drawText(room.translated(0.6, 0.8), Qt::AlignCenter, text);
  p.setPen(QColor(0x00, 0x00, 0x80));
  p.drawText(room, Qt::AlignCenter, text);
}

// A signal on a small screen: a bezel, a graticule and one period of a sine.
void drawTrace(QPainter& p, const QRectF& r) {
  const QRectF bezel = r.adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(QColor(0x3A, 0x40, 0x48), 1));
  p.setBrush(QColor(0x88, 0x90, 0x9A));
  p.drawRoundedRect(bezel, 3, 3);
  const double m = std::max(2.0, std::min(r.width(), r.height()) / 8);
  const QRectF screen = bezel.adjusted(m, m, -m, -m);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x0C, 0x2A, 0x1C));
  p.drawRect(screen);
  p.setPen(QPen(QColor(0x2C, 0x6A, 0x48), 0.6));
  for (int i = 1; i < 4; ++i) {
    const double x = screen.left() + screen.width() * i / 4, y = screen.top() + screen.height() * i / 4;
    p.drawLine(QPointF(x, screen.top()), QPointF(x, screen.bottom()));
    p.drawLine(QPointF(screen.left(), y), QPointF(screen.right(), y));
  }
  QPainterPath wave;
  const int steps = std::max(8, static_cast<int>(screen.width()));
  for (int i = 0; i <= steps; ++i) {
    const double t = double(i) / steps;
    const QPointF pt(screen.left() + t * screen.width(),
                     screen.center().y() - std::sin(t * 2 * std::numbers::pi) * screen.height() * 0.36);
    if (i == 0)
      wave.moveTo(pt);
    else
      wave.lineTo(pt);
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0x50, 0xF0, 0x70), std::max(1.2, screen.height() / 10), Qt::SolidLine, Qt::RoundCap));
  p.drawPath(wave);
}

// The pictograms of the picture library: line drawings in one style, dark
// ink on no ground of their own (a button's face or a strip shows
// through), drawn on a 16 x 16 grid scaled to the picture, with a few
// colours of meaning: green for running and adding, red for stopping and
// taking away, blue for a signal's trace.
class Pictogram {
 public:
  Pictogram(QPainter& p, const QRectF& r) : p_(p) {
    const double side = std::min(r.width(), r.height());
    p_.save();
    p_.translate(r.center().x() - side / 2, r.center().y() - side / 2);
    p_.scale(side / 16, side / 16);
    // Lines no thinner than a pixel and a little more at any size.
    line_ = std::max(1.6, 1.25 * 16 / side);
  }
  ~Pictogram() { p_.restore(); }
  Pictogram(const Pictogram&) = delete;
  Pictogram& operator=(const Pictogram&) = delete;

  static QColor ink() { return {0x1E, 0x2B, 0x4D}; }
  static QColor trace() { return {0x15, 0x65, 0xC0}; }
  static QColor go() { return {0x2E, 0x9D, 0x3A}; }
  static QColor stop() { return {0xC6, 0x28, 0x28}; }
  static QColor paper() { return {0xFF, 0xFF, 0xFF}; }

  void pen(const QColor& c, double scale = 1, Qt::PenStyle style = Qt::SolidLine) {
    p_.setPen(QPen(c, line_ * scale, style, Qt::RoundCap, Qt::RoundJoin));
    p_.setBrush(Qt::NoBrush);
  }
  void line(double x1, double y1, double x2, double y2, const QColor& c = ink(), double scale = 1) {
    pen(c, scale);
    p_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
  }
  void dashed(double x1, double y1, double x2, double y2, const QColor& c = ink()) {
    QPen q(c, line_ * 0.8, Qt::CustomDashLine, Qt::FlatCap);
    q.setDashPattern({1.5, 1.5});
    p_.setPen(q);
    p_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
  }
  void polyline(std::initializer_list<QPointF> pts, const QColor& c = ink(), double scale = 1) {
    pen(c, scale);
    p_.drawPolyline(QPolygonF(pts));
  }
  void fill(std::initializer_list<QPointF> pts, const QColor& c, bool outline = false) {
    p_.setPen(outline ? QPen(c.darker(160), line_ * 0.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin) : Qt::NoPen);
    p_.setBrush(c);
    p_.drawPolygon(QPolygonF(pts));
  }
  void box(const QRectF& r, const QColor& c = ink(), const QColor& inside = QColor(), double round = 1) {
    pen(c);
    if (inside.isValid()) p_.setBrush(inside);
    p_.drawRoundedRect(r, round, round);
  }
  void dot(double x, double y, double radius, const QColor& c = ink()) {
    p_.setPen(Qt::NoPen);
    p_.setBrush(c);
    p_.drawEllipse(QPointF(x, y), radius, radius);
  }
  void circle(double x, double y, double radius, const QColor& c = ink(), const QColor& inside = QColor()) {
    pen(c);
    if (inside.isValid()) p_.setBrush(inside);
    p_.drawEllipse(QPointF(x, y), radius, radius);
  }
  // A sine from x0 to x1 about y, `periods` of it, of half height a.
  void sine(double x0, double x1, double y, double a, double periods = 1, const QColor& c = trace(),
            double phase = 0) {
    QPainterPath path;
    for (int i = 0; i <= 32; ++i) {
      const double t = double(i) / 32;
      const QPointF pt(x0 + t * (x1 - x0), y - a * std::sin(2 * std::numbers::pi * periods * t + phase));
      if (i == 0) path.moveTo(pt);
      else path.lineTo(pt);
    }
    pen(c);
    p_.drawPath(path);
  }
  // An arrow head at (x, y) pointing along (dx, dy).
  void head(double x, double y, double dx, double dy, const QColor& c = ink(), double size = 3) {
    const double n = std::hypot(dx, dy);
    if (n == 0) return;
    const double ux = dx / n, uy = dy / n;
    fill({{x, y}, {x - size * ux + size * 0.6 * uy, y - size * uy - size * 0.6 * ux},
          {x - size * ux - size * 0.6 * uy, y - size * uy + size * 0.6 * ux}},
         c);
  }
  // A line with heads at both ends: a span.
  void span(double x1, double y1, double x2, double y2, const QColor& c = ink(), double size = 2.6) {
    const double n = std::hypot(x2 - x1, y2 - y1);
    if (n == 0) return;
    const double ux = (x2 - x1) / n * size * 0.8, uy = (y2 - y1) / n * size * 0.8;
    line(x1 + ux, y1 + uy, x2 - ux, y2 - uy, c, 0.9);
    head(x2, y2, x2 - x1, y2 - y1, c, size);
    head(x1, y1, x1 - x2, y1 - y2, c, size);
  }
  // An arc of the circle about (x, y) from `from` degrees over `sweep`
  // degrees (counter-clockwise positive), with a head at its end.
  void turn(double x, double y, double radius, double from, double sweep, const QColor& c = ink()) {
    pen(c);
    const QRectF r(x - radius, y - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    path.arcMoveTo(r, from);
    path.arcTo(r, from, sweep);
    p_.drawPath(path);
    const double end = (from + sweep) * std::numbers::pi / 180;
    const QPointF at(x + radius * std::cos(end), y - radius * std::sin(end));
    const double dir = sweep > 0 ? 1 : -1;
    head(at.x(), at.y(), -std::sin(end) * dir, -std::cos(end) * dir, c, 3.4);
  }
  // A magnifying glass with its lens about (x, y).
  void lens(double x, double y, double radius) {
    circle(x, y, radius, ink(), QColor(0xE4, 0xEE, 0xFA));
    const double k = radius * 0.72;
    line(x + k, y + k, x + k + 4.2, y + k + 4.2, ink(), 1.7);
  }
  void text(const QRectF& r, const QString& t, double size, const QColor& c = ink(), bool italic = false) {
    QFont f = p_.font();
    f.setFamily(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setItalic(italic);
    f.setPixelSize(std::max(1, int(std::lround(size))));
    p_.setFont(f);
    p_.setPen(c);
    p_.drawText(r, Qt::AlignCenter, t);
  }
  // A single rectangular pulse on a base line at y, up (or down) by h.
  void pulse(double x0, double x1, double a, double b, double y, double h, const QColor& c = trace()) {
    polyline({{x0, y}, {a, y}, {a, y - h}, {b, y - h}, {b, y}, {x1, y}}, c);
  }
  QPainter& painter() { return p_; }

 private:
  QPainter& p_;
  double line_ = 1.4;
};

// Draws the pictogram of a picture name; false for a name without one.
bool drawPictogram(QPainter& painter, const QRectF& r, const QString& key) {
  Pictogram g(painter, r);
  const QColor ink = Pictogram::ink(), blue = Pictogram::trace(), green = Pictogram::go(), red = Pictogram::stop();
  auto is = [&](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (key == QLatin1String(n)) return true;
    return false;
  };
  // The plus and the cross that add and take away.
  auto plus = [&](double x, double y, double h, const QColor& c) {
    g.line(x - h, y, x + h, y, c, 1.4);
    g.line(x, y - h, x, y + h, c, 1.4);
  };
  auto cross = [&](double x, double y, double h, const QColor& c) {
    g.line(x - h, y - h, x + h, y + h, c, 1.4);
    g.line(x - h, y + h, x + h, y - h, c, 1.4);
  };
  // A screen with a graticule: the frame of a graph.
  auto screen = [&](const QRectF& s) {
    g.box(s, ink, Pictogram::paper());
  };
  // Sliders: the parameters of a search or a measurement.
  auto sliders = [&]() {
    for (int i = 0; i < 3; ++i) {
      const double y = 4 + 4 * i, knob = i == 1 ? 10 : (i == 0 ? 5 : 8);
      g.line(2, y, 14, y, ink, 0.8);
      g.box(QRectF(knob - 1.5, y - 1.8, 3, 3.6), ink, QColor(0xE4, 0xEE, 0xFA), 0.8);
    }
  };
  auto formula = [&]() { g.text(QRectF(0, 0, 16, 16), QStringLiteral("ƒx"), 11, ink, true); };
  auto floppy = [&]() {
    g.fill({{2.5, 2.5}, {12, 2.5}, {13.5, 4}, {13.5, 13.5}, {2.5, 13.5}}, QColor(0x3A, 0x5A, 0x9A), true);
    g.box(QRectF(5, 2.5, 6, 4), ink, QColor(0xE8, 0xEC, 0xF4), 0.3);
    g.box(QRectF(4.5, 9, 7, 4.5), ink, Pictogram::paper(), 0.3);
  };

  if (is({"LEFT", "RIGHT", "UP", "DOWN"})) {
    // Scrolling: a solid triangle the way the view moves.
    const bool across = key == QLatin1String("LEFT") || key == QLatin1String("RIGHT");
    const double s = key == QLatin1String("LEFT") || key == QLatin1String("UP") ? -1 : 1;
    if (across) g.fill({{8 + 4 * s, 8}, {8 - 3.5 * s, 3}, {8 - 3.5 * s, 13}}, ink);
    else g.fill({{8, 8 + 4 * s}, {3, 8 - 3.5 * s}, {13, 8 - 3.5 * s}}, ink);
  } else if (key == QLatin1String("GO")) {
    g.fill({{4, 2.5}, {13.5, 8}, {4, 13.5}}, green, true);
  } else if (key == QLatin1String("STOP")) {
    g.fill({{3.5, 3.5}, {12.5, 3.5}, {12.5, 12.5}, {3.5, 12.5}}, red, true);
  } else if (key == QLatin1String("CIKL")) {
    // Continuous runs: two arrows chasing round.
    g.turn(8, 8, 5.2, 110, 140, ink);
    g.turn(8, 8, 5.2, 290, 140, ink);
  } else if (key == QLatin1String("RSCR")) {
    // A reset: one arrow turning back round to where it began.
    g.turn(8, 8.5, 5.2, 40, 280, ink);
  } else if (key == QLatin1String("UNDO")) {
    // Back to what it was: a curved arrow to the left.
    g.pen(ink);
    QPainterPath path;
    path.moveTo(13, 12);
    path.cubicTo(13, 6, 9, 5, 4.5, 5);
    g.painter().drawPath(path);
    g.head(2.5, 5, -1, 0, ink, 3.4);
  } else if (is({"RS1", "RS50"})) {
    // The input resistance: a resistor and its value.
    g.line(1, 4, 4, 4, ink, 0.8);
    g.line(12, 4, 15, 4, ink, 0.8);
    g.box(QRectF(4, 2.2, 8, 3.6), ink, Pictogram::paper(), 0.3);
    g.text(QRectF(-1, 6.5, 18, 9.5), key == QLatin1String("RS1") ? QStringLiteral("1M") : QStringLiteral("50"),
           8.5);
  } else if (is({"FRONT", "SREZ"})) {
    // The edge the trigger or the search waits for, and its way.
    const bool rise = key == QLatin1String("FRONT");
    g.polyline({{1.5, rise ? 12.5 : 3.5}, {6, rise ? 12.5 : 3.5}, {10, rise ? 3.5 : 12.5}, {14.5, rise ? 3.5 : 12.5}},
               blue);
    g.line(8, rise ? 12 : 4, 8, rise ? 6 : 10, ink, 0.9);
    g.head(8, rise ? 4 : 12, 0, rise ? -1 : 1, ink, 3);
  } else if (key == QLatin1String("OSC")) {
    screen(QRectF(1.5, 2.5, 13, 11));
    g.sine(2.5, 13.5, 8, 3.2, 1.25);
  } else if (key == QLatin1String("FFT")) {
    // A spectrum: lines falling off from a peak.
    g.line(1.5, 13.5, 14.5, 13.5, ink, 0.9);
    const double h[] = {4, 9.5, 5, 2.5, 3.5, 1.5, 2};
    for (int i = 0; i < 7; ++i) g.line(2.5 + 1.8 * i, 13.5, 2.5 + 1.8 * i, 13.5 - h[i], blue, 1);
  } else if (key == QLatin1String("GST")) {
    // A histogram: bars of a bell.
    const double h[] = {2, 5, 9, 10.5, 7, 3.5};
    for (int i = 0; i < 6; ++i)
      g.box(QRectF(1.5 + 2.2 * i, 13.5 - h[i], 2.2, h[i]), ink, QColor(0x9C, 0xC2, 0xEC), 0);
  } else if (key == QLatin1String("INP")) {
    // Adding a signal: a trace and a plus.
    g.sine(1, 11, 9, 3.5, 1);
    plus(12, 4, 3, green);
  } else if (is({"SAVEF", "SAVE", "WR"})) {
    floppy();
  } else if (is({"OPENF", "RD"})) {
    // A folder.
    g.fill({{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {14, 5}, {14, 13}, {1.5, 13}}, QColor(0xE0, 0xB0, 0x40), true);
    g.fill({{3, 7}, {15, 7}, {13.5, 13}, {1.5, 13}}, QColor(0xF4, 0xCE, 0x66), true);
  } else if (key == QLatin1String("CLOSE")) {
    // A closed input: the capacitor in the line (alternating current only).
    g.line(1, 8, 6.5, 8);
    g.line(9.5, 8, 15, 8);
    g.line(6.5, 3, 6.5, 13, ink, 1.3);
    g.line(9.5, 3, 9.5, 13, ink, 1.3);
  } else if (key == QLatin1String("OPEN")) {
    // An open input: the line straight through (direct current too).
    g.line(1, 8, 15, 8);
    g.dot(2, 8, 1.6);
    g.dot(14, 8, 1.6);
    g.line(3, 11.5, 13, 11.5, ink, 0.8);
    g.dashed(3, 13.5, 13, 13.5);
  } else if (key == QLatin1String("T")) {
    // The measuring time: a span across a trace.
    g.sine(1.5, 14.5, 10.5, 2.5, 2);
    g.line(1.5, 1.5, 1.5, 7, ink, 0.8);
    g.line(14.5, 1.5, 14.5, 7, ink, 0.8);
    g.span(1.8, 4, 14.2, 4);
  } else if (is({"dT", "dF", "dU"})) {
    // A step between samples: dots on a line, one step marked.
    const bool level = key == QLatin1String("dU");
    if (level) {
      for (int i = 0; i < 4; ++i) g.line(2, 2.5 + 3.6 * i, 9, 2.5 + 3.6 * i, blue, 0.9);
      g.span(12.5, 6.1, 12.5, 9.7);
    } else {
      for (int i = 0; i < 4; ++i) g.dot(2.5 + 3.6 * i, 11, 1.5, blue);
      g.line(6.1, 2, 6.1, 8.5, ink, 0.6);
      g.line(9.7, 2, 9.7, 8.5, ink, 0.6);
      g.span(6.1, 5, 9.7, 5, ink, 2);
    }
  } else if (key == QLatin1String("F")) {
    // The spectrum's range: lines under a span.
    const double h[] = {3, 6, 3.5, 2, 2.5, 1.5};
    for (int i = 0; i < 6; ++i) g.line(2 + 2.4 * i, 14, 2 + 2.4 * i, 14 - h[i], blue, 1);
    g.span(1.5, 4, 14.5, 4);
  } else if (key == QLatin1String("U")) {
    // The histogram's range: a span up and down beside its bars.
    const double w[] = {2, 5, 8, 5, 2};
    for (int i = 0; i < 5; ++i) g.line(6, 2.5 + 2.7 * i, 6 + w[i], 2.5 + 2.7 * i, blue, 1.2);
    g.span(3, 1.5, 3, 14.5);
  } else if (key == QLatin1String("CFG")) {
    // The function windows: two windows one over the other.
    g.box(QRectF(1.5, 2, 9, 7), ink, Pictogram::paper());
    g.line(1.5, 4, 10.5, 4, ink, 0.8);
    g.box(QRectF(5.5, 7, 9, 7), ink, Pictogram::paper());
    g.line(5.5, 9, 14.5, 9, ink, 0.8);
    g.sine(6.5, 13.5, 11.5, 1.5, 1);
  } else if (key == QLatin1String("GIMP")) {
    // Work it out now: a round green start button.
    g.circle(8, 8, 6.5, green.darker(130), green);
    g.fill({{6.5, 4.8}, {11.2, 8}, {6.5, 11.2}}, Pictogram::paper());
  } else if (key == QLatin1String("MSR")) {
    // Measuring a signal: a trace and a scale.
    g.sine(1.5, 11.5, 8, 4.5, 1);
    for (int i = 0; i < 5; ++i) g.line(13, 2 + 3 * i, i % 2 ? 14.5 : 15.5, 2 + 3 * i, ink, 0.7);
    g.line(13, 1.5, 13, 14.5, ink, 0.8);
  } else if (key == QLatin1String("IMP")) {
    // Measuring pulses: a pulse and its width.
    g.pulse(1, 15, 4.5, 11.5, 13.5, 8);
    g.span(4.8, 3, 11.2, 3, ink, 2.2);
  } else if (key == QLatin1String("GNR")) {
    // A generator: the source with a sine in it.
    g.circle(8, 8, 6.3, ink, Pictogram::paper());
    g.sine(3.5, 12.5, 8, 2.6, 1);
  } else if (key == QLatin1String("TST")) {
    // A check: a tick in a box.
    g.box(QRectF(2, 2, 12, 12), ink, Pictogram::paper());
    g.polyline({{4.5, 8.5}, {7, 11}, {11.5, 5}}, green, 1.4);
  } else if (key == QLatin1String("TMP")) {
    // A thermometer.
    g.box(QRectF(6.5, 1.5, 3, 9), ink, Pictogram::paper(), 1.5);
    g.circle(8, 12, 2.6, ink, red);
    g.line(8, 5, 8, 11, red, 1.2);
  } else if (key == QLatin1String("LOG")) {
    // A written record: a page with lines.
    g.fill({{3, 1.5}, {10.5, 1.5}, {13, 4}, {13, 14.5}, {3, 14.5}}, Pictogram::paper(), true);
    g.polyline({{3, 1.5}, {10.5, 1.5}, {13, 4}, {13, 14.5}, {3, 14.5}, {3, 1.5}}, ink, 0.9);
    for (int i = 0; i < 4; ++i) g.line(5, 5 + 2.5 * i, 11, 5 + 2.5 * i, ink, 0.7);
  } else if (key == QLatin1String("ADD")) {
    plus(8, 8, 5, green);
  } else if (is({"DEL", "EXIT"})) {
    cross(8, 8, 4.5, key == QLatin1String("DEL") ? red : ink);
  } else if (key == QLatin1String("EDIT")) {
    // Clearing the measurements: a table and an eraser.
    g.box(QRectF(1.5, 2, 9, 9), ink, Pictogram::paper(), 0.3);
    g.line(1.5, 5, 10.5, 5, ink, 0.6);
    g.line(1.5, 8, 10.5, 8, ink, 0.6);
    g.fill({{9, 9}, {12, 6}, {15, 9}, {12, 12}}, QColor(0xE8, 0x80, 0x90), true);
    g.fill({{9, 9}, {12, 12}, {10.5, 13.5}, {7.5, 10.5}}, QColor(0x90, 0xA8, 0xD8), true);
  } else if (key == QLatin1String("OPT")) {
    sliders();
  } else if (key == QLatin1String("MEAS2")) {
    // More measurements: a pulse with a plus.
    g.pulse(1, 12, 3.5, 8.5, 13, 6);
    plus(12, 4.5, 3, green);
  } else if (is({"PLU", "MIN", "ALL"})) {
    // The pulses looked for: up, down or both.
    if (key == QLatin1String("PLU")) g.pulse(1, 15, 5, 11, 12.5, 9);
    else if (key == QLatin1String("MIN")) g.pulse(1, 15, 5, 11, 3.5, -9);
    else g.polyline({{1, 8}, {3, 8}, {3, 2.5}, {7, 2.5}, {7, 8}, {9, 8}, {9, 13.5}, {13, 13.5}, {13, 8}, {15, 8}}, blue);
  } else if (key == QLatin1String("N")) {
    // The most pulses: a train of pulses under a limit.
    for (int i = 0; i < 3; ++i) g.pulse(1.5 + 4.5 * i, 5.5 + 4.5 * i, 2.5 + 4.5 * i, 4.5 + 4.5 * i, 14, 7);
    g.line(1, 4, 15, 4, red, 0.9);
  } else if (key == QLatin1String("Tp")) {
    // The least length of a pulse.
    g.pulse(1, 15, 4, 12, 14, 7);
    g.line(4, 1.5, 4, 6, ink, 0.6);
    g.line(12, 1.5, 12, 6, ink, 0.6);
    g.span(4.2, 3.5, 11.8, 3.5, ink, 2.2);
  } else if (key == QLatin1String("Up")) {
    // The least height of a pulse.
    g.pulse(1, 12, 3, 8, 14, 11);
    g.span(11, 3, 11, 14);
    g.line(9, 3, 15, 3, red, 0.8);
  } else if (key == QLatin1String("V0")) {
    // The zero level: a dashed line under a pulse.
    g.pulse(1, 15, 5, 11, 11, 7);
    g.dashed(1, 13.5, 15, 13.5, red);
  } else if (key == QLatin1String("PRD")) {
    // A signal's period: a span over one period of a sine.
    g.sine(2, 14, 10.5, 3.5, 1);
    g.span(2, 3, 14, 3, ink, 2.4);
  } else if (key == QLatin1String("SCV")) {
    // The duty ratio: the pulse and its period.
    g.polyline({{1, 13}, {3, 13}, {3, 7}, {7, 7}, {7, 13}, {11, 13}, {11, 7}, {15, 7}}, blue);
    g.span(3.2, 4, 6.8, 4, ink, 1.8);
    g.span(3.2, 1.5, 10.8, 1.5, ink, 1.8);
  } else if (key == QLatin1String("FZI")) {
    // A phase difference: two sines apart.
    g.sine(1, 15, 9.5, 4, 1, blue);
    g.sine(1, 15, 9.5, 4, 1, red, -1.1);
    g.span(4.5, 2, 8.6, 2, ink, 1.8);
  } else if (key == QLatin1String("DELI")) {
    // A delay: two edges apart.
    g.polyline({{1, 13}, {4, 13}, {4, 7}, {15, 7}}, blue);
    g.polyline({{1, 14}, {10, 14}, {10, 9}, {15, 9}}, red);
    g.span(4.2, 3, 9.8, 3, ink, 2);
  } else if (key == QLatin1String("PIXEL")) {
    // The points of a trace.
    for (int i = 0; i < 7; ++i) {
      const double x = 2 + 2 * i;
      g.dot(x, 8 - 5 * std::sin(2 * std::numbers::pi * (x - 2) / 12), 1.3, blue);
    }
  } else if (key == QLatin1String("DISKRET")) {
    // The samples of a trace: stems with their values.
    g.line(1, 9, 15, 9, ink, 0.6);
    for (int i = 0; i < 6; ++i) {
      const double x = 2 + 2.4 * i, y = 9 - 5.5 * std::sin(2 * std::numbers::pi * (x - 2) / 12);
      g.line(x, 9, x, y, blue, 0.7);
      g.dot(x, y, 1.3, blue);
    }
  } else if (is({"MENU", "FORM", "FNC"})) {
    formula();
  } else if (key == QLatin1String("FSIN")) {
    g.sine(1, 15, 8, 5, 1);
  } else if (key == QLatin1String("FSQV")) {
    g.polyline({{1, 13}, {1, 3}, {8, 3}, {8, 13}, {15, 13}, {15, 3}}, blue);
  } else if (key == QLatin1String("FTRG")) {
    g.polyline({{1, 13}, {4.5, 3}, {8, 13}, {11.5, 3}, {15, 13}}, blue);
  } else if (key == QLatin1String("D0")) {
    // The whole record: a span between its ends.
    g.line(1.5, 2, 1.5, 14);
    g.line(14.5, 2, 14.5, 14);
    g.span(2, 8, 14, 8);
  } else if (key == QLatin1String("DELTA")) {
    // A segment given by its ends.
    g.line(4, 2, 4, 14, ink, 0.8);
    g.line(12, 2, 12, 14, ink, 0.8);
    g.text(QRectF(0, 0, 16, 16), QStringLiteral("Δ"), 10);
  } else if (key == QLatin1String("XY")) {
    // The cursors: two cursor lines across a trace, each with its mark.
    g.sine(1, 15, 8, 4, 1);
    g.line(4.5, 1, 4.5, 15, red, 0.9);
    g.line(11.5, 1, 11.5, 15, red, 0.9);
    g.fill({{2.5, 1}, {6.5, 1}, {4.5, 3.5}}, red);
    g.fill({{9.5, 1}, {13.5, 1}, {11.5, 3.5}}, red);
  } else if (key == QLatin1String("PRIVJAZKA")) {
    // Cursors bound to a signal: a cursor line held on the trace.
    g.sine(1, 15, 9, 4.5, 1);
    g.line(5, 1, 5, 15, red, 0.9);
    g.circle(5, 9 - 4.5 * std::sin(2 * std::numbers::pi * 4 / 14), 2.4, red);
  } else if (is({"X", "Y"})) {
    // A zoom along one axis: the lens and the axis' arrows.
    if (key == QLatin1String("X")) {
      g.lens(6, 5.5, 3.8);
      g.span(0.8, 14, 15.2, 14, ink, 3.4);
    } else {
      g.lens(5.5, 6, 3.8);
      g.span(14, 0.8, 14, 15.2, ink, 3.4);
    }
  } else if (key == QLatin1String("LINZA")) {
    // A zoom to a drawn rectangle: its corners and the lens.
    g.polyline({{1, 4.5}, {1, 1}, {4.5, 1}}, ink, 0.9);
    g.polyline({{8, 1}, {11.5, 1}, {11.5, 4.5}}, ink, 0.9);
    g.polyline({{1, 8}, {1, 11.5}, {4.5, 11.5}}, ink, 0.9);
    g.lens(8.5, 8.5, 3.6);
  } else if (key == QLatin1String("RESET")) {
    // No zoom: the lens and a cross.
    g.lens(6.5, 6.5, 4.6);
    cross(6.5, 6.5, 2, red);
  } else if (key == QLatin1String("MOVE0")) {
    // Traces back to their places: arrows onto the middle line.
    g.line(1.5, 8, 14.5, 8, blue, 1.2);
    g.line(8, 1, 8, 4, ink, 0.9);
    g.head(8, 6.2, 0, 1, ink, 3);
    g.line(8, 15, 8, 12, ink, 0.9);
    g.head(8, 9.8, 0, -1, ink, 3);
  } else if (key == QLatin1String("HST")) {
    // The navigator: the whole record with the window shown in it.
    screen(QRectF(1.5, 3, 13, 10));
    g.sine(2.5, 13.5, 8, 3, 2);
    g.box(QRectF(6, 4, 4, 8), red, QColor(), 0);
  } else if (key == QLatin1String("PRINT")) {
    g.box(QRectF(4.5, 1.5, 7, 5), ink, Pictogram::paper(), 0.3);
    g.box(QRectF(1.5, 6, 13, 6), ink, QColor(0xB8, 0xC4, 0xD8), 1.2);
    g.box(QRectF(4.5, 10, 7, 4.5), ink, Pictogram::paper(), 0.3);
    g.dot(12.5, 8, 0.8, green);
  } else {
    return false;
  }
  return true;
}

// A picture named by the picture library: its pictogram, or, for a name
// without one, the first letters of the name.
void drawIcon(QPainter& p, const QRectF& r, const QString& name) {
  const QString key = QString(name).remove(QRegularExpression(QStringLiteral("^m(?=UP|DOWN)")))
                          .remove(QRegularExpression(QStringLiteral("_[0-9]*$")));
  if (drawPictogram(p, r.adjusted(0.5, 0.5, -0.5, -0.5), key)) return;
  const QRectF box = r.adjusted(1, 1, -1, -1);
  QString letters = name;
  letters.remove(QLatin1Char('_'));
  letters = letters.left(3);
  QFont f = p.font();
  f.setBold(true);
  f.setPixelSize(std::max(6, static_cast<int>(box.height() * (letters.size() > 2 ? 0.34 : 0.45))));
  p.setFont(f);
  p.setPen(Pictogram::ink());
  p.drawText(box, Qt::AlignCenter, letters);
}

const QString kPlate = QStringLiteral("plate:");
const QString kTrace = QStringLiteral("trace");
const QString kIcon = QStringLiteral("icon:");

}  // namespace

bool knownImage(const QString& name) {
  return name.startsWith(kPlate) || name == kTrace || (name.startsWith(kIcon) && name.size() > kIcon.size());
}

QPixmap imagePixmap(const QString& name, QSize size) {
  if (!knownImage(name) || size.width() < 4 || size.height() < 4) return {};
  // A picture depends on its name and size alone, and a button's face is
  // asked for on every change of the button: each is drawn once.  The few
  // names and sizes of a panel keep the cache small; it starts over should
  // it ever grow large.  It keeps images, which outlive any application
  // object, and is never destroyed (nothing of it is left to draw at exit).
  static auto& drawn = *new QHash<QPair<QString, QPair<int, int>>, QImage>;
  const QPair<QString, QPair<int, int>> key(name, {size.width(), size.height()});
  if (auto it = drawn.constFind(key); it != drawn.constEnd()) return QPixmap::fromImage(*it);
  if (drawn.size() >= 512) drawn.clear();
  QPixmap pm(size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QRectF r(QPointF(0, 0), QSizeF(size));
  if (name == kTrace)
    drawTrace(p, r);
  else if (name.startsWith(kIcon))
    drawIcon(p, r, name.mid(kIcon.size()));
  else
    drawPlate(p, r, name.mid(kPlate.size()));
  p.end();
  drawn.insert(key, pm.toImage());
  return pm;
}

void PictureView::setImage(const QString& name) {
  if (name == image_) return;
  image_ = name;
  update();
}

void PictureView::paintEvent(QPaintEvent*) {
  if (!knownImage(image_) || width() < 4 || height() < 4) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  if (!isEnabled()) p.setOpacity(0.5);
  const QRectF r(rect());
  if (image_ == kTrace)
    drawTrace(p, r);
  else if (image_.startsWith(kIcon))
    drawIcon(p, r, image_.mid(kIcon.size()));
  else
    drawPlate(p, r, image_.mid(kPlate.size()));
}

// ---- list box columns ----

namespace {

// Space between the widest text of a column and the next column.
int columnGap(const QFontMetrics& fm) { return fm.horizontalAdvance(QLatin1Char('x')) * 3; }

int textMargin(const QWidget* w) {
  const QStyle* style = w ? w->style() : QApplication::style();
  return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
}

}  // namespace

int ColumnDelegate::textOrigin(const QListWidget* list) { return list->frameWidth() + textMargin(list); }

void ColumnDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QString text = index.data(Qt::DisplayRole).toString();
  if (!text.contains(QLatin1Char('\t'))) {
    QStyledItemDelegate::paint(p, option, index);
    return;
  }
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  opt.text.clear();
  const QWidget* w = opt.widget;
  const QStyle* style = w ? w->style() : QApplication::style();
  // The row as the style draws it (selection, focus), then the columns.
  style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
  const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
  const int origin = area.left() + textMargin(w);
  const QStringList columns = text.split(QLatin1Char('\t'));
  const QFontMetrics& fm = opt.fontMetrics;
  const int gap = columnGap(fm);
  auto stop = [&](int k) { return this->stop(k, fm); };
  const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                     : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                          : QPalette::Inactive;
  p->save();
  p->setFont(opt.font);
  p->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
  for (int k = 0; k < columns.size(); ++k) {
    const int left = origin + stop(k);
    const int right = k + 1 < columns.size() ? origin + stop(k + 1) - gap / 2 : area.right() - textMargin(w);
    if (right <= left) continue;
    const QRect cell(left, area.top(), right - left, area.height());
    p->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(columns[k], Qt::ElideRight, cell.width()));
  }
  p->restore();
}

int ColumnDelegate::stop(int column, const QFontMetrics& fm) const {
  if (column < static_cast<int>(stops_.size())) return stops_[static_cast<std::size_t>(column)];
  // Columns past the known stops follow the last one at a fixed pitch.
  const int last = stops_.empty() ? 0 : stops_.back();
  const int known = std::max(1, static_cast<int>(stops_.size()));
  return last + (column - known + 1) * fm.horizontalAdvance(QLatin1Char('x')) * 12;
}

QSize ColumnDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  const QString text = index.data(Qt::DisplayRole).toString();
  if (!text.contains(QLatin1Char('\t'))) return size;
  // As wide as its columns, so that the list scrolls to the last one.
  const QStringList columns = text.split(QLatin1Char('\t'));
  const QFontMetrics fm(option.font);
  const int last = static_cast<int>(columns.size()) - 1;
  size.setWidth(stop(last, fm) + fm.horizontalAdvance(columns.back()) + 2 * textMargin(option.widget));
  return size;
}

std::vector<int> columnStops(const QFontMetrics& fm, const std::vector<std::string>& rows,
                             const std::vector<int>& wanted) {
  std::vector<int> widths;
  for (const std::string& row : rows) {
    const QStringList columns = qs(row).split(QLatin1Char('\t'));
    if (columns.size() < 2) continue;
    const auto n = static_cast<std::size_t>(columns.size());
    if (widths.size() < n) widths.resize(n);
    for (std::size_t k = 0; k < n; ++k)
      widths[k] = std::max(widths[k], fm.horizontalAdvance(columns[static_cast<qsizetype>(k)]));
  }
  std::vector<int> stops;
  const std::size_t n = std::max(widths.size(), wanted.size());
  const int gap = columnGap(fm);
  for (std::size_t k = 0; k < n; ++k) {
    int at = 0;
    if (k > 0) at = stops[k - 1] + (k - 1 < widths.size() ? widths[k - 1] : 0) + gap;
    if (k < wanted.size()) at = std::max(at, wanted[k]);
    stops.push_back(at);
  }
  return stops;
}

std::vector<int> headerFields(const QFontMetrics& fm, const QString& header) {
  static const QRegularExpression field(QStringLiteral("\\S+(?: \\S+)*"));
  std::vector<int> out;
  for (auto it = field.globalMatch(header); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out.push_back(fm.horizontalAdvance(header.left(m.capturedStart())));
  }
  if (out.size() < 2) out.clear();
  return out;
}

// ---- popups ----

namespace {

// Room a window system takes in a title bar beside the title: the window's
// icon, its three buttons and the space around them.
constexpr int kTitleButtonsMargin = 136;

}  // namespace

void fitTitleAndCentre(QWidget* dialog) {
  QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
  const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const int want = std::min(QFontMetrics(titleFont(dialog->font())).horizontalAdvance(dialog->windowTitle()) +
                                kTitleButtonsMargin,
                            avail.width());
  if (dialog->width() < want) {
    if (dialog->minimumWidth() == dialog->maximumWidth())
      dialog->setFixedWidth(want);  // a message box fixes its size to its text
    else
      dialog->setMinimumWidth(want);
    dialog->resize(want, dialog->height());
  }
  // Over the window it belongs to; else where the toolkit put it.
  const QWidget* parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
  if (!parent || !parent->isVisible()) return;
  const QRect over = parent->frameGeometry();
  QRect box(QPoint(0, 0), dialog->frameGeometry().size().expandedTo(dialog->size()));
  box.moveCenter(over.center());
  // Within the screen, the title bar reachable.
  box.moveLeft(std::clamp(box.left(), avail.left(), std::max(avail.left(), avail.right() - box.width() + 1)));
  box.moveTop(std::clamp(box.top(), avail.top(), std::max(avail.top(), avail.bottom() - box.height() + 1)));
  dialog->move(box.topLeft());
}

}  // namespace ui::qt::detail
