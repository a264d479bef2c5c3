// Stand-ins for routines of modules not built yet (see standins.h).
#include "gp/standins.h"
