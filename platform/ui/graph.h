// The graph control: a plot area with a left Y axis and an X axis, each
// scaled by hand or to what is plotted; plots (lines, rectangles, texts,
// waveforms, points and point series) that keep a handle each; annotations;
// cursors 1 and 2, cursor 1 following the pointer while the mouse button is
// held on the graph.
//
// Everything lives in the model, so tests read back what a program drew and
// set; the views paint what the model shows.  The plot area is laid out by
// the model from the control's size, the axis names and whether the tick
// labels are shown, with fixed text metrics (below), so that every view
// draws it at the same pixels; the plots, annotations and cursors are drawn
// inside it, axis units scaled to it.  Ticks, tick labels and axis names are
// drawn in the control's ATTR_TEXT_COLOR.  With no names and no tick labels the
// plot area is the whole control.  A graph takes the keyboard focus like any
// control.
//
// Mouse input (operatorGraphMouse): the left button pressed on the graph
// raises EVENT_LEFT_CLICK, moves the active cursor there and raises
// EVENT_VAL_CHANGED; each move while it is held does the same but the
// click; the release raises EVENT_COMMIT.  The right button raises
// EVENT_RIGHT_CLICK, double clicks their own events, a move with no button
// held EVENT_MOUSE_POINTER_MOVE.  Mouse events carry the pointer in pixels
// of the panel's client area, eventData1 the vertical and eventData2 the
// horizontal position, and getRelativeMouseState gives the pointer, the
// buttons and the modifier keys as they are now.  An arrow key the graph's
// callback leaves moves the active cursor one pixel that way and raises
// EVENT_COMMIT.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ui/ui.h"

