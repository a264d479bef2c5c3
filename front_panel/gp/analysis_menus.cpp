// The analysis pull-down menus (see analysis_menus.h).
#include "gp/analysis_menus.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "data/globals.h"
#include "data/record_queries.h"
#include "formula/formula.h"
#include "gp/graph_geometry.h"
#include "gp/msr_window.h"
#include "gp_uir.h"
#include "toolbar/toolbar.h"
#include "ui/table.h"
#include "ui/ui.h"

namespace {

// The first item of each menu; its value is the item minus this.
constexpr int kFirstItem = 3;
// The interval modes.
constexpr int kModeWhole = 0, kModeScreen = 1, kModeCursors = 2, kModeSegment = 3;
constexpr int kModes = 4;
constexpr int kPolarities = 3;
constexpr int kForms = 4, kFormFormula = 3;
// Formula box backgrounds: typed formula, generated text.
constexpr int kFormulaBack = 0xFFFFFF, kGeneratedBack = 0xE0E0E0;

// The pictures the pull-down buttons show for each choice (controls of
// IMAGES): the menus' items carry none of their own.
constexpr int kPolarityPictures[kPolarities] = {gp_uir::IMAGES_PLU, gp_uir::IMAGES_MIN, gp_uir::IMAGES_ALL};
constexpr int kIntervalPictures[kModes] = {gp_uir::IMAGES_D0, gp_uir::IMAGES_RSCR, gp_uir::IMAGES_XY,
                                           gp_uir::IMAGES_DELTA};
constexpr int kFormPictures[kForms] = {gp_uir::IMAGES_FSIN, gp_uir::IMAGES_FSQV, gp_uir::IMAGES_FTRG,
                                       gp_uir::IMAGES_FORM};

bool opens(const ToolItem& it, int menuBar) { return it.menuHandle > 0 && it.menuHandle == menuBar; }

// The common part: the check mark on the chosen item only, the chosen
// item's name and picture on the pull-down button, the choice kept with it.
void showChoice(Globals* g, ToolItem& button, int menuBar, int item, int count, const int* pictures) {
  for (int i = kFirstItem; i < kFirstItem + count; ++i)
    ui::setMenuBarAttribute(menuBar, i, ui::ATTR_CHECKED, i == item ? 1 : 0);
  button.menuChoice = item - kFirstItem;
  if (button.toolbar <= 0) return;
  std::string name;
  if (ui::getMenuBarAttribute(menuBar, item, ui::ATTR_ITEM_NAME, name) == ui::UI_OK)
    toolbar::setItemAttribute(button.toolbar, button.position, toolbar::ITEM_ATTR_TOOLTIP, name);
  std::string image;
  if (g->imagesPanel > 0 &&
      ui::getCtrlAttribute(g->imagesPanel, pictures[item - kFirstItem], ui::ATTR_IMAGE_NAME, image) == ui::UI_OK)
    toolbar::setItemAttribute(button.toolbar, button.position, toolbar::ITEM_ATTR_IMAGE, image);
}

// The times of an interval of the given mode, from the stored ones for a
// segment (see analysis_menus.h).
void intervalTimes(const Globals* g, int mode, double& t1, double& t2) {
  const GraphAxis& ax = g->config.axes[GRAPH_TIME];
  const GraphRec& time = g->graphs[GRAPH_TIME];
  const double dt = ax.dt;
  const int64_t k0 = grFirstSample(g, GRAPH_TIME);
  // N is unsigned; the end index N + k0 is taken in signed 64 bits.
  const int64_t end = int64_t(static_cast<uint32_t>(ax.N)) + k0;
  switch (mode) {
    case kModeWhole:
      t1 = double(k0) * dt;
      t2 = double(end) * dt;
      break;
    case kModeScreen:
      t1 = visibleWindow(time, ax).left;
      t2 = visibleWindow(time, ax).right;
      break;
    case kModeCursors: {
      const double a = time.cursors[0].x, b = time.cursors[1].x;
      t1 = std::min(a, b);
      t2 = std::max(a, b);
      break;
    }
    default: {  // a segment: kept, clamped into the record
      t2 = std::min(t2, double(end) * dt);
      t1 = std::max(t1, double(k0) * dt);
      t1 = std::min(t1, t2);
      break;
    }
  }
}

// Writes the times to the begin and end boxes and reads them back as the
// boxes hold them (a box keeps its value inside its range).
void throughBoxes(const ToolItem& begin, const ToolItem& end, double& t1, double& t2) {
  if (hasValueBox(begin)) {
    ui::setCtrlVal(begin.valuePanel, begin.valueCtrl, t1);
    ui::getCtrlVal(begin.valuePanel, begin.valueCtrl, t1);
  }
  if (hasValueBox(end)) {
    ui::setCtrlVal(end.valuePanel, end.valueCtrl, t2);
    ui::getCtrlVal(end.valuePanel, end.valueCtrl, t2);
  }
}

void setEditable(const ToolItem& box, bool editable) {
  if (hasValueBox(box))
    ui::setCtrlAttribute(box.valuePanel, box.valueCtrl, ui::ATTR_CTRL_MODE, editable ? ui::VAL_HOT : ui::VAL_INDICATOR);
}

// A measurement row takes its interval: the record, columns 5 and 6, and
// its results cleared.
void setRowInterval(Globals* g, int row, double t1, double t2) {
  MsrRow& r = g->msrRows[row];
  r.t1 = t1;
  r.t2 = t2;
  ui::setTableCellVal(g->msrPanel, gp_uir::MSR_TABLE, 5, row, t1);
  ui::setTableCellVal(g->msrPanel, gp_uir::MSR_TABLE, 6, row, t2);
  msrClearResults(g, row);
}

// The interval menu of one of the three interval windows.
void chooseInterval(Globals* g, int menuBar, int item, int panel) {
  enum Window { MEASURE, PULSE, HISTOGRAM } window;
  ToolItem *button = nullptr, *begin = nullptr, *end = nullptr;
  ToolItem* hist = g->graphs[GRAPH_HISTOGRAM].toolbar;
  if (opens(g->tbMsrParam[MSRP_TB_INTERVAL], menuBar)) {
    window = MEASURE;
    button = &g->tbMsrParam[MSRP_TB_INTERVAL], begin = &g->tbMsrParam[MSRP_TB_BEGIN], end = &g->tbMsrParam[MSRP_TB_END];
  } else if (opens(g->tbPulseSearch[PSEARCH_TB_INTERVAL], menuBar)) {
    window = PULSE;
    button = &g->tbPulseSearch[PSEARCH_TB_INTERVAL], begin = &g->tbPulseSearch[PSEARCH_TB_BEGIN];
    end = &g->tbPulseSearch[PSEARCH_TB_END];
  } else if (opens(hist[GRAPH_TB_HIST_INTERVAL], menuBar)) {
    window = HISTOGRAM;
    button = &hist[GRAPH_TB_HIST_INTERVAL], begin = &hist[GRAPH_TB_HIST_BEGIN], end = &hist[GRAPH_TB_HIST_END];
  } else {
    return;
  }
  if (item < kFirstItem || item >= kFirstItem + kModes) return;
  showChoice(g, *button, menuBar, item, kModes, kIntervalPictures);
  const int mode = item - kFirstItem;

  // The row the parameter window edits, when it is one of the table's.
  const int rows = msrRowCount(g);
  const int current = g->msrCurrentRow >= 1 && g->msrCurrentRow <= rows ? g->msrCurrentRow : 0;
  IntervalRec* interval = window == PULSE       ? &g->impInterval
                          : window == HISTOGRAM ? &g->graphs[GRAPH_HISTOGRAM].histInterval
                                                : nullptr;
  // 1. A direct call (panel 0) re-applies the intervals: the measurement
  // rows keep their own modes then.
  if (interval) interval->intervalMode = mode;
  if (window == MEASURE && panel != 0 && current) g->msrRows[current].intervalMode = mode;
  // 2.
  setEditable(*begin, mode == kModeSegment);
  setEditable(*end, mode == kModeSegment);
  // 3.
  double t1 = 0, t2 = 0;
  if (interval) {
    t1 = interval->t1, t2 = interval->t2;
  } else if (current) {
    t1 = g->msrRows[current].t1, t2 = g->msrRows[current].t2;
  } else {
    if (hasValueBox(*begin)) ui::getCtrlVal(begin->valuePanel, begin->valueCtrl, t1);
    if (hasValueBox(*end)) ui::getCtrlVal(end->valuePanel, end->valueCtrl, t2);
  }
  intervalTimes(g, mode, t1, t2);
  throughBoxes(*begin, *end, t1, t2);
  // 4.
  if (interval) {
    interval->t1 = t1;
    interval->t2 = t2;
    return;
  }
  // 5. The operator's choice for the row being edited.
  if (panel != 0 && current) {
    setRowInterval(g, current, t1, t2);
    return;
  }
  // 6. Every row by its own mode: a direct call, or a choice while no row
  // is being edited.
  for (int row = 1; row <= rows; ++row) {
    MsrRow& r = g->msrRows[row];
    double a = r.t1, b = r.t2;
    intervalTimes(g, std::clamp(r.intervalMode, 0, kModes - 1), a, b);
    setRowInterval(g, row, a, b);
  }
}

// The waveform menu of a computed signal's toolbar on the time graph.
void chooseForm(Globals* g, int menuBar, int item) {
  GraphRec& time = g->graphs[GRAPH_TIME];
  const int slots = std::clamp(time.slotCount, 0, SLOTS_PER_GRAPH);
  for (int k = 0; k < slots; ++k) {
    GraphSlot& slot = time.slots[k];
    ToolItem& button = slot.slotToolbar[SLOT_TB_WAVEFORM];
    if (!opens(button, menuBar)) continue;
    if (item < kFirstItem || item >= kFirstItem + kForms) return;
    showChoice(g, button, menuBar, item, kForms, kFormPictures);
    const int form = item - kFirstItem;
    const bool formula = form == kFormFormula;
    const ToolItem& box = slot.slotToolbar[SLOT_TB_FORMULA];
    if (hasValueBox(box)) {
      ui::setCtrlAttribute(box.valuePanel, box.valueCtrl, ui::ATTR_CTRL_MODE, formula ? ui::VAL_HOT : ui::VAL_INDICATOR);
      ui::setCtrlAttribute(box.valuePanel, box.valueCtrl, ui::ATTR_BACK_COLOR, formula ? kFormulaBack : kGeneratedBack);
    }
    const int keypad = slot.formulaPanels[0], parameters = slot.formulaPanels[1];
    if (keypad > 0) formula ? ui::displayPanel(keypad) : ui::hidePanel(keypad);
    if (parameters > 0) formula ? ui::hidePanel(parameters) : ui::displayPanel(parameters);
    if (formula) {
      if (hasValueBox(box)) ui::setCtrlVal(box.valuePanel, box.valueCtrl, std::string());
    } else {
      fnFormWave(g, GRAPH_TIME, k, form);
    }
    return;
  }
}

}  // namespace

void MIMPCallback(int menuBar, int menuItem, void* callbackData, int panel) {
  if (!IsInstance(callbackData) || menuBar <= 0) return;
  Globals* g = static_cast<Globals*>(callbackData);
  ToolItem& polarity = g->tbPulse[PULSE_TB_POLARITY];
  if (opens(polarity, menuBar)) {
    if (menuItem < kFirstItem || menuItem >= kFirstItem + kPolarities) return;
    showChoice(g, polarity, menuBar, menuItem, kPolarities, kPolarityPictures);
    g->impPolarity = menuItem - kFirstItem;
    return;
  }
  chooseInterval(g, menuBar, menuItem, panel);
  chooseForm(g, menuBar, menuItem);
}
