// Stand-ins for the callbacks of modules not built yet (see gp_callbacks.h).
#include "gp_callbacks.h"

// ---- data: the number boxes ----

int FRMCallback(int, int, int, void*, int, int) { return 0; }

// ---- kivo: the generator and temperature windows, the utilities menu ----

int CGnrCallback(int, int, int, void*, int, int) { return 0; }
int RstGnrCallback(int, int, int, void*, int, int) { return 0; }
int TMPCallback(int, int, int, void*, int, int) { return 0; }
int CollbakTemper(int, int, int, void*, int, int) { return 0; }
int MGnrCallback(int, int, int, void*, int, int) { return 0; }
void MInstrCallback(int, int, void*, int) {}

// ---- gp: acquisition, signals, time base, trigger and input settings ----

int ARMCCallback(int, int, int, void*, int, int) { return 0; }
int SlopeCallback(int, int, int, void*, int, int) { return 0; }
int AutoCallback(int, int, int, void*, int, int) { return 0; }
int ARMXCallback(int, int, int, void*, int, int) { return 0; }
int CHCallback(int, int, int, void*, int, int) { return 0; }
int sgDrvrCallback(int, int, int, void*, int, int) { return 0; }
int ARMCallback(int, int, int, void*, int, int) { return 0; }
int AutoTrigCallback(int, int, int, void*, int, int) { return 0; }
int LevelCallback(int, int, int, void*, int, int) { return 0; }
int RejimCallback(int, int, int, void*, int, int) { return 0; }
int TimeCallback(int, int, int, void*, int, int) { return 0; }
int ProcREJIM(int, int, int, void*, int, int) { return 0; }
int ClearCallback(int, int, int, void*, int, int) { return 0; }
int ExitCallback(int, int, int, void*, int, int) { return 0; }
int PrintCallback(int, int, int, void*, int, int) { return 0; }
int ProcParamRejim1(int, int, int, void*, int, int) { return 0; }
void MADDCallback(int, int, void*, int) {}
void MSRCCallback(int, int, void*, int) {}
void MSRCGCallback(int, int, void*, int) {}
void MSRCMCallback(int, int, void*, int) {}
void MTRGCallback(int, int, void*, int) {}
void MFNCCallback(int, int, void*, int) {}
void MRNGCallback(int, int, void*, int) {}
void MMSTRCallback(int, int, void*, int) {}
void MMSTRGCallback(int, int, void*, int) {}

// ---- gp: graphs, cursors and scrolling ----

int ARMGCallback(int, int, int, void*, int, int) { return 0; }
int gpGraphCallback(int, int, int, void*, int, int) { return 0; }
int ScrolCallback(int, int, int, void*, int, int) { return 0; }
int MoveScrolCallback(int, int, int, void*, int, int) { return 0; }
int CollbakPriwjazCursor(int, int, int, void*, int, int) { return 0; }
int ScrolH(int, int, int, void*, int, int*) { return 0; }
int ScrolW(int, int, int, void*, int, int*) { return 0; }

// ---- gp: analysis windows, signal files and the main menu ----

int FFTCallback(int, int, int, void*, int, int) { return 0; }
int GSTCallback(int, int, int, void*, int, int) { return 0; }
int MSRCallback(int, int, int, void*, int, int) { return 0; }
int MSRXCallback(int, int, int, void*, int, int) { return 0; }
int IMPCallback(int, int, int, void*, int, int) { return 0; }
int MSRPCallback(int, int, int, void*, int, int) { return 0; }
int MSRTableCallback(int, int, int, void*, int, int) { return 0; }
int PMSRRCallback(int, int, int, void*, int, int) { return 0; }
int PADDCallback(int, int, int, void*, int, int) { return 0; }
void MFFTWCallback(int, int, void*, int) {}
void MFFTYCallback(int, int, void*, int) {}
void MIMPCallback(int, int, void*, int) {}
void MSAVECallback(int, int, void*, int) {}
void RUXCallback(int, int, void*, int) {}

// ---- test: the check window ----

int TSTCallback(int, int, int, void*, int, int) { return 0; }

// ---- formula: formula entry ----

int CLCCallback(int, int, int, void*, int, int) { return 0; }
int fnCLCallback(int, int, int, void*, int, int) { return 0; }
