// Graph controls: their attributes, axes, plots, cursors and annotations,
// and controls made and discarded at run time. The plot area's layout is in
// graph_layout.cpp, the mouse on a graph and the keys in graph_mouse.cpp.
#include "ui/graph.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <mutex>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "ui/graph_internal.h"
#include "ui/model_internal.h"
#include "util/minmax.h"

namespace ui {

using namespace detail;

// Fails with locate's own negative code when the panel or control is missing; a control found but
// of another kind gives UI_ERR_CONTROL, and p and c are still set in that case.
int detail::locateGraph(int panel, int ctrl, Panel*& p, Control*& c) {
  if (int rc = locate(panel, ctrl, p, c); rc < 0) return rc;
  return c->kind == Kind::Graph ? UI_OK : UI_ERR_CONTROL;
}

namespace {

// Colours are packed 0xRRGGBB in the low 24 bits, so any negative value or any value above
// 0xFFFFFF is refused.
bool isRgb(int color) { return color >= 0 && color <= 0xFFFFFF; }
bool isRgbOrTransparent(int color) { return isRgb(color) || color == VAL_TRANSPARENT; }

// Only the x axis and the left y axis exist here; any other axis constant gives nullptr, which
// callers turn into UI_ERR_VALUE.
GraphAxis* axisOf(Graph& g, int axis) {
  switch (axis) {
    case VAL_XAXIS: return &g.xAxis;
    case VAL_LEFT_YAXIS: return &g.yAxis;
    default: return nullptr;
  }
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Fresh memory costs a page fault per 4 KiB page on its first write, which
// on some machines takes longer than the copy itself; asking for huge pages
// for a long buffer makes the faults 512 times fewer.  Only advice: where
// the system has none to give, nothing changes.
void preferHugePages(const double* data, std::size_t n) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // kHuge is 2 MiB. Only the whole huge pages inside the buffer are advised: from rounds the start
  // up to a 2 MiB boundary and to rounds the end down. For example, data at 0x1000 with 6 MiB of
  // values gives from 0x200000 and to 0x600000, so 4 MiB is advised.
  constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
  // Below 4 MiB (524288 doubles) a buffer may hold no whole aligned huge page, so nothing is
  // asked.
  if (n * sizeof(double) < 2 * kHuge) return;
  const auto from = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto to = reinterpret_cast<std::uintptr_t>(data + n) & ~(kHuge - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)data, (void)n;
#endif
}

// The storage of long plots' values that no holder uses any more, kept for
// the next long plots: a redraw that replaces a long trace writes its values
// into memory the process already has.  A few buffers of bounded size only,
// so that an idle graph keeps little beyond what it shows; short buffers
// come from the allocator as ever (it keeps them without new pages).  Any
// thread may hand storage back (the last holder of a plot's values lets go
// of it).
class StoragePool {
 public:
  // Kept at least; more while more long plots are out at once (below).
  static constexpr std::size_t kBuffers = 4, kMostBuffers = 16;
  // kLeastValues is 16384 doubles (128 KiB) and kMostValues is 2097152 doubles (16 MiB). Only
  // buffers whose capacity lies in this range are kept or counted.
  static constexpr std::size_t kLeastValues = std::size_t(1) << 14;
  static constexpr std::size_t kMostValues = std::size_t(1) << 21;

  // Used by plotStorage for callers that fill the values themselves: the buffer comes back with
  // size n, and only a buffer shorter than n has new elements zeroed.
  std::vector<double> take(std::size_t n) {
    std::vector<double> v = room(n);
    // A recycled buffer keeps its old values: shrinking it writes nothing.
    v.resize(n);
    return v;
  }

  // Room for n values: a recycled buffer as long as n values or longer
  // comes back holding n (old) values, which a copy writes over; any other
  // comes back empty, so that a copy appended into it writes each value
  // once (a resize would zero a fresh buffer first).
  std::vector<double> takeRoom(std::size_t n) {
    std::vector<double> v = room(n);
    if (v.size() >= n) v.resize(n);
    else v.clear();
    return v;
  }

