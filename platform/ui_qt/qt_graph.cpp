// The graph control's widget: paints the model's graph (the surround, the
// plot area at exactly the model's rectangle, ticks, tick labels and axis
// names in the margins, then the shown plots, the annotations and the
// cursors inside the plot area, each in its cross-hair style) and hands the
// mouse (either button down and up, double clicks, moves with a button held
// or not, with the Ctrl and Shift keys) and the keys typed into it back to
// the model.
//
// A waveform with more visible values than the plot area has pixel columns
// is drawn from the model's reduction to one minimum and maximum per column
// (waveformColumns): each column's vertical stroke, joined to the next, so
// a redraw costs one pass over the visible values and a line per column.
// Texts and captions go into the boxes the model lays out for them.  A
// point series is drawn as marks, a line or vertical bars from zero by its
// plot style; an axis with labels of the program's own shows them in place
// of its numbers.
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QWidget>
#include <cstdint>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // Moves without a button held come too: the model notes where the
    // pointer is over the panel (getRelativeMouseState).
    setMouseTracking(true);
    // Every pixel of the control is painted here: what lies under it is not
    // painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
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
    const QRect plot(a.left, a.top, a.width, a.height);
    // The margins around the plot area, then the plot area: each pixel once.
    if (plot.isEmpty()) {
      p.fillRect(rect(), rgb(g.backColor));
    } else {
      const QColor back = rgb(g.backColor);
      p.fillRect(QRect(0, 0, width(), plot.top()), back);
      p.fillRect(QRect(0, plot.bottom() + 1, width(), height() - plot.bottom() - 1), back);
      p.fillRect(QRect(0, plot.top(), plot.left(), plot.height()), back);
      p.fillRect(QRect(plot.right() + 1, plot.top(), width() - plot.right() - 1, plot.height()), back);
      p.fillRect(plot, rgb(g.plotColor));
    }
    p.setFont(graphFont());
    paintAxes(p, *c, a);
    if (plot.isEmpty()) return;
    p.setClipRect(plot);
    for (const GraphPlot& shown : g.shown) paintPlot(p, g, a, shown, strokes_);
    for (const GraphAnnotation& note : g.annotations) paintAnnotation(p, g, a, note);
    // The active cursor last, over the other.
    const int active = std::clamp(g.activeCursor, 1, 2);
    paintCursor(p, g, a, 3 - active);
    paintCursor(p, g, a, active);
  }

  // Buttons and moves go to the model at the pointer's pixel of the
  // control; it notes the pointer, the buttons and the keys and raises the
  // graph's events.  Qt sends a double click as press, release, double
  // click, release: the double click stands for the second press.
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) pressLeft(e, GraphMouse::Press);
    else if (e->button() == Qt::RightButton) pressRight(e, GraphMouse::RightPress);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) pressLeft(e, GraphMouse::LeftDouble);
    else if (e->button() == Qt::RightButton) pressRight(e, GraphMouse::RightDouble);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const Control* c = control();
    // With the left button held the active cursor follows even once the
    // graph is dimmed; without it only an operable graph raises the move.
    if (c && (c->graph.held || operable(panel_, ctrl_))) mouse(e, GraphMouse::Move);
    else notePointerAt(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    const Control* c = control();
    if (!c) return;
    if (e->button() == Qt::LeftButton && c->graph.held) mouse(e, GraphMouse::Release);
    else if (e->button() == Qt::RightButton) mouse(e, GraphMouse::RightRelease);
  }
  void keyPressEvent(QKeyEvent* e) override {
    int code = navigationKey(e->key());
    if (!code && e->text().size() == 1) code = e->text().at(0).unicode();
    if (!code || !operable(panel_, ctrl_)) return QWidget::keyPressEvent(e);
    if (e->modifiers() & Qt::ShiftModifier) code |= VAL_SHIFT_MODIFIER;
    const int panel = panel_, ctrl = ctrl_;
    queueCall([panel, ctrl, code] { operatorKey(panel, ctrl, code); });
  }

 private:
  void pressLeft(const QMouseEvent* e, GraphMouse what) {
    if (!operable(panel_, ctrl_) || !control()) return;
    setFocus(Qt::MouseFocusReason);
    ui::operatorFocus(panel_, ctrl_);
    // The focus callback may have taken the graph away.
    if (control()) mouse(e, what);
  }
  void pressRight(const QMouseEvent* e, GraphMouse what) {
    if (operable(panel_, ctrl_) && control()) mouse(e, what);
  }
  void mouse(const QMouseEvent* e, GraphMouse what) const {
    int keys = 0;
    if (e->modifiers() & Qt::ControlModifier) keys |= VAL_MENUKEY_MODIFIER;
    if (e->modifiers() & Qt::ShiftModifier) keys |= VAL_SHIFT_MODIFIER;
    const QPointF at = e->position();
    operatorGraphMouse(panel_, ctrl_, what, at.x(), at.y(), keys);
  }
  // The pointer in the panel's client area, which is this widget's parent.
  void notePointerAt(const QMouseEvent* e) const {
    const QPoint at = mapToParent(e->position().toPoint());
    notePointer(panel_, at.x(), at.y());
  }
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

  // Where the labels of one axis stand: each centred on its tick along the
  // axis, moved inward where it would stand out of the control (0 to
  // `room`), left out where it is longer than the room, and left out where
  // it would run into one kept before it or into the last one, which is
  // kept with the first whatever the others do.  `size` is a label's extent
  // along the axis, `gap` the least room between two.  Returns the kept
  // labels' indices and their starts.
  struct Placed {
    std::size_t index;
    int from, size;
  };
  static std::vector<Placed> placeLabels(const std::vector<std::pair<int, int>>& centreAndSize, int room, int gap) {
    std::vector<Placed> all;
    for (std::size_t i = 0; i < centreAndSize.size(); ++i) {
      const auto [centre, size] = centreAndSize[i];
      if (size > room) continue;
      const int from = std::clamp(centre - size / 2, 0, room - size);
      all.push_back({i, from, size});
    }
    std::stable_sort(all.begin(), all.end(), [](const Placed& a, const Placed& b) { return a.from < b.from; });
    std::vector<Placed> kept;
    if (all.empty()) return kept;
    const Placed& last = all.back();
    auto clear = [gap](const Placed& a, const Placed& b) { return a.from + a.size + gap <= b.from; };
    kept.push_back(all.front());
    for (std::size_t i = 1; i + 1 < all.size(); ++i)
      if (clear(kept.back(), all[i]) && clear(all[i], last)) kept.push_back(all[i]);
    if (all.size() > 1 && clear(kept.back(), last)) kept.push_back(last);
    return kept;
  }

  // Ticks and their labels where the labels are shown, and the names, in
  // the margins the model left for them, in the control's text colour.
  // Every tick has its mark; labels that would overlap are left out.  A
  // control narrower or lower than its margins need (a window squeezed by
  // its neighbours) shows only the texts that stand whole inside it: a
  // label or name cut by the control's edge is left out, and a name wider
  // than its plot area is centred on it as far as the control allows.
  void paintAxes(QPainter& p, const Control& c, const PlotArea& a) const {
    const Graph& g = c.graph;
    const QColor ink = rgb(c.intAttr(ATTR_TEXT_COLOR));
    const int labelWidth = kGraphLabelChars * kGraphCharWidth;
    const int bottom = a.top + a.height;  // the first row below the plot area
    const QFontMetrics fm(p.font());
    p.setPen(ink);
    // The ticks of an axis, at their pixels along it, with their labels.
    auto ticksOf = [&](const GraphAxis& axis, bool x, int pixels, int spacing) {
      std::vector<std::pair<int, QString>> out;
      const double lo = std::min(axis.min, axis.max), hi = std::max(axis.min, axis.max);
      auto at = [&](double v) {
        const QPointF px = x ? toPixel(g, a, v, g.yAxis.min) : toPixel(g, a, g.xAxis.min, v);
        return static_cast<int>(std::lround(x ? px.x() : px.y()));
      };
      if (!axis.items.empty()) {
        // The program's own labels in place of the numbers, at their values
        // inside the axis.
        for (const GraphAxisItem& item : axis.items)
          if (item.value >= lo && item.value <= hi) out.emplace_back(at(item.value), qs(item.label));
      } else {
        double step = 0;
        for (double t : graphTicks(axis.min, axis.max, pixels, spacing, step))
          out.emplace_back(at(t), qs(graphTickLabel(t, step)));
      }
      return out;
    };
    if (g.xAxis.labelsVisible && a.width > 0) {
      const auto ticks = ticksOf(g.xAxis, true, a.width, labelWidth + 8);
      std::vector<std::pair<int, int>> spans;
      for (const auto& [x, text] : ticks) {
        p.drawLine(x, bottom, x, bottom + kGraphTickLength - 1);
        spans.emplace_back(x, fm.horizontalAdvance(text) + 2);
      }
      const int row = bottom + kGraphTickLength + kGraphTextGap;
      if (row + kGraphTextHeight <= height())
        for (const Placed& l : placeLabels(spans, width(), 4))
          p.drawText(QRect(l.from, row, l.size, kGraphTextHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                     ticks[l.index].second);
    }
    if (g.yAxis.labelsVisible && a.height > 0) {
      const auto ticks = ticksOf(g.yAxis, false, a.height, 2 * kGraphTextHeight);
      std::vector<std::pair<int, int>> spans;
      for (const auto& [y, text] : ticks) {
        p.drawLine(a.left - kGraphTickLength, y, a.left - 1, y);
        spans.emplace_back(y, kGraphTextHeight);
      }
      const int right = a.left - kGraphTickLength - kGraphTextGap;
      for (const Placed& l : placeLabels(spans, height(), 0)) {
        const QString& text = ticks[l.index].second;
        if (right > width() || fm.horizontalAdvance(text) + 1 > right) continue;
        const int w = std::max(labelWidth, fm.horizontalAdvance(text) + 1);
        p.drawText(QRect(std::max(0, right - w), l.from, std::min(w, right), l.size),
                   Qt::AlignRight | Qt::AlignVCenter, text);
      }
    }
    // Where a name of `size` pixels starts along an axis of `room` pixels,
    // centred on the plot area's extent there; -1 when it cannot stand
    // whole inside the control.
    auto nameStart = [](int size, int room, int areaFrom, int areaSize) {
      if (size > room) return -1;
      return std::clamp(areaFrom + areaSize / 2 - size / 2, 0, room - size);
    };
    if (!g.xAxis.name.empty()) {
      const int top = bottom + (g.xAxis.labelsVisible ? kGraphTickLength + kGraphTextGap + kGraphTextHeight : 0) +
                      kGraphTextGap;
      const QString name = qs(g.xAxis.name);
      const int size = fm.horizontalAdvance(name) + 2;
      const int from = nameStart(size, width(), a.left, a.width);
      if (from >= 0 && top + kGraphTextHeight <= height())
        p.drawText(QRect(from, top, size, kGraphTextHeight), Qt::AlignHCenter | Qt::AlignVCenter, name);
    }
    if (!g.yAxis.name.empty() && kGraphTextHeight <= width()) {
      // Read upward, in the leftmost line of the margin, centred on the plot area.
      const QString name = qs(g.yAxis.name);
      const int size = fm.horizontalAdvance(name) + 2;
      // Counted upward from the control's bottom edge.
      const int from = nameStart(size, height(), height() - a.top - a.height, a.height);
      if (from >= 0) {
        p.save();
        p.translate(0, height());
        p.rotate(-90);
        p.drawText(QRect(from, 0, size, kGraphTextHeight), Qt::AlignHCenter | Qt::AlignVCenter, name);
        p.restore();
      }
    }
  }

  // A text in the box the model laid out: the box filled unless
  // transparent, each line in its kGraphTextHeight row, squeezed to the
  // box's width where the font's letters are wider than the fixed metrics.
  static void paintBoxedText(QPainter& p, const PlotArea& box, const std::string& text, int color, int back) {
    const QRect r(box.left, box.top, box.width, box.height);
    if (back != VAL_TRANSPARENT) p.fillRect(r, rgb(back));
    if (color == VAL_TRANSPARENT) return;
    p.setPen(rgb(color));
    const QFontMetrics fm(p.font());
    const QStringList lines = qs(text).split(QLatin1Char('\n'));
    const int room = box.width - 2;
    for (int i = 0; i < lines.size(); ++i) {
      const double baseline = box.top + i * kGraphTextHeight + (kGraphTextHeight - fm.height()) / 2.0 + fm.ascent();
      const int advance = fm.horizontalAdvance(lines[i]);
      if (advance <= room) {
        p.drawText(QPointF(box.left + 1, baseline), lines[i]);
        continue;
      }
      p.save();
      p.translate(box.left + 1, baseline);
      p.scale(double(room) / advance, 1);
      p.drawText(QPointF(0, 0), lines[i]);
      p.restore();
    }
  }

  // Axis units to pixels as graphToPixel works them out, without a call
  // per value.
  struct Mapper {
    Mapper(const Graph& g, const PlotArea& a)
        : x0(g.xAxis.min), y1(g.yAxis.max), xs(g.xAxis.max - g.xAxis.min), ys(g.yAxis.max - g.yAxis.min),
          left(a.left), top(a.top), w(a.width - 1), h(a.height - 1), xOk(a.width > 1 && xs != 0),
          yOk(a.height > 1 && ys != 0) {}
    double px(double x) const { return left + (xOk ? (x - x0) / xs * w : 0); }
    double py(double y) const { return top + (yOk ? (y1 - y) / ys * h : 0); }
    // Whole pixels, rounded as the model rounds its boxes (half away from
    // zero), so a value's pixel is the one tests and texts work out.
    static double whole(double v) { return std::round(v); }
    double x0, y1, xs, ys;
    int left, top, w, h;
    bool xOk, yOk;
  };

  static QPen linePen(const GraphPlot& plot) {
    QPen pen(rgb(plot.color), plot.plotStyle == VAL_FAT_LINE ? 2 : 1);
    pen.setStyle(plot.lineStyle == VAL_DASH ? Qt::DashLine : plot.lineStyle == VAL_DOT ? Qt::DotLine : Qt::SolidLine);
    return pen;
  }

  // Marks of one colour and style; marks that fall on the same pixel are
  // drawn once, so that a long series costs at most one mark per pixel.
  class Marks {
   public:
    Marks(const PlotArea& a, int style) : a_(a), style_(style), r_(style == VAL_SIMPLE_DOT ? 0 : kGraphMarkRadius) {
      w_ = std::max(0, a.width + 2 * r_);
      h_ = std::max(0, a.height + 2 * r_);
      taken_.assign(std::size_t(w_) * std::size_t(h_), 0);
    }
    void add(double px, double py) {
      if (!(px > -1e6 && px < 1e6 && py > -1e6 && py < 1e6)) return;  // also no numbers
      const long x = std::lround(px), y = std::lround(py);
      const long i = x - (a_.left - r_), k = y - (a_.top - r_);
      if (i < 0 || k < 0 || i >= w_ || k >= h_) return;
      unsigned char& t = taken_[std::size_t(k) * std::size_t(w_) + std::size_t(i)];
      if (t) return;
      t = 1;
      at_.push_back(QPoint(int(x), int(y)));
    }
    void paint(QPainter& p, int color) const {
      if (at_.empty() || color == VAL_TRANSPARENT) return;
      if (style_ == VAL_SIMPLE_DOT) {
        p.setPen(QPen(rgb(color), 1));
        p.drawPoints(at_.data(), int(at_.size()));
        return;
      }
      std::vector<QRect> boxes;
      boxes.reserve(at_.size());
      const int r = r_;
      if (style_ == VAL_SOLID_SQUARE) {
        for (const QPoint& q : at_) boxes.emplace_back(q.x() - r, q.y() - r, 2 * r + 1, 2 * r + 1);
        p.setPen(Qt::NoPen);
        p.setBrush(rgb(color));
      } else {
        // An outline rectangle of w x h covers w + 1 x h + 1 pixels.
        for (const QPoint& q : at_) boxes.emplace_back(q.x() - r, q.y() - r, 2 * r, 2 * r);
        p.setPen(QPen(rgb(color), 1));
        p.setBrush(Qt::NoBrush);
      }
      p.drawRects(boxes.data(), int(boxes.size()));
      p.setBrush(Qt::NoBrush);
    }

   private:
    PlotArea a_;
    int style_, r_, w_ = 0, h_ = 0;
    std::vector<unsigned char> taken_;
    std::vector<QPoint> at_;
  };

  // A segment cut to the rectangle (Liang-Barsky); false when none of it
  // lies inside.
  static bool clipSegment(QPointF& a, QPointF& b, const QRectF& r) {
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) return false;
        continue;
      }
      const double t = q[i] / p[i];
      if (p[i] < 0) t0 = std::max(t0, t);
      else t1 = std::min(t1, t);
      if (t0 > t1) return false;
    }
    const QPointF from = a;
    a = from + QPointF(dx * t0, dy * t0);
    b = from + QPointF(dx * t1, dy * t1);
    return true;
  }

  // A polyline through points that may lie far outside the plot area:
  // drawn as it is when every point is near, else segment by segment, each
  // cut to the plot area and a little more (QPainter works in int pixels
  // inside, and a point a billion pixels away would wrap).
  static void paintLine(QPainter& p, const QPolygonF& line, const PlotArea& a) {
    if (line.size() == 1) {
      p.drawPoint(line[0]);
      return;
    }
    const QRectF near(a.left - 1e4, a.top - 1e4, a.width + 2e4, a.height + 2e4);
    if (std::all_of(line.begin(), line.end(), [&](const QPointF& q) { return near.contains(q); })) {
      p.drawPolyline(line);
      return;
    }
    const QRectF cut(a.left - 4, a.top - 4, a.width + 8, a.height + 8);
    std::vector<QLineF> segments;
    for (qsizetype i = 1; i < line.size(); ++i) {
      QPointF from = line[i - 1], to = line[i];
      if (clipSegment(from, to, cut)) segments.emplace_back(from, to);
    }
    if (!segments.empty()) p.drawLines(segments.data(), int(segments.size()));
  }

  // One row of a trace's strokes: pixel c is colour where row - from[c] <=
  // span[c] (as unsigned), else 0; four pixels at a time where the
  // processor has the instructions (unsigned compared as signed with the
  // sign bit turned over).
  static void setStrokeRow(std::uint32_t* line, int row, const int* from, const int* span, int width,
                           std::uint32_t colour) {
    int c = 0;
#if defined(__SSE2__)
    const __m128i bias = _mm_set1_epi32(int(0x80000000u)), rows = _mm_set1_epi32(row);
    const __m128i ink = _mm_set1_epi32(int(colour));
    for (; c + 4 <= width; c += 4) {
      const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + c));
      const __m128i into = _mm_xor_si128(_mm_sub_epi32(rows, starts), bias);
      const __m128i reach = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(span + c)), bias);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(line + c), _mm_andnot_si128(_mm_cmpgt_epi32(into, reach), ink));
    }
