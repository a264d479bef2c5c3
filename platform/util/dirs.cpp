/*
 * Finds the executable's folder, from a test override held under a mutex or else from the
 * /proc/self/exe link, and the working directory. Both give an empty path on error.
 */
#include "util/dirs.h"

#include <mutex>
#include <system_error>

namespace util {

namespace {

std::mutex overrideMutex;
std::filesystem::path overrideDir;

}  // namespace

std::filesystem::path programDir() {
  {
    std::lock_guard lock(overrideMutex);
    // The lock is released before the link is read.
    if (!overrideDir.empty()) return overrideDir;
  }
  std::error_code ec;
  const std::filesystem::path exe =
      std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

void setProgramDir(std::filesystem::path dir) {
  std::lock_guard lock(overrideMutex);
  overrideDir = std::move(dir);
}

std::filesystem::path currentDir() {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::current_path(ec);
  if (ec) return {};
  return dir;
}

}  // namespace util
