// Stand-ins for the callbacks of modules not built yet (see gp_callbacks.h).
#include "gp_callbacks.h"

// ---- kivo: the generator and temperature windows, the utilities menu ----

int CGnrCallback(int, int, int, void*, int, int) { return 0; }
int RstGnrCallback(int, int, int, void*, int, int) { return 0; }
int TMPCallback(int, int, int, void*, int, int) { return 0; }
int CollbakTemper(int, int, int, void*, int, int) { return 0; }
int MGnrCallback(int, int, int, void*, int, int) { return 0; }
void MInstrCallback(int, int, void*, int) {}

// ---- test: the check window ----

int TSTCallback(int, int, int, void*, int, int) { return 0; }
