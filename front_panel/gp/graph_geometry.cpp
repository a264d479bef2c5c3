#include "gp/graph_geometry.h"

double dt_row[DT_ROW_SIZE] = {};

int grSize(Globals* g, int) { return IsInstance(g) ? 0 : -1; }
int grPlaceScrollH(Globals* g, int, int, int, int) { return IsInstance(g) ? 0 : -1; }
int grPlaceScrollW(Globals* g, int, int, int, int) { return IsInstance(g) ? 0 : -1; }
int grSetX(Globals* g, int) { return IsInstance(g) ? 0 : -1; }
int grSetXRange(Globals* g, int, int, int) { return IsInstance(g) ? 0 : -1; }
int mpSize(Globals* g, int) { return IsInstance(g) ? 0 : -1; }
int gpSetPQSize(Globals* g, int, int, int, int, const char*) { return IsInstance(g) ? 0 : -1; }
int gpInitAxes(Globals* g, int) { return IsInstance(g) ? 0 : -1; }
int gpInit(Globals* g) { return IsInstance(g) ? 0 : -1; }
