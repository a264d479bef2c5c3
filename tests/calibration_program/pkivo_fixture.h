// P_kivo in-process: a temporary folder as current and program directory,
// the headless operator, and the program's state reset around each test.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "P_kivo_uir.h"
#include "data.h"
#include "headless_fixture.h"
#include "ui/ui.h"
#include "util/dirs.h"
#include "util/files.h"
#include "util/text.h"
#include "vux.h"

class PkivoTest : public HeadlessTest {
 protected:
  void SetUp() override {
    static int counter = 0;
    dir = std::filesystem::temp_directory_path() /
          ("pkivo_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    util::setProgramDir(dir);
    ResetProgramState();
  }
  void TearDown() override {
    ResetProgramState();
    std::filesystem::current_path(oldCwd);
    util::setProgramDir({});
    std::filesystem::remove_all(dir);
  }

  // Writes a file as the program's files are: cp1251.
  void writeCp1251(const std::string& name, const std::string& utf8) {
    std::ofstream(dir / name, std::ios::binary) << util::utf8ToCp1251(utf8);
  }
  std::string bytes(const std::string& name) const { return util::readFile(dir / name).value_or(""); }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir / name); }

  // The lines of the protocol box LOG.
  std::vector<std::string> logLines() {
    int n = 0;
    ui::getNumTextBoxLines(MP, uir::MP_LOG, n);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      std::string l;
      ui::getTextBoxLine(MP, uir::MP_LOG, i, l);
      out.push_back(l);
    }
    return out;
  }

  // The operator quits once start-up is done.
  void quitWhenStarted() {
    op.then([this] { EXPECT_TRUE(op.press(MP, uir::MP_QUITBUTTON)) << op.lastRefusal(); });
  }
  void expectDemoStartup() { op.expectMessage("Модуль КИВО не найден, панель запускается в демо режиме"); }

  std::filesystem::path dir, oldCwd;
};
