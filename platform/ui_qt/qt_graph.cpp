// The graph control's widget: paints the model's graph (the surround, the
// plot area at exactly the model's rectangle, ticks, tick labels and axis
// names in the margins, then the shown plots, the annotations and the
// cursors inside the plot area) and hands the mouse (button down, moves
// while it is held, release) and the keys typed into it back to the model.
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "ui/graph.h"
#include "ui_qt/qt_view.h"

namespace ui::qt::detail {

namespace {

QColor rgb(int c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// Every font name of the model is drawn in DejaVu Sans, at a pixel size
// whose line fits the model's text line (kGraphTextHeight) and whose digits
// fit its character budget (kGraphCharWidth).
QFont graphFont() {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(10);
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}

class GraphView final : public QWidget {
 public:
  GraphView(QWidget* parent, int panel, int ctrl) : QWidget(parent), panel_(panel), ctrl_(ctrl) {
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const Control* c = control();
    if (!c) {
      p.fillRect(rect(), Qt::black);
      return;
    }
    const Graph& g = c->graph;
    const PlotArea a = area(*c);
    p.fillRect(rect(), rgb(g.backColor));
    const QRect plot(a.left, a.top, a.width, a.height);
    p.fillRect(plot, rgb(g.plotColor));
    p.setFont(graphFont());
    paintAxes(p, *c, a);
    if (plot.isEmpty()) return;
    p.setClipRect(plot);
    for (const GraphPlot& shown : g.shown) paintPlot(p, g, a, shown);
    for (const GraphAnnotation& note : g.annotations) paintAnnotation(p, g, a, note);
    for (int k = 1; k >= 0; --k) paintCursor(p, g, a, g.cursors[static_cast<std::size_t>(k)]);
  }

  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || !operable(panel_, ctrl_)) return;
    const Control* c = control();
    if (!c) return;
    setFocus(Qt::MouseFocusReason);
    ui::operatorFocus(panel_, ctrl_);
    const QPointF at = toAxes(*c, e->position());
    operatorGraphPress(panel_, ctrl_, at.x(), at.y());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const Control* c = control();
    if (!c || !c->graph.held) return;
    const QPointF at = toAxes(*c, e->position());
    operatorGraphMove(panel_, ctrl_, at.x(), at.y());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    const Control* c = control();
    if (e->button() != Qt::LeftButton || !c || !c->graph.held) return;
    operatorGraphRelease(panel_, ctrl_);
  }
  void keyPressEvent(QKeyEvent* e) override {
    int code = 0;
    switch (e->key()) {
      case Qt::Key_Up: code = VAL_UP_ARROW_VKEY; break;
      case Qt::Key_Down: code = VAL_DOWN_ARROW_VKEY; break;
      case Qt::Key_Left: code = VAL_LEFT_ARROW_VKEY; break;
      case Qt::Key_Right: code = VAL_RIGHT_ARROW_VKEY; break;
      case Qt::Key_Home: code = VAL_HOME_VKEY; break;
      case Qt::Key_End: code = VAL_END_VKEY; break;
      case Qt::Key_PageUp: code = VAL_PAGE_UP_VKEY; break;
      case Qt::Key_PageDown: code = VAL_PAGE_DOWN_VKEY; break;
      default:
        if (e->text().size() == 1) code = e->text().at(0).unicode();
        break;
    }
    if (!code || !operable(panel_, ctrl_)) return QWidget::keyPressEvent(e);
    if (e->modifiers() & Qt::ShiftModifier) code |= VAL_SHIFT_MODIFIER;
    const int panel = panel_, ctrl = ctrl_;
    queueCall([panel, ctrl, code] { operatorKey(panel, ctrl, code); });
  }

 private:
  const Control* control() const {
    Panel* panel = findPanel(panel_);
    const Control* c = panel ? panel->control(ctrl_) : nullptr;
    return c && c->kind == Kind::Graph ? c : nullptr;
  }
  // The model's plot area, laid out from the model's size of the control.
  static PlotArea area(const Control& c) {
    return plotAreaOf(c.graph, c.intAttr(ATTR_WIDTH), c.intAttr(ATTR_HEIGHT));
  }
  static QPointF toPixel(const Graph& g, const PlotArea& a, double x, double y) {
    double px = 0, py = 0;
    graphToPixel(g, a, x, y, px, py);
    return {px, py};
  }
  static QPointF toAxes(const Control& c, QPointF at) {
    double x = 0, y = 0;
    graphFromPixel(c.graph, area(c), at.x(), at.y(), x, y);
    return {x, y};
  }