namespace ui {

// A colour no plot or cursor shows: drawing in it draws nothing.
constexpr int VAL_TRANSPARENT = 0x1000000;

// How deleteGraphPlot updates what the views show.
enum GraphRefresh {
  VAL_IMMEDIATE_DRAW = 0,  // at once
  VAL_DELAYED_DRAW = 1,    // with the next refresh (at once when the graph refreshes itself)
  VAL_NO_DRAW = 2,         // only with the next refreshGraph
};

enum GraphAxisId { VAL_XAXIS = 0, VAL_LEFT_YAXIS = 1 };
enum AxisScaling { VAL_MANUAL = 0, VAL_AUTOSCALE = 1 };

// Graph attributes (setCtrlAttribute / getCtrlAttribute), beside those of
// every control; refused with UI_ERR_ATTRIBUTE on other controls (except
// ATTR_REFRESH_GRAPH, which any control stores).  A value of the wrong type
// is refused with UI_ERR_VALUE.
enum GraphAttr {
  // int 0/1, default 1: every plot change is shown at once; 0 shows changes
  // only on refreshGraph (a program that draws many plots in one pass).
  ATTR_REFRESH_GRAPH = 200,
  ATTR_XNAME,              // string, default "": the X axis name under the plot area ("" none)
  ATTR_YNAME,              // string, default "": the Y axis name left of the plot area, read upward
  ATTR_XYNAME_FONT,        // string, default "": font name of the axis names ("" the view's own)
  ATTR_XLABEL_VISIBLE,     // int 0/1, default 0: tick labels of the X axis shown
  ATTR_YLABEL_VISIBLE,     // int 0/1, default 0: tick labels of the Y axis shown
  ATTR_PLOT_BGCOLOR,       // int 0xRRGGBB, default 0x000000: the plot area
  ATTR_GRAPH_BGCOLOR,      // int 0xRRGGBB, default 0xC0C0C0: the control around the plot area
  // int, read only: the plot area in pixels inside the control (plotAreaOf).
  ATTR_PLOT_AREA_WIDTH,
  ATTR_PLOT_AREA_HEIGHT,
  ATTR_PLOT_AREA_LEFT,
  ATTR_PLOT_AREA_TOP,
};

// Annotation attributes (setAnnotationAttribute / getAnnotationAttribute).
enum AnnotationAttr {
  ATTR_ANNOTATION_CAPTION = 300,           // string; "" draws nothing visible
  ATTR_ANNOTATION_CAPTION_COLOR,           // int 0xRRGGBB, default 0xFFFFFF
  ATTR_ANNOTATION_BGCOLOR,                 // int 0xRRGGBB or VAL_TRANSPARENT (default): the caption's box
  ATTR_ANNOTATION_XVALUE,                  // double, axis units: the annotated point
  ATTR_ANNOTATION_YVALUE,
  ATTR_ANNOTATION_XOFFSET,                 // int pixels: the caption box's top left from the point,
  ATTR_ANNOTATION_YOFFSET,                 //   right and down
  ATTR_ANNOTATION_CAPTION_ALWAYS_VISIBLE,  // int 0/1, default 0: the caption box is kept wholly inside
                                           //   the plot area, also when the point is outside the axes
                                           //   (0: not shown then; see annotationBoxOf)
  ATTR_ANNOTATION_VISIBLE,                 // int 0/1, default 1: 0 hides the annotation
};

// The fixed text metrics the plot area is laid out with; the views draw the
// labels and names to fit them.
constexpr int kGraphTextHeight = 12;   // one line of a tick label or an axis name
constexpr int kGraphCharWidth = 7;     // per character of a tick label
constexpr int kGraphLabelChars = 6;    // a tick label has room for this many characters
constexpr int kGraphTickLength = 4;    // tick marks, outside the plot area, where labels are shown
constexpr int kGraphTextGap = 2;       // between a tick and its label, and between labels and a name

// Values a plot keeps: shared and never changed once plotted, so that the
// copy of the plots the views are shown (Graph::shown) costs no copy of them.
using PlotValues = std::shared_ptr<const std::vector<double>>;

struct GraphPlot {
  enum class Type { Rectangle, Line, Text, Waveform, Point, Points };
  int handle = 0;
  Type type = Type::Line;
  // Lines: the ends; rectangles: two corners; texts: (x1, y1) is the anchor
  // (the text's bottom-left corner); points: (x1, y1) is the point;
  // waveforms: x1 is the initial x, x2 the increment of x per value.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int color = 0;                           // 0xRRGGBB, or VAL_TRANSPARENT; texts: the text
  int fillColor = VAL_TRANSPARENT;         // rectangles: the inside; texts: the box behind the text
  std::string text;                        // texts
  std::string font;                        // texts: font name
  // Waveforms: value j stands at (x1 + j * x2, gain * values[j] + offset).
  PlotValues values;
  double gain = 1, offset = 0;
  int plotStyle = 0;        // PlotStyle (waveforms, point series)
  int pointStyle = 0;       // PointStyle (waveforms, points, point series)
  int lineStyle = 0;        // LineStyle (waveforms)
  int pointFrequency = 1;   // waveforms: every n-th value carries a mark, from value 0
  // Point series: point j at (xs[j], ys[j]); drawn as marks, as a line
  // through the points or as vertical bars (plotStyle).
  PlotValues xs, ys;
  // Waveforms and point series: what they span in axis units, of the values
  // that are finite (ys and xs both finite for a series), worked out when
  // plotted; min > max where none is.  Waveforms: X spans every value's x.
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  // Number of values (waveforms) or points (series); 0 for other plots.
  std::size_t count() const;
  // Equal plots hold equal values, shared or not.
  bool operator==(const GraphPlot& o) const;
};

// A label of the program's own at a value of an axis (insertAxisItem).
struct GraphAxisItem {
  double value = 0;
  std::string label;
  bool operator==(const GraphAxisItem&) const = default;
};

struct GraphAxis {
  std::string name;       // "" none
  bool labelsVisible = false;
  int mode = VAL_MANUAL;  // AxisScaling
  double min = 0, max = 10;  // the range in use now (autoscale: the last one computed)
  // Labels of the program's own, in the order inserted: where there are
  // any, the views draw them (at their values, where labels are shown) in
  // place of the numeric tick labels.
  std::vector<GraphAxisItem> items;
  bool operator==(const GraphAxis&) const = default;
};

struct GraphAnnotation {
  std::string caption;
  int captionColor = 0xFFFFFF;
  int bgColor = VAL_TRANSPARENT;
  double x = 0, y = 0;           // axis units
  int xOffset = 0, yOffset = 0;  // pixels
  bool alwaysVisible = false;
  bool visible = true;
  bool operator==(const GraphAnnotation&) const = default;
};

// Cross-hair styles of a cursor: lines through its point across the plot
// area, both (long cross), one of them, none, or a short cross at the point.
enum CrossHairStyle {
  VAL_LONG_CROSS = 0,
  VAL_VERTICAL_LINE = 1,
  VAL_HORIZONTAL_LINE = 2,
  VAL_NO_CROSS = 3,
  VAL_SHORT_CROSS = 4,
};
// The short cross's arms reach this many pixels from the point.
constexpr int kShortCrossArm = 8;

struct GraphCursor {
  double x = 0, y = 0;
  int color = 0xFFFF00;  // or VAL_TRANSPARENT: hidden
  int style = VAL_LONG_CROSS;
};

// What the model keeps of a graph.
struct Graph {
  GraphAxis xAxis, yAxis;
  std::string nameFont;          // ATTR_XYNAME_FONT
  int plotColor = 0x000000;      // ATTR_PLOT_BGCOLOR
  int backColor = 0xC0C0C0;      // ATTR_GRAPH_BGCOLOR
  std::vector<GraphPlot> plots;  // in drawing order, oldest first
  std::vector<GraphPlot> shown;  // what the views show: the plots as of the last refresh (values shared)
  std::vector<GraphAnnotation> annotations;  // annotation n is annotations[n - 1]
  // Cursor 1 (cursors[0]) starts yellow; cursor 2 starts hidden, so that a
  // graph shows one cursor until a program colours the second.
  std::array<GraphCursor, 2> cursors{GraphCursor{}, GraphCursor{0, 0, VAL_TRANSPARENT}};
  int activeCursor = 1;          // the cursor the mouse and the arrow keys move
  bool held = false;             // the left mouse button is down on the graph
  int nextHandle = 1;
  long refreshes = 0;            // times the shown plots were brought up to date
};

// The plot area in pixels inside the control: left and top from the
// control's top-left corner.
struct PlotArea {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const PlotArea&) const = default;
};

