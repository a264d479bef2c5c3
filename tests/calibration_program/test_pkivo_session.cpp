// A whole service session through the real program, as a service engineer
// goes through it at the test stand: the module is found, every check runs
// with the cables plugged as asked, the memory test runs over a range, each
// calibration page runs in order (the voltmeter readings typed in), the
// calibration is written into the module, and a second process reads it
// back.  The stand comes from a stand file, the module's memory lives in its
// state file, and the operator follows session/operator.txt.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "calibration_block.h"
#include "pkivo_process.h"
#include "sim/physics.h"
#include "sim/stand.h"
#include "util/text.h"

namespace {

constexpr std::uint32_t kSeed = 77;  // as session/stand.ini says

const std::map<std::string, std::string> kStandEnv = {
    {"KIVO_STAND", "stand.ini"}, {"KIVO_BENCH", "bench.txt"}, {"KIVO_VOLTMETER", "volt.txt"}};

std::string source(const std::string& name) {
  return util::readFile(std::filesystem::path(KIVO_SESSION_DIR) / name).value_or("");
}

class Session : public PkivoProcess {
 protected:
  void SetUp() override {
    PkivoProcess::SetUp();
    write("vux.ini", util::readFile(KIVO_DEFAULT_VUX_INI).value_or(""));
    write("stand.ini", source("stand.ini"));
  }

  // The module's memory as the state file beside the stand file holds it.
  bool moduleMemory(CalibrationBlock& b) {
    const std::string state = read("stand.ini.nvm");
    const auto key = state.find("Position2");
    if (key == std::string::npos) return false;
    const auto hex = state.find_first_not_of(" =", key + 9);
    if (hex == std::string::npos || state.size() < hex + 2 * sizeof b) return false;
    auto* bytes = reinterpret_cast<unsigned char*>(&b);
    for (std::size_t i = 0; i < sizeof b; ++i) bytes[i] = std::uint8_t(std::stoul(state.substr(hex + 2 * i, 2), nullptr, 16));
    return true;
  }

