// A folder's temporaries of two sorts, for the clean-ups that run at a
// start, a save or an end: files and folders these programs never made
// (an operator's "results.tmp.1", another program's live temporary that it
// keeps locked, one it left unlocked, another program's "tmp<number>"
// folder with a ".lock" file of its own), which must stay; and what a
// killed run of these programs left (a temporary file beside a file it was
// writing, its temporary folder with the samples), which must go.
#pragma once

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "util/leftovers.h"

namespace testsupport {

class StrangersFiles {
 public:
  explicit StrangersFiles(const std::filesystem::path& dir) : dir_(dir) {
    namespace fs = std::filesystem;
    const std::string live = "name.tmp." + std::to_string(::getpid());
    for (const char* name : {"results.tmp.1", "name.tmp.99999"}) put(dir / name), others_.push_back(name);
    put(dir / live);
    others_.push_back(live);
    liveLock_ = ::open((dir / live).c_str(), O_RDONLY | O_CLOEXEC);
    // Held on its own open file: a second set in the folder finds it held.
    if (liveLock_ >= 0) ::flock(liveLock_, LOCK_EX | LOCK_NB);
    fs::create_directories(dir / "tmp123.5");
    put(dir / "tmp123.5" / ".lock");
    put(dir / "tmp123.5" / "data.bin");
    others_.push_back("tmp123.5");

    // Ours, of a process that is gone: unlocked.
    const fs::path file = util::temporaryFileFor(dir / "old.wfm");
    put(file);
    ours_.push_back(file.filename().string());
    fs::create_directories(dir / "tmp100.5");
    put(dir / "tmp100.5" / util::kFolderLockName);
    put(dir / "tmp100.5" / "C1.dat");
    ours_.push_back("tmp100.5");
  }
  ~StrangersFiles() {
    if (liveLock_ >= 0) ::close(liveLock_);
  }
  StrangersFiles(const StrangersFiles&) = delete;
  StrangersFiles& operator=(const StrangersFiles&) = delete;

  // The strangers' names that are gone, and ours that are still there;
  // both empty after a sound clean-up. A stranger's folder counts as gone
  // when anything in it is.
  std::vector<std::string> strangersGone() const {
    std::vector<std::string> out;
    for (const std::string& name : others_) {
      const std::filesystem::path p = dir_ / name;
      const bool folder = name.rfind("tmp", 0) == 0;
      if (!std::filesystem::exists(p) || (folder && !std::filesystem::exists(p / "data.bin"))) out.push_back(name);
    }
    return out;
  }
  std::vector<std::string> oursLeft() const {
    std::vector<std::string> out;
    for (const std::string& name : ours_)
      if (std::filesystem::exists(dir_ / name)) out.push_back(name);
    return out;
  }

 private:
  static void put(const std::filesystem::path& p) { std::ofstream(p, std::ios::binary) << "x"; }

  std::filesystem::path dir_;
  std::vector<std::string> others_, ours_;
  int liveLock_ = -1;
};

}  // namespace testsupport
