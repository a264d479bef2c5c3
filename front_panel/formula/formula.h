// Computed signals: a computed signal (M1, M2) built from a generated form
// (sine, square, triangle) or from a formula, chunk by chunk, into its time
// sample file, with noise and a moving average; the formula keypad CLC and
// the form panel CLC2 of its slot.
//
// The formula itself is compiled and evaluated by the engine
// (formula/engine.h) over the time graph's signals, whose samples this
// module reads from the sample store one chunk at a time.
#pragma once

#include <cstdint>

#include "formula/engine.h"
#include "ui/ui.h"

struct Globals;

// Forms of a computed signal, as its waveform menu numbers them.
enum FormulaForm { FORM_SINE = 0, FORM_SQUARE = 1, FORM_TRIANGLE = 2, FORM_FORMULA = 3 };

// The caret of the formula box (characters before it), where the keypad
// inserts; a box without one inserts at the end.
constexpr int ATTR_FORMULA_CARET = ui::ATTR_USER_BASE + 23;

// Points evaluated between two stop checks, each term of a sum counting as
// a point; also the window of the read signals' samples that a formula is
// evaluated over at a time.
constexpr long long FORMULA_STOP_POINTS = 65536;

// Builds the computed signal of the time graph's slot: nothing when its
// formula box is empty; else the progress display, the form text (or the
// compiled formula) and the data.  0 when built, -1 otherwise (a refused
// formula, a stop, a failed write).
int fnFormDrw(Globals* g, int graph, int slot);
// For a generated form writes its text into the slot's formula box; for a
// formula compiles it into the signal's table and shows a refusal in a
// popup "КИВО" (-1).  Shows box D of the form panel for the square form only.
int fnFormWave(Globals* g, int graph, int slot, int form);
// Generates the data of the form (a formula compiled by fnFormWave) into the
// signal's time sample file; data valid and the label "<name>: f(x)=<text>"
// only when the whole record was written.  0 when built, -1 otherwise.
int fnDrwWave(Globals* g, int graph, int slot, int form);

// The keypad CLC: its ring F and key buttons insert at the formula box's
// caret.
int CLCCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The form panel CLC2: a commit of U, F, P or D writes the form text anew.
int fnCLCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
