// Filled in with the acquisition.
#include "kivo_osc.h"

int32_t oscAddCh(Globals*, SignalRec*) { return 0; }
void oscDelCh(Globals*, SignalRec*) {}
int32_t oscConfig(Globals*) { return 0; }
int32_t oscStart(Globals*) { return 0; }
int32_t oscStop(Globals*) { return 0; }
int32_t oscWait(Globals*, int) { return 0; }
ViStatus asynrCallback(ViSession, void*, ViInt32, ViInt32) { return 0; }
