// The service functions of the panel: the menus "Утилиты" and "Справка",
// the generator window and the temperature window.
#pragma once

#include <string>

struct Globals;

// Generator window: the mode ring (commit), "Сброс генератора" and
// "Установить" (toolbar items, whatever the event).
int MGnrCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int RstGnrCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CGnrCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Temperature window: the poll (commit; the acquisition calls it too with
// the window's panel) and its toolbar item.
int CollbakTemper(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int TMPCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The items of "Утилиты" and "Справка".
void MInstrCallback(int menuBar, int menuItem, void* callbackData, int panel);

// The generator sub-panel of mode 1 to 3 loaded last, by any instance, or 0.
int gnrSubPanel(int mode);
// The instance's own generator sub-panel of mode 1 to 3 (a child of its
// generator window), or 0.
int gnrSubPanel(const Globals* g, int mode);
// The guide shipped beside the plug-in.
std::string helpFilePath();
