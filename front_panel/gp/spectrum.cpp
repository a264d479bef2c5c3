// The spectrum and the histogram of the signals.
#include "gp/spectrum.h"

#include "data/globals.h"
#include "gp/graph.h"

// Each routine ignores its arguments and does nothing: the builders, the refresh and the control
// callbacks return 0, and the menu callbacks return nothing.
int BuildFFT(Globals*, SignalRec*) { return 0; }
int BuildGST(Globals*, SignalRec*) { return 0; }
int grRefreshGST(Globals*, SignalRec*) { return 0; }
// Every panel, control and event gets 0 back.
int FFTCallback(int, int, int, void*, int, int) { return 0; }
int GSTCallback(int, int, int, void*, int, int) { return 0; }
void MFFTWCallback(int, int, void*, int) {}
void MFFTYCallback(int, int, void*, int) {}