#endif
    for (; c < width; ++c)
      line[c] = colour & (0u - std::uint32_t(std::uint32_t(row - from[c]) <= std::uint32_t(span[c])));
  }

  // strokes: the image a solid long trace is set in, kept from one painting
  // to the next so that a redraw writes into memory it already has.
  static void paintWaveform(QPainter& p, const Graph& g, const PlotArea& a, const GraphPlot& w, QImage& strokes) {
    const std::size_t n = w.count();
    if (n == 0 || w.color == VAL_TRANSPARENT || a.width <= 0 || a.height <= 0) return;
    const Mapper m(g, a);
    std::size_t first = 0, count = 0;
    waveformVisible(w, g.xAxis.min, g.xAxis.max, first, count);
    const double* v = w.values->data();
    if (w.plotStyle != VAL_SCATTER) {
      p.setPen(linePen(w));
      if (count > std::size_t(a.width)) {
        // One stroke per column from its least to its greatest value,
        // entered at the end nearer the previous column's exit.
        const WaveformColumns cols = waveformColumns(w, g.xAxis.min, g.xAxis.max, a.width);
        const double lo = a.top - 2, hi = a.top + a.height + 1;
        if (w.lineStyle == VAL_SOLID) {
          // A solid line: each column is one vertical stroke from its least
          // to its greatest value, reaching back to where the previous
          // column left off, so the strokes join as the polyline's would.
          // The strokes are set as pixels of an image of the plot area, row
          // by row, and the image laid over the graph: a thousand tall
          // strokes through the painter cost many times their pixels.
          const int thick = w.plotStyle == VAL_FAT_LINE ? 2 : 1;
          const int rows = a.height, width = a.width + thick - 1;
          std::vector<int> from(std::size_t(width), rows), to(std::size_t(width), -1);
          bool any = false;
          double exit = 0;
          for (int c = 0; c < a.width; ++c) {
            if (!cols.filled[std::size_t(c)]) continue;
            double top = Mapper::whole(std::clamp(m.py(cols.max[std::size_t(c)]), lo, hi));
            double bottom = Mapper::whole(std::clamp(m.py(cols.min[std::size_t(c)]), lo, hi));
            const bool down = !any || std::abs(exit - top) <= std::abs(exit - bottom);
            const double leave = down ? bottom : top;
            if (any) {
              top = std::min(top, exit);
              bottom = std::max(bottom, exit);
            }
            exit = leave;
            any = true;
            // A stroke wholly above or below the view leaves the column
            // empty; one that crosses an edge keeps its part inside.
            const int t = std::max(0, int(top) - a.top), b = std::min(rows - 1, int(bottom) - a.top);
            if (t > b) continue;
            for (int k = 0; k < thick; ++k) {
              from[std::size_t(c + k)] = std::min(from[std::size_t(c + k)], t);
              to[std::size_t(c + k)] = std::max(to[std::size_t(c + k)], b);
            }
          }
          // The image spans the rows the strokes reach, no more (none
          // where every stroke lies outside the view).
          int first = rows, last = -1;
          for (int c = 0; c < width; ++c)
            if (from[std::size_t(c)] <= to[std::size_t(c)]) {
              first = std::min(first, from[std::size_t(c)]);
              last = std::max(last, to[std::size_t(c)]);
            }
          if (any && first <= last) {
            const int reach = last - first + 1;
            // Every pixel of the image is set below.
            if (strokes.width() != width || strokes.height() != reach)
              strokes = QImage(width, reach, QImage::Format_ARGB32_Premultiplied);
            const QRgb colour = 0xFF000000u | QRgb(w.color & 0xFFFFFF);
            // Row by row, without branches: a pixel is set where its row lies
            // in its column's stroke (row - from <= to - from, as unsigned;
            // a column without a stroke has to < from and sets no pixel).
            for (int c = 0; c < width; ++c) to[std::size_t(c)] -= from[std::size_t(c)];
            for (int y = first; y <= last; ++y)
              setStrokeRow(reinterpret_cast<std::uint32_t*>(strokes.scanLine(y - first)), y, from.data(), to.data(),
                           width, colour);
            p.drawImage(QPoint(a.left, a.top + first), strokes);
          }
        } else {
          QPolygonF line;
          line.reserve(2 * a.width);
          double exit = 0;
          for (int c = 0; c < a.width; ++c) {
            if (!cols.filled[std::size_t(c)]) continue;
            const double top = Mapper::whole(std::clamp(m.py(cols.max[std::size_t(c)]), lo, hi));
            const double bottom = Mapper::whole(std::clamp(m.py(cols.min[std::size_t(c)]), lo, hi));
            const double x = a.left + c;
            const bool down = line.isEmpty() || std::abs(exit - top) <= std::abs(exit - bottom);
            line << QPointF(x, down ? top : bottom) << QPointF(x, down ? bottom : top);
            exit = down ? bottom : top;
          }
          if (!line.isEmpty()) p.drawPolyline(line);
        }
      } else {
        // Few values: a polyline through them, from the value before the
        // window to the one after it, broken where a value is no number.
        const std::size_t from = first > 0 ? first - 1 : 0, to = std::min(first + count, n - 1);
        QPolygonF line;
        for (std::size_t j = from; j <= to; ++j) {
          const double y = w.gain * v[j] + w.offset;
          if (std::isnan(y)) {
            if (!line.isEmpty()) paintLine(p, line, a);
            line.clear();
            continue;
          }
          line << QPointF(Mapper::whole(m.px(w.x1 + double(j) * w.x2)), Mapper::whole(m.py(y)));
        }
        if (!line.isEmpty()) paintLine(p, line, a);
      }
    }
    if (w.plotStyle == VAL_SCATTER || w.plotStyle == VAL_CONNECTED_POINTS) {
      Marks marks(a, w.pointStyle);
      const std::size_t step = std::size_t(std::max(1, w.pointFrequency));
      for (std::size_t j = (first + step - 1) / step * step; j < first + count; j += step)
        marks.add(m.px(w.x1 + double(j) * w.x2), m.py(w.gain * v[j] + w.offset));
      marks.paint(p, w.color);
    }
  }

  // The bars of a series: each from y = 0 to its value, as wide as the
  // least gap between neighbouring xs (one pixel at least), its outline in
  // the plot's colour.
  static void paintBars(QPainter& p, const Mapper& m, const PlotArea& a, const GraphPlot& plot) {
    const std::size_t n = plot.count();
    const double* xs = plot.xs->data();
    const double* ys = plot.ys->data();
    double gap = std::numeric_limits<double>::infinity();
    for (std::size_t j = 1; j < n; ++j)
      if (std::isfinite(xs[j]) && std::isfinite(xs[j - 1]) && xs[j] != xs[j - 1])
        gap = std::min(gap, std::abs(xs[j] - xs[j - 1]));
    const double half = std::isfinite(gap) ? std::abs(m.px(gap) - m.px(0)) / 2 : 0.5;
    const QRectF near(a.left - 4, a.top - 4, a.width + 8, a.height + 8);
    std::vector<QRectF> bars;
    bars.reserve(n);
    for (std::size_t j = 0; j < n; ++j) {
      if (!std::isfinite(xs[j]) || !std::isfinite(ys[j])) continue;
      const double x = m.px(xs[j]);
      const double top = std::clamp(m.py(std::max(ys[j], 0.0)), near.top(), near.bottom());
      const double bottom = std::clamp(m.py(std::min(ys[j], 0.0)), near.top(), near.bottom());
      const double from = std::clamp(x - std::max(half, 0.5), near.left(), near.right());
      const double to = std::clamp(x + std::max(half, 0.5), near.left(), near.right());
      if (to > from) bars.emplace_back(QPointF(Mapper::whole(from), Mapper::whole(top)),
                                       QPointF(Mapper::whole(to), Mapper::whole(bottom)));
    }
    p.setPen(QPen(rgb(plot.color), 1));
    p.setBrush(Qt::NoBrush);
    if (!bars.empty()) p.drawRects(bars.data(), int(bars.size()));
  }

  static void paintPoints(QPainter& p, const Graph& g, const PlotArea& a, const GraphPlot& plot) {
    if (plot.color == VAL_TRANSPARENT || a.width <= 0 || a.height <= 0) return;
    const Mapper m(g, a);
    if (plot.type == GraphPlot::Type::Points && plot.xs && plot.ys) {
      if (plot.plotStyle == VAL_VERTICAL_BAR) return paintBars(p, m, a, plot);
      if (plot.plotStyle != VAL_SCATTER) {
        // A line through the points, broken where one is no number.
        p.setPen(linePen(plot));
        const double* xs = plot.xs->data();
        const double* ys = plot.ys->data();
        QPolygonF line;
        for (std::size_t j = 0, n = plot.count(); j < n; ++j) {
          if (!std::isfinite(xs[j]) || !std::isfinite(ys[j])) {
            if (!line.isEmpty()) paintLine(p, line, a);
            line.clear();
            continue;
          }
          line << QPointF(Mapper::whole(m.px(xs[j])), Mapper::whole(m.py(ys[j])));
        }
        if (!line.isEmpty()) paintLine(p, line, a);
        if (plot.plotStyle != VAL_CONNECTED_POINTS) return;
      }
    }
    Marks marks(a, plot.pointStyle);
    if (plot.type == GraphPlot::Type::Point) {
      marks.add(m.px(plot.x1), m.py(plot.y1));
    } else if (plot.xs && plot.ys) {
      const double* xs = plot.xs->data();
      const double* ys = plot.ys->data();
      const std::size_t step =
          plot.plotStyle == VAL_CONNECTED_POINTS ? std::size_t(std::max(1, plot.pointFrequency)) : 1;
      for (std::size_t j = 0, n = plot.count(); j < n; j += step) marks.add(m.px(xs[j]), m.py(ys[j]));
    }
    marks.paint(p, plot.color);
  }

  static void paintPlot(QPainter& p, const Graph& g, const PlotArea& a, const GraphPlot& plot, QImage& strokes) {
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
      case GraphPlot::Type::Text: {
        PlotArea box;
        if (textBoxOf(g, a, plot, box)) paintBoxedText(p, box, plot.text, plot.color, plot.fillColor);
        return;
      }
      case GraphPlot::Type::Waveform: paintWaveform(p, g, a, plot, strokes); return;
      case GraphPlot::Type::Point:
      case GraphPlot::Type::Points: paintPoints(p, g, a, plot); return;
    }
  }

  // The caption box where the model puts it (annotationBoxOf).
  static void paintAnnotation(QPainter& p, const Graph& g, const PlotArea& a, const GraphAnnotation& note) {
    PlotArea box;
    if (annotationBoxOf(g, a, note, box)) paintBoxedText(p, box, note.caption, note.captionColor, note.bgColor);
  }

  // A cursor in its cross-hair style through its point: both lines across
  // the plot area, one of them, a short cross of kShortCrossArm pixels each
  // way, or a small square at the point only.  The point is taken to whole
  // pixels as the model rounds them.  When both cursors are shown the
  // active one carries that square too, so the operator sees which one the
  // mouse and the arrow keys move.
  static void paintCursor(QPainter& p, const Graph& g, const PlotArea& a, int which) {
    const GraphCursor& k = g.cursors[static_cast<std::size_t>(which - 1)];
    if (k.color == VAL_TRANSPARENT) return;
    const QPointF at = toPixel(g, a, k.x, k.y);
    if (!std::isfinite(at.x()) || !std::isfinite(at.y())) return;
    // A point far outside shows nothing of its cross but what reaches the
    // plot area, so it is brought near it, where the painter's integers hold.
    const int reach = kShortCrossArm + kGraphMarkRadius + 1;
    const int x = int(std::lround(std::clamp(at.x(), double(a.left - reach), double(a.left + a.width + reach))));
    const int y = int(std::lround(std::clamp(at.y(), double(a.top - reach), double(a.top + a.height + reach))));
    const int right = a.left + a.width - 1, bottom = a.top + a.height - 1;
    p.setPen(QPen(rgb(k.color), 1));
    p.setBrush(Qt::NoBrush);
    switch (k.style) {
      case VAL_VERTICAL_LINE: p.drawLine(x, a.top, x, bottom); break;
      case VAL_HORIZONTAL_LINE: p.drawLine(a.left, y, right, y); break;
      case VAL_NO_CROSS: break;
      case VAL_SHORT_CROSS:
        p.drawLine(x, y - kShortCrossArm, x, y + kShortCrossArm);
        p.drawLine(x - kShortCrossArm, y, x + kShortCrossArm, y);
        break;
      default:
        p.drawLine(x, a.top, x, bottom);
        p.drawLine(a.left, y, right, y);
        break;
    }
    const GraphCursor& other = g.cursors[static_cast<std::size_t>(2 - which)];
    const bool marked = which == std::clamp(g.activeCursor, 1, 2) && other.color != VAL_TRANSPARENT;
    // An outline rectangle of w x h covers w + 1 x h + 1 pixels.
    if (k.style == VAL_NO_CROSS || marked)
      p.drawRect(x - kGraphMarkRadius, y - kGraphMarkRadius, 2 * kGraphMarkRadius, 2 * kGraphMarkRadius);
  }

  int panel_, ctrl_;
  QImage strokes_;
};

}  // namespace

QWidget* newGraphView(QWidget* parent, int panel, int ctrl) { return new GraphView(parent, panel, ctrl); }

}  // namespace ui::qt::detail
