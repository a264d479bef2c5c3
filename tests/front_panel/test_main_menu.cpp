// The main window's menu: panel configuration files, printing, leaving the
// panel, the data type options and the language of the next start.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <bit>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "bp.h"
#include "gp/main_menu.h"
#include "gp/panel_config.h"
#include "graph_work_fixture.h"
#include "ini/ini.h"
#include "util/files.h"

namespace {

namespace fs = std::filesystem;
using Image = std::array<std::uint8_t, kPanelConfigSize>;

constexpr double kMenuInf = std::numeric_limits<double>::infinity();
constexpr double kMenuNaN = std::numeric_limits<double>::quiet_NaN();

Image imageOf(const PanelConfig& pc) {
  Image im;
  pcEncode(pc, im);
  return im;
}
std::string bytesOf(const Image& im) { return std::string(reinterpret_cast<const char*>(im.data()), im.size()); }

// Files grow no further than `bytes` while it lives: a write past that
// fails as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

class MainMenu : public GraphWorkTest {
 protected:
  bool pick(int item) { return op.pickMenu(g->mainMenuBar, item); }

  // Loads (saves) `path` through the menu; `message`, when given, is the
  // message expected after the file dialog.
  void load(const fs::path& path, const std::string& message = "") {
    op.expectFile("Открыть конфигурацию панели", path);
    if (!message.empty()) op.expectMessage(message);
    ASSERT_TRUE(pick(gp_uir::MENU_FILE_OPEN));
  }
  void save(const fs::path& path, const std::string& message = "") {
    op.expectFile("Сохранить конфигурацию панели", path);
    if (!message.empty()) op.expectMessage(message);
    ASSERT_TRUE(pick(gp_uir::MENU_FILE_SAVE));
  }

  // A block every setting of which differs from the start-up block.
  static PanelConfig changedBlock() {
    PanelConfig pc{};
    pcInitAxes(pc);
    pc.triggerMaster = 1;
    pc.triggerSource = 2;
    pc.triggerSlope = 0;
    pc.testMode = 0;
    pc.refMaster = 1;
    pc.refSource = 2;
    pc.triggerEvent = 0;
    pc.durationMode = 1;
    pc.level1 = 0.7;
    pc.level2 = -0.3;
    pc.level1Applied = 0.25;
    pc.level2Applied = -0.125;
    pc.duration1 = 2e-8;
    pc.duration2 = 4e-8;
    pc.fftReference = 1.5;
    pc.histBins = 64;
    pc.graphColour = 0x102030;
    pc.filterOn = 0;
    pc.interpOn = 0;
    pc.syncOn = 1;
    pc.autoTrigger = 1;
    pc.cycleMode = 1;
    pc.axes[0].N = 2048;
    pc.axes[0].dt = 8e-10;
    pc.axes[0].T = 1.6384e-6;
    pc.axes[0].pretrigger = 0.0;
    return pc;
  }
};

// ---- loading and saving "*.cfg" ----

TEST_F(MainMenu, ALoadedFileReplacesTheBlockAndTheStartUpApplies) {
  const std::string lastDir = g->lastDir;
  std::vector<ui::FileSelectRequest> asked;
  op.onAnswer([&](const ui::PopupRequest& r, const ui::PopupReply&) {
    if (r.type == ui::PopupRequest::Type::FileSelect) asked.push_back(r.file);
  });
  const PanelConfig file = changedBlock();
  const fs::path path = dir / "sub" / "set.cfg";
  fs::create_directories(path.parent_path());
  util::writeFileAtomic(path, bytesOf(imageOf(file)));
  load(path);

  const PanelConfig& pc = g->config;
  EXPECT_EQ(pc.triggerSource, 2);
  EXPECT_EQ(pc.triggerSlope, 0);
  EXPECT_EQ(pc.refSource, 2);
  EXPECT_EQ(pc.durationMode, 1);
  EXPECT_EQ(pc.histBins, 64);
  EXPECT_EQ(pc.graphColour, 0x102030);
  EXPECT_EQ(pc.autoTrigger, 1);
  EXPECT_EQ(pc.cycleMode, 1);
  EXPECT_EQ(pc.duration2, 4e-8);
  // The start-up's own values: the levels of the last acquisition win,
  // synchronisation is off, N one block while dt and T keep the file's.
  EXPECT_EQ(pc.level1, 0.25);
  EXPECT_EQ(pc.level2, -0.125);
  EXPECT_EQ(pc.syncOn, 0);
  EXPECT_EQ(pc.axes[0].N, 1024);
  EXPECT_EQ(pc.axes[0].dt, 8e-10);
  EXPECT_EQ(pc.axes[0].T, 1.6384e-6);
  // The control panel shows them.
  int autoTrig = 0, cycle = 0;
  ui::getCtrlVal(g->armPanel, gp_uir::ARM_AUTOTRIG, autoTrig);
  ui::getCtrlVal(g->armPanel, gp_uir::ARM_AUTO, cycle);
  EXPECT_EQ(autoTrig, 1);
  EXPECT_EQ(cycle, 1);

  // At the fastest step the filter and interpolation follow the utilities
  // menu's check marks, whatever the file says.
  int filterMark = 0, interpMark = 0;
  ui::getMenuBarAttribute(g->mainMenuBar, gp_uir::MENU_INSTR_FLTR, ui::ATTR_CHECKED, filterMark);
  ui::getMenuBarAttribute(g->mainMenuBar, gp_uir::MENU_INSTR_ITP, ui::ATTR_CHECKED, interpMark);
  for (int flag : {0, 1}) {
    PanelConfig fast = changedBlock();
    fast.axes[0].dt = 4e-10;
    fast.axes[0].T = 4.096e-7;
    fast.filterOn = fast.interpOn = flag;
    util::writeFileAtomic(dir / "fast.cfg", bytesOf(imageOf(fast)));
    load(dir / "fast.cfg");
    EXPECT_EQ(pc.filterOn, filterMark ? 1 : 0) << flag;
    EXPECT_EQ(pc.interpOn, interpMark ? 1 : 0) << flag;
  }

  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].defaultFile, "*.cfg");
  EXPECT_EQ(asked[0].filter, "*.cfg");
  EXPECT_FALSE(asked[0].save);
  EXPECT_EQ(fs::path(asked[0].defaultDir), fs::path(lastDir));
  EXPECT_EQ(g->lastDir, lastDir) << "the last directory stays";
}

