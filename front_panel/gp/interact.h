// How the operator works a graph window: the graph tools, the mouse and
// keys on the graph (zoom in X, in Y and by a drawn rectangle, the cursor
// drag, the cross-hair style, the keyboard step), the two scroll bars, the
// jump buttons, the continuous scroll and the histogram's hover tip.
#pragma once

#include <cstdint>

struct Globals;

// Process-wide: 1 after a key went to a graph, until the next keyboard step
// of a cursor (the next commit of any instance's graph is that step).
extern int32_t grKeyPressed;

// The graph controls' callback (time, spectrum and histogram graph).
int gpGraphCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Every graph tool: zooms, zoom and offset resets, cursors, binding window,
// sample display.
int ARMGCallback(int toolbar, int item, int event, void* callbackData, int eventData1, int eventData2);
// The vertical and horizontal scroll bars of a graph window.
int ScrolH(int panel, int control, int reason, void* callbackData, int value, int* valueAddress);
int ScrolW(int panel, int control, int reason, void* callbackData, int value, int* valueAddress);
// The jump buttons (top, bottom, start, end of the record).
int ScrolCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The continuous-scroll buttons: one press starts the scroll, the next one
// (or an end of the record or of the vertical range) stops it.
int MoveScrolCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Scrolls the graph one pixel per redraw in the direction of the control
// (STARTW2, ENDW2, STARTH2, ENDH2) while its scroll runs.
int grScrollLoop(Globals* g, int graph, int control);
// One step of it; returns whether the scroll goes on.
bool grScrollStep(Globals* g, int graph, int control);
