// The check window's tree of checks (control TEST of the panel TST).
#pragma once

#include "data/globals.h"

// Builds the tree of checks of the check window. The checks come with the
// check window's own module; until then the tree stays empty. Returns 0.
int tst_tests_Q(Globals* g);
