// Records of the graphs, their traces and cursors, and of the signals the
// panel shows.  They live inside the instance record (Globals) with their
// full sizes; fields keep the order in which the panel's modules read them.
#pragma once

#include <cstdint>
#include <string>

#include "data/toolbars.h"
#include "formula/table.h"

struct BasePanel;
struct Globals;
struct ChannelRec;
struct SignalRec;

// Limits of the graph slots and the signal pool.
constexpr int SLOTS_PER_GRAPH = 24;
constexpr int SIGNALS_PER_KIND = 2;
constexpr int SLOT_PLOTS = 12;

// Graph numbers.
constexpr int GRAPH_TIME = 0;
constexpr int GRAPH_SPECTRUM = 1;
constexpr int GRAPH_HISTOGRAM = 2;

// One plot that belongs to a trace: its handle on the graph (0 when none)
// and its display flag.  Record 0 is the trace itself, 1 its scale text,
// 2 the pulse markers, 3 the phase points, 4 the delay markers, 5 and 6 the
// peak and valley marks; 7 to 11 are not drawn by the live panel.
struct PlotRec {
  int32_t plot = 0;
  int32_t on = 0;
};

// One signal shown on a graph.
struct GraphSlot {
  int32_t posHandle = 0;   // the position handle on the graph panel
  int32_t vOffset = 0;     // vertical offset of the trace, in steps
  int32_t paramPanel = 0;  // the slot's parameter window PQ
  int32_t formulaPanels[2] = {};  // CLC and CLC2 of a computed signal on its home graph
  int32_t shown = 0;       // display toggle
  SignalRec* signal = nullptr;
  int32_t nameTag = 0;     // the name tag button on the graph panel
  ToolItem slotToolbar[21] = {};
  PlotRec plots[SLOT_PLOTS] = {};
  int32_t navPlot = 0;     // the trace on the navigator graph; stays 0
};

// Cursor 1, cursor 2 and the trigger-level cursor of a graph.
struct CursorRec {
  int32_t boundSlot = 0;   // slot the cursor refers to; -1 none
  int32_t crossStyle = 0;  // cross-hair style
  int32_t bound = 0;       // 1 while bound to the signal of boundSlot
  int32_t colour = 0;      // cursor and readout colour
  int32_t annotation = 0;  // annotation of the readout on the graph
  double x = 0, y = 0;     // position in axis units
  double xValue = 0;       // X shown in the readout
  double value = 0;        // value shown in the readout
  // The signal of boundSlot when it was placed: slots shift as signals come
  // and go, so each use finds the signal's slot anew (none: the signal left
  // the graph, and the cursor is free).
  SignalRec* boundSignal = nullptr;
};

// An interval of the time graph's record, where a histogram, a measurement
// row or the pulse search is taken: mode 0 the whole record, 1 the visible
// screen, 2 between the cursors, 3 a segment; begin and end in seconds.
struct IntervalRec {
  int32_t intervalMode = 0;
  double t1 = 0, t2 = 0;
};

// One graph: the time graph (0), the spectrum graph (1), the histogram
// graph (2); a fourth record is never built.
struct GraphRec {
  int32_t vScrollBar = 0;  // control id of the vertical scroll bar on gpPanel, 0 none
  int32_t hScrollBar = 0;  // control id of the horizontal scroll bar, 0 none
  int32_t scrollRun = 0;   // 1 while a continuous-scroll toggle runs
  ToolItem toolbar[20] = {};
  ToolItem tools[14] = {};
  CursorRec cursors[3] = {};
  int32_t slotCount = 0;
  GraphSlot slots[SLOTS_PER_GRAPH] = {};
  int32_t timeText = 0;    // plot handle of the time-per-division text
  int32_t tipText = 0;     // plot handle of the hover tip
  BasePanel* windowNode = nullptr;
  BasePanel* pcrsNode = nullptr;
  BasePanel* hstNode = nullptr;
  int32_t gpPanel = 0;     // the graph window; its control GRAPH is the graph
  int32_t pcrsPanel = 0;   // the cursor-binding window
  int32_t pkPanel = 0;     // the cursor-binding lists inside it
  int32_t hstPanel = 0;    // the navigator window (time graph only)
  double readStep = 0;     // samples one value of the last read stands for
  int32_t zoomRect = 0;    // rubber band: its plot, press point, size
  int32_t zoomX0 = 0;
  int32_t zoomY0 = 0;
  int32_t zoomW = 0;
  int32_t zoomH = 0;
  int32_t navRect = 0;
  double histYMin = 0, histYMax = 0;
  double histXMin = 0, histXMax = 0;
  double tipTime = 0;
  double xZoom = 0;        // horizontal zoom factor
  double yZoom = 0;        // vertical zoom factor Z
  double yMax = 0, yMin = 0;
  double yUnit = 0;        // graph units per vertical step, u
  int32_t ySteps = 0;      // vertical steps per screen, S
  uint32_t winStart = 0;   // first visible sample
  int32_t plotWidth = 0, plotHeight = 0;
  int32_t plotLeft = 0, plotTop = 0;
  uint32_t winSpan = 0;    // visible samples
  uint32_t readCount = 0;
  double lastDt = 0, lastT = 0;
  double setPretrigger = 0;
  int32_t lastN = 0;
  int32_t yHome = 0;
  int32_t yPos = 0;        // current vertical position P
  IntervalRec histInterval = {};
  int32_t deltaNote = 0;   // annotation of the cursor difference readout
  int32_t maxNote = 0;     // annotation of the spectrum maximum
};

// One file group of a signal: 0 time data, 1 spectrum data.
struct SampleFileRec {
  int32_t valid = 0;
  int32_t envValid = 0;
  int32_t count = 0;
  double step = 0;
  double span = 0;
  char dataPath[256] = {};
  char envPath[256] = {};
};

struct PulseRec;

// A signal's name holds at most this many characters and its label this
// many; texts are UTF-8, so the fields have room for four bytes a character.
constexpr int SIGNAL_NAME_CHARS = 5;
constexpr int SIGNAL_LABEL_CHARS = 141;

// One signal of the pool: channel (C), file (F) or computed (M).
struct SignalRec {
  int32_t rangeIndex = 0;
  double range = 0;
  int32_t kind = 0;        // 0 channel, 1 file, 2 computed
  int32_t homeGraph = 0;
  int32_t recordGroup = 0;
  char name[4 * SIGNAL_NAME_CHARS + 4] = {};
  char label[4 * SIGNAL_LABEL_CHARS + 4] = {};  // "<name>: <description>", for menus and pickers
  std::string description;  // the part of the label after the name, kept whole
  int32_t onGraph = 0;
  int32_t slotNo[3] = {};
  int32_t colour = 0;
  ChannelRec* channel = nullptr;
  FormulaTable* formula = nullptr;
  char* sourcePath = nullptr;
  SampleFileRec files[2] = {};
  Globals* owner = nullptr;
  int32_t chButton = 0;
  int32_t pulseCount = 0;
  PulseRec* pulses = nullptr;
};
