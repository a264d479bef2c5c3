// The measurement window's toolbar, its table and its parameter window:
// rows added, deleted, reset and edited.
#pragma once

int MSRCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int MSRTableCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int MSRPCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int PMSRRCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The begin and end boxes of the interval windows.
int MSRXCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
