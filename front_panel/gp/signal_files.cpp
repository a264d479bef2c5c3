// The graphs' signal menus.
//
// Each graph's toolbar has a "Добавить сигнал" pull-down of its own, whose
// menu "Каналы" lists every signal; a checked item is a signal the graph
// shows.  The items and their check marks follow the slots (gp/signals.h).
#include "gp/signal_files.h"

#include <vector>

#include "data/globals.h"
#include "gp/signals.h"
#include "gp_uir.h"
#include "ui/ui.h"

namespace {

// The graph toolbar's "Добавить сигнал" item.
constexpr int kAddItem = 3;

// The graph whose toolbar opens this menu bar, or the graph of the panel;
// -1 for none.
int graphOfMenu(Globals* g, int menuBar, int panel) {
  for (int graph = GRAPH_TIME; graph <= GRAPH_HISTOGRAM; ++graph)
    if (menuBar > 0 && g->graphs[graph].toolbar[kAddItem].menuHandle == menuBar) return graph;
  return panel > 0 ? GetGraphs(g, panel) : -1;
}

// The instance of a menu item: the instance itself, or the signal record of
// a signal's item, whose owner is the instance.
Globals* ownerOf(void* data, int menuBar, int panel) {
  if (Globals* g = GetSignalOwner(data)) return g;
  return GetMnuGlobals(data, menuBar, panel);
}

bool checked(int menuBar, int item) {
  int on = 0;
  return ui::getMenuBarAttribute(menuBar, item, ui::ATTR_CHECKED, on) == 0 && on != 0;
}

}  // namespace

void MADDCallback(int menuBar, int menuItem, void* callbackData, int panel) {
  if (!callbackData) return;
  Globals* g = ownerOf(callbackData, menuBar, panel);
  if (!g) return;
  const int graph = graphOfMenu(g, menuBar, panel);
  if (graph < GRAPH_TIME || graph > GRAPH_HISTOGRAM) return;
  GraphRec& gr = g->graphs[graph];

  if (callbackData != g) {
    // A signal's item: shown, or taken off the graph (off its home graph
    // it leaves every graph).
    auto* s = static_cast<SignalRec*>(callbackData);
    if (checked(menuBar, menuItem))
      sgDelete(g, graph, s);
    else
      sgCreate(g, graph, s);
    return;
  }
  if (graph == GRAPH_TIME) {
    if (menuItem == gp_uir::MADD_CH_OS) {
      // A computed signal, with the formula table of its pool place, shown
      // on the time graph, its home.
      int place = -1;
      for (int i = 0; i < SIGNALS_PER_KIND && place < 0; ++i)
        if (!sgPoolSignal(g, 2 * SIGNALS_PER_KIND + i)) place = i;
      if (place < 0) {
        // The pool's refusal, in its own words.
        scCreate(g, SIGNAL_COMPUTED, GRAPH_TIME, "", nullptr);
        return;
      }
      if (SignalRec* s = scCreate(g, SIGNAL_COMPUTED, GRAPH_TIME, "", &g->formulas[place])) sgCreate(g, GRAPH_TIME, s);
    } else if (menuItem == gp_uir::MADD_CH_DEL) {
      for (int k = gr.slotCount - 1; k >= 0; --k)
        if (k < SLOTS_PER_GRAPH && gr.slots[k].signal) sgDelete(g, GRAPH_TIME, gr.slots[k].signal);
    }
    // Loading from a signal file comes with the signal files.
    return;
  }
  if (menuItem == gp_uir::MADD1_CH_ALL) {
    // Every signal of the time graph this graph does not show yet.
    std::vector<SignalRec*> time;
    const GraphRec& t = g->graphs[GRAPH_TIME];
    for (int k = 0; k < t.slotCount && k < SLOTS_PER_GRAPH; ++k)
      if (t.slots[k].signal) time.push_back(t.slots[k].signal);
    for (SignalRec* s : time)
      if (s->slotNo[graph] == 0) sgCreate(g, graph, s);
  } else if (menuItem == gp_uir::MADD1_CH_CANCEL) {
    for (int k = gr.slotCount - 1; k >= 0; --k)
      if (k < SLOTS_PER_GRAPH && gr.slots[k].signal) sgDelete(g, graph, gr.slots[k].signal);
  }
}
