// The layout of a graph's plot area: the area inside the control, the
// conversion between axis units and pixels, the ticks and their labels, and
// where texts, captions and waveform columns fall in every view.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "ui/graph.h"
#include "ui/graph_internal.h"
#include "ui/model_internal.h"
#include "util/minmax.h"

namespace ui {

using namespace detail;

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

// ---- geometry ----

PlotArea plotAreaOf(const Graph& g, int width, int height) {
  const bool xLabels = g.xAxis.labelsVisible, yLabels = g.yAxis.labelsVisible;
  const int labelWidth = kGraphLabelChars * kGraphCharWidth;
  int left = 0, right = 0, top = 0, bottom = 0;
  if (!g.yAxis.name.empty()) left += kGraphTextHeight + kGraphTextGap;
  if (yLabels) left += labelWidth + kGraphTextGap + kGraphTickLength;
  if (xLabels) bottom += kGraphTickLength + kGraphTextGap + kGraphTextHeight;
  if (!g.xAxis.name.empty()) bottom += kGraphTextGap + kGraphTextHeight;
  // The end labels stand centred on the plot area's edges.
  if (yLabels) {
    top = kGraphTextHeight / 2;
    bottom = std::max(bottom, kGraphTextHeight / 2);
  }
  if (xLabels) {
    right = labelWidth / 2;
    left = std::max(left, labelWidth / 2);
  }
  PlotArea a;
  a.left = left;
  a.top = top;
  a.width = std::max(0, width - left - right);
  a.height = std::max(0, height - top - bottom);
  return a;
}

void graphToPixel(const Graph& g, const PlotArea& area, double x, double y, double& px, double& py) {
  const double xs = g.xAxis.max - g.xAxis.min, ys = g.yAxis.max - g.yAxis.min;
  px = area.left + (area.width > 1 && xs != 0 ? (x - g.xAxis.min) / xs * (area.width - 1) : 0);
  py = area.top + (area.height > 1 && ys != 0 ? (g.yAxis.max - y) / ys * (area.height - 1) : 0);
}

void graphFromPixel(const Graph& g, const PlotArea& area, double px, double py, double& x, double& y) {
  const double w = std::max(1, area.width - 1), h = std::max(1, area.height - 1);
  x = g.xAxis.min + (px - area.left) / w * (g.xAxis.max - g.xAxis.min);
  y = g.yAxis.max - (py - area.top) / h * (g.yAxis.max - g.yAxis.min);
}

std::vector<double> graphTicks(double min, double max, int pixels, int minSpacing, double& step) {
  step = 0;
  std::vector<double> out;
  if (!(min < max) || !std::isfinite(max - min) || pixels <= 0 || minSpacing <= 0) return out;
  const int most = std::max(1, pixels / minSpacing);
  const double raw = (max - min) / most;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    step = m * magnitude;
    if (step >= raw * (1 - 1e-12)) break;
  }
  const double eps = 1e-9;
  const double first = std::ceil(min / step - eps), last = std::floor(max / step + eps);
  for (double k = first; k <= last && out.size() <= static_cast<std::size_t>(most) + 1; ++k) {
    double v = k * step;
    if (std::abs(v) < step * eps) v = 0;
    out.push_back(v);
  }
  return out;
}

std::string graphTickLabel(double value, double step) {
  char buf[64];
  if (value == 0 || !std::isfinite(value)) return value == 0 ? "0" : std::string();
  const int decimals = step > 0 ? std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9))) : 0;
  if (decimals <= 6) {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    if (std::string(buf).size() <= static_cast<std::size_t>(kGraphLabelChars)) return buf;
  }
  // Too long in plain digits: a mantissa with a short exponent ("-2e-7").
  std::string s;
  for (int precision = 2; precision >= 0; --precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision, value);
    s = buf;
    const std::size_t e = s.find('e');
    std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
    if (mantissa.find('.') != std::string::npos) {
      while (mantissa.back() == '0') mantissa.pop_back();
      if (mantissa.back() == '.') mantissa.pop_back();
    }
    const bool negative = exponent[0] == '-';
    exponent.erase(0, 1);
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    s = mantissa + "e" + (negative ? "-" : "") + exponent;
    if (s.size() <= static_cast<std::size_t>(kGraphLabelChars)) return s;
  }
  return s.substr(0, kGraphLabelChars);
}

