// The signal objects of an instance and their slots on the graphs.
//
// Signals: two per kind (channel "C", file "F", computed "M") in a pool
// inside the instance record, with their names, colours and labels. A
// signal is never moved; the live ones of each kind are listed in pool
// order (C1 C2 F1 F2 M1 M2).
//
// Slots: a signal shown on a graph has a slot there, kept in pool order,
// with its controls on the graph window: a name tag, a position handle and
// a parameter window PQ holding the signal's own toolbar. The slot code
// also keeps the menus and pickers that list signals, the cursor-binding
// lists and the control panel's channel buttons in step.
#pragma once

#include "data/globals.h"
#include "ui/ui.h"

// Signal kinds.
enum SignalKind { SIGNAL_CHANNEL = 0, SIGNAL_FILE = 1, SIGNAL_COMPUTED = 2 };

// The on and off colours of a channel button on the control panel. A button
// whose off colour is CH_GREY_OFF stands for a channel that is not shown.
using ui::ATTR_ON_COLOR;
using ui::ATTR_OFF_COLOR;
constexpr int CH_GREY_ON = 0x808080;
constexpr int CH_GREY_OFF = 0xE0E0E0;

// ---- the pool ----

// Makes a signal of the kind in the first free pool slot: named after its
// kind and slot ("C1", "F2"), coloured after them, labelled
// "<name>: <description>" (cut to SIGNAL_LABEL_CHARS characters, never
// inside one), belonging to homeGraph. The pointer becomes the signal's
// channel record (kind 0), its source path (kind 1) or its formula table
// (kind 2). A third signal of a kind is refused with a message and nothing
// is made: nullptr.
SignalRec* scCreate(Globals* g, int kind, int homeGraph, const char* description, void* pointer);
// Ends a signal: frees its pulse records (malloc'ed) and takes it out of its
// kind's list; its pool slot is free for the next signal of the kind. Its
// files are deleted beforehand (sgDel).
void scDelete(Globals* g, SignalRec* s);
// The signal's place in the pool, 0 (C1) to 5 (M2); -1 for anything else.
int sgPoolIndex(const Globals* g, const void* s);
// The signal's slot on the graph, -1 when it has none there (its slot
// number read and checked against the slot).
int sgSlotOf(const Globals* g, int graph, const SignalRec* s);
// A live signal of the pool by its place, or nullptr. The pickers hold
// their signals by place.
SignalRec* sgPoolSignal(Globals* g, int index);
// Renames the signal: the text cut to SIGNAL_NAME_CHARS characters, the
// label made again from the new name and the signal's description.
void sgSetName(SignalRec* s, const char* text);

// ---- slots ----

// Shows the signal on the graph: a slot in pool order with its controls.
// A channel on the time graph opens its module input first; 0 when done,
// negative when the signal could not be added (nothing changed then).
int sgCreate(Globals* g, int graph, SignalRec* s);
// Removes slot `slot` of the graph. On the signal's home graph its files
// are deleted and it leaves the menus and pickers; a file or computed
// signal ends there. A channel leaving the time graph closes its module
// input and greys its button.
int sgDel(Globals* g, int graph, int slot);
// Removes the signal (every signal: nullptr) from the graph, and from every
// other graph where its home graph is this one; then places the name tags
// of all three graphs anew.
int sgDelete(Globals* g, int graph, SignalRec* s);
// Builds the slot's controls: name tag, position handle, PQ with the
// signal's toolbar (all of its kind's row on the home graph, name, colour
// and display elsewhere) and, for a computed signal on its home graph, the
// formula windows.
int sgLoadPCH(Globals* g, int graph, int slot);
// Applies the signal's parameters on its home graph.
int sgSetPRM(Globals* g, int graph, int slot);
// Places the graph's name tags one under another and numbers the slots.
int sgSetPosName(Globals* g, int graph);
// Shows the signal's name and colour on its slot of the graph and wherever
// else they show; with redraw, redraws the signal there.
int setNameX(Globals* g, SignalRec* s, int graph, int slot, int redraw);
// Marks the graph's two cursor-binding lists after its slots changed.
void sgMarkCursorLists(Globals* g, int graph);
// The channel button of a signal greyed and released: the channel is not
// shown.
void sgGreyButton(Globals* g, const SignalRec* s);

// ---- menus and pickers ----

// Enters the signal into the graphs' signal menus and, when it comes onto
// the time graph, into the signal pickers of the measurement and pulse
// windows (a channel also wakes the generator's mode and connection boxes).
int sgAddMenus(Globals* g, int graph, SignalRec* s);
// Takes the signal out of every signal menu and picker.
int sgDelMenus(Globals* g, SignalRec* s);
// Shows the signal's label on its menu items and its name in the pickers.
int sgRenameMenus(Globals* g, SignalRec* s);
// Checks (on 1) or unchecks the signal's item in the graph's signal menu;
// on the time graph the save menu gains or loses the signal's item.
int sgSaveMenu(Globals* g, int graph, SignalRec* s, int on);
// The item of menu `menu` of the bar, among the items after `afterItem`
// (0: all), whose callback data is the signal; 0 when there is none, and
// then *insertBefore (when given) is the first of those items whose signal
// comes later in the pool, or -1 (the end).
int sgFindMenuItem(Globals* g, int menuBar, int menu, int afterItem, const SignalRec* s, int* insertBefore);
// The index of the picker item that holds the signal, or -1; *insertAt
// (when given) is then the first item whose signal comes later, or -1.
int sgFindListIndex(Globals* g, int panel, int ctrl, const SignalRec* s, int* insertAt);

// ---- callbacks ----

// The control panel's channel buttons.
int CHCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The name tags of the graph windows.
int ARMXCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The position handles: dragging one moves its trace up or down.
int sgDrvrCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The signals' own toolbars, and the trigger toolbar's input impedance
// pair (toolbar item shape: the strip and the item's position).
int ARMCCallback(int toolbar, int position, int event, void* callbackData, int eventData1, int eventData2);