// The plot area of a graph of the given size.  Margins: at the left, a line
// for the Y name and, where Y labels are shown, room for kGraphLabelChars
// characters, a gap and a tick; at the bottom, a tick, a gap and a line of X
// labels where they are shown, and a gap and a line for the X name; where
// labels are shown, half a label line above (the top Y label stands centred
// on the top edge) and half a label's width at the right (the last X label
// stands centred under the right edge), the same below and at the left at
// least.  A control too small for its margins has a plot area 0 wide or high.
PlotArea plotAreaOf(const Graph& g, int width, int height);

// Axis units to pixels of the control and back: the X range spans the plot
// area's columns from left to right, the Y range its rows from bottom to top.
// An empty plot area maps everything to its corner.
void graphToPixel(const Graph& g, const PlotArea& area, double x, double y, double& px, double& py);
void graphFromPixel(const Graph& g, const PlotArea& area, double px, double py, double& x, double& y);

// Tick positions of an axis range drawn over that many pixels: multiples of
// a step of 1, 2 or 5 times a power of ten, at least minSpacing pixels
// apart, inside the range.  The step is returned in step.
std::vector<double> graphTicks(double min, double max, int pixels, int minSpacing, double& step);
// The label of a tick: at most kGraphLabelChars characters.
std::string graphTickLabel(double value, double step);

// Texts and annotation captions are laid out by the model with the fixed
// metrics, so that every view puts them at the same pixels: a line of
// kGraphTextHeight pixels per line of the text ('\n' breaks lines), as wide
// as kGraphCharWidth per character of its longest line plus a pixel at each
// side.  The views draw the letters inside that box.

// The box of a text plot in pixels of the control: its bottom-left corner at
// the anchor, moved inside the plot area where it would stand out of it (to
// the area's left and top where it is larger than the area).  False (box
// untouched) for an empty text, an anchor that is no number, or an empty
// plot area.
bool textBoxOf(const Graph& g, const PlotArea& area, const GraphPlot& text, PlotArea& box);

// The caption box of an annotation: its top-left corner at the annotated
// point plus the offsets (right and down).  An annotation always visible
// has its point brought to the plot area's edge when it lies outside the
// axes, and its box moved wholly inside the plot area; any other shows only
// while its point is inside the axes (its box then clipped by the plot
// area).  False (nothing shown) for an annotation hidden, with an empty
// caption or an empty plot area, or one not always visible whose point is
// outside the axes.
bool annotationBoxOf(const Graph& g, const PlotArea& area, const GraphAnnotation& note, PlotArea& box);

// The values of a waveform whose x lies in [xMin, xMax]: indices first ..
// first + count - 1.  With count 0 first is still the first value past
// xMin (the count of values when there is none), so a view can draw the
// line from the value before it; 0 for a plot that is no waveform.
void waveformVisible(const GraphPlot& waveform, double xMin, double xMax, std::size_t& first, std::size_t& count);

