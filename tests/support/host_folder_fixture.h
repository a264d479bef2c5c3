// A test that runs a program of the project in a working folder of its own:
// the folder, named after the test, is made empty (with config/ for the
// user's settings) before the test and removed after it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "util/files.h"

namespace testsupport {

class HostFolderTest : public ::testing::Test {
 protected:
  // The folder `<temporary folder>/<prefix> <pid> <test name>`, made anew.
  void makeFolder(const std::string& prefix) {
    dir = std::filesystem::temp_directory_path() /
          (prefix + " " + std::to_string(::getpid()) + " " +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "config");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string read(const std::string& name) const { return util::readFile(dir / name).value_or(""); }
  // Temporary directories an instance left in the folder.
  int tempDirsLeft() const {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().rfind("tmp", 0) == 0) ++n;
    return n;
  }

  std::filesystem::path dir;
};

}  // namespace testsupport
