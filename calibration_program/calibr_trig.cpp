// The trigger-level calibration of the page "Калибровка уровней ".
#include "calibr_meas.h"

// The search comes with the work on its page; until then it ends the step at
// once, without a popup and without touching the module.
int CalibrTrigLevels() { return -1; }
