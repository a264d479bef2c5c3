// The measurement window's toolbar, table and parameter window.
#include "gp/msr_window.h"

#include "data/globals.h"

int MSRCallback(int, int, int, void*, int, int) { return 0; }
int MSRTableCallback(int, int, int, void*, int, int) { return 0; }
int MSRPCallback(int, int, int, void*, int, int) { return 0; }
int PMSRRCallback(int, int, int, void*, int, int) { return 0; }
int MSRXCallback(int, int, int, void*, int, int) { return 0; }
