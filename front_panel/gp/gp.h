// The windows of an instance as far as they are built: loading them, the
// start-up settings, closing, and the instance's temporary directory.
#pragma once

#include "data/globals.h"
#include "gp/graph_geometry.h"

// Builds the windows, menus and toolbars of the instance.
int gpLoad(Globals* g);
// Deletes the signals' temporary files, closes the module sessions and
// raises the quit request.
int gpClose(Globals* g);
// Deletes the files and links in the instance's own temporary directory,
// never following a link or entering a subdirectory, then the directory
// itself. Nothing happens when the instance did not make one.
void gpRemoveTempDir(Globals* g);

// Panel callback of the main window: a close asks "Завершить работу?".
int CloseMainPanel(int panel, int event, void* callbackData, int eventData1, int eventData2);
