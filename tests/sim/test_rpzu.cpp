// The simulated module's calibration block: the driver's image per session,
// transfers to and from the module's non-volatile memory, the state file
// that keeps that memory between runs, and injected failures.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "drivers/kivodrv.h"
#include "drivers/nestdrv.h"
#include "sim/stand_file.h"
#include "stand_fixture.h"
#include "util/files.h"

namespace fs = std::filesystem;

namespace {

// The carrier that the default stand puts the module on; every session in this file binds to its
// position 2.
constexpr const char* kRpzuCarrier = "VXI0::1::INSTR";

// Every byte different from its neighbours and from the nominal image.
sim::RpzuImage pattern(int seed) {
  // Each byte is (i·7 + seed·31 + 1) cut to 8 bits, so seed 1 gives 0x20, 0x27, 0x2E… and
  // neighbours always differ by 7 modulo 256.
  sim::RpzuImage image;
  for (std::size_t i = 0; i < image.bytes.size(); ++i) image.bytes[i] = std::uint8_t(i * 7 + seed * 31 + 1);
  return image;
}

// Reads a field of type T at a byte offset in host byte order; memcpy avoids unaligned reads, and
// offset + sizeof(T) must stay inside the image.
template <class T>
T at(const sim::RpzuImage& image, std::size_t offset) {
  T v;
  std::memcpy(&v, &image.bytes[offset], sizeof v);
  return v;
}

class Rpzu : public StandTest {
 protected:
  void SetUp() override {
    // One directory per process id, so test binaries running side by side do not share state
    // files.
    dir_ = fs::temp_directory_path() / ("kivo_rpzu_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The directory goes first, then the base fixture's own teardown.
    fs::remove_all(dir_);
    StandTest::TearDown();
  }
  // The default stand (with `stateFile`, if given) and a connected module session.
  ViSession open(const fs::path& stateFile = {}, ViInt32 reportedSize = sim::kRpzuSize) {
    sim::Stand s = sim::defaultStand();
    s.stateFile = stateFile;
    // Only the size that the module reports is changed here; the image type itself keeps kRpzuSize
    // bytes.
    s.resources[0].position(2).module.rpzuSize = reportedSize;
    // Replaces whatever stand was installed before, so every open starts a new run of the
    // simulated stand.
    install(std::move(s));
    return connect();
  }
  static ViSession connect() {
    ViSession cs = VI_NULL, ms = VI_NULL;
    // A carrier session, a module session, and then a binding of the module session to position 2.
    // EXPECT rather than ASSERT lets the test go on and report later failures.
    EXPECT_EQ(nestdrv_init(kRpzuCarrier, 1, 1, &cs), VI_SUCCESS);
    EXPECT_EQ(kivodrv_init(kRpzuCarrier, 1, 1, &ms), VI_SUCCESS);
    EXPECT_EQ(kivodrv_connect(ms, cs, 2, 1, 1), VI_SUCCESS);
    return ms;
  }
  // Returns the driver's own image for the session rather than a copy, so writes through the
  // pointer change what later queries return. Its size check only holds while the stand reports
  // the default size.
  static sim::RpzuImage* query(ViSession s) {
    ViAddr image = nullptr;
    ViInt32 size = 0;
    EXPECT_EQ(kivodrv_dataRPZU_Q(s, &image, &size), VI_SUCCESS);
    EXPECT_EQ(size, sim::kRpzuSize);
    return static_cast<sim::RpzuImage*>(image);
  }
  // Reads the module's memory into a fresh image; this is the store behind the driver's image, not
  // the image itself.
  static sim::RpzuImage readBack(ViSession s) {
    sim::RpzuImage out;
    EXPECT_EQ(kivodrv_readDataRPZU(s, out.bytes.data(), sim::kRpzuSize), VI_SUCCESS);
    return out;
  }
  fs::path dir_;
};

TEST_F(Rpzu, AFreshModuleHoldsNominalUncalibratedCodes) {
  // With no state file, the memory lives only in the installed stand.
  const ViSession s = open();
  const sim::RpzuImage memory = readBack(s);
  EXPECT_EQ(memory, sim::nominalRpzu());
  EXPECT_EQ(at<double>(memory, 0x000), 0.0);     // ГНПТ zero of range 1
  EXPECT_EQ(at<double>(memory, 0x018), 1.0);     // its gain for positive levels
  EXPECT_EQ(at<std::uint16_t>(memory, 0x048), 0x8000);  // ГИПФ offset code
  EXPECT_EQ(at<std::uint16_t>(memory, 0x04E), 0x2CFE);  // ГИПФ gain code
  EXPECT_EQ(at<double>(memory, 0x058), 500.0);   // KD
  EXPECT_EQ(at<std::uint16_t>(memory, 0x150), 0x800);   // comparator code
  EXPECT_EQ(at<double>(memory, 0x180), 1.0);     // comparator slope
  EXPECT_EQ(at<std::uint16_t>(memory, 0x240), 0);       // OFFSET of core A
  EXPECT_EQ(at<std::uint16_t>(memory, 0x250), 0x4000);  // RANGE of core A
  EXPECT_EQ(at<std::uint16_t>(memory, 0x28E), 0x4000);  // RANGE of core B, ch 1, 0 дБм, ИРаиФ
  EXPECT_EQ(at<std::uint16_t>(memory, 0x260), 0);       // DES_TIME
  EXPECT_EQ(at<std::uint16_t>(memory, 0x35E), 0x800);   // last zero-offset code
  EXPECT_EQ(at<std::uint16_t>(memory, 0x36E), 0);       // last DES code
  EXPECT_EQ(at<double>(memory, 0x3A8), 1.0);     // last DES value
  EXPECT_EQ(at<std::uint8_t>(memory, 0x2C0), 0);        // reserved
  // The driver starts its image from the module's memory.
  EXPECT_EQ(*query(s), memory);
}

// Two sessions bound to the same position must still get separate images.
TEST_F(Rpzu, EachSessionHasItsOwnImageUntilItCloses) {
  const ViSession s = open();
  sim::RpzuImage* image = query(s);
  EXPECT_EQ(query(s), image) << "the same address at every query";
  image->bytes[5] = 0xAB;  // a trial code put into the driver's image
  // A second session on the same carrier position.
  const ViSession other = connect();
  sim::RpzuImage* second = query(other);
  EXPECT_NE(second, image);
  EXPECT_EQ(*second, sim::nominalRpzu()) << "not the other session's trial code";
  // The first session's image still holds the trial code after the other session is opened.
  EXPECT_EQ(query(s)->bytes[5], 0xAB);
  // ASSERT, because the check after it needs this session to be gone.
  ASSERT_EQ(kivodrv_close(s), VI_SUCCESS);
  EXPECT_EQ(query(other), second) << "closing one session keeps the other's image";
}

TEST_F(Rpzu, WrittenMemoryReadsBackByteForByte) {
  const ViSession s = open();
  sim::RpzuImage* image = query(s);
  *image = pattern(1);
  ASSERT_EQ(kivodrv_writeDataRPZU(s, image->bytes.data(), sim::kRpzuSize), VI_SUCCESS);
  // The buffer is zeroed first, so only the read can bring the pattern back.
  image->bytes.fill(0);
  ASSERT_EQ(kivodrv_readDataRPZU(s, image->bytes.data(), sim::kRpzuSize), VI_SUCCESS);
  EXPECT_EQ(*image, pattern(1));
  // Another session of the same module sees the stored memory.
  EXPECT_EQ(readBack(connect()), pattern(1));
}

TEST_F(Rpzu, TheStateFileKeepsTheMemoryForTheNextRun) {
  const fs::path state = dir_ / "stand.ini.nvm";
  // An entry of a resource this stand lacks stays in the file.
  ASSERT_TRUE(util::writeFileAtomic(state, "[VXI9::9::INSTR]\r\nPosition1=00\r\n"));
  ViSession s = open(state);
  EXPECT_EQ(readBack(s), sim::nominalRpzu()) << "no entry: a fresh module";
  sim::RpzuImage written = pattern(2);
  ASSERT_EQ(kivodrv_writeDataRPZU(s, written.bytes.data(), sim::kRpzuSize), VI_SUCCESS);
  // The file must already hold the entry after a single write, with no close or flush.
  const std::string text = util::readFile(state).value_or("");
  // One INI line per position, with the bytes as hex digits. Pattern 2 starts 0x3F, 0x46, 0x4D
  // (0·7+62+1 = 63, then 70, 77).
  EXPECT_NE(text.find("[VXI0::1::INSTR]\r\nPosition2=3F464D"), std::string::npos) << text;
  EXPECT_NE(text.find("[VXI9::9::INSTR]\r\nPosition1=00"), std::string::npos) << text;

  // The next run: a stand installed afresh on the same file.
  s = open(state);
  // Installing anew on the same file restores what the earlier session wrote.
  EXPECT_EQ(readBack(s), written);
  EXPECT_EQ(*query(s), written) << "the driver's image starts from the stored memory";
}

TEST_F(Rpzu, AnUnreadableStateFileFailsTheTransfersAndIsNeverOverwritten) {
  const fs::path state = dir_ / "kivo.nvm";
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"not an ini line\r\n", "line 1"},
      {"[VXI0::1::INSTR]\r\nPosition2=0102\r\n", "not 1888 hex digits"},
      {"[VXI0::1::INSTR]\r\nPosition2=", "not 1888 hex digits"},  // completed below with a bad digit
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    // The third case is filled out to 1886 zeros plus "G0", so the digit count is full and only
    // the non-hex digit is wrong.
    if (text.back() == '=') {
      text.append(1886, '0');
      text += "G0\r\n";
    }
    ASSERT_TRUE(util::writeFileAtomic(state, text));
    const ViSession s = open(state);
    sim::RpzuImage buffer = pattern(3);
    ::testing::internal::CaptureStderr();
    // Reads and writes both fail while the file cannot be parsed, and stderr names the file and
    // the reason.
    EXPECT_EQ(kivodrv_readDataRPZU(s, buffer.bytes.data(), sim::kRpzuSize), VI_ERROR_IO);
    EXPECT_EQ(kivodrv_writeDataRPZU(s, buffer.bytes.data(), sim::kRpzuSize), VI_ERROR_IO);
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(state.string()), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_EQ(buffer, pattern(3)) << "a failed read leaves the buffer as it was";
    EXPECT_EQ(util::readFile(state), text) << "the file stays as it was";
    // A failed parse still leaves each session a nominal image to work with.
    EXPECT_EQ(*query(s), sim::nominalRpzu()) << "the driver works with nominal codes meanwhile";
  }
}

