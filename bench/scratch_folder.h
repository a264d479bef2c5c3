// The benchmarks' scratch folder: where a panel makes its sample store.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace bench {

// A folder of the benchmark's own, made anew and made the current folder
// (the panel makes its sample store there): under /dev/shm where the
// machine has it (memory-backed: the disk's speed stays out of the
// ratios), else under the system's temporary folder.  It goes, with all
// it holds, when the benchmark leaves, the old current folder coming back.
class ScratchFolder {
 public:
  explicit ScratchFolder(const char* name) {
    std::error_code ec;
    home_ = std::filesystem::current_path(ec);
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path base = std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0
                                           ? shm
                                           : std::filesystem::temp_directory_path(ec);
    std::string pattern = (base / (std::string(name) + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data()) && ::chdir(pattern.c_str()) == 0) dir_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (dir_.empty()) return;
    if (::chdir(home_.c_str()) != 0) return;
    std::filesystem::remove_all(dir_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  // Empty when it could not be made or entered.
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_, home_;
};

}  // namespace bench
