// Signals on graphs for tests and benchmarks, until the signal code places
// them itself: a signal of the pool gets the next slot of a graph, shown,
// as the slot code leaves a new slot.
#pragma once

#include "data/globals.h"
#include "gp/signals.h"

// The signal as the next slot of the graph: shown, trace on, offset 0.
inline GraphSlot& addSlotForTest(Globals* g, int graph, SignalRec* s) {
  GraphRec& gr = g->graphs[graph];
  const int k = gr.slotCount++;
  GraphSlot& slot = gr.slots[k];
  const int32_t posHandle = slot.posHandle;  // the slot's controls, if the window made them, stay
  slot = GraphSlot{};
  slot.posHandle = posHandle;
  slot.signal = s;
  slot.shown = 1;
  slot.plots[0].on = 1;
  s->slotNo[graph] = k + 1;
  s->onGraph = 1;
  return slot;
}

// The channel signal of module input `input` (0 or 1) at the 1 V range, on
// the time graph; its device row is in use.  The signal the window assembly
// made for the input is taken when there is one, else one is made.  nullptr
// when the pool is full.
inline SignalRec* addChannelSignalForTest(Globals* g, int input) {
  ChannelRec* ch = &g->channels[input];
  SignalRec* s = nullptr;
  for (int i = 0; i < g->kindCount[SIGNAL_CHANNEL]; ++i)
    if (g->kindList[SIGNAL_CHANNEL][i]->channel == ch) s = g->kindList[SIGNAL_CHANNEL][i];
  if (!s) s = scCreate(g, SIGNAL_CHANNEL, 0, input == 0 ? "input 1" : "input 2", ch);
  if (!s) return nullptr;
  s->rangeIndex = 1;
  s->range = 1.0;
  if (ch->device) ch->device->inUse = 1;
  addSlotForTest(g, 0, s);
  return s;
}
