/*
 * Leaves the check tree empty; only the item count restarts at zero.
 */
#include "test/tst.h"

int tst_tests_Q(Globals* g) {
  if (!IsInstance(g)) return -1;
  g->checkCount = 0;
  return 0;
}