// ---- texts, captions and waveform columns, laid out for every view ----

namespace {

// Lines of a text and the characters (UTF-8 code points) of its longest line.
void textExtent(const std::string& text, int& lines, int& chars) {
  lines = 1, chars = 0;
  int run = 0;
  for (const unsigned char ch : text) {
    if (ch == '\n') {
      ++lines, run = 0;
    } else if ((ch & 0xC0) != 0x80) {
      chars = std::max(chars, ++run);
    }
  }
}

void sizeBox(const std::string& text, PlotArea& box) {
  int lines = 0, chars = 0;
  textExtent(text, lines, chars);
  box.width = chars * kGraphCharWidth + 2;
  box.height = lines * kGraphTextHeight;
}

// Moves the box inside the area; to the area's left or top where it is
// wider or higher than the area.
void keepInside(const PlotArea& area, PlotArea& box) {
  box.left = std::max(area.left, std::min(box.left, area.left + area.width - box.width));
  box.top = std::max(area.top, std::min(box.top, area.top + area.height - box.height));
}

// The pixel of a point in axis units, rounded; false when it is no number.
// Far points are held a long way outside the control, where the int
// arithmetic of the boxes cannot overflow.
bool pixelOf(const Graph& g, const PlotArea& area, double x, double y, int& px, int& py) {
  double fx = 0, fy = 0;
  graphToPixel(g, area, x, y, fx, fy);
  if (std::isnan(fx) || std::isnan(fy)) return false;
  px = static_cast<int>(std::lround(std::clamp(fx, -1e8, 1e8)));
  py = static_cast<int>(std::lround(std::clamp(fy, -1e8, 1e8)));
  return true;
}

bool insideAxes(const Graph& g, double x, double y) {
  return x >= std::min(g.xAxis.min, g.xAxis.max) && x <= std::max(g.xAxis.min, g.xAxis.max) &&
         y >= std::min(g.yAxis.min, g.yAxis.max) && y <= std::max(g.yAxis.min, g.yAxis.max);
}

}  // namespace

bool textBoxOf(const Graph& g, const PlotArea& area, const GraphPlot& text, PlotArea& box) {
  if (text.type != GraphPlot::Type::Text || text.text.empty() || area.width <= 0 || area.height <= 0) return false;
  int px = 0, py = 0;
  if (!pixelOf(g, area, text.x1, text.y1, px, py)) return false;
  PlotArea b;
  sizeBox(text.text, b);
  b.left = px;
  b.top = py - b.height + 1;  // the anchor's row is the box's bottom row
  keepInside(area, b);
  box = b;
  return true;
}

bool annotationBoxOf(const Graph& g, const PlotArea& area, const GraphAnnotation& note, PlotArea& box) {
  if (!note.visible || note.caption.empty() || area.width <= 0 || area.height <= 0) return false;
  if (!note.alwaysVisible && !insideAxes(g, note.x, note.y)) return false;
  int px = 0, py = 0;
  if (!pixelOf(g, area, note.x, note.y, px, py)) return false;
  if (note.alwaysVisible) {
    px = std::clamp(px, area.left, area.left + area.width - 1);
    py = std::clamp(py, area.top, area.top + area.height - 1);
  }
  PlotArea b;
  sizeBox(note.caption, b);
  b.left = px + note.xOffset;
  b.top = py + note.yOffset;
  if (note.alwaysVisible) keepInside(area, b);
  box = b;
  return true;
}

