// The calibration panel and its procedures.
#pragma once

#include "callbacks.h"

KIVO_MENU_CALLBACK(mnu_Calibr);