// A waveform reduced to pixel columns: the X range [xMin, xMax] spread over
// `columns` columns as graphToPixel spreads the X axis over the plot area's
// width (value at x in column round((x - xMin) / (xMax - xMin) * (columns -
// 1))), and per column the least and the greatest y (gain and offset
// applied) of the visible values that fall into it, values that are no
// numbers left out.  One pass over the visible values.
struct WaveformColumns {
  std::vector<double> min, max;       // per column, axis units
  std::vector<unsigned char> filled;  // 1 where the column holds a value
  std::size_t first = 0, count = 0;   // the visible values, as waveformVisible
};
// Empty columns (none filled) for a plot that is no waveform, columns below
// 1 or a range that is not finite and in order.
WaveformColumns waveformColumns(const GraphPlot& waveform, double xMin, double xMax, int columns);

int makeColor(int red, int green, int blue);

// Manual scaling of both axes; a range whose ends are not in order (or not
// finite) is refused.
int setAxisRange(int panel, int ctrl, double xMin, double xMax, double yMin, double yMax);
int getAxisRange(int panel, int ctrl, double& xMin, double& xMax, double& yMin, double& yMax);

// One axis.  Manual: min < max required, both finite.  Autoscale: the range
// follows the plots the views show (min and max are ignored): it spans the
// ends of lines, the corners of rectangles and the anchors of texts; a single
// value v gets the range v ± 1 (v ± |v| / 10 when v is not 0); with no plots
// the range in use stays.  An axis or mode not listed above is refused with
// UI_ERR_VALUE.
int setAxisScalingMode(int panel, int ctrl, int axis, int mode, double min, double max);
// The mode and the range in use now (autoscale: the computed range).
int getAxisScalingMode(int panel, int ctrl, int axis, int& mode, double& min, double& max);

// Each returns the new plot's handle (1 or more) or a negative error.
// fillColor VAL_TRANSPARENT leaves the rectangle's inside open.
int plotRectangle(int panel, int ctrl, double x1, double y1, double x2, double y2, int color, int fillColor);
int plotLine(int panel, int ctrl, double x1, double y1, double x2, double y2, int color);
// A text whose bottom-left corner stands at (x, y) in axis units, in the
// named font, colour color, on a box of bgColor (VAL_TRANSPARENT: no box).
// The box is kept inside the plot area (textBoxOf): a text anchored at the
// right end of the X axis stands at the right edge, one at the top of the Y
// axis at the top edge, wholly visible.  A colour outside 0 .. 0xFFFFFF that
// is not VAL_TRANSPARENT is refused.
int plotText(int panel, int ctrl, double x, double y, const std::string& text, const std::string& font,
             int color, int bgColor);
// Plot styles of plotWaveform: a thin or thick line through the values, the
// values as separate points, or points joined by a line.  plotXY takes them
// too, and vertical bars: each point a bar from y = 0 to its y.
enum PlotStyle {
  VAL_THIN_LINE = 0,
  VAL_FAT_LINE = 1,
  VAL_SCATTER = 2,
  VAL_CONNECTED_POINTS = 3,
  VAL_VERTICAL_BAR = 8,
};
// Point marks: style 0 a small empty square, 1 a solid one, 2 a single dot.
enum PointStyle { VAL_EMPTY_SQUARE = 0, VAL_SOLID_SQUARE = 1, VAL_SIMPLE_DOT = 2 };
// The squares are 2 * kGraphMarkRadius + 1 pixels wide, centred on the point.
constexpr int kGraphMarkRadius = 2;
enum LineStyle { VAL_SOLID = 0, VAL_DASH = 1, VAL_DOT = 2 };

// A waveform: value j stands at x = initialX + j * incrementX, y = gain *
// values[j] + offset.  The values are copied into the model (one copy, kept
// shared by the plot; what it spans is worked out then, for autoscaling).
// pointFrequency n marks every n-th value, from the first, in the point
// styles (VAL_SCATTER, VAL_CONNECTED_POINTS).  Values that are no numbers
// are not drawn.  Refused with UI_ERR_VALUE: values missing for a count
// above 0, gain, offset or initialX not finite, incrementX not finite and
// above 0, a style not listed above, pointFrequency below 1, a colour that
// is neither 0xRRGGBB nor VAL_TRANSPARENT.  Count 0 makes an empty plot.
// Returns the handle.
int plotWaveform(int panel, int ctrl, const double* values, std::size_t count, double gain, double offset,
                 double initialX, double incrementX, int plotStyle, int pointStyle, int lineStyle,
                 int pointFrequency, int color);
