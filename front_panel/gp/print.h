// Printing a window of the front panel: the window is drawn into a PDF file
// of its own in the user's temporary folder and the file handed to the print
// command (KIVO_PRINT, lp when unset), started without a shell with the
// file's path as its one argument; the file is removed when the command ends.
#pragma once

struct Globals;

// Prints the panel. 0 when the print command started; -1 after telling the
// operator why it could not (the window could not be drawn, or the command
// not started).
int gpPrintPanel(Globals* g, int panel);