TEST_F(MainMenu, ASavedFileIsTheBlockAndLoadsBackToTheSameSettings) {
  const std::string lastDir = g->lastDir;
  g->config = changedBlock();
  const Image before = imageOf(g->config);
  save(dir / "out.cfg");
  EXPECT_EQ(util::readFile(dir / "out.cfg"), bytesOf(before));
  EXPECT_EQ(g->lastDir, lastDir);

  PanelConfig other{};
  pcInitAxes(other);
  g->config = other;
  load(dir / "out.cfg");
  // Every setting the start-up does not set anew comes back.
  PanelConfig want = changedBlock();
  want.level1 = want.level1Applied;
  want.level2 = want.level2Applied;
  const PanelConfig& pc = g->config;
  EXPECT_EQ(pc.triggerMaster, want.triggerMaster);
  EXPECT_EQ(pc.refMaster, want.refMaster);
  EXPECT_EQ(pc.triggerEvent, want.triggerEvent);
  EXPECT_EQ(pc.level1, want.level1);
  EXPECT_EQ(pc.duration1, want.duration1);
  EXPECT_EQ(pc.fftReference, want.fftReference);
  EXPECT_EQ(pc.graphColour, want.graphColour);
  EXPECT_EQ(pc.syncOn, 0);
  EXPECT_EQ(pc.axes[0].T, want.axes[0].T);
  // And a file saved now is the block as it stands.
  save(dir / "again.cfg");
  EXPECT_EQ(util::readFile(dir / "again.cfg"), bytesOf(imageOf(g->config)));
}