// A waveform of values handed to the model instead of copied: as
// plotWaveform, over values->size() values, which the plot shares with
// whoever else holds them; nobody may change them once plotted.  Refused as
// plotWaveform refuses, and for values missing (nullptr).
int plotSharedWaveform(int panel, int ctrl, PlotValues values, double gain, double offset, double initialX,
                       double incrementX, int plotStyle, int pointStyle, int lineStyle, int pointFrequency,
                       int color);
// The least and greatest finite value of a plot's values (lo > hi when none
// of them is finite).
struct ValueSpan {
  double lo, hi;
};
// plotSharedWaveform of values whose span the caller already has (taken as
// it read them, say), so that a long trace is not gone over again for it:
// span must be what the values themselves span.
int plotSharedWaveform(int panel, int ctrl, PlotValues values, ValueSpan span, double gain, double offset,
                       double initialX, double incrementX, int plotStyle, int pointStyle, int lineStyle,
                       int pointFrequency, int color);
// Room for n values of a plot to come, their contents unspecified: a long
// one is taken where it can be from the storage of plots no one holds any
// more, so that a redraw that replaces a long trace writes into memory the
// process already has rather than into fresh pages.
std::vector<double> plotStorage(std::size_t n);
// The values shared, to be plotted (plotSharedWaveform) and read, never
// changed; their storage goes back to plotStorage when the last holder lets
// go of them.
PlotValues shareValues(std::vector<double>&& values);
// One point mark at (x, y).
int plotPoint(int panel, int ctrl, double x, double y, int pointStyle, int color);
// Many point marks as one plot (one handle): point j at (xs[j], ys[j]), both
// copied into the model.  A point with a coordinate that is no finite number
// is not drawn.
int plotPoints(int panel, int ctrl, const double* xs, const double* ys, std::size_t count, int pointStyle,
               int color);
// A point series (one plot, one handle) of count points (xs[j], ys[j]), both
// copied into the model, in a plot style: VAL_SCATTER marks the points;
// VAL_THIN_LINE and VAL_FAT_LINE join them by a line in lineStyle,
// VAL_CONNECTED_POINTS by a line with marks on every pointFrequency-th
// point from the first; VAL_VERTICAL_BAR stands a bar from y = 0 to each y,
// as wide as the spacing of the xs (the least gap between neighbours), its
// outline in color.  A point with a coordinate that is no finite number is
// not drawn.  A pointFrequency below 1 counts as 1.  Refused with
// UI_ERR_VALUE: coordinates missing for a count above 0, a style, point
// style or line style not listed above, a colour that is neither 0xRRGGBB
// nor VAL_TRANSPARENT.  What bars span vertically takes in 0.  Returns the
// handle; getPlotPoints reads the xs and ys back.
int plotXY(int panel, int ctrl, const double* xs, const double* ys, std::size_t count, int plotStyle, int pointStyle,
           int lineStyle, int pointFrequency, int color);
// A label of the program's own on an axis at value (kept in the axis's
// items, drawn in place of its numeric tick labels); all of an axis's
// removed.  A value that is no finite number, or an axis not listed, is
// refused with UI_ERR_VALUE.
int insertAxisItem(int panel, int ctrl, int axis, double value, const std::string& label);
int clearAxisItems(int panel, int ctrl, int axis);
// One plot by its handle, or every plot (plot -1).
int deleteGraphPlot(int panel, int ctrl, int plot, int refresh);
// The views show the plots as they are now.
int refreshGraph(int panel, int ctrl);

// Annotations, numbered from 1 per graph in the order they were added;
// deleting one moves the later ones down by one.  addGraphAnnotation returns
// the new one's number.
int addGraphAnnotation(int panel, int ctrl, double x, double y, const std::string& caption, int xOffset,
                       int yOffset);
int deleteGraphAnnotation(int panel, int ctrl, int annotation);  // -1: all
// A number the graph has no annotation for is refused with UI_ERR_INDEX, an
// attribute annotations lack with UI_ERR_ATTRIBUTE, a value of the wrong
// type or range with UI_ERR_VALUE.  Numbers are taken for int and double
// attributes alike.
int setAnnotationAttribute(int panel, int ctrl, int annotation, int attr, int value);
int setAnnotationAttribute(int panel, int ctrl, int annotation, int attr, double value);
int setAnnotationAttribute(int panel, int ctrl, int annotation, int attr, const std::string& value);
int getAnnotationAttribute(int panel, int ctrl, int annotation, int attr, int& value);
int getAnnotationAttribute(int panel, int ctrl, int annotation, int attr, double& value);
int getAnnotationAttribute(int panel, int ctrl, int annotation, int attr, std::string& value);

