// The shapes of the callbacks the panel resource binds by name.
#pragma once

#define KIVO_CTRL_CALLBACK(name) \
  int name(int panel, int control, int event, void* callbackData, int eventData1, int eventData2)
#define KIVO_MENU_CALLBACK(name) void name(int menuBar, int menuItem, void* callbackData, int panel)
