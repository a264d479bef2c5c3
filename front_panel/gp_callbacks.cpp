// Stand-ins for the callbacks of modules not built yet (see gp_callbacks.h).
#include "gp_callbacks.h"

// ---- kivo: the generator and temperature windows, the utilities menu ----

int CGnrCallback(int, int, int, void*, int, int) { return 0; }
int RstGnrCallback(int, int, int, void*, int, int) { return 0; }
int TMPCallback(int, int, int, void*, int, int) { return 0; }
int CollbakTemper(int, int, int, void*, int, int) { return 0; }
int MGnrCallback(int, int, int, void*, int, int) { return 0; }
void MInstrCallback(int, int, void*, int) {}

// ---- gp: acquisition, signals, time base, trigger and input settings ----

void MADDCallback(int, int, void*, int) {}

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
