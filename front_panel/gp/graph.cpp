// Filled in with the graph redraw.
#include "gp/graph.h"

int32_t grShowSamples = 0;
int grRefresh(Globals*, int, SignalRec*) { return 0; }
int grRefreshOSC(Globals*, SignalRec*) { return 0; }
int grRefreshFFT(Globals*, SignalRec*) { return 0; }
int grRefreshGST(Globals*, SignalRec*) { return 0; }
int grDelete(Globals*, int, int) { return 0; }
int ptDelete(Globals*, SignalRec*, int) { return 0; }
int grRscr(Globals*, int) { return 0; }
int grMove0(Globals*, int) { return 0; }
