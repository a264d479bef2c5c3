// Stand-ins for the callbacks of modules not built yet (see gp_callbacks.h).
#include "gp_callbacks.h"
