// Stand-ins for routines of modules not built yet (see standins.h).
#include "gp/standins.h"

// ---- the steps after a record ----

int BuildIMP(Globals*) { return 0; }
int fnFormDrw(Globals*, int, int) { return 0; }
int fnFormWave(Globals*, int, int, int) { return 0; }

// ---- pulse analysis ----

int PeakWave(Globals*, int, int, const double*, std::uint32_t, int) { return 0; }
int grRefreshIMP(Globals*, SignalRec*, int) { return 0; }
SignalRec* impMeasuredSignal(Globals*) { return nullptr; }
SignalRec* impReferenceSignal(Globals*) { return nullptr; }
