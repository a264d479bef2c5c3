#include "gp/gp.h"

#include <filesystem>
#include <system_error>


void gpRemoveTempDir(Globals* g) {
  if (!IsInstance(g) || !g->tempDirMade || g->tempDir.empty()) return;
  const std::filesystem::path dir = g->tempDir;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const auto status = it->symlink_status(ec);
    if (ec) continue;
    // Files and links only; a link is removed, never followed.
    if (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status)) {
      std::error_code rm;
      std::filesystem::remove(it->path(), rm);
    }
  }
  std::filesystem::remove(dir, ec);
  if (!std::filesystem::exists(std::filesystem::symlink_status(dir, ec))) g->tempDirMade = false;
}
