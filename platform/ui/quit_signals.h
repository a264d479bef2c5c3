// Quit signals: SIGTERM, SIGINT and SIGHUP as quit requests of a program.
#pragma once

#include <functional>

namespace ui {

// Makes SIGTERM, SIGINT and SIGHUP quit requests of the program: the signal
// handler only notes the signal. The event loop then calls each quit
// handler once, the newest first, the next time it dispatches events, and
// runUserInterface returns; a popup that is up then ends as one that failed
// to show.
void installQuitSignals();
// Adds a quit handler, called from the event loop; the id removes it.
int addQuitHandler(std::function<void()> handler);
void removeQuitHandler(int id);
// True once a quit signal has come (until resetAll).
bool quitSignalled();

}  // namespace ui