  // Buffers outside the pooled range are simply dropped here and freed by the vector. out_ is
  // guarded against going below zero, because a pooled buffer may reach here without having been
  // counted out by room.
  void give(std::vector<double>&& v) {
    if (!pooled(v.capacity())) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (out_ > 0) --out_;
    // As many buffers kept as were out at most at once: a redraw that
    // replaces each of the traces drawn finds room for every one of them.
    if (spare_.size() < std::clamp(most_, kBuffers, kMostBuffers)) {
      // The buffer keeps its size and old values, which is what lets takeRoom and take hand it
      // back without writing.
      spare_.push_back(std::move(v));
      return;
    }
    // Full: the larger buffer stays, as it serves more requests.
    auto smallest = std::min_element(spare_.begin(), spare_.end(),
                                     [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
    // When every kept buffer is at least as large as v, v is dropped instead.
    if (smallest->capacity() < v.capacity()) *smallest = std::move(v);
  }

 private:
  // The same bounds decide both whether give keeps a buffer and whether room counts it as out.
  static bool pooled(std::size_t capacity) { return capacity >= kLeastValues && capacity <= kMostValues; }

  // A kept buffer with room for n values, or a new one.
  std::vector<double> room(std::size_t n) {
    std::vector<double> v;
    // Requests below kLeastValues never search the spare list. Their buffer comes from the
    // allocator and is not counted, unless its capacity still lands in the pooled range.
    if (n >= kLeastValues) {
      std::lock_guard<std::mutex> lock(mutex_);
      // The smallest buffer with room for n values that is not more than
      // twice as long, so that a short plot holds no long buffer.
      auto best = spare_.end();
      // A linear scan, which stays cheap because at most kMostBuffers buffers are kept. For
      // example, for n = 20000 with spares of 16384, 32768 and 65536, only 32768 qualifies: 16384
      // is too short, and 65536 / 2 = 32768 is more than n.
      for (auto it = spare_.begin(); it != spare_.end(); ++it)
        if (it->capacity() >= n && it->capacity() / 2 <= n &&
            (best == spare_.end() || it->capacity() < best->capacity()))
          best = it;
      if (best != spare_.end()) {
        v = std::move(*best);
        spare_.erase(best);
      }
    }
    // No fitting spare was found, or the request was short: a new buffer reserves exactly n, and a
    // long one gets the huge page advice before anything is written to it.
    if (v.capacity() < n) {
      v = std::vector<double>();
      v.reserve(n);
      preferHugePages(v.data(), n);
    }
    if (pooled(v.capacity())) {
      std::lock_guard<std::mutex> lock(mutex_);
      // most_ records the peak count of pooled buffers out at once. give uses it, clamped to
      // 4..16, as the number of spares to keep.
      most_ = std::max(most_, ++out_);
    }
    return v;
  }

  // Guards spare_, out_ and most_, since give can run on whichever thread drops the last reference
  // to a plot's values.
  std::mutex mutex_;
  std::vector<std::vector<double>> spare_;
  // Pooled buffers handed out and not given back, and the most at once.
  std::size_t out_ = 0, most_ = 0;
};

// Never destroyed: plots released while the process ends still hand their
// storage back.
StoragePool& storagePool() {
  // Allocated once on first use and never deleted, so there is no destruction order to race with
  // deleters that run during exit.
  static StoragePool* pool = new StoragePool();
  return *pool;
}

// A new shared vector with the n values: one copy that takes their least
// and greatest value in the same pass over recycled storage, or piece by
// piece into new storage, each piece's range taken while it is in the
// cache.  lo and hi get the least and greatest finite value (lo > hi: none).
PlotValues copyValues(const double* v, std::size_t n, double& lo, double& hi) {
  // lo = +inf and hi = -inf is the "no value" state the callers test with lo > hi. Zero values
  // return at once with that state and an empty vector.
  lo = kInf, hi = -kInf;
  if (n == 0) return std::make_shared<const std::vector<double>>();
  // A full-size result means recycled storage whose old values are about to be overwritten. An
  // empty result is storage with room reserved, filled by appending.
  std::vector<double> out = storagePool().takeRoom(n);
  if (out.size() == n) {
    // Recycled storage: written over and ranged in the same pass.
    util::copyMinMaxOf(out.data(), v, n, lo, hi);
  } else {
    // 8192 doubles are 64 KiB per piece, small enough that the range pass reads values the insert
    // has just written while they are still cached.
    constexpr std::size_t kPiece = 8192;
    for (std::size_t i = 0; i < n; i += kPiece) {
      const std::size_t m = std::min(kPiece, n - i);
      out.insert(out.end(), v + i, v + i + m);
      util::minMaxOf(out.data() + i, m, lo, hi);
    }
  }
  // When either bound is not finite after the fast pass, the bounds are taken again over the copy,
  // counting only finite values. If none are finite, lo > hi stays.
  if (!std::isfinite(lo) || !std::isfinite(hi)) util::finiteMinMaxOf(out.data(), n, lo, hi);
  return shareValues(std::move(out));
}

// The range an autoscaled axis takes from the shown plots; false when they
// give it no finite value.
bool plottedRange(const Graph& g, bool xAxis, double& lo, double& hi) {
  // The same empty state as copyValues: lo = +inf and hi = -inf, so lo > hi after the loop means
  // nothing was taken.
  lo = kInf;
  hi = -lo;
  auto take = [&](double v) {
    if (!std::isfinite(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  };
  // Reads g.shown, the snapshot that show made, not g.plots, so plots added without a refresh do
  // not move the axes.
  for (const GraphPlot& plot : g.shown) {
    switch (plot.type) {
      case GraphPlot::Type::Waveform:
      case GraphPlot::Type::Points:
        // Worked out when plotted; an empty span (min > max) adds nothing.
        if (xAxis ? plot.xMin <= plot.xMax : plot.yMin <= plot.yMax) {
          take(xAxis ? plot.xMin : plot.yMin);
          take(xAxis ? plot.xMax : plot.yMax);
        }
        break;
      case GraphPlot::Type::Text:
      // Text and points carry their position in x1 and y1 (x2 and y2 repeat it), so one value per
      // axis is enough.
      case GraphPlot::Type::Point: take(xAxis ? plot.x1 : plot.y1); break;
      case GraphPlot::Type::Line:
      case GraphPlot::Type::Rectangle:
        take(xAxis ? plot.x1 : plot.y1);
        take(xAxis ? plot.x2 : plot.y2);
        break;
    }
  }
  if (lo > hi) return false;
  // A single value would give a zero-width axis, so it is widened by a tenth of its size on each
  // side. For example, 5 gives [4.5, 5.5], -20 gives [-22, -18], and 0, which has no size, gives
  // [-1, 1].
  if (lo == hi) {
    const double half = lo == 0 ? 1 : std::abs(lo) / 10;
    lo -= half;
    hi += half;
  }
  return true;
}

void rescale(Graph& g) {
  for (GraphAxis* a : {&g.xAxis, &g.yAxis}) {
    // Manual axes keep their range. An autoscaled axis whose plots give no finite value also keeps
    // its previous range.
    if (a->mode != VAL_AUTOSCALE) continue;
    double lo = 0, hi = 0;
    if (plottedRange(g, a == &g.xAxis, lo, hi)) a->min = lo, a->max = hi;
  }
}

// The views learn of a change of the shown plots.
void show(int panel, Control& c) {
  // Replaces the whole snapshot with the current list, so additions and deletions since the last
  // show both become visible together.
  c.graph.shown = c.graph.plots;
  rescale(c.graph);
  // The counter changes on every show, so views can tell a new snapshot from an old one even when
  // the plot list looks the same.
  ++c.graph.refreshes;
  notifyCtrl(panel, c.id, Change::Value);
}

// An unset ATTR_REFRESH_GRAPH counts as 1, so by default every plot call redraws at once.
bool refreshesItself(const Control& c) { return c.intAttr(ATTR_REFRESH_GRAPH, 1) != 0; }

// Returns the new plot's handle, or the locate error, before anything is stored.
int addPlot(int panel, int ctrl, GraphPlot plot) {
  LOCATE_GRAPH(panel, ctrl);
  // Handles only ever grow per graph and are never reused, even after deleteGraphPlot.
  const int handle = plot.handle = c->graph.nextHandle++;
  c->graph.plots.push_back(std::move(plot));
  // With the refresh attribute off, the plot waits in plots until refreshGraph or an immediate
  // deleteGraphPlot shows it.
  if (refreshesItself(*c)) show(panel, *c);
  return handle;
}

}  // namespace

// Each axis's bounds are ordered with min and max first, so the clamp works whichever of min and
// max is larger.
void detail::clampToAxes(const Graph& g, double& x, double& y) {
  x = std::clamp(x, std::min(g.xAxis.min, g.xAxis.max), std::max(g.xAxis.min, g.xAxis.max));
  y = std::clamp(y, std::min(g.yAxis.min, g.yAxis.max), std::max(g.yAxis.min, g.yAxis.max));
}

namespace {

GraphCursor* cursorOf(Graph& g, int cursor) {
  // Cursors are numbered 1 and 2 and map to indexes 0 and 1. Every other number gives nullptr,
  // which callers report as UI_ERR_INDEX.
  return cursor == 1 || cursor == 2 ? &g.cursors[static_cast<std::size_t>(cursor - 1)] : nullptr;
}

// Default sizes of controls made at run time.
void defaultSize(Control& c) {
  // Kinds not listed below get 80 by 20.
  int w = 80, h = 20;
  switch (c.kind) {
    case Kind::Graph: w = 300, h = 200; break;
    case Kind::Table: w = 300, h = 150; break;
    case Kind::TextBox:
    case Kind::ListBox:
    case Kind::Tree: w = 200, h = 100; break;
    default: break;
  }
  c.attrs[ATTR_WIDTH] = w;
  c.attrs[ATTR_HEIGHT] = h;
}

// ---- annotations ----

int locateAnnotation(int panel, int ctrl, int annotation, Control*& c, GraphAnnotation*& a) {
  // p is needed by locateGraph's signature but is not used by callers of this function.
  Panel* p = nullptr;
  if (int rc = locateGraph(panel, ctrl, p, c); rc < 0) return rc;
  auto& all = c->graph.annotations;
  // Annotation numbers are 1-based positions in the list, so deleting one renumbers every later
  // annotation.
  if (annotation < 1 || annotation > static_cast<int>(all.size())) return UI_ERR_INDEX;
  a = &all[static_cast<std::size_t>(annotation - 1)];
  return UI_OK;
}

int setAnnotation(int panel, int ctrl, int annotation, int attr, const Value& v) {
  Control* c = nullptr;
  GraphAnnotation* a = nullptr;
  if (int rc = locateAnnotation(panel, ctrl, annotation, c, a); rc < 0) return rc;
  // d is read before the switch. For a string value it is only used in branches that have already
  // refused non-numbers.
  const bool number = isNumber(v);
  const double d = asDouble(v);
  switch (attr) {
    case ATTR_ANNOTATION_CAPTION:
      if (number) return UI_ERR_VALUE;
      a->caption = std::get<std::string>(v);
      break;
    case ATTR_ANNOTATION_CAPTION_COLOR:
    case ATTR_ANNOTATION_BGCOLOR: {
      // Colours must be whole numbers: 255.5 is refused rather than truncated. Only the background
      // may be VAL_TRANSPARENT.
      if (!number || d != std::floor(d)) return UI_ERR_VALUE;
      const int color = static_cast<int>(d);
      if (attr == ATTR_ANNOTATION_CAPTION_COLOR ? !isRgb(color) : !isRgbOrTransparent(color)) return UI_ERR_VALUE;
      (attr == ATTR_ANNOTATION_CAPTION_COLOR ? a->captionColor : a->bgColor) = color;
      break;
    }
    case ATTR_ANNOTATION_XVALUE:
    case ATTR_ANNOTATION_YVALUE:
      // Positions must be finite, because rendering and autoscale arithmetic rely on them.
      if (!number || !std::isfinite(d)) return UI_ERR_VALUE;
      (attr == ATTR_ANNOTATION_XVALUE ? a->x : a->y) = d;
      break;
    case ATTR_ANNOTATION_XOFFSET:
    case ATTR_ANNOTATION_YOFFSET:
      // Written as a negated comparison so that NaN, for which every comparison is false, is
      // refused along with magnitudes above a million. Accepted values round to the nearest int,
      // with halves away from zero, so 2.5 becomes 3.
      if (!number || !(std::abs(d) <= 1e6)) return UI_ERR_VALUE;
      (attr == ATTR_ANNOTATION_XOFFSET ? a->xOffset : a->yOffset) = static_cast<int>(std::lround(d));
      break;
    case ATTR_ANNOTATION_CAPTION_ALWAYS_VISIBLE:
    case ATTR_ANNOTATION_VISIBLE:
      if (!number) return UI_ERR_VALUE;
      (attr == ATTR_ANNOTATION_VISIBLE ? a->visible : a->alwaysVisible) = d != 0;
      break;
    default: return UI_ERR_ATTRIBUTE;
  }
  // Reached only after a successful change; every refused value returns before any field is
  // touched or views are notified.
  notifyCtrl(panel, ctrl, Change::Attribute);
  return UI_OK;
}

int getAnnotation(int panel, int ctrl, int annotation, int attr, Value& v) {
  Control* c = nullptr;
  GraphAnnotation* a = nullptr;
  if (int rc = locateAnnotation(panel, ctrl, annotation, c, a); rc < 0) return rc;
  switch (attr) {
    // Each reply carries the field's own type: the caption as a string, positions as doubles, and
    // colours, offsets and flags as ints, which the typed getAnnotationAttribute overloads then
    // check.
    case ATTR_ANNOTATION_CAPTION: v = a->caption; return UI_OK;
    case ATTR_ANNOTATION_CAPTION_COLOR: v = a->captionColor; return UI_OK;
    case ATTR_ANNOTATION_BGCOLOR: v = a->bgColor; return UI_OK;
    case ATTR_ANNOTATION_XVALUE: v = a->x; return UI_OK;
    case ATTR_ANNOTATION_YVALUE: v = a->y; return UI_OK;
    case ATTR_ANNOTATION_XOFFSET: v = a->xOffset; return UI_OK;
    case ATTR_ANNOTATION_YOFFSET: v = a->yOffset; return UI_OK;
    case ATTR_ANNOTATION_CAPTION_ALWAYS_VISIBLE: v = a->alwaysVisible ? 1 : 0; return UI_OK;
    case ATTR_ANNOTATION_VISIBLE: v = a->visible ? 1 : 0; return UI_OK;
    default: return UI_ERR_ATTRIBUTE;
  }
}

}  // namespace

// ---- graph attributes, through setCtrlAttribute and getCtrlAttribute ----

bool detail::isGraphAttr(int attr) { return attr >= ATTR_XNAME && attr <= ATTR_PLOT_AREA_TOP; }

int detail::setGraphAttr(Control& c, int attr, const Value& v) {
  // Also used to refuse graph attributes on other kinds of control, with the same code as an
  // unknown attribute.
  if (c.kind != Kind::Graph) return UI_ERR_ATTRIBUTE;
  Graph& g = c.graph;
  const bool number = isNumber(v);
  switch (attr) {
    case ATTR_XNAME:
    case ATTR_YNAME:
    case ATTR_XYNAME_FONT: {
      // The font is stored by name as a plain string, with no check that such a font exists.
      if (number) return UI_ERR_VALUE;
      const std::string& s = std::get<std::string>(v);
      (attr == ATTR_XNAME ? g.xAxis.name : attr == ATTR_YNAME ? g.yAxis.name : g.nameFont) = s;
      return UI_OK;
    }
    case ATTR_XLABEL_VISIBLE:
    case ATTR_YLABEL_VISIBLE:
      // Any non-zero number turns the labels on, including fractions such as 0.5.
      if (!number) return UI_ERR_VALUE;
      (attr == ATTR_XLABEL_VISIBLE ? g.xAxis : g.yAxis).labelsVisible = asDouble(v) != 0;
      return UI_OK;
    case ATTR_PLOT_BGCOLOR:
    case ATTR_GRAPH_BGCOLOR: {
      // Unlike annotation and plot colours, graph and plot-area backgrounds do not accept
      // VAL_TRANSPARENT.
      if (!number || asDouble(v) != std::floor(asDouble(v)) || !isRgb(static_cast<int>(asDouble(v))))
        return UI_ERR_VALUE;
      (attr == ATTR_PLOT_BGCOLOR ? g.plotColor : g.backColor) = static_cast<int>(asDouble(v));
      return UI_OK;
    }
    // ATTR_PLOT_AREA_* fall through to here, because their values are derived from the control's
    // size and the layout.
    default: return UI_ERR_ATTRIBUTE;  // the plot area is read only
  }
}

int detail::getGraphAttr(const Control& c, int attr, Value& v) {
  if (c.kind != Kind::Graph) return UI_ERR_ATTRIBUTE;
  const Graph& g = c.graph;
  // The plot area is computed fresh from the current width and height on every call, whichever
  // attribute is asked for.
  const PlotArea area = plotAreaOf(g, c.intAttr(ATTR_WIDTH), c.intAttr(ATTR_HEIGHT));
  switch (attr) {
    case ATTR_XNAME: v = g.xAxis.name; return UI_OK;
    case ATTR_YNAME: v = g.yAxis.name; return UI_OK;
    case ATTR_XYNAME_FONT: v = g.nameFont; return UI_OK;
    case ATTR_XLABEL_VISIBLE: v = g.xAxis.labelsVisible ? 1 : 0; return UI_OK;
    case ATTR_YLABEL_VISIBLE: v = g.yAxis.labelsVisible ? 1 : 0; return UI_OK;
    case ATTR_PLOT_BGCOLOR: v = g.plotColor; return UI_OK;
    case ATTR_GRAPH_BGCOLOR: v = g.backColor; return UI_OK;
    case ATTR_PLOT_AREA_WIDTH: v = area.width; return UI_OK;
    case ATTR_PLOT_AREA_HEIGHT: v = area.height; return UI_OK;
    case ATTR_PLOT_AREA_LEFT: v = area.left; return UI_OK;
    case ATTR_PLOT_AREA_TOP: v = area.top; return UI_OK;
    default: return UI_ERR_ATTRIBUTE;
  }
}

// ---- storage of plots' values ----

std::vector<double> plotStorage(std::size_t n) { return storagePool().take(n); }

// The vector is moved onto the heap. The deleter moves its storage into the pool before freeing
// the vector object, so the buffer outlives the last holder and is reused by a later long plot.
// The const_cast is needed because holders see the values as const.
PlotValues shareValues(std::vector<double>&& values) {
  auto* held = new std::vector<double>(std::move(values));
  return PlotValues(held, [](const std::vector<double>* v) {
    storagePool().give(std::move(*const_cast<std::vector<double>*>(v)));
    delete v;
  });
}

// ---- axes, plots, cursors ----

int makeColor(int red, int green, int blue) {
  // Each channel is clamped before packing, so makeColor(300, -5, 16) gives 0xFF0010 rather than
  // spilling into the neighbouring channels.
  return (std::clamp(red, 0, 255) << 16) | (std::clamp(green, 0, 255) << 8) | std::clamp(blue, 0, 255);
}

namespace {
// Reversed, empty and non-finite ranges are refused, and NaN fails every isfinite test.
bool validRange(double lo, double hi) { return std::isfinite(lo) && std::isfinite(hi) && lo < hi; }
}  // namespace

int setAxisRange(int panel, int ctrl, double xMin, double xMax, double yMin, double yMax) {
  LOCATE_GRAPH(panel, ctrl);
  if (!validRange(xMin, xMax) || !validRange(yMin, yMax)) return UI_ERR_VALUE;
  Graph& g = c->graph;
  // Setting a range switches both axes to manual, so later plots no longer rescale either axis.
  g.xAxis.mode = g.yAxis.mode = VAL_MANUAL;
  g.xAxis.min = xMin, g.xAxis.max = xMax, g.yAxis.min = yMin, g.yAxis.max = yMax;
  notifyCtrl(panel, ctrl, Change::Attribute);
  return UI_OK;
}

int getAxisRange(int panel, int ctrl, double& xMin, double& xMax, double& yMin, double& yMax) {
  LOCATE_GRAPH(panel, ctrl);
  const Graph& g = c->graph;
  // Returns the current range whatever each axis's mode, including a range last set by autoscale.
  xMin = g.xAxis.min, xMax = g.xAxis.max, yMin = g.yAxis.min, yMax = g.yAxis.max;
  return UI_OK;
}

int setAxisScalingMode(int panel, int ctrl, int axis, int mode, double min, double max) {
  LOCATE_GRAPH(panel, ctrl);
  GraphAxis* a = axisOf(c->graph, axis);
  if (!a) return UI_ERR_VALUE;
  // min and max count only for VAL_MANUAL. With VAL_AUTOSCALE they are ignored, and the range is
  // taken from the shown plots at once.
  if (mode == VAL_MANUAL) {
    if (!validRange(min, max)) return UI_ERR_VALUE;
    a->min = min, a->max = max;
  } else if (mode != VAL_AUTOSCALE) {
    return UI_ERR_VALUE;
  }
  a->mode = mode;
  // rescale touches both axes, but only autoscaled ones change, so switching one axis to manual
  // leaves the other's range as it was.
  rescale(c->graph);
  notifyCtrl(panel, ctrl, Change::Attribute);
  return UI_OK;
}

int getAxisScalingMode(int panel, int ctrl, int axis, int& mode, double& min, double& max) {
  LOCATE_GRAPH(panel, ctrl);
  const GraphAxis* a = axisOf(c->graph, axis);
  if (!a) return UI_ERR_VALUE;
  mode = a->mode, min = a->min, max = a->max;
  return UI_OK;
}

// Neither colour is checked here, unlike points, text and waveforms.
int plotRectangle(int panel, int ctrl, double x1, double y1, double x2, double y2, int color, int fillColor) {
  GraphPlot plot;
  plot.type = GraphPlot::Type::Rectangle;
  plot.x1 = x1, plot.y1 = y1, plot.x2 = x2, plot.y2 = y2;
  plot.color = color;
  plot.fillColor = fillColor;
  return addPlot(panel, ctrl, plot);
}

int plotLine(int panel, int ctrl, double x1, double y1, double x2, double y2, int color) {
  GraphPlot plot;
  plot.type = GraphPlot::Type::Line;
  plot.x1 = x1, plot.y1 = y1, plot.x2 = x2, plot.y2 = y2;
  plot.color = color;
  return addPlot(panel, ctrl, plot);
}

int plotText(int panel, int ctrl, double x, double y, const std::string& text, const std::string& font, int color,
             int bgColor) {
  // Colours are checked before anything is stored. The locate call inside this branch makes a
  // missing graph report its locate error rather than UI_ERR_VALUE.
  if (!isRgbOrTransparent(color) || !isRgbOrTransparent(bgColor)) {
    LOCATE_GRAPH(panel, ctrl);
    return UI_ERR_VALUE;
  }
  GraphPlot plot;
  plot.type = GraphPlot::Type::Text;
  // x2 and y2 repeat the position so that code reading a plot's second corner sees the same point.
  plot.x1 = plot.x2 = x;
  plot.y1 = plot.y2 = y;
  plot.color = color;
  plot.fillColor = bgColor;
  plot.text = text;
  plot.font = font;
  return addPlot(panel, ctrl, plot);
}

namespace {
bool validPointStyle(int style) { return style >= VAL_EMPTY_SQUARE && style <= VAL_SIMPLE_DOT; }
}  // namespace

namespace {

bool validWaveform(bool valuesMissing, double gain, double offset, double initialX, double incrementX, int plotStyle,
                   int pointStyle, int lineStyle, int pointFrequency, int color) {
  // The increment must be strictly positive, so the x values rise with the index. A pointFrequency
  // below 1 is refused here, whereas plotXY raises it to 1.
  return !valuesMissing && std::isfinite(gain) && std::isfinite(offset) && std::isfinite(initialX) &&
         std::isfinite(incrementX) && incrementX > 0 && plotStyle >= VAL_THIN_LINE &&
         plotStyle <= VAL_CONNECTED_POINTS && validPointStyle(pointStyle) && lineStyle >= VAL_SOLID &&
         lineStyle <= VAL_DOT && pointFrequency >= 1 && isRgbOrTransparent(color);
}

// The waveform of values already in the model's keeping, whose least and
// greatest finite value are lo and hi (lo > hi: none).
int addWaveform(int panel, int ctrl, PlotValues values, double lo, double hi, double gain, double offset,
                double initialX, double incrementX, int plotStyle, int pointStyle, int lineStyle, int pointFrequency,
                int color) {
  const std::size_t count = values->size();
  GraphPlot plot;
  plot.type = GraphPlot::Type::Waveform;
  // For waveforms x1 holds the first x and x2 the step, not two corners. getPlotPoints rebuilds x
  // as x1 + j * x2.
  plot.x1 = initialX;
  plot.x2 = incrementX;
  plot.values = std::move(values);
  plot.gain = gain;
  plot.offset = offset;
  plot.plotStyle = plotStyle;
  plot.pointStyle = pointStyle;
  plot.lineStyle = lineStyle;
  plot.pointFrequency = pointFrequency;
  plot.color = color;
  // xMin > xMax and yMin > yMax mark an empty span, which plottedRange skips. An empty waveform,
  // or one with no finite value, keeps this state.
  plot.xMin = 1, plot.xMax = 0, plot.yMin = 1, plot.yMax = 0;
  if (count > 0) {
    plot.xMin = initialX;
    // For example, 5 values from x = 10 in steps of 0.5 span 10 to 12.
    plot.xMax = initialX + static_cast<double>(count - 1) * incrementX;
    if (lo <= hi) {
      // The gain can be negative and reverse the order. With gain -2, offset 0 and values 1..3, a
      // = -2 and b = -6, so y spans -6 to -2.
      const double a = gain * lo + offset, b = gain * hi + offset;
      plot.yMin = std::min(a, b);
      plot.yMax = std::max(a, b);
    }
  }
  return addPlot(panel, ctrl, std::move(plot));
}

}  // namespace

int plotWaveform(int panel, int ctrl, const double* values, std::size_t count, double gain, double offset,
                 double initialX, double incrementX, int plotStyle, int pointStyle, int lineStyle, int pointFrequency,
                 int color) {
  LOCATE_GRAPH(panel, ctrl);
  (void)c;
  // A null pointer is allowed only with zero values. Checks run after the locate, so a missing
  // graph reports its locate error first.
  if (!validWaveform(count > 0 && !values, gain, offset, initialX, incrementX, plotStyle, pointStyle, lineStyle,
                     pointFrequency, color))
    return UI_ERR_VALUE;
  double lo = 0, hi = 0;
  // The values are copied, so the caller may reuse or free its array as soon as this returns.
  PlotValues copy = copyValues(values, count, lo, hi);
  return addWaveform(panel, ctrl, std::move(copy), lo, hi, gain, offset, initialX, incrementX, plotStyle, pointStyle,
                     lineStyle, pointFrequency, color);
}

int plotSharedWaveform(int panel, int ctrl, PlotValues values, double gain, double offset, double initialX,
                       double incrementX, int plotStyle, int pointStyle, int lineStyle, int pointFrequency,
                       int color) {
  LOCATE_GRAPH(panel, ctrl);
  (void)c;
  // The shared vector is held, not copied, so later changes through another holder would show in
  // this plot.
  if (!validWaveform(!values, gain, offset, initialX, incrementX, plotStyle, pointStyle, lineStyle, pointFrequency,
                     color))
    return UI_ERR_VALUE;
  double lo = 0, hi = 0;
  // A full pass over the shared values for their finite range, which the span overload below
  // avoids.
  util::finiteMinMaxOf(values->data(), values->size(), lo, hi);
  return addWaveform(panel, ctrl, std::move(values), lo, hi, gain, offset, initialX, incrementX, plotStyle,
                     pointStyle, lineStyle, pointFrequency, color);
}

int plotSharedWaveform(int panel, int ctrl, PlotValues values, ValueSpan span, double gain, double offset,
                       double initialX, double incrementX, int plotStyle, int pointStyle, int lineStyle,
                       int pointFrequency, int color) {
  LOCATE_GRAPH(panel, ctrl);
  (void)c;
  if (!validWaveform(!values, gain, offset, initialX, incrementX, plotStyle, pointStyle, lineStyle, pointFrequency,
                     color))
    return UI_ERR_VALUE;
  // The caller's span is used as given and is not checked against the values.
  return addWaveform(panel, ctrl, std::move(values), span.lo, span.hi, gain, offset, initialX, incrementX, plotStyle,
                     pointStyle, lineStyle, pointFrequency, color);
}

int plotPoint(int panel, int ctrl, double x, double y, int pointStyle, int color) {
  LOCATE_GRAPH(panel, ctrl);
  (void)c;
  if (!validPointStyle(pointStyle) || !isRgbOrTransparent(color)) return UI_ERR_VALUE;
  GraphPlot plot;
  plot.type = GraphPlot::Type::Point;
  // Stored like text: the position in x1 and y1, repeated in x2 and y2.
  plot.x1 = plot.x2 = x;
  plot.y1 = plot.y2 = y;
  plot.pointStyle = pointStyle;
  plot.color = color;
  return addPlot(panel, ctrl, std::move(plot));
}

namespace {

// A point series of the coordinates, copied; what it spans worked out over
// the points whose coordinates are both finite.
int addSeries(int panel, int ctrl, const double* xs, const double* ys, std::size_t count, int plotStyle,
              int pointStyle, int lineStyle, int pointFrequency, int color) {
  GraphPlot plot;
  plot.type = GraphPlot::Type::Points;
  double lo = 0, hi = 0;
  // Both arrays go through copyValues for pooled storage; its lo and hi are not used, since the
  // span needs x and y taken together.
  plot.xs = copyValues(xs, count, lo, hi);
  plot.ys = copyValues(ys, count, lo, hi);
  plot.plotStyle = plotStyle;
  plot.pointStyle = pointStyle;
  plot.lineStyle = lineStyle;
  plot.pointFrequency = pointFrequency;
  plot.color = color;
  plot.xMin = plot.yMin = kInf;
  plot.xMax = plot.yMax = -kInf;
  for (std::size_t j = 0; j < count; ++j) {
    const double x = (*plot.xs)[j], y = (*plot.ys)[j];
    // A point is skipped when either coordinate is not finite, so an x of NaN also drops that
    // point's y from the range.
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    plot.xMin = std::min(plot.xMin, x), plot.xMax = std::max(plot.xMax, x);
    plot.yMin = std::min(plot.yMin, y), plot.yMax = std::max(plot.yMax, y);
  }
  // No point had both coordinates finite, so the empty marker is stored, as for an empty waveform.
  if (plot.xMin > plot.xMax) {
    plot.xMin = 1, plot.xMax = 0, plot.yMin = 1, plot.yMax = 0;
  } else if (plotStyle == VAL_VERTICAL_BAR) {
    // Bars stand on zero.
    plot.yMin = std::min(plot.yMin, 0.0), plot.yMax = std::max(plot.yMax, 0.0);
  }
  return addPlot(panel, ctrl, std::move(plot));
}

bool validSeriesStyle(int style) {
  // Unlike waveforms, series may also be drawn as vertical bars.
  return (style >= VAL_THIN_LINE && style <= VAL_CONNECTED_POINTS) || style == VAL_VERTICAL_BAR;
}

}  // namespace

int plotPoints(int panel, int ctrl, const double* xs, const double* ys, std::size_t count, int pointStyle,
               int color) {
  LOCATE_GRAPH(panel, ctrl);
  (void)c;
  if ((count > 0 && (!xs || !ys)) || !validPointStyle(pointStyle) || !isRgbOrTransparent(color)) return UI_ERR_VALUE;
  // Points are a series with fixed scatter style, a solid line and every point marked.
  return addSeries(panel, ctrl, xs, ys, count, VAL_SCATTER, pointStyle, VAL_SOLID, 1, color);
}

int plotXY(int panel, int ctrl, const double* xs, const double* ys, std::size_t count, int plotStyle, int pointStyle,
           int lineStyle, int pointFrequency, int color) {
  LOCATE_GRAPH(panel, ctrl);
  (void)c;
  if ((count > 0 && (!xs || !ys)) || !validSeriesStyle(plotStyle) || !validPointStyle(pointStyle) ||
      lineStyle < VAL_SOLID || lineStyle > VAL_DOT || !isRgbOrTransparent(color))
    return UI_ERR_VALUE;
  // A pointFrequency of zero or below is raised to 1 rather than refused.
  return addSeries(panel, ctrl, xs, ys, count, plotStyle, pointStyle, lineStyle, std::max(pointFrequency, 1), color);
}

int insertAxisItem(int panel, int ctrl, int axis, double value, const std::string& label) {
  LOCATE_GRAPH(panel, ctrl);
  GraphAxis* a = axisOf(c->graph, axis);
  if (!a || !std::isfinite(value)) return UI_ERR_VALUE;
  // Items are appended in call order, and duplicate values are kept.
  a->items.push_back({value, label});
  notifyCtrl(panel, ctrl, Change::Attribute);
  return UI_OK;
}

int clearAxisItems(int panel, int ctrl, int axis) {
  LOCATE_GRAPH(panel, ctrl);
  GraphAxis* a = axisOf(c->graph, axis);
  if (!a) return UI_ERR_VALUE;
  // Clearing an empty list does not notify the views.
  if (a->items.empty()) return UI_OK;
  a->items.clear();
  notifyCtrl(panel, ctrl, Change::Attribute);
  return UI_OK;
}

int deleteGraphPlot(int panel, int ctrl, int plot, int refresh) {
  LOCATE_GRAPH(panel, ctrl);
  // The refresh mode is checked before anything is deleted, so a bad mode deletes nothing.
  if (refresh < VAL_IMMEDIATE_DRAW || refresh > VAL_NO_DRAW) return UI_ERR_VALUE;
  auto& plots = c->graph.plots;
  // -1 removes every plot. Any other number is a handle from a plot call.
  if (plot == -1) {
    plots.clear();
  } else {
    auto it = std::find_if(plots.begin(), plots.end(), [plot](const GraphPlot& g) { return g.handle == plot; });
    if (it == plots.end()) return UI_ERR_INDEX;
    plots.erase(it);
  }
  // With VAL_NO_DRAW, or a delayed draw on a graph that does not refresh itself, the deleted plots
  // stay in the shown snapshot and on screen until the next show.
  if (refresh == VAL_IMMEDIATE_DRAW || (refresh == VAL_DELAYED_DRAW && refreshesItself(*c))) show(panel, *c);
  return UI_OK;
}

int refreshGraph(int panel, int ctrl) {
  LOCATE_GRAPH(panel, ctrl);
  // Shows the current list whatever ATTR_REFRESH_GRAPH says.
  show(panel, *c);
  return UI_OK;
}

int addGraphAnnotation(int panel, int ctrl, double x, double y, const std::string& caption, int xOffset,
                       int yOffset) {
  LOCATE_GRAPH(panel, ctrl);
  if (!std::isfinite(x) || !std::isfinite(y)) return UI_ERR_VALUE;
  GraphAnnotation a;
  a.caption = caption;
  a.x = x, a.y = y;
  a.xOffset = xOffset, a.yOffset = yOffset;
  c->graph.annotations.push_back(a);
  notifyCtrl(panel, ctrl, Change::Attribute);
  // The new annotation's number is its 1-based position, which here is the list's new length.
  return static_cast<int>(c->graph.annotations.size());
}

int deleteGraphAnnotation(int panel, int ctrl, int annotation) {
  LOCATE_GRAPH(panel, ctrl);
  auto& all = c->graph.annotations;
  if (annotation == -1) {
    all.clear();
  } else {
    // -1 clears every annotation; any other value must be a current 1-based number.
    if (annotation < 1 || annotation > static_cast<int>(all.size())) return UI_ERR_INDEX;
    all.erase(all.begin() + (annotation - 1));
  }
  notifyCtrl(panel, ctrl, Change::Attribute);
  return UI_OK;
}

int setAnnotationAttribute(int panel, int ctrl, int annotation, int attr, int value) {
  return setAnnotation(panel, ctrl, annotation, attr, value);
}
int setAnnotationAttribute(int panel, int ctrl, int annotation, int attr, double value) {
  return setAnnotation(panel, ctrl, annotation, attr, value);
}
int setAnnotationAttribute(int panel, int ctrl, int annotation, int attr, const std::string& value) {
  return setAnnotation(panel, ctrl, annotation, attr, value);
}

int getAnnotationAttribute(int panel, int ctrl, int annotation, int attr, int& value) {
  Value v;
  if (int rc = getAnnotation(panel, ctrl, annotation, attr, v); rc < 0) return rc;
  if (!isNumber(v)) return UI_ERR_VALUE;
  // Doubles are truncated toward zero. The string attribute is refused, and so is any name unknown
  // to getAnnotation.
  value = static_cast<int>(asDouble(v));
  return UI_OK;
}
int getAnnotationAttribute(int panel, int ctrl, int annotation, int attr, double& value) {
  Value v;
  if (int rc = getAnnotation(panel, ctrl, annotation, attr, v); rc < 0) return rc;
  if (!isNumber(v)) return UI_ERR_VALUE;
  value = asDouble(v);
  return UI_OK;
}
int getAnnotationAttribute(int panel, int ctrl, int annotation, int attr, std::string& value) {
  Value v;
  if (int rc = getAnnotation(panel, ctrl, annotation, attr, v); rc < 0) return rc;
  // Only the caption is a string, so every numeric attribute is refused here.
  if (isNumber(v)) return UI_ERR_VALUE;
  value = std::get<std::string>(v);
  return UI_OK;
}

int setGraphCursor(int panel, int ctrl, int cursor, double x, double y) {
  LOCATE_GRAPH(panel, ctrl);
  GraphCursor* k = cursorOf(c->graph, cursor);
  if (!k) return UI_ERR_INDEX;
  // The cursor is held inside the axes' current range, so a point off the plot lands on its
  // nearest edge.
  clampToAxes(c->graph, x, y);
  k->x = x;
  k->y = y;
  notifyCtrl(panel, ctrl, Change::Attribute);
  return UI_OK;
}

int getGraphCursor(int panel, int ctrl, int cursor, double& x, double& y) {
  LOCATE_GRAPH(panel, ctrl);
  const GraphCursor* k = cursorOf(c->graph, cursor);
  if (!k) return UI_ERR_INDEX;
  x = k->x;
  y = k->y;
  return UI_OK;
}

int setCursorColor(int panel, int ctrl, int cursor, int color) {
  LOCATE_GRAPH(panel, ctrl);
  GraphCursor* k = cursorOf(c->graph, cursor);
  if (!k) return UI_ERR_INDEX;
  // The cursor number is checked before the colour, so a bad cursor reports UI_ERR_INDEX whatever
  // the colour.
  if (!isRgbOrTransparent(color)) return UI_ERR_VALUE;
  k->color = color;
  notifyCtrl(panel, ctrl, Change::Attribute);
  return UI_OK;
}

int getCursorColor(int panel, int ctrl, int cursor, int& color) {
  LOCATE_GRAPH(panel, ctrl);
  const GraphCursor* k = cursorOf(c->graph, cursor);
  if (!k) return UI_ERR_INDEX;
  color = k->color;
  return UI_OK;
}

const Graph* graphOf(int panel, int ctrl) {
  Panel* p = nullptr;
  Control* c = nullptr;
  // Gives nullptr for a missing panel or control and for a control that is not a graph.
  return locateGraph(panel, ctrl, p, c) == UI_OK ? &c->graph : nullptr;
}

int setCursorAttribute(int panel, int ctrl, int cursor, int attr, int value) {
  switch (attr) {
    case ATTR_CURSOR_COLOR: return setCursorColor(panel, ctrl, cursor, value);
    case ATTR_CROSS_HAIR_STYLE: {
      LOCATE_GRAPH(panel, ctrl);
      GraphCursor* k = cursorOf(c->graph, cursor);
      if (!k) return UI_ERR_INDEX;
      if (value < VAL_LONG_CROSS || value > VAL_SHORT_CROSS) return UI_ERR_VALUE;
      // Setting the same style again does not notify the views.
      if (k->style == value) return UI_OK;
      k->style = value;
      notifyCtrl(panel, ctrl, Change::Attribute);
      return UI_OK;
    }
    default: return UI_ERR_ATTRIBUTE;
  }
}

int getCursorAttribute(int panel, int ctrl, int cursor, int attr, int& value) {
  LOCATE_GRAPH(panel, ctrl);
  const GraphCursor* k = cursorOf(c->graph, cursor);
  if (!k) return UI_ERR_INDEX;
  switch (attr) {
    case ATTR_CURSOR_COLOR: value = k->color; return UI_OK;
    case ATTR_CROSS_HAIR_STYLE: value = k->style; return UI_OK;
    default: return UI_ERR_ATTRIBUTE;
  }
}

int setActiveGraphCursor(int panel, int ctrl, int cursor) {
  LOCATE_GRAPH(panel, ctrl);
  if (!cursorOf(c->graph, cursor)) return UI_ERR_INDEX;
  // Choosing the already active cursor does not notify.
  if (c->graph.activeCursor == cursor) return UI_OK;
  c->graph.activeCursor = cursor;
  notifyCtrl(panel, ctrl, Change::Attribute);
  return UI_OK;
}

int getActiveGraphCursor(int panel, int ctrl, int& cursor) {
  LOCATE_GRAPH(panel, ctrl);
  cursor = c->graph.activeCursor;
  return UI_OK;
}

int getGraphCoordsFromPoint(int panel, int ctrl, int panelX, int panelY, double& x, double& y) {
  LOCATE_GRAPH(panel, ctrl);
  const PlotArea a = plotAreaOf(c->graph, c->intAttr(ATTR_WIDTH), c->intAttr(ATTR_HEIGHT));
  // Panel coordinates become control-relative by subtracting the control's left and top before the
  // plot area's mapping is applied.
  graphFromPixel(c->graph, a, panelX - c->intAttr(ATTR_LEFT), panelY - c->intAttr(ATTR_TOP), x, y);
  return UI_OK;
}

int getPlotPoints(int panel, int ctrl, int plot, std::vector<double>& xs, std::vector<double>& ys) {
  LOCATE_GRAPH(panel, ctrl);
  const auto& plots = c->graph.plots;
  const auto it = std::find_if(plots.begin(), plots.end(), [plot](const GraphPlot& q) { return q.handle == plot; });
  if (it == plots.end()) return UI_ERR_INDEX;
  const GraphPlot& q = *it;
  // Both outputs are cleared first, so a plot of a kind with no points leaves them empty as well
  // as returning UI_ERR_VALUE.
  xs.clear();
  ys.clear();
  switch (q.type) {
    case GraphPlot::Type::Waveform: {
      // Each x is rebuilt from the first x and the step, and each y has gain and offset applied,
      // so the caller gets plotted values rather than stored raw ones.
      const std::size_t n = q.count();
      xs.resize(n);
      ys.resize(n);
      for (std::size_t j = 0; j < n; ++j) {
        xs[j] = q.x1 + double(j) * q.x2;
        ys[j] = q.gain * (*q.values)[j] + q.offset;
      }
      return UI_OK;
    }
    case GraphPlot::Type::Points:
      // The stored series is copied out whole, including points whose coordinates are not finite.
      if (q.xs) xs = *q.xs;
      if (q.ys) ys = *q.ys;
      return UI_OK;
    case GraphPlot::Type::Point:
      xs = {q.x1};
      ys = {q.y1};
      return UI_OK;
    default: return UI_ERR_VALUE;
  }
}

// ---- controls made at run time ----

int newCtrl(int panel, Kind kind, std::string_view label, int top, int left) {
  if (kind == Kind::Tab) return UI_ERR_VALUE;  // pages come from the resource only
  // A throwaway control gives the kind's default size to the overload that takes explicit width
  // and height.
  Control probe;
  probe.kind = kind;
  defaultSize(probe);
  const int id = newCtrl(panel, kind, label, top, left, probe.intAttr(ATTR_WIDTH), probe.intAttr(ATTR_HEIGHT));
  // A timer made at run time starts when it is enabled.
  if (id > 0 && kind == Kind::Timer) setCtrlAttribute(panel, id, ATTR_ENABLED, 0);
  return id;
}

int discardCtrl(int panel, int ctrl) {
  {
    LOCATE(panel, ctrl);
    (void)p;
    // The inner scope ends p and c here, since the callback may change the panel's controls and
    // leave them pointing at nothing.
    if (c->callback) c->callback(panel, ctrl, EVENT_DISCARD, c->callbackData, 0, 0);
  }
  // The callback may have discarded the control or its panel itself.
  LOCATE(panel, ctrl);
  // A panel whose active control is discarded is left with none (0).
  if (p->activeCtrl == ctrl) p->activeCtrl = 0;
  notifyCtrl(panel, ctrl, Change::Discarded);
  // The process-wide count of timer controls is kept in step, since a discarded timer no longer
  // runs.
  if (c->kind == Kind::Timer) --S().timerControls;
  // The control is only marked discarded, and its state is emptied so that it keeps no callback,
  // plot storage or table data.
  c->discarded = true;
  c->constant.clear();
  c->callback = nullptr;
  c->callbackData = nullptr;
  // Assigning a fresh Graph drops the control's references to plot values, which hands any long
  // buffers back to the pool.
  c->graph = Graph();
  c->table = Table();
  c->items.clear();
  c->lines.clear();
  return UI_OK;
}

}  // namespace ui
