#include "gp/gp.h"

#include <unistd.h>

#include "util/leftovers.h"


void gpRemoveTempDir(Globals* g) {
  if (!IsInstance(g) || !g->tempDirMade || g->tempDir.empty()) return;
  // The lock is given up only once the folder has gone, or with what could
  // not be removed left for the next start to take away.
  if (util::removeLockedFolder(g->tempDir)) g->tempDirMade = false;
  if (g->tempDirLock >= 0) ::close(g->tempDirLock);
  g->tempDirLock = -1;
}
