// The bench and the voltmeter in files, as a program in its own process
// meets them: what the operator plugs in reaches the module at its next
// driver call, and the voltmeter shows the calibration output while the
// generator is on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "drivers/kivodrv.h"
#include "drivers/nestdrv.h"
#include "sim/physics.h"
#include "stand_fixture.h"
#include "util/files.h"

namespace {

class BenchFiles : public StandTest {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("bench_files_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    setenv("KIVO_BENCH", (dir / "bench.txt").c_str(), 1);
    setenv("KIVO_VOLTMETER", (dir / "volt.txt").c_str(), 1);
    install(sim::defaultStand());
    ViSession cs = VI_NULL;
    ASSERT_EQ(nestdrv_init("VXI0::1::INSTR", 1, 1, &cs), VI_SUCCESS);
    ASSERT_EQ(kivodrv_init("VXI0::1::INSTR", 1, 1, &s), VI_SUCCESS);
    ASSERT_EQ(kivodrv_connect(s, cs, 2, 1, 1), VI_SUCCESS);
  }
  void TearDown() override {
    unsetenv("KIVO_BENCH");
    unsetenv("KIVO_VOLTMETER");
    std::filesystem::remove_all(dir);
    StandTest::TearDown();
  }
  void plug(const std::string& words) { ASSERT_TRUE(util::writeFileAtomic(dir / "bench.txt", words)); }
  // Any driver call reads a changed bench file first.
  void touchModule() {
    ViChar text[256];
    kivodrv_error_message(s, VI_SUCCESS, text);
  }
  const sim::Module& module() { return st().resources[0].position(2).module; }

  std::filesystem::path dir;
  ViSession s = VI_NULL;
};

TEST_F(BenchFiles, WhatIsPluggedInReachesTheModuleAtItsNextCall) {
  struct Case {
    const char* words;
    int wiring;
    sim::RfDevice device;
    bool attenuator, kalibrToSv;
  };
  const Case cases[] = {
      {"cables2", 2, sim::RfDevice::None, false, false},
      {"inphase\nattenuator", 0, sim::RfDevice::InPhase, true, false},
      {"quadrature cables3", 3, sim::RfDevice::Quadrature, false, false},
      {"kalibr-sv", 0, sim::RfDevice::None, false, true},
      {"", 0, sim::RfDevice::None, false, false},
  };
  for (const Case& c : cases) {
    plug(c.words);
    touchModule();
    EXPECT_EQ(module().wiring, c.wiring) << c.words;
    const sim::Bench& b = sim::measuring().bench;
    EXPECT_EQ(b.device, c.device) << c.words;
    EXPECT_EQ(b.attenuator, c.attenuator) << c.words;
    EXPECT_EQ(b.kalibrToSv, c.kalibrToSv) << c.words;
  }
  // A word the stand does not know changes nothing.
  plug("cables1");
  touchModule();
  plug("cables1 oscilloscope");
  touchModule();
  EXPECT_EQ(module().wiring, 1);
}

TEST_F(BenchFiles, SourcesArePluggedInByTheirWords) {
  using sim::Source;
  using sim::SourceForm;
  plug("source1=sine,0.5,1e6 cables1\nsourceext=Square,0.2,2e5,0.1,45,0.25");
  touchModule();
  EXPECT_EQ(module().sources, (sim::Sources{Source{SourceForm::Sine, 0.5, 1e6},
                                            Source{},
                                            Source{SourceForm::Square, 0.2, 2e5, 0.1, 45, 0.25}}));
  EXPECT_EQ(module().wiring, 1);
  // A source with a bad value keeps what was plugged, with the reason.
  for (const char* bad : {"source2=sine,1", "source2=triangle,1,0", "source2=pulse,1,1e3,0,0,-0.1"}) {
    ::testing::internal::CaptureStderr();
    plug(std::string("source2=dc,1,0 ") + bad);
    touchModule();
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(bad), std::string::npos) << message;
    EXPECT_EQ(module().sources[1], Source{}) << bad;
  }
  // A file that names no source unplugs them all.
  plug("source2=dc,1,0");
  touchModule();
  EXPECT_EQ(module().sources[1], (Source{SourceForm::Dc, 1, 0}));
  plug("cables2");
  touchModule();
  EXPECT_EQ(module().sources, sim::Sources{});
}

TEST_F(BenchFiles, TheVoltmeterShowsTheOutputWhileTheGeneratorIsOn) {
  const auto volt = dir / "volt.txt";
  const double values[3] = {2600, 2600, 2600};
  ASSERT_EQ(kivodrv_setGenerator(s, 2, 1, 1, 3, values, 0.001), VI_SUCCESS);
  ASSERT_TRUE(std::filesystem::exists(volt));
  EXPECT_DOUBLE_EQ(std::stod(util::readFile(volt).value_or("nan")), sim::kalibrVolts());
  EXPECT_NE(sim::kalibrVolts(), 0.0);
  ASSERT_EQ(kivodrv_offGenerator(s), VI_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(volt));
}

}  // namespace
