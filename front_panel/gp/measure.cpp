// The automatic measurements of the measurement table.
#include "gp/measure.h"

#include "data/globals.h"

int BuildMSR(Globals*, int) { return 0; }
