// Closing the windows of an instance, and the instance's temporary
// directory. The windows are built by the window assembly
// (data/assembly.h).
#pragma once

#include "data/globals.h"
#include "gp/graph_geometry.h"
#include "gp/signals.h"  // gpClose

// Deletes the files and links in the instance's own temporary directory,
// never following a link or entering a subdirectory, then the directory
// itself. Nothing happens when the instance did not make one.
void gpRemoveTempDir(Globals* g);
