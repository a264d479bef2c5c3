// Stand-ins for routines of modules not built yet (see standins.h).
#include "gp/standins.h"

// ---- time base and trigger settings ----

int setMaster(Globals*) { return 0; }
int setSource(Globals*) { return 0; }
int setMasteG(Globals*) { return 0; }
int setSourcG(Globals*) { return 0; }
int setTime(Globals*) { return 0; }

// ---- input ranges, working mode and channel settings ----

int setRange(Globals*, int, int) { return 0; }
int setFnc(Globals*, int, int) { return 0; }

// ---- the steps after a record ----

int BuildFFT(Globals*, SignalRec*) { return 0; }
int BuildGST(Globals*, SignalRec*) { return 0; }
int BuildMSR(Globals*, int) { return 0; }
int BuildIMP(Globals*) { return 0; }
int fnFormDrw(Globals*, int, int) { return 0; }

// ---- pulse analysis ----

int PeakWave(Globals*, int, int, const double*, std::uint32_t, int) { return 0; }
int grRefreshIMP(Globals*, SignalRec*, int) { return 0; }
SignalRec* impMeasuredSignal(Globals*) { return nullptr; }
SignalRec* impReferenceSignal(Globals*) { return nullptr; }

// ---- cursors ----

int crRefresh(Globals*, int) { return 0; }
int crLvlmod() { return 0; }
