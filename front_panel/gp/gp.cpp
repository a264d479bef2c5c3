#include "gp/gp.h"

#include <unistd.h>

#include "util/leftovers.h"

#include "gp/store.h"
#include "kivo_drv.h"

int gpClose(Globals* g) {
  if (!IsInstance(g)) return -1;
  for (int kind = 0; kind < 3; ++kind)
    for (int i = 0; i < g->kindCount[kind] && i < SIGNALS_PER_KIND; ++i) dtClose(g, g->kindList[kind][i]);
  oscClose(g);
  g->quitRequest = 1;
  return 0;
}

void gpRemoveTempDir(Globals* g) {
  if (!IsInstance(g) || !g->tempDirMade || g->tempDir.empty()) return;
  // The lock is given up only once the folder has gone, or with what could
  // not be removed left for the next start to take away.
  if (util::removeLockedFolder(g->tempDir)) g->tempDirMade = false;
  if (g->tempDirLock >= 0) ::close(g->tempDirLock);
  g->tempDirLock = -1;
}
