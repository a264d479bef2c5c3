// The measurement window's toolbar, its table and its parameter window:
// rows added, deleted, reset and edited.
#pragma once

struct Globals;

int MSRCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int MSRTableCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int MSRPCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int PMSRRCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The begin and end boxes of the interval windows.
int MSRXCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Rows of the measurement table (0 while the window is not built), at most
// MSR_MAX_ROWS.
int msrRowCount(Globals* g);
// True while the parameter window edits a row of the table: the current
// row and the table's active row both lie in it. Until then the parameter
// window's boxes and rings do nothing; "Удалить" and "Сброс измерений"
// need only the active row in the table.
bool msrRowEditable(Globals* g);
// Clears the results of a table row: its value and average texts "-", its
// count 0, and its running average.
void msrClearResults(Globals* g, int row);
