// One calibration step of the active page, and the start toggle that runs
// it once or in a cycle. A step hands the page to its search procedure, or
// on the DES pages measures once with the codes typed there.
#pragma once

#include "callbacks.h"

// on = 1: one step of the active page; on = 0: the operator's stop (the
// module stopped, the page redrawn). Returns the step's status.
int RunCalibrStep(int on);
// The start toggle kStart of CALIBR.
KIVO_CTRL_CALLBACK(CStartCallback);