TEST_F(Rpzu, AStateFileThatCannotBeWrittenFailsTheWrite) {
  // The parent directory does not exist, so storing the state fails.
  const ViSession s = open(dir_ / "missing" / "kivo.nvm");
  sim::RpzuImage written = pattern(4);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(kivodrv_writeDataRPZU(s, written.bytes.data(), sim::kRpzuSize), VI_ERROR_IO);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("kivo.nvm"), std::string::npos);
  // A failed store also leaves the module's memory unchanged.
  EXPECT_EQ(readBack(s), sim::nominalRpzu());
}

TEST_F(Rpzu, TheDefaultStandKeepsItsMemoryInTheCurrentDirectory) {
  const fs::path old = fs::current_path();
  // The default stand's state file is a relative name, so it lands in the directory that is
  // current when it is written.
  fs::current_path(dir_);
  unsetenv(sim::kStandEnv);
  // With no stand variable set, the reset falls back to the default stand and its default state
  // file.
  sim::resetStand();
  const ViSession s = connect();
  sim::RpzuImage written = pattern(5);
  EXPECT_EQ(kivodrv_writeDataRPZU(s, written.bytes.data(), sim::kRpzuSize), VI_SUCCESS);
  // Restored before the checks, so a failing assert cannot leave the process in the temporary
  // directory.
  fs::current_path(old);
  std::optional<sim::RpzuImage> stored;
  ASSERT_TRUE(sim::readStateEntry(dir_ / "kivo_stand.nvm", kRpzuCarrier, 2, stored));
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, written);
}

