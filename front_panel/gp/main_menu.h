// The main window's menu bar MENU: panel configuration files ("*.cfg"),
// printing the graph and measurement windows, leaving the panel, and the
// options for the data type and the language of the next start.
#pragma once

// Callback of the items of "Файл" and "Опции".  The instance comes from the
// callback data the window assembly keeps on the item "Печать"; a bar
// without one is ignored.
void RUXCallback(int menuBar, int menuItem, void* callbackData, int panel);