  static std::string g(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
  }
};

TEST_F(Session, CalibratesTheModuleAndTheNextProcessReadsTheBlockBack) {
  ASSERT_EQ(run(source("operator.txt"), kStandEnv), 0) << read("transcript.txt");

  // Every check passed, each procedure wrote its title, nothing failed.
  const std::string protocol = util::cp1251ToUtf8(read("vux.log"));
  for (const char* line : {"*** \"Самоконтроль\" - НОРМА", "*** \"Тест \"ОК отключен  1\"\" - НОРМА",
                           "*** \"Тест \"ОК отключен  2\"\" - НОРМА", "*** \"Тест \"ОК отключен  3\"\" - НОРМА",
                           "*** \"Тесты \"Проверка ОЗУ\"\" - НОРМА", "*** \"Проверка КИВО\" - НОРМА",
                           "Калибровка Смещение нуля.", "Калибровка нуля и диапазона АЦП.",
                           "Калибровка смещения; диапазон 1 В.", "Калибровка усиления; диапазон 2.5 В."})
    EXPECT_NE(protocol.find(line), std::string::npos) << line;
  EXPECT_EQ(protocol.find("НЕ НОРМА"), std::string::npos);
  EXPECT_EQ(protocol.find("прерван"), std::string::npos);
  EXPECT_NE(read("stand.txt").find("open 0\n"), std::string::npos) << "every session closed at exit";

  // What the module's memory holds now cancels the unit's hidden errors.
  CalibrationBlock b{};
  ASSERT_TRUE(moduleMemory(b)) << read("stand.ini.nvm");
  const sim::UnitTruth t = sim::unitTruth(kSeed);
  for (int slot = 0; slot < 2; ++slot) {
    EXPECT_NEAR(b.gnptZero[slot], t.gnptZero(slot), 0.5) << slot;
    EXPECT_NEAR(b.gnptKPlus[slot], t.gnptKPlus(slot), 1e-4) << slot;
    EXPECT_NEAR(b.gnptKMinus[slot], t.gnptKMinus(slot), 1e-4) << slot;
  }
  const double zeroTol[2] = {0.0012, 0.0004};
  for (int c = 0; c < 2; ++c)
    for (int l = 0; l < 2; ++l)
      for (int f = 0; f < 2; ++f)
        EXPECT_LT(std::fabs(b.zeroOfs[0][c][l][f] - t.zeroCode(0, c, l, f)), zeroTol[l] / t.zeroStep[c][l]) << c << l << f;
  for (int r = 1; r <= 2; ++r) {
    EXPECT_EQ(b.gipfDacS[r], std::uint16_t(std::ceil(t.gipfOffsetCode(r)))) << r;
    EXPECT_NEAR(b.gipfDacGn[r], t.gipfGainCode(r, b.gipfDacS[r]), 2.0) << r;
  }
  EXPECT_NEAR(b.gipfKd[0], t.kdValue(), 0.2);
  const int levels[3] = {2, 2, 1};
  for (int src = 0; src < 3; ++src)
    for (int lv = 0; lv < levels[src]; ++lv)
      for (int d = 0; d < 2; ++d)
        EXPECT_EQ(b.trigNp[d][src][lv][0], unsigned(std::floor(t.trigCode(d, src, lv, 0.0)))) << src << lv << d;
  CalibrationBlock nominal{};
  std::memcpy(&nominal, sim::nominalRpzu().bytes.data(), sizeof nominal);
  EXPECT_NE(std::memcmp(b.adcReg, nominal.adcReg, sizeof b.adcReg), 0) << "the ADC words were found and kept";

  // A second process on the same stand: "Чтение РПЗУ" shows the block on the
  // pages, and writing it back leaves the module's memory byte for byte as
  // the first process wrote it.
  const std::string written = read("stand.ini.nvm");
  const std::string second = "menu MNU MNU_Calibr\n"
                             "edit CALIBR kREAD 1\n"
                             "check TBL5 kD2 = " + g(b.gnptKPlus[0]) + "\n"
                             "choose CALIBR TAB 1\n"
                             "check TBL1 kNUM11 = " + std::to_string(b.zeroOfs[0][0][0][0]) + "\n"
                             "choose CALIBR TAB 2\n"
                             "check TBL2 kNUM38 = " + std::to_string(b.adcReg[kAdcRangeB][1][0][1]) + "\n"
                             "choose CALIBR TAB 6\n"
                             "check TBL7 kNP1 = " + std::to_string(b.trigNp[0][0][0][0]) + "\n"
                             "edit CALIBR kWRITE 1\n"
                             "press CALIBR CLOSE\n"
                             "press MP QUITBUTTON\n";
  ASSERT_EQ(run(second, kStandEnv), 0) << read("transcript.txt");
  EXPECT_EQ(read("stand.ini.nvm"), written);
}

// The same session in real widgets (offscreen): a picture of every window
// it opens goes into the build tree, for the README and for a person to
// look at.
TEST_F(Session, PicturesEveryWindowTheSessionOpens) {
  const std::filesystem::path pictures = std::filesystem::path(PKIVO_PNG_DIR) / "session";
  std::filesystem::remove_all(pictures);
  std::filesystem::create_directories(pictures);
  auto env = kStandEnv;
  env["KIVO_PICTURES"] = pictures.string();
  env["QT_QPA_PLATFORM"] = "offscreen";
  ASSERT_EQ(run(source("operator.txt"), env), 0) << read("transcript.txt");
  std::set<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(pictures)) {
    found.insert(e.path().filename().string());
    EXPECT_GT(std::filesystem::file_size(e.path()), 1000u) << e.path();
  }
  for (const char* name : {"P_kivo_MP.png", "P_kivo_MP_CALIBR.png", "P_kivo_SELP.png", "P_kivo_INFOP.png", "P_kivo_CFGP.png",
                           "P_kivo_CALIBR_TBL5.png", "P_kivo_CALIBR_TBL1.png", "P_kivo_CALIBR_TBL2.png",
                           "P_kivo_CALIBR_TBL3.png", "P_kivo_CALIBR_TBL4.png", "P_kivo_CALIBR_TBL6.png",
                           "P_kivo_CALIBR_TBL7.png"})
    EXPECT_TRUE(found.count(name)) << name;
}

}  // namespace