TEST_F(Rpzu, InjectedFailuresChangeNothing) {
  sim::Stand s = sim::defaultStand();
  // Each rule fails only call 1 of the named function with the given status; later calls run
  // normally.
  s.failOn("kivodrv_dataRPZU_Q", 1, VI_ERROR_TMO);
  s.failOn("kivodrv_readDataRPZU", 1, VI_ERROR_IO);
  s.failOn("kivodrv_writeDataRPZU", 1, VI_ERROR_IO);
  install(std::move(s));
  const ViSession m = connect();

  // The pointer holds its own address as a sentinel that no real image could have.
  ViAddr image = &image;
  ViInt32 size = 123;
  EXPECT_EQ(kivodrv_dataRPZU_Q(m, &image, &size), VI_ERROR_TMO);
  EXPECT_EQ(image, &image);
  EXPECT_EQ(size, 123) << "a failing query leaves its outputs";

  sim::RpzuImage written = pattern(6);
  EXPECT_EQ(kivodrv_writeDataRPZU(m, written.bytes.data(), sim::kRpzuSize), VI_ERROR_IO);
  sim::RpzuImage buffer = pattern(7);
  EXPECT_EQ(kivodrv_readDataRPZU(m, buffer.bytes.data(), sim::kRpzuSize), VI_ERROR_IO);
  EXPECT_EQ(buffer, pattern(7));
  // This is the second read call, so it succeeds and shows that the failed write stored nothing.
  EXPECT_EQ(readBack(m), sim::nominalRpzu()) << "the failed write stored nothing";
  // Injected failures count as calls: the failed read plus the read back.
  EXPECT_EQ(st().calls("kivodrv_readDataRPZU"), 2u);
}

