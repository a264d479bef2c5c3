// The graphs' signal menus: signals shown on the spectrum and histogram
// graphs by their items, all at once, or taken off again.
#pragma once

// The channel menus of the graph toolbars ("Добавить сигнал").
void MADDCallback(int menuBar, int menuItem, void* callbackData, int panel);