// Files that are refused whole: the message, and the block byte for byte as
// it was.
TEST_F(MainMenu, ARefusedFileChangesNothing) {
  struct Case {
    const char* what;
    std::function<void(PanelConfig&)> edit;
  };
  const Case refused[] = {
      {"trigger source 4", [](PanelConfig& p) { p.triggerSource = 4; }},
      {"trigger slope 2", [](PanelConfig& p) { p.triggerSlope = 2; }},
      {"reference source -1", [](PanelConfig& p) { p.refSource = -1; }},
      {"trigger event 6", [](PanelConfig& p) { p.triggerEvent = 6; }},
      {"duration mode 3", [](PanelConfig& p) { p.durationMode = 3; }},
      {"test mode 2", [](PanelConfig& p) { p.testMode = 2; }},
      {"automatic trigger 2", [](PanelConfig& p) { p.autoTrigger = 2; }},
      {"continuous mode -1", [](PanelConfig& p) { p.cycleMode = -1; }},
      {"trigger master past the one device row", [](PanelConfig& p) { p.triggerMaster = 2; }},
      {"reference master -1", [](PanelConfig& p) { p.refMaster = -1; }},
      {"dt off the table", [](PanelConfig& p) { p.axes[0].dt = 5e-10; }},
      {"dt between two entries", [](PanelConfig& p) { p.axes[0].dt = 9.6e-9; }},
      {"dt past the table", [](PanelConfig& p) { p.axes[0].dt = 65531 * 6.4e-9; }},
      {"dt NaN", [](PanelConfig& p) { p.axes[0].dt = kMenuNaN; }},
      {"level2 infinite", [](PanelConfig& p) { p.level2 = kMenuInf; }},
      {"level1Applied NaN", [](PanelConfig& p) { p.level1Applied = kMenuNaN; }},
      {"duration1 NaN", [](PanelConfig& p) { p.duration1 = kMenuNaN; }},
      {"T NaN", [](PanelConfig& p) { p.axes[0].T = kMenuNaN; }},
      {"T of 1023 steps", [](PanelConfig& p) { p.axes[0].T = 1023 * 8e-10; }},
      {"pretrigger infinite", [](PanelConfig& p) { p.axes[0].pretrigger = -kMenuInf; }},
  };
  const Image start = imageOf(g->config);
  int n = 0;
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    PanelConfig pc = changedBlock();
    c.edit(pc);
    const fs::path path = dir / ("bad" + std::to_string(++n) + ".cfg");
    util::writeFileAtomic(path, bytesOf(imageOf(pc)));
    load(path, "Ошибка открытия конфигурации панели");
    EXPECT_EQ(bytesOf(imageOf(g->config)), bytesOf(start));
    EXPECT_EQ(op.pendingPopups(), 0u);
  }

  // Files that hold no whole block, or cannot be read.
  const std::string whole = bytesOf(imageOf(changedBlock()));
  util::writeFileAtomic(dir / "short.cfg", whole.substr(0, 100));
  util::writeFileAtomic(dir / "one-short.cfg", whole.substr(0, 295));
  util::writeFileAtomic(dir / "empty.cfg", "");
  fs::create_directory(dir / "folder.cfg");
  for (const char* name : {"short.cfg", "one-short.cfg", "empty.cfg", "folder.cfg"}) {
    SCOPED_TRACE(name);
    load(dir / name, "Ошибка открытия конфигурации панели");
    EXPECT_EQ(bytesOf(imageOf(g->config)), bytesOf(start));
  }

  // A path without ".cfg" is not read, and nothing is said.
  util::writeFileAtomic(dir / "set.txt", whole);
  load(dir / "set.txt");
  EXPECT_EQ(bytesOf(imageOf(g->config)), bytesOf(start));
  // Cancelled: nothing.
  op.expectFile("Открыть конфигурацию панели", std::nullopt);
  ASSERT_TRUE(pick(gp_uir::MENU_FILE_OPEN));
  EXPECT_EQ(bytesOf(imageOf(g->config)), bytesOf(start));
}

