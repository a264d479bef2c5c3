// The real P_kivo binary in a folder of its own, run by a scripted operator
// without windows, as a service engineer's session would go.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scripted_process.h"
#include "util/files.h"

class PkivoProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("pkivo_e2e_" + std::to_string(::getpid()) + "_" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(PKIVO_EXE, dir / "P_kivo");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
  std::string read(const std::string& name) { return util::readFile(dir / name).value_or(""); }

  // Runs P_kivo in the folder with the script and the extra environment
  // (values relative to the folder are fine: it is the current directory);
  // returns its exit code.
  int run(const std::string& script, const std::map<std::string, std::string>& env = {}) {
    write("operator.txt", script);
    // A copy of the program in the folder: its directory (where the
    // protocol file goes) is the test's own.
    return testsupport::runScripted(dir / "P_kivo", dir, {}, env);
  }
  std::vector<std::string> transcript() { return lines(read("transcript.txt")); }
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      out.push_back(l);
    }
    return out;
  }

  std::filesystem::path dir;
};