void waveformVisible(const GraphPlot& w, double xMin, double xMax, std::size_t& first, std::size_t& count) {
  first = count = 0;
  const std::size_t n = w.count();
  if (w.type != GraphPlot::Type::Waveform || n == 0 || !(xMin <= xMax) || !(w.x2 > 0)) return;
  auto xOf = [&w](std::size_t j) { return w.x1 + static_cast<double>(j) * w.x2; };
  // An index near x, within 0 .. n; then stepped to the exact bound.
  auto near = [&](double x) -> std::size_t {
    const double j = (x - w.x1) / w.x2;
    if (!(j > 0)) return 0;
    return j >= static_cast<double>(n) ? n : static_cast<std::size_t>(j);
  };
  std::size_t a = near(xMin), b = near(xMax);
  while (a > 0 && xOf(a - 1) >= xMin) --a;
  while (a < n && xOf(a) < xMin) ++a;
  while (b > 0 && xOf(b - 1) > xMax) --b;
  while (b < n && xOf(b) <= xMax) ++b;  // b: the first value past xMax
  first = a;
  count = b > a ? b - a : 0;
}

WaveformColumns waveformColumns(const GraphPlot& w, double xMin, double xMax, int columns) {
  WaveformColumns out;
  if (w.type != GraphPlot::Type::Waveform || columns < 1 || !std::isfinite(xMin) || !std::isfinite(xMax) ||
      !(xMin < xMax))
    return out;
  const auto cols = static_cast<std::size_t>(columns);
  out.min.assign(cols, 0);
  out.max.assign(cols, 0);
  out.filled.assign(cols, 0);
  waveformVisible(w, xMin, xMax, out.first, out.count);
  if (out.count == 0) return out;
  const double* v = w.values->data();
  const double span = xMax - xMin, scale = columns - 1;
  auto xOf = [&w](std::size_t j) { return w.x1 + static_cast<double>(j) * w.x2; };
  // The column of value j, as graphToPixel puts its x.
  auto columnOf = [&](std::size_t j) {
    return std::clamp(std::lround((xOf(j) - xMin) / span * scale), 0L, static_cast<long>(columns - 1));
  };
  const std::size_t end = out.first + out.count;
  for (std::size_t j = out.first; j < end;) {
    const long c = columnOf(j);
    // One past the column's last value: estimated from the x where the
    // next column begins, then stepped to the exact bound (columns only
    // grow with j).
    std::size_t e = end;
    if (columns > 1) {
      const double next = ((xMin + (c + 0.5) / scale * span) - w.x1) / w.x2;
      e = next <= static_cast<double>(j) ? j + 1 : next >= static_cast<double>(end) ? end : static_cast<std::size_t>(next);
      e = std::max(e, j + 1);
      while (e < end && columnOf(e) == c) ++e;
      while (e > j + 1 && columnOf(e - 1) != c) --e;
    }
    double lo = kInf, hi = -kInf;
    util::minMaxOf(v + j, e - j, lo, hi);
    if (lo <= hi) {
      const double a = w.gain * lo + w.offset, b = w.gain * hi + w.offset;
      const auto k = static_cast<std::size_t>(c);
      out.min[k] = std::min(a, b);
      out.max[k] = std::max(a, b);
      out.filled[k] = 1;
    }
    j = e;
  }
  return out;
}

std::size_t GraphPlot::count() const {
  switch (type) {
    case Type::Waveform: return values ? values->size() : 0;
    case Type::Points: return ys ? ys->size() : 0;
    default: return 0;
  }
}

namespace {
bool sameValues(const PlotValues& a, const PlotValues& b) {
  if (a == b) return true;
  if (!a || !b) return (!a || a->empty()) && (!b || b->empty());
  return *a == *b;
}
}  // namespace

bool GraphPlot::operator==(const GraphPlot& o) const {
  return handle == o.handle && type == o.type && x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2 &&
         color == o.color && fillColor == o.fillColor && text == o.text && font == o.font && gain == o.gain &&
         offset == o.offset && plotStyle == o.plotStyle && pointStyle == o.pointStyle && lineStyle == o.lineStyle &&
         pointFrequency == o.pointFrequency && xMin == o.xMin && xMax == o.xMax && yMin == o.yMin &&
         yMax == o.yMax && sameValues(values, o.values) && sameValues(xs, o.xs) && sameValues(ys, o.ys);
}

}  // namespace ui
