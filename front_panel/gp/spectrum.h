// The spectrum and the histogram of the signals: built from their records
// after each acquisition and on request, drawn on the spectrum graph and the
// histogram graph, with the spectrum's window and units chosen from their
// menus.
#pragma once

struct Globals;
struct SignalRec;

// Spectra of every signal of the spectrum graph (only = nullptr) or of one.
int BuildFFT(Globals* g, SignalRec* only);
// Histograms of every signal of the histogram graph (only = nullptr) or of one.
int BuildGST(Globals* g, SignalRec* only);
// The spectrum window's and the histogram window's controls.
int FFTCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int GSTCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The window and the units menus of the spectrum graph's toolbar.
void MFFTWCallback(int menuBar, int menuItem, void* callbackData, int panel);
void MFFTYCallback(int menuBar, int menuItem, void* callbackData, int panel);
