// The ГИПФ calibration of the page "ГИПФ".
#include "calibr_meas.h"

// The search comes with the work on its page; until then it ends the step at
// once, without a popup and without touching the module.
int CalibrGipf() { return -1; }