TEST_F(MainMenu, AcceptedFilesOfOtherShapes) {
  const std::string whole = bytesOf(imageOf(changedBlock()));
  struct Case {
    const char* what;
    const char* name;
    std::string bytes;
    std::function<void(PanelConfig&)> edit;
  };
  PanelConfig nearStep = changedBlock();
  nearStep.axes[0].dt = 8e-10 * (1 + 5e-10);
  nearStep.axes[0].T = 2048 * 8e-10;
  PanelConfig format = changedBlock();
  format.sampleFormat = 3;
  const Case cases[] = {
      // The block is the first 296 bytes of a longer file.
      {"a longer file", "long.cfg", whole + std::string(500, '\xEE'), nullptr},
      // ".cfg" anywhere in the path will do.
      {"a.cfg.txt", "a.cfg.txt", whole, nullptr},
      // A step within a billionth of an entry is that entry.
      {"a step near an entry", "near.cfg", bytesOf(imageOf(nearStep)), nullptr},
      // The format of the temporary sample files has one value.
      {"another sample format", "format.cfg", bytesOf(imageOf(format)), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PanelConfig other{};
    pcInitAxes(other);
    g->config = other;
    util::writeFileAtomic(dir / c.name, c.bytes);
    load(dir / c.name);
    EXPECT_EQ(g->config.triggerSource, 2);
    EXPECT_EQ(g->config.histBins, 64);
    EXPECT_EQ(g->config.sampleFormat, 0);
    EXPECT_EQ(g->config.axes[0].dt, 8e-10);
  }
}

TEST_F(MainMenu, SavingRefusesANameWithoutCfgAndNeverLeavesAHalfFile) {
  util::writeFileAtomic(dir / "notes.txt", "keep me");
  save(dir / "notes.txt", "Ошибка сохранения конфигурации панели");
  EXPECT_EQ(util::readFile(dir / "notes.txt"), "keep me");
  save(dir / "new.txt", "Ошибка сохранения конфигурации панели");
  EXPECT_FALSE(fs::exists(dir / "new.txt"));

  // The old file stays whole when the new one cannot be written out.
  std::string old(kPanelConfigSize, '\0');
  for (std::size_t i = 0; i < old.size(); ++i) old[i] = char(0x5A ^ i);
  util::writeFileAtomic(dir / "old.cfg", old);
  g->config = changedBlock();
  {
    FileSizeLimit limit(100);
    save(dir / "old.cfg", "Ошибка сохранения конфигурации панели");
  }
  EXPECT_EQ(util::readFile(dir / "old.cfg"), old);
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();

  // Cancelled: nothing written.
  op.expectFile("Сохранить конфигурацию панели", std::nullopt);
  ASSERT_TRUE(pick(gp_uir::MENU_FILE_SAVE));
  EXPECT_EQ(util::readFile(dir / "old.cfg"), old);
}

TEST_F(MainMenu, EnglishTitlesAndMessages) {
  g->language = 1;
  op.expectFile("Open panel configuration", dir / "x.cfg");
  util::writeFileAtomic(dir / "x.cfg", "short");
  op.expectMessage("Error opening panel configuration");
  ASSERT_TRUE(pick(gp_uir::MENU_FILE_OPEN));
  op.expectFile("Save panel configuration", dir / "x.txt");
  op.expectMessage("Error saving panel configuration to the file");
  ASSERT_TRUE(pick(gp_uir::MENU_FILE_SAVE));
}

// ---- printing, leaving, the data type ----

TEST_F(MainMenu, ThePrintItemsPrintTheirWindows) {
  ::setenv("KIVO_PRINT", (dir / "no-such-printer").c_str(), 1);
  const struct {
    int item;
    int panel;
  } items[] = {{gp_uir::MENU_SUBMENU_OSC, g->graphs[GRAPH_TIME].gpPanel},
               {gp_uir::MENU_SUBMENU_FFT, g->graphs[GRAPH_SPECTRUM].gpPanel},
               {gp_uir::MENU_SUBMENU_GST, g->graphs[GRAPH_HISTOGRAM].gpPanel},
               {gp_uir::MENU_SUBMENU_MSR, g->msrPanel},
               {gp_uir::MENU_SUBMENU_IMP, g->impPanel}};
  for (const auto& it : items) {
    SCOPED_TRACE(it.item);
    ASSERT_GT(it.panel, 0);
    // The window was drawn (an undrawable one says so): only the command
    // could not start.
    op.expectMessage("Не удалось запустить печать");
    ASSERT_TRUE(pick(it.item));
    EXPECT_EQ(op.pendingPopups(), 0u);
  }
  ::unsetenv("KIVO_PRINT");
}

TEST_F(MainMenu, LeavingAsksFirstAndTheDataTypesDoNothing) {
  op.expectEscape("Завершить работу?");
  ASSERT_TRUE(pick(gp_uir::MENU_FILE_CLOSE));
  EXPECT_EQ(g->quitRequest, 0) << "declined: the panel stays";

  const Image before = imageOf(g->config);
  for (int item : {gp_uir::MENU_SUBMENU_3_R64, gp_uir::MENU_SUBMENU_3_R32, gp_uir::MENU_SUBMENU_3_I16}) {
    ASSERT_TRUE(pick(item));
    EXPECT_EQ(bytesOf(imageOf(g->config)), bytesOf(before));
  }
  EXPECT_EQ(op.pendingPopups(), 0u);

  op.expectEnter("Завершить работу?");
  ASSERT_TRUE(pick(gp_uir::MENU_FILE_CLOSE));
  EXPECT_EQ(g->quitRequest, 1);
}

// ---- the language items ----

class MainMenuLanguage : public MainMenu {
 protected:
  fs::path file() const { return dir / "config" / "kivo" / "language.ini"; }
  // The stored choice; -1 without one.
  int stored() const {
    ini::IniText ini;
    int v = -1;
    if (ini.readFromFile(file()) != ini::kOk || ini.getInt("DEFINES", "Language", v) != 1) return -1;
    return v;
  }
  int checked(int item) const {
    int on = 0;
    ui::getMenuBarAttribute(g->mainMenuBar, item, ui::ATTR_CHECKED, on);
    return on;
  }
};

TEST_F(MainMenuLanguage, AChoiceIsStoredForTheNextStart) {
  ASSERT_EQ(g->language, 0);
  // Russian in a Russian panel: stored, nothing said.
  ASSERT_TRUE(pick(gp_uir::MENU_SUBMENU_4_RUS));
  EXPECT_EQ(stored(), 0);
  EXPECT_EQ(op.pendingPopups(), 0u);

  op.expectMessage("Смена языка произойдет при следующем запуске панели");
  ASSERT_TRUE(pick(gp_uir::MENU_SUBMENU_4_ENG));
  EXPECT_EQ(stored(), 1);
  EXPECT_EQ(g->language, 0) << "the texts stay Russian until the next start";
  EXPECT_EQ(checked(gp_uir::MENU_SUBMENU_4_RUS), 1);
  EXPECT_EQ(checked(gp_uir::MENU_SUBMENU_4_ENG), 0);
  const std::string written = util::readFile(file()).value_or("");
  EXPECT_NE(written.find("[DEFINES]"), std::string::npos);

  // The next start reads it.
  Globals* next = NewGlobals();
  made.push_back(next);
  EXPECT_EQ(iniLoadfile(next, file()), 0);
  EXPECT_EQ(next->language, 1);
}

TEST_F(MainMenuLanguage, MalformedMissingAndUnwritableChoiceFiles) {
  // A malformed file is replaced by the choice.
  fs::create_directories(file().parent_path());
  util::writeFileAtomic(file(), "Language = English\n\x01\x02");
  op.expectMessage("Смена языка произойдет при следующем запуске панели");
  ASSERT_TRUE(pick(gp_uir::MENU_SUBMENU_4_ENG));
  EXPECT_EQ(stored(), 1);

  // A missing file and folder are made.
  fs::remove_all(dir / "config");
  ASSERT_TRUE(pick(gp_uir::MENU_SUBMENU_4_RUS));
  EXPECT_EQ(stored(), 0);

  // A write that fails keeps the stored choice byte for byte, tells the
  // operator, and claims no change.
  const std::string kept = util::readFile(file()).value_or("");
  {
    FileSizeLimit limit(4);
    op.expectMessage("Ошибка файла конфигурации " + file().string());
    ASSERT_TRUE(pick(gp_uir::MENU_SUBMENU_4_ENG));
  }
  EXPECT_EQ(util::readFile(file()), kept);
  EXPECT_EQ(g->nextLanguage, 0);
  EXPECT_EQ(op.pendingPopups(), 0u);

  // A folder that cannot be made: a file stands in its place.
  fs::remove_all(dir / "config");
  fs::create_directories(dir / "config");
  util::writeFileAtomic(dir / "config" / "kivo", "not a folder");
  op.expectMessage("Ошибка файла конфигурации " + file().string());
  ASSERT_TRUE(pick(gp_uir::MENU_SUBMENU_4_ENG));
  EXPECT_EQ(util::readFile(dir / "config" / "kivo"), "not a folder");
}

}  // namespace
