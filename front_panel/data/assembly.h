// The window assembly of an instance: at its first display every window,
// menu bar, toolbar strip and channel signal is made at once and kept for
// the life of the instance; afterwards windows are only shown, hidden and
// laid out again. Also the panel callbacks that react to closing and
// resizing those windows.
//
// The tree it builds: the root on MAIN (side by side) holds a stacked
// container and the control panel ARM; the container holds the time graph,
// the function-window container (side by side: spectrum, histogram, MSR,
// IMP, TMP, GNR, TST, LOG, all hidden at first) and the trigger toolbar
// window. Floating windows (the navigator, the cursor-binding windows and
// the parameter windows) hang under the window they belong to.
#pragma once

#include "bp.h"
#include "data/globals.h"

// Builds everything and ends with the start-up settings. 0, or -1 when a
// window-tree node could not be made (the assembly needs every one: the
// caller tears the instance down) or when the instance is built already.
int gpLoad(Globals* g);

// The pieces of gpLoad, each into parent with the node's kind, weight,
// visibility and close button (an IMAGES control, 0: none). 0, or -1 when
// a node could not be made.
int grLoad(Globals* g, int graph, BasePanel* parent, int kind, double weight, int visible, int closeTemplate);
int crLoad(Globals* g, int graph);
int gpLoadMSR(Globals* g, BasePanel* parent, int kind, double weight, int visible, int closeTemplate);
int gpLoadIMP(Globals* g, BasePanel* parent, int kind, double weight, int visible, int closeTemplate);
int gpLoadTMP(Globals* g, BasePanel* parent, int kind, double weight, int visible, int closeTemplate);
int gpLoadGNR(Globals* g, BasePanel* parent, int kind, double weight, int visible, int closeTemplate);
int gpLoadTST(Globals* g, BasePanel* parent, int kind, double weight, int visible, int closeTemplate);
int gpLoadLOG(Globals* g, BasePanel* parent, int kind, double weight, int visible, int closeTemplate);
int gpLoadTRG(Globals* g, BasePanel* parent, int kind, double weight, int visible, int closeTemplate);
// The channel signals (two per module of the device table), their entries
// in the time graph's "Добавить реальный сигнал" submenu and their buttons
// on ARM; the main window's title; the trigger toolbar's master menus.
int chLoad(Globals* g);

// Panel callbacks: the graph and function windows (a size change fits
// their contents; a close hides the window as its close button does), the
// main window (a size change lays the tree out; a close asks
// "Завершить работу?"), ABOUT (a close hides it).
int CloseGPanel(int panel, int event, void* callbackData, int eventData1, int eventData2);
int CloseMainPanel(int panel, int event, void* callbackData, int eventData1, int eventData2);
int ClosePanel(int panel, int event, void* callbackData, int eventData1, int eventData2);
// The close controls Q of the parameter windows PQ and of the
// cursor-binding windows PCRS.
int CloseQPanel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ClosePCRSPanel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// The instance whose main menu bar this is: the assembly keeps it as the
// callback data of the bar's entry "Печать". nullptr for any other bar.
Globals* menuInstance(int menuBar);

// For tests: in the next gpLoad the node-th node it makes (counted from 0)
// cannot be made, as if memory ran out.
void gpFailNode(int node);
