// The start-up settings of an instance, applied at the end of the window
// assembly and again by the settings' reset: the graphs' axes (their names,
// scaling, zoom and visible window) and the acquisition settings that do
// not survive a session.
#pragma once

#include "data/globals.h"

// The axes of one graph; the start-up settings of the instance. 0, or -1
// for a record that is no instance or a graph number that names none.
int gpInitAxes(Globals* g, int graph);
int gpInit(Globals* g);
