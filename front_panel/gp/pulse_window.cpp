// The signal rings of the pulse window and of the measurement parameter
// window: each item's value is a signal's place in the pool.
#include "gp/pulse_window.h"

#include <string>

#include "data/globals.h"
#include "gp/msr_window.h"
#include "gp/signals.h"
#include "gp_uir.h"
#include "toolbar/toolbar.h"
#include "ui/table.h"
#include "ui/ui.h"

namespace {

// Rows of the measurement parameter window's toolbar (armpq_c): the
// measured and the reference signal's rings.
constexpr int kMeasuredRing = 4, kReferenceRing = 6;
// The measurement window's "Сброс измерений" (armp_c row 5).
constexpr int kResetButton = 5;
// The table's signal column.
constexpr int kSignalColumn = 2;

bool isRing(const ToolItem& it, int panel, int control) {
  return it.valuePanel > 0 && it.valuePanel == panel && it.valueCtrl == control;
}

// The chosen item's signal, when it has a slot on the time graph.
SignalRec* chosenSignal(Globals* g, int panel, int control) {
  int index = -1;
  ui::Value v;
  if (ui::getCtrlIndex(panel, control, index) < 0 || index < 0 || ui::getValueFromIndex(panel, control, index, v) < 0 ||
      !std::holds_alternative<int>(v))
    return nullptr;
  SignalRec* s = sgPoolSignal(g, std::get<int>(v));
  return s && s->slotNo[GRAPH_TIME] > 0 ? s : nullptr;
}

}  // namespace

int PADDCallback(int panel, int control, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  const bool measured = isRing(g->tbMsrParam[kMeasuredRing], panel, control);
  const bool reference = isRing(g->tbMsrParam[kReferenceRing], panel, control);
  // The pulse window's rings are the pulse window's own.
  if (!measured && !reference) return 0;
  const int row = g->msrCurrentRow;
  if (row < 1 || row > MSR_MAX_ROWS) return 0;
  MsrRow& r = g->msrRows[row];
  (measured ? r.measSignal : r.refSignal) = chosenSignal(g, panel, control);
  std::string text = r.measSignal ? r.measSignal->name : "";
  if (r.refSignal) text += std::string("(") + r.refSignal->name + ")";
  if (g->msrPanel > 0) ui::setTableCellVal(g->msrPanel, gp_uir::MSR_TABLE, kSignalColumn, row, text);
  const ToolItem& reset = g->tbMsr[kResetButton];
  MSRCallback(reset.toolbar, reset.position, ui::EVENT_COMMIT, g, 0, 0);
  return 0;
}
