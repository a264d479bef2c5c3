/*
 * Tests the stand description format: a Stand is turned into INI text and back (standText and
 * readStandText, or writeStandFile and readStandFile), and values that would not read back the
 * same are refused. Malformed text is refused with a message that names the key and the reason.
 * loadStandFile falls back to an empty stand, with a message on stderr. resetStand picks the stand
 * on first use, from the file the environment variable names or else the default stand. The
 * TempDir fixture gives each process its own directory, writes test files as CP1251 from UTF-8
 * literals, and clears the variable after each test.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "drivers/drv_status.h"
#include "sim/stand_file.h"
#include "stand_fixture.h"
#include "util/files.h"
#include "util/text.h"

namespace fs = std::filesystem;

namespace {

// A stand that uses every part of the format.
sim::Stand fullStand() {
  sim::Stand s;
  // Both session bases differ from the default, so the round trip must carry them.
  s.sessionBase = 100;
  s.moduleSessionBase = 400;
  // putModule returns the carrier, so calls chain. Position 4 gets type 0x12, which is not a КИВО
  // module, so it takes no module fields.
  sim::Resource& c = s.addCarrier("VXI0::1::INSTR").putModule(2).putModule(4, 0x12);
  // Cyrillic text checks the CP1251 round trip of names and reports.
  c.name = "Носитель 1";
  c.revision = "3.1";
  sim::Module& m = c.position(2).module;
  m.id = "КИВО-0042";
  m.revision = "2.7";
  m.selfTestStatus = DRV_ERROR_SELF_TEST_FAILED;
  m.selfTestReport = "Ошибка канала 1";
  m.registers = {{10, 0x0300}, {0x20, 0xFFFF}};
  m.wiring = 3;
  // Fields in file order: channel, address, bit number (0 to 15) and stuck value. The second entry
  // uses the largest 32-bit address and the top bit.
  m.stuckBits = {{1, 0x802, 3, false}, {2, 0xFFFFFFFF, 15, true}};
  m.aliases = {{2, 0x100, 0x10100}};
  // A size other than the default, so RpzuSize must be written out.
  m.rpzuSize = 1000;
  // The third slot is the one the file calls SourceExt. The first uses every field, including
  // phase and duty.
  m.sources = {sim::Source{sim::SourceForm::Sine, 0.5, 1e6, 0.1, 90, 0.5},
               sim::Source{sim::SourceForm::Square, 0.2, 3e5, 0, 0, 0.25},
               sim::Source{sim::SourceForm::Dc, -0.3, 0}};
  // A large multiple of 16, within the depth range the parser accepts.
  m.depth = 1 << 20;
  sim::Resource& g = s.addResource("GPIB-VXI0::9::INSTR");
  g.manfId = 0xE76;
  g.modelCode = 0x0ABC;
  g.openFails = true;
  sim::Resource& t = s.addResource("TCPIP0::10.0.0.5::INSTR");
  t.identity = "SIM,GEN-1,7,1.0";
  t.lockGranted = false;
  s.addResource("USB0::0x1234::0x5678::SN1::INSTR").identity = "";
  // The interface type differs from what the descriptor prefix implies, so the file must record it
  // explicitly.
  s.addResource("ASRL1::INSTR").interfaceType = VI_INTF_TCPIP;
  s.failOn("viOpen", 2, VI_ERROR_RSRC_NFOUND);
  // kEveryCall with a raw status that has no name, so the status has to be written as a number.
  s.failOn("viOpen", sim::kEveryCall, static_cast<ViStatus>(0xBFFC0999u));
  // A warning status, not an error, must also survive as a fault.
  s.failOn("kivodrv_connect", 1, VI_INSTR_WARNING_OFFSET + 1);
  return s;
}

class TempDir : public StandTest {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kivo_sim_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    unsetenv(sim::kStandEnv);
    StandTest::TearDown();
  }
  fs::path file(const std::string& name, const std::string& utf8Text) {
    const fs::path p = dir_ / name;
    // Test texts are UTF-8 literals. They are converted so that the file holds the same CP1251
    // bytes the reader expects.
    EXPECT_TRUE(util::writeFileAtomic(p, util::utf8ToCp1251(utf8Text)));
    return p;
  }
  fs::path dir_;
};

using StandFile = TempDir;

TEST_F(StandFile, RoundTrip) {
  const sim::Stand original = fullStand();
  std::string error;
  const auto text = sim::standText(original, &error);
  ASSERT_TRUE(text) << error;
  const auto back = sim::readStandText(*text, &error);
  ASSERT_TRUE(back) << error << "\n" << *text;
  // Compared with == so that every field of the stand takes part, including faults and sources.
  EXPECT_TRUE(*back == original) << *text;

  const fs::path p = dir_ / "stand.ini";
  ASSERT_TRUE(sim::writeStandFile(original, p, &error)) << error;
  const auto fromFile = sim::readStandFile(p, &error);
  ASSERT_TRUE(fromFile) << error;
  EXPECT_TRUE(*fromFile == original);
  // Its modules' memory lives beside it.
  EXPECT_EQ(fromFile->stateFile, dir_ / "stand.ini.nvm");
}

TEST_F(StandFile, ValuesThatWouldNotReadBackAreRefused) {
  sim::Stand s;
  // A line break cannot fit in a one-line INI value, and the error names the key.
  s.addResource("TCPIP0::10.0.0.5::INSTR").identity = "FIRST\nSECOND";
  std::string error;
  EXPECT_FALSE(sim::standText(s, &error));
  EXPECT_NE(error.find("Identity"), std::string::npos) << error;
  // Leading spaces would be trimmed on reading, so they are refused too; the error pointer is
  // optional.
  s.resources[0].identity = " padded";
  EXPECT_FALSE(sim::standText(s));
}

TEST_F(StandFile, ReadsAHandWrittenFile) {
  // Exercises the lenient parts of reading: lower-case sections and keys, spaces around '=', ';'
  // comments, "YES", a decimal position type, hex register values, and tabs or mixed case in a
  // source.
  const auto s = sim::readStandText(util::utf8ToCp1251(
      "; a stand for a manual run\r\n"
      "[vxi0::1::instr]\r\n"
      "carrier = YES\r\n"
      "position2 = 57\r\n"
      "Position2.Reg10 = 0x100\r\n"
      "Position2.Wiring = 2\r\n"
      "Position2.StuckBit = 1, 0x802, 3, 0; 2, 16, 15, 1\r\n"
      "Position2.Alias = 1, 0x100, 0x200\r\n"
      "Position2.SourceExt = PULSE  1\t1e3 0 0 0.1\r\n"
      "Position2.Depth = 65536\r\n"
      "Position3 = empty\r\n"
      "[TCPIP0::10.0.0.5::INSTR]\r\n"
      "Identity = SIM,GEN-1,7,1.0\r\n"
      "[Faults]\r\n"
      "nestdrv_m_type_q = 3, VI_ERROR_IO; 4, -1073807339\r\n"));
  ASSERT_TRUE(s);
  ASSERT_EQ(s->resources.size(), 2u);
  const sim::Resource& c = s->resources[0];
  EXPECT_EQ(c.interfaceType, VI_INTF_VXI);
  // Keys the file omits take the carrier defaults.
  EXPECT_EQ(c.manfId, sim::kMakerId);  // a carrier's defaults
  EXPECT_EQ(c.modelCode, sim::kCarrierModelCode);
  EXPECT_TRUE(c.position(2).present);
  EXPECT_EQ(c.position(2).type, sim::kKivoType);
  EXPECT_EQ(c.position(2).module.registers.at(10), 0x100);
  EXPECT_EQ(c.position(2).module.wiring, 2);
  EXPECT_EQ(c.position(2).module.stuckBits,
            (std::vector<sim::StuckBit>{{1, 0x802, 3, false}, {2, 16, 15, true}}));
  EXPECT_EQ(c.position(2).module.aliases,
            (std::vector<sim::MemoryAlias>{{1, 0x100, 0x200}}));
  EXPECT_EQ(c.position(2).module.sources[2],
            (sim::Source{sim::SourceForm::Pulse, 1, 1e3, 0, 0, 0.1}));
  // Source slots that are not given stay at their default, a None source.
  EXPECT_EQ(c.position(2).module.sources[0], sim::Source{});
  EXPECT_EQ(c.position(2).module.depth, 65536);
  EXPECT_FALSE(c.position(3).present);
  EXPECT_EQ(s->resources[1].interfaceType, VI_INTF_TCPIP);
  EXPECT_EQ(s->sessionBase, sim::kDefaultSessionBase);
  // A numeric status reads as the same fault as its named constant; the test expects this number
  // to equal VI_ERROR_TMO.
  EXPECT_EQ(s->faults,
            (std::vector<sim::Fault>{{"nestdrv_m_type_q", 3, VI_ERROR_IO},
                                     {"nestdrv_m_type_q", 4, VI_ERROR_TMO}}));
}

TEST_F(StandFile, MalformedFilesAreRefusedWithTheReason) {
  struct Case {
    const char* text;
    const char* reason;  // part of the message
  };
  // Each case is one malformed text and a substring its error must contain. Parsing stops at the
  // first fault, so each text carries one.
  const Case cases[] = {
      {"[VXI0::1::INSTR\n", "line 1"},
      {"[Foo]\nA = 1\n", "[Foo]: unknown section"},
      {"[VXI0::1::INSTR]\n[vxi0::1::instr]\n", "given twice"},
      {"[VXI0::1::INSTR]\nColour = red\n", "[VXI0::1::INSTR] Colour: unknown key"},
      {"[VXI0::1::INSTR]\nManfId = 1\nmanfid = 2\n", "given twice"},
      {"[VXI0::1::INSTR]\nManfId = 0x10000\n", "ManfId: \"0x10000\""},
      {"[VXI0::1::INSTR]\nModelCode = -1\n", "ModelCode"},
      {"[VXI0::1::INSTR]\nOpenFails = maybe\n", "OpenFails"},
      {"[VXI0::1::INSTR]\nInterface = FireWire\n", "Interface"},
      {"[VXI0::1::INSTR]\nPosition2 = 0x39\n", "belong to carriers"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition5 = 0x39\n", "Position5: unknown key"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2.Id = 7\n", "needs a КИВО module"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition4 = 0x12\nPosition4.Id = 7\n",
       "needs a КИВО module"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 57\nPosition2.Colour = 1\n",
       "unknown key"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 57\nPosition2.SelfTest = bad\n",
       "is no status"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 57\nPosition2.Wiring = 4\n",
       "Wiring: \"4\" is no cable set"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 57\nPosition2.StuckBit = 1, 5, 16, 0\n",
       "\"16\" is no bit number"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 57\nPosition2.StuckBit = 3, 5, 1, 0\n",
       "\"3\" is no channel"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 57\nPosition2.StuckBit = 1, 5, 1, 2\n",
       "\"2\" is no bit value"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 57\nPosition2.StuckBit = 1, 5, 1\n",
       "StuckBit"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 57\nPosition2.Alias = 1, 5, 0x100000000\n",
       "is no word address"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 57\nPosition2.Alias = 1, 5; 1, 6, 7\n",
       "Alias"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 57\nPosition2.RpzuSize = -4\n",
       "is no size"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 57\nPosition2.Reg10 = 1\nPosition2.Reg0xA = 2\n",
       "the register is given twice"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 57\nPosition2.Source1 = saw 1 1\n",
       "Source1: \"saw\" is no source form"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 57\nPosition2.Source2 = sine 1\n",
       "Source2: \"sine 1\" is no source (<form> <amplitude> <frequency>"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 57\nPosition2.SourceExt = sine 1 0\n",
       "SourceExt: \"0\" is no frequency (above 0 Hz)"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 57\nPosition2.Source1 = dc 1 -1\n",
       "\"-1\" is no frequency"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 57\nPosition2.Source1 = sine 1v 1e3\n",
       "\"1v\" is no amplitude"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 57\nPosition2.Source1 = sine 1 1e3 nan\n",
       "\"nan\" is no offset"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 57\nPosition2.Source1 = square 1 1e3 0 0 1.5\n",
       "\"1.5\" is no duty (0 to 1)"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 57\nPosition2.Source1 = square 1 1e3 0 0 0.5 7\n",
       "is no source"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 57\nPosition2.Depth = 1000\n",
       "Depth: \"1000\" is no depth (a multiple of 16"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 57\nPosition2.Depth = 0\n",
       "is no depth"},
      {"[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 57\nPosition2.Depth = 2147483648\n",
       "is no depth"},
      {"[Stand]\nSessionBase = 0\n", "SessionBase"},
      {"[Stand]\nSessionBase = many\n", "SessionBase"},
      {"[Faults]\nviOpen = 2\n", "viOpen"},
      {"[Faults]\nviOpen = 0, VI_ERROR_TMO\n", "call number"},
      {"[Faults]\nviOpen = 1, VI_ERROR_NONSENSE\n", "is no status"},
      {"[Faults]\nviOpen = 1, VI_ERROR_TMO; \n", "viOpen"},
      {"[Faults]\nviOpen = 1, 3000000000\n", "is no status"},
  };
  // The reader gets CP1251 text, as it would from a file, so the Cyrillic in reasons is compared
  // in that encoding too.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(sim::readStandText(util::utf8ToCp1251(c.text), &error))
        << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos)
        << c.text << "\ngot: " << error;
  }
}

TEST_F(StandFile, BadFileGivesAMessageAndAnEmptyStand) {
  const fs::path bad = file("bad.ini", "[VXI0::1::INSTR]\nColour = red\n");
  ::testing::internal::CaptureStderr();
  // A bad file gives an empty stand and a message on stderr instead of failing outright.
  const sim::Stand s = sim::loadStandFile(bad);
  const std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(s.resources.empty());
  EXPECT_NE(message.find(bad.string()), std::string::npos) << message;
  EXPECT_NE(message.find("Colour"), std::string::npos) << message;

  ::testing::internal::CaptureStderr();
  // A missing file takes the same path, with "cannot read" in the message.
  EXPECT_TRUE(sim::loadStandFile(dir_ / "missing.ini").resources.empty());
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot read"),
            std::string::npos);
}

TEST_F(StandFile, FirstUseTakesTheFileTheEnvironmentNames) {
  const fs::path good = file("stand.ini",
                             "[TCPIP0::10.0.0.5::INSTR]\nIdentity = SIM\n");
  setenv(sim::kStandEnv, good.c_str(), 1);
  // The reset only clears the stand; the next st() loads the file the variable names.
  sim::resetStand();
  ASSERT_EQ(st().resources.size(), 1u);
  EXPECT_EQ(st().resources[0].descriptor, "TCPIP0::10.0.0.5::INSTR");
  // The state file is derived from the stand file's path.
  EXPECT_EQ(st().stateFile, sim::stateFileOf(good));

  const fs::path bad = file("bad.ini", "[Nonsense]\n");
  setenv(sim::kStandEnv, bad.c_str(), 1);
  sim::resetStand();
  ::testing::internal::CaptureStderr();
  // Loading happens here, at the first use after the reset, so its message falls inside the
  // capture.
  EXPECT_TRUE(st().resources.empty());
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("bad.ini"),
            std::string::npos);
  // The empty stand works: nothing to find.
  ViSession rm = VI_NULL;
  ViFindList list = VI_NULL;
  char desc[VI_FIND_BUFLEN];
  ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
  // An empty stand still answers a search, with "not found" rather than an error about the stand.
  EXPECT_EQ(viFindRsrc(rm, "?*INSTR", &list, nullptr, desc),
            VI_ERROR_RSRC_NFOUND);
}

TEST_F(StandFile, WithoutAFileTheDefaultStand) {
  unsetenv(sim::kStandEnv);
  sim::resetStand();
  // Without the variable, the stand equals the one built in code, apart from the state file path
  // set on loading.
  EXPECT_TRUE(st() == sim::defaultStand());
  EXPECT_EQ(st().stateFile, sim::kDefaultStateFile);
  // A stand built in code has no state file, so its memory is not saved between runs.
  EXPECT_TRUE(sim::defaultStand().stateFile.empty()) << "a stand built in code keeps its memory in memory";
  ASSERT_EQ(st().resources.size(), 1u);
  const sim::Resource& c = st().resources[0];
  EXPECT_EQ(c.descriptor, "VXI0::1::INSTR");
  EXPECT_EQ(c.interfaceType, VI_INTF_VXI);
  EXPECT_EQ(c.manfId, 0xE76);
  EXPECT_TRUE(c.carrier);
  // Only position 2 holds a module, of type 0x39; every other position is empty, with type 0.
  for (int n = 1; n <= sim::kPositionCount; ++n) {
    EXPECT_EQ(c.position(n).present, n == 2) << n;
    EXPECT_EQ(c.position(n).type, n == 2 ? 0x39 : 0) << n;
  }
}

}  // namespace
