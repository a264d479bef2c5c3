// The analysis pull-down menus.
#include "gp/menus.h"

#include "data/globals.h"

void MIMPCallback(int, int, void*, int) {}