  // Ticks and their labels where the labels are shown, and the names, in
  // the margins the model left for them, in the control's text colour.
  void paintAxes(QPainter& p, const Control& c, const PlotArea& a) const {
    const Graph& g = c.graph;
    const QColor ink = rgb(c.intAttr(ATTR_TEXT_COLOR));
    const int labelWidth = kGraphLabelChars * kGraphCharWidth;
    const int bottom = a.top + a.height;  // the first row below the plot area
    p.setPen(ink);
    double step = 0;
    if (g.xAxis.labelsVisible && a.width > 0) {
      for (double t : graphTicks(g.xAxis.min, g.xAxis.max, a.width, labelWidth + 8, step)) {
        const int x = static_cast<int>(std::lround(toPixel(g, a, t, g.yAxis.min).x()));
        p.drawLine(x, bottom, x, bottom + kGraphTickLength - 1);
        const QRect box(x - labelWidth / 2, bottom + kGraphTickLength + kGraphTextGap, labelWidth, kGraphTextHeight);
        p.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, qs(graphTickLabel(t, step)));
      }
    }
    if (g.yAxis.labelsVisible && a.height > 0) {
      for (double t : graphTicks(g.yAxis.min, g.yAxis.max, a.height, 2 * kGraphTextHeight, step)) {
        const int y = static_cast<int>(std::lround(toPixel(g, a, g.xAxis.min, t).y()));
        p.drawLine(a.left - kGraphTickLength, y, a.left - 1, y);
        const QRect box(a.left - kGraphTickLength - kGraphTextGap - labelWidth, y - kGraphTextHeight / 2, labelWidth,
                        kGraphTextHeight);
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, qs(graphTickLabel(t, step)));
      }
    }
    if (!g.xAxis.name.empty()) {
      const int top = bottom + (g.xAxis.labelsVisible ? kGraphTickLength + kGraphTextGap + kGraphTextHeight : 0) +
                      kGraphTextGap;
      p.drawText(QRect(a.left, top, std::max(a.width, 1), kGraphTextHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                 qs(g.xAxis.name));
    }
    if (!g.yAxis.name.empty()) {
      // Read upward, in the leftmost line of the margin, centred on the plot area.
      p.save();
      p.translate(0, a.top + a.height);
      p.rotate(-90);
      p.drawText(QRect(0, 0, std::max(a.height, 1), kGraphTextHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                 qs(g.yAxis.name));
      p.restore();
    }
  }

  // A text in a box: top-left at the point, the box filled unless transparent.
  static void paintBoxedText(QPainter& p, QPointF at, const std::string& text, int color, int back) {
    const QFontMetrics fm(p.font());
    const QString s = qs(text);
    const QRectF box(at.x(), at.y(), fm.horizontalAdvance(s) + 2, fm.height());
    if (back != VAL_TRANSPARENT) p.fillRect(box, rgb(back));
    if (color == VAL_TRANSPARENT) return;
    p.setPen(rgb(color));
    p.drawText(QPointF(box.left() + 1, box.top() + fm.ascent()), s);
  }

  static void paintPlot(QPainter& p, const Graph& g, const PlotArea& a, const GraphPlot& plot) {
    const QPointF from = toPixel(g, a, plot.x1, plot.y1), to = toPixel(g, a, plot.x2, plot.y2);
    switch (plot.type) {
      case GraphPlot::Type::Line:
        if (plot.color == VAL_TRANSPARENT) return;
        p.setPen(QPen(rgb(plot.color), 1));
        p.drawLine(from, to);
        return;
      case GraphPlot::Type::Rectangle: {
        const QRectF r = QRectF(from, to).normalized();
        if (plot.fillColor != VAL_TRANSPARENT) p.fillRect(r, rgb(plot.fillColor));
        if (plot.color != VAL_TRANSPARENT) {
          p.setPen(QPen(rgb(plot.color), 1));
          p.setBrush(Qt::NoBrush);
          p.drawRect(r);
        }
        return;
      }
      case GraphPlot::Type::Text:
        if (!plot.text.empty()) paintBoxedText(p, from, plot.text, plot.color, plot.fillColor);
        return;
    }
  }

  // The caption box at the point plus the offsets.  A point outside the
  // axes shows nothing, unless the caption is always visible: then it
  // stands at the plot area's edge.
  static void paintAnnotation(QPainter& p, const Graph& g, const PlotArea& a, const GraphAnnotation& note) {
    if (note.caption.empty()) return;
    const bool inside = note.x >= std::min(g.xAxis.min, g.xAxis.max) && note.x <= std::max(g.xAxis.min, g.xAxis.max) &&
                        note.y >= std::min(g.yAxis.min, g.yAxis.max) && note.y <= std::max(g.yAxis.min, g.yAxis.max);
    if (!inside && !note.alwaysVisible) return;
    QPointF at = toPixel(g, a, note.x, note.y);
    at.setX(std::clamp(at.x(), double(a.left), double(a.left + a.width - 1)));
    at.setY(std::clamp(at.y(), double(a.top), double(a.top + a.height - 1)));
    paintBoxedText(p, at + QPointF(note.xOffset, note.yOffset), note.caption, note.captionColor, note.bgColor);
  }

  // A cross hair through the cursor's point, across the plot area.
  static void paintCursor(QPainter& p, const Graph& g, const PlotArea& a, const GraphCursor& k) {
    if (k.color == VAL_TRANSPARENT) return;
    const QPointF at = toPixel(g, a, k.x, k.y);
    p.setPen(QPen(rgb(k.color), 1));
    p.drawLine(QPointF(at.x(), a.top), QPointF(at.x(), a.top + a.height - 1));
    p.drawLine(QPointF(a.left, at.y()), QPointF(a.left + a.width - 1, at.y()));
  }

  int panel_, ctrl_;
};

}  // namespace

QWidget* newGraphView(QWidget* parent, int panel, int ctrl) { return new GraphView(parent, panel, ctrl); }

}  // namespace ui::qt::detail
