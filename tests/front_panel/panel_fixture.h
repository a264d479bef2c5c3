// A front-panel test: the headless operator, a simulated stand built in
// code, and a folder of the test's own that is the current directory (the
// panel's project directory) and holds the user settings
// (XDG_CONFIG_HOME). The folder's name holds "%s" and "%d", so that a path
// used as a format anywhere shows.
//
// Instances the test made and never displayed are freed at the end.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "data/globals.h"
#include "drivers/nestdrv.h"
#include "headless_fixture.h"
#include "kivo.h"
#include "kivo_internal.h"
#include "sim/stand.h"

class PanelTest : public HeadlessTest {
 protected:
  void SetUp() override {
    std::string name = (std::filesystem::temp_directory_path() / "kivo_panel_%s%d_XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    dir = std::filesystem::canonical(name);
    home = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfig = old;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  }

  void TearDown() override {
    for (Globals* g : made)
      if (IsInstance(g)) oscFree(g);
    sim::resetStand();
    std::filesystem::current_path(home);
    if (oldConfig)
      ::setenv("XDG_CONFIG_HOME", oldConfig->c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // One carrier "VXI0::1::INSTR" named "Крейт 1" with КИВО modules at the
  // positions given.
  static sim::Stand carrierWith(std::initializer_list<int> positions) {
    sim::Stand s;
    sim::Resource& c = s.addCarrier("VXI0::1::INSTR");
    c.name = "Крейт 1";
    for (int p : positions) c.putModule(p);
    return s;
  }

  // Installs the stand and opens its carrier as a host does; the call log
  // and counts start after that.
  ViSession installWithCarrier(sim::Stand s) {
    s.keepWholeLog();  // the tests read the log from its start
    sim::installStand(std::move(s));
    ViSession carrier = VI_NULL;
    EXPECT_EQ(nestdrv_init("VXI0::1::INSTR", VI_FALSE, VI_FALSE, &carrier), VI_SUCCESS);
    sim::stand().clearLog();
    return carrier;
  }

  // kivo_init at a position of the carrier; the instance, freed at the end
  // unless a display frees it first.
  Globals* init(ViSession carrier, uint16_t position = 2, int hostPanel = 0) {
    intptr_t h = hostPanel;
    EXPECT_EQ(kivo_init(carrier, position, 0, 0, &h), 0);
    Globals* g = reinterpret_cast<Globals*>(h);
    if (g) made.push_back(g);
    return g;
  }
  // An instance of the default one-module stand.
  Globals* instance() { return init(installWithCarrier(carrierWith({2}))); }

  // The language choice file the panel reads at its first display.
  void writeLanguageFile(const std::string& text) {
    std::filesystem::create_directories(dir / "config" / "kivo");
    std::ofstream(dir / "config" / "kivo" / "language.ini", std::ios::binary) << text;
  }

  std::filesystem::path dir, home;
  std::optional<std::string> oldConfig;
  std::vector<Globals*> made;
};
