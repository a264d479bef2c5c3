// Stand-ins for routines of modules not built yet (see standins.h).
#include "gp/standins.h"

// ---- the steps after a record ----

int fnFormDrw(Globals*, int, int) { return 0; }
int fnFormWave(Globals*, int, int, int) { return 0; }