TEST_F(Rpzu, CallsThatCannotBeCarriedOut) {
  // The stand makes the module report 900 bytes instead of the default size.
  const ViSession m = open({}, 900);
  ViAddr image = nullptr;
  ViInt32 size = 0;
  EXPECT_EQ(kivodrv_dataRPZU_Q(m, &image, &size), VI_SUCCESS);
  EXPECT_EQ(size, 900) << "the module reports the size its stand gives";
  sim::RpzuImage buffer;
  // Neither the reported 900 bytes nor 945 is accepted as a transfer length.
  EXPECT_EQ(kivodrv_readDataRPZU(m, buffer.bytes.data(), 900), VI_ERROR_INV_SIZE);
  EXPECT_EQ(kivodrv_writeDataRPZU(m, buffer.bytes.data(), 945), VI_ERROR_INV_SIZE);
  EXPECT_EQ(kivodrv_readDataRPZU(m, nullptr, sim::kRpzuSize), VI_ERROR_PARAMETER2);
  EXPECT_EQ(kivodrv_dataRPZU_Q(m, nullptr, &size), VI_ERROR_PARAMETER2);
  EXPECT_EQ(kivodrv_dataRPZU_Q(m, &image, nullptr), VI_ERROR_PARAMETER3);
  // Neither 0 nor 77 is a session the driver handed out.
  EXPECT_EQ(kivodrv_dataRPZU_Q(0, &image, &size), VI_ERROR_INV_OBJECT);
  EXPECT_EQ(kivodrv_readDataRPZU(77, buffer.bytes.data(), sim::kRpzuSize), VI_ERROR_INV_OBJECT);
  // A session that was never bound to a position.
  ViSession unbound = VI_NULL;
  // Initialised but never connected, so it has no module position.
  ASSERT_EQ(kivodrv_init(kRpzuCarrier, 1, 1, &unbound), VI_SUCCESS);
  EXPECT_EQ(kivodrv_dataRPZU_Q(unbound, &image, &size), DRV_ERROR_NOT_CONNECTED);
  EXPECT_EQ(kivodrv_writeDataRPZU(unbound, buffer.bytes.data(), sim::kRpzuSize), DRV_ERROR_NOT_CONNECTED);
}

}  // namespace
