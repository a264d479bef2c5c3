#include "calibration.h"

// The calibration panel is opened here once its pages exist.
KIVO_MENU_CALLBACK(mnu_Calibr) { (void)menuBar, (void)menuItem, (void)callbackData, (void)panel; }