// Cursors 1 and 2: position in axis units (brought inside the axes) and
// colour (VAL_TRANSPARENT hides the cursor).  Another cursor number is
// refused with UI_ERR_INDEX.
int setGraphCursor(int panel, int ctrl, int cursor, double x, double y);
int getGraphCursor(int panel, int ctrl, int cursor, double& x, double& y);
int setCursorColor(int panel, int ctrl, int cursor, int color);
int getCursorColor(int panel, int ctrl, int cursor, int& color);

// Cursor attributes (setCursorAttribute / getCursorAttribute): the colour
// (as setCursorColor) and the cross-hair style (a CrossHairStyle; another
// value is refused with UI_ERR_VALUE).
enum CursorAttr { ATTR_CURSOR_COLOR = 400, ATTR_CROSS_HAIR_STYLE };
int setCursorAttribute(int panel, int ctrl, int cursor, int attr, int value);
int getCursorAttribute(int panel, int ctrl, int cursor, int attr, int& value);
// The cursor that the mouse and the arrow keys move (1 or 2).
int setActiveGraphCursor(int panel, int ctrl, int cursor);
int getActiveGraphCursor(int panel, int ctrl, int& cursor);

// A point of the panel's client area (pixels) in the graph's axis units,
// as the graph shows its axes now; a point outside the plot area maps past
// the axes' ends.
int getGraphCoordsFromPoint(int panel, int ctrl, int panelX, int panelY, double& x, double& y);
// The points of a plot in axis units: a waveform's values (x = initial x +
// j * increment, y = gain * value + offset), a point series' points, a
// single point.  UI_ERR_INDEX for a handle the graph has no plot for,
// UI_ERR_VALUE for a plot of another type.
int getPlotPoints(int panel, int ctrl, int plot, std::vector<double>& xs, std::vector<double>& ys);

// The model's record of a graph control, nullptr for any other control.
const Graph* graphOf(int panel, int ctrl);

// Operator input, as a backend delivers it.  px and py are the pointer in
// pixels of the control (from its top-left corner); modifiers the keys held
// (VAL_MENUKEY_MODIFIER, VAL_SHIFT_MODIFIER).  Each notes the pointer, the
// buttons and the keys for getRelativeMouseState at once and queues its
// events:
//   Press        left button down: EVENT_LEFT_CLICK; the active cursor to
//                the point (brought inside the axes); EVENT_VAL_CHANGED
//   Move         the button held: the active cursor follows, EVENT_VAL_CHANGED;
//                no button: EVENT_MOUSE_POINTER_MOVE
//   Release      left button up: EVENT_COMMIT (refused with UI_ERR_STATE
//                when the button is not held on the graph)
//   RightPress   EVENT_RIGHT_CLICK;  RightRelease   nothing but the button
//   LeftDouble, RightDouble   the second click of a double click:
//                EVENT_LEFT_DOUBLE_CLICK, EVENT_RIGHT_DOUBLE_CLICK, the
//                button down
// autoRelease (Press, RightPress and the double clicks): the button comes
// up by itself the first time the program processes events once the click
// has gone to the callback, or when the callback returns if it processes
// none: a click of a person's hand, which the callback reads as down while
// it runs its first steps.
enum class GraphMouse { Press, Move, Release, RightPress, RightRelease, LeftDouble, RightDouble };
int operatorGraphMouse(int panel, int ctrl, GraphMouse what, double px, double py, int modifiers,
                       bool autoRelease = false);
// The same at axis coordinates (a point outside the axes is brought to
// their edge): press, move while held, release.  A move or a release
// without a press is refused with UI_ERR_STATE.
int operatorGraphPress(int panel, int ctrl, double x, double y);
int operatorGraphMove(int panel, int ctrl, double x, double y);
int operatorGraphRelease(int panel, int ctrl);
// True while a mouse button is down (held by the operator, not a click
// that comes up by itself).
bool mouseButtonHeld();
// How many times the program has read the mouse state so far
// (getRelativeMouseState): the operator's next move while a button is
// held waits until the program has looked at the last one.
long mouseStateReads();
// Lets go of every button at once (a script that ended with a button
// down): the left one's release raises EVENT_COMMIT on its graph.
void releaseMouseButtons();

}  // namespace ui
