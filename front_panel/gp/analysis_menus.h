// The analysis pull-down menus: the interval, the pulse polarity and the
// computed signal's waveform, stored and applied.
#pragma once

void MIMPCallback(int menuBar, int menuItem, void* callbackData, int panel);
