// Signal files: the time graph's signals saved into a "*.wfm" file and
// added back from one, with the file's time base, and malformed files
// refused before anything is asked or made.
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "data/dialogs.h"
#include "gp/signal_files.h"
#include "gp/timebase.h"
#include "graph_work_fixture.h"
#include "strangers_files.h"
#include "util/files.h"

namespace fs = std::filesystem;

namespace {

void putI32(std::string& out, std::int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((std::uint32_t(v) >> (8 * i)) & 0xFF));
}
void putF64(std::string& out, double v) {
  std::uint64_t u = 0;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) out.push_back(char((u >> (8 * i)) & 0xFF));
}
std::int32_t i32At(const std::string& b, std::size_t at) {
  std::uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = u << 8 | static_cast<unsigned char>(b[at + i]);
  return std::int32_t(u);
}
double f64At(const std::string& b, std::size_t at) {
  std::uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = u << 8 | static_cast<unsigned char>(b[at + i]);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

struct Block {
  double range = 1, scale = 1, offset = 0;
  std::int32_t colour = 0x123456;
  std::vector<double> samples;  // written in the file's width
};

// A signal file of the given header and blocks; samples of width 4 are
// floats, of width 1 or 2 Int16 codes.
std::string fileBytes(std::int32_t count, std::uint32_t n, double step, std::int32_t width,
                      const std::vector<Block>& blocks) {
  std::string b;
  putI32(b, count);
  putI32(b, std::int32_t(n));
  putF64(b, step);
  putI32(b, width);
  for (const Block& k : blocks) {
    putF64(b, k.range);
    putF64(b, k.scale);
    putF64(b, k.offset);
    putI32(b, k.colour);
    for (double v : k.samples) {
      if (width == 8) {
        putF64(b, v);
      } else if (width == 4) {
        const float f = float(v);
        char raw[4];
        std::memcpy(raw, &f, 4);
        b.append(raw, 4);
      } else {
        const auto code = std::uint16_t(std::int16_t(v));
        b.push_back(char(code & 0xFF));
        b.push_back(char(code >> 8));
      }
    }
  }
  return b;
}

std::vector<double> doublesOf(const std::string& bytes, std::size_t at, std::size_t n) {
  std::vector<double> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = f64At(bytes, at + 8 * i);
  return v;
}

}  // namespace

class SignalFilesTest : public GraphWorkTest {
 protected:
  void SetUp() override {
    GraphWorkTest::SetUp();
    dir = fs::temp_directory_path() / ("kivo_sigfiles_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    plainRecord(kN, dt_row[0]);
  }
  void TearDown() override {
    setStoreChunkForTests(0);
    fs::remove_all(dir);
    GraphWorkTest::TearDown();
  }

  int saveBar() { return time().toolbar[4].menuHandle; }
  int addBar() { return time().toolbar[3].menuHandle; }
  // The file dialog answered with path, then the popups that follow
  // expected.
  void save(const fs::path& path, int item, void* data, const std::function<void()>& popups = {}) {
    op.expectFile("Сохранить сигнал", path);
    if (popups) popups();
    MSAVECallback(saveBar(), item, data, 0);
  }
  void saveAll(const fs::path& path, const std::function<void()>& popups = {}) {
    save(path, gp_uir::MSAVE_CH_ALL, g, popups);
  }
  void load(const fs::path& path, const std::function<void()>& popups = {}) {
    op.expectFile("Открыть сигнал", path);
    if (popups) popups();
    MADDCallback(addBar(), gp_uir::MADD_CH_FL, g, 0);
  }
  fs::path put(const std::string& name, const std::string& bytes) {
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return p;
  }
  std::string bytesOf(const fs::path& p) { return util::readFile(p).value_or("<missing>"); }
  std::vector<double> samplesOf(const SignalRec* s) {
    const std::string b = bytesOf(s->files[0].dataPath);
    return doublesOf(b, 0, b.size() / 8);
  }
  // A file signal on the time graph, its record holding v.
  SignalRec* fileSignal(const std::vector<double>& v) {
    SignalRec* s = scCreate(g, SIGNAL_FILE, GRAPH_TIME, "x", nullptr);
    EXPECT_NE(s, nullptr);
    EXPECT_EQ(sgCreate(g, GRAPH_TIME, s), 0);
    s->range = 1;
    record(s, v);
    return s;
  }
  std::vector<SignalRec*> fileSignals() {
    std::vector<SignalRec*> out;
    for (int k = 0; k < g->kindCount[SIGNAL_FILE]; ++k) out.push_back(g->kindList[SIGNAL_FILE][k]);
    return out;
  }
  const GraphAxis& axis() { return g->config.axes[GRAPH_TIME]; }

  static constexpr std::uint32_t kN = 1024;
  fs::path dir;
};

// "Сохранить все сигналы" writes the header and one block per slot in slot
// order; a signal's own item (here the fourth slot's) writes it alone.
TEST_F(SignalFilesTest, SignalFilesSaveAllAndOne) {
  SignalRec* c1 = channel(0, ramp(kN, 0.001));
  SignalRec* c2 = channel(1, ramp(kN, -0.002));
  c2->range = 0.2;
  SignalRec* f1 = fileSignal(ramp(kN, 0.5));
  SignalRec* f2 = fileSignal(ramp(kN, 3.0));
  f2->range = 5;
  ASSERT_EQ(time().slotCount, 4);
  ASSERT_EQ(time().slots[3].signal, f2);
  g->lastDir = "/";

  const fs::path all = dir / "all.wfm";
  saveAll(all);
  const std::string b = bytesOf(all);
  ASSERT_EQ(b.size(), 20 + 4 * (28 + 8 * kN));
  EXPECT_EQ(i32At(b, 0), 4);
  EXPECT_EQ(i32At(b, 4), int(kN));
  EXPECT_EQ(f64At(b, 8), dt_row[0]);
  EXPECT_EQ(i32At(b, 16), 8);
  const SignalRec* order[] = {c1, c2, f1, f2};
  const double scales[] = {0.001, -0.002, 0.5, 3.0};
  for (int k = 0; k < 4; ++k) {
    const std::size_t at = 20 + k * (28 + 8 * kN);
    EXPECT_EQ(f64At(b, at), order[k]->range) << k;
    EXPECT_EQ(f64At(b, at + 8), 1.0);
    EXPECT_EQ(f64At(b, at + 16), 0.0);
    EXPECT_EQ(i32At(b, at + 24), order[k]->colour);
    EXPECT_EQ(doublesOf(b, at + 28, kN), ramp(kN, scales[k])) << k;
  }
  EXPECT_EQ(fs::path(g->lastDir), dir);

  const fs::path one = dir / "one.wfm";
  save(one, 0, f2);
  const std::string o = bytesOf(one);
  ASSERT_EQ(o.size(), 20 + 28 + 8 * kN);
  EXPECT_EQ(i32At(o, 0), 1);
  EXPECT_EQ(f64At(o, 20), 5.0);
  EXPECT_EQ(i32At(o, 44), f2->colour);
  EXPECT_EQ(doublesOf(o, 48, kN), ramp(kN, 3.0));
  // Only the file and its predecessor: no temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(SignalFilesTest, SignalFilesSaveCancelledOrEmptyGraph) {
  // No signal: no dialog, no file.
  MSAVECallback(saveBar(), gp_uir::MSAVE_CH_ALL, g, 0);
  channel(0, ramp(kN));
  op.expectFile("Сохранить сигнал", std::nullopt);
  MSAVECallback(saveBar(), gp_uir::MSAVE_CH_ALL, g, 0);
  EXPECT_TRUE(fs::is_empty(dir));
}

// Saved and loaded again: file signals equal sample for sample, with the
// range index from {0.316, 1.0} (in working mode 0 the range follows it)
// and the block's colour.
TEST_F(SignalFilesTest, SignalFilesRoundTrip) {
  SignalRec* c1 = channel(0, ramp(kN, 0.001));
  SignalRec* c2 = channel(1, ramp(kN, -0.25));
  c1->range = 0.2;
  c2->range = 5;
  const fs::path p = dir / "two.wfm";
  saveAll(p);
  load(p);
  const auto f = fileSignals();
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(samplesOf(f[0]), ramp(kN, 0.001));
  EXPECT_EQ(samplesOf(f[1]), ramp(kN, -0.25));
  EXPECT_EQ(f[0]->rangeIndex, 0);
  EXPECT_EQ(f[0]->range, 0.316);
  EXPECT_EQ(f[1]->rangeIndex, 1);
  EXPECT_EQ(f[1]->range, 1.0);
  EXPECT_EQ(f[0]->colour, c1->colour);
  EXPECT_EQ(f[1]->colour, c2->colour);
  for (SignalRec* s : f) {
    EXPECT_EQ(s->files[0].valid, 1);
    EXPECT_EQ(s->files[0].envValid, 0);
    EXPECT_EQ(s->files[0].count, int(kN));
    EXPECT_EQ(s->files[0].step, dt_row[0]);
    EXPECT_GT(s->slotNo[GRAPH_TIME], 0);
    EXPECT_EQ(s->description, p.string());
  }
  // Loaded signals save as any other.
  const fs::path again = dir / "again.wfm";
  save(again, 0, f[1]);
  EXPECT_EQ(bytesOf(again).substr(48), bytesOf(p).substr(20 + 28 + 8 * kN + 28));
}

// In working mode 1 a loaded signal keeps the block's range.
TEST_F(SignalFilesTest, SignalFilesWorkModeKeepsRange) {
  Block a, b;
  a.range = 0.2;
  b.range = 5;
  a.samples = b.samples = ramp(kN);
  g->workMode = 1;
  load(put("m.wfm", fileBytes(2, kN, dt_row[0], 8, {a, b})));
  const auto f = fileSignals();
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0]->range, 0.2);
  EXPECT_EQ(f[0]->rangeIndex, 0);
  EXPECT_EQ(f[1]->range, 5.0);
  EXPECT_EQ(f[1]->rangeIndex, 1);
}

TEST_F(SignalFilesTest, SignalFilesRangeIndex) {
  const struct {
    double range;
    int index;
  } cases[] = {{0.2, 0}, {0.316, 0}, {-0.3, 0}, {0.5, 1}, {1.0, 1}, {5.0, 1}, {-90, 1}};
  for (const auto& c : cases) EXPECT_EQ(sfRangeIndex(c.range), c.index) << c.range;
}

// A file of another time base asks first: "Нет" changes nothing, "Да" takes
// the file's N and step.
TEST_F(SignalFilesTest, SignalFilesTimeBaseQuestion) {
  Block b;
  b.samples = ramp(2048, 0.01);
  b.colour = int(0xFF00FF00u);  // the high byte is no colour
  const fs::path p = put("t.wfm", fileBytes(1, 2048, 8e-10, 8, {b}));
  const std::string text =
      "Открытие файла приведет к изменению параметров панели:\n  - время измерения: 1.638E-6 c\n"
      "  - период дискретизации: 800.000E-12 c\n\nПродолжить чтение данных?";
  load(p, [&] { op.expectNo(text); });
  EXPECT_EQ(g->kindCount[SIGNAL_FILE], 0);
  EXPECT_EQ(tbPoints(axis()), kN);
  EXPECT_EQ(axis().dt, dt_row[0]);

  load(p, [&] { op.expectYes(text); });
  EXPECT_EQ(tbPoints(axis()), 2048u);
  EXPECT_EQ(axis().dt, 8e-10);
  const auto f = fileSignals();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(samplesOf(f[0]), ramp(2048, 0.01));
  EXPECT_EQ(f[0]->colour, 0x00FF00);

  // The same time base again asks nothing.
  load(p);
  EXPECT_EQ(g->kindCount[SIGNAL_FILE], 2);
}

// Three blocks: two file signals, the pool refuses the third, and the time
// base still takes the file's.
TEST_F(SignalFilesTest, SignalFilesThreeBlocks) {
  std::vector<Block> blocks(3);
  for (int k = 0; k < 3; ++k) blocks[k].samples = ramp(2048, k + 1.0);
  const fs::path p = put("three.wfm", fileBytes(3, 2048, dt_row[0], 8, blocks));
  load(p, [&] {
    op.expectYes("Продолжить чтение данных?");
    op.expectMessage("Ресурсы панели не позволяют отобразить более 2 сигналов данного типа");
  });
  const auto f = fileSignals();
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(samplesOf(f[0]), ramp(2048, 1.0));
  EXPECT_EQ(samplesOf(f[1]), ramp(2048, 2.0));
  EXPECT_EQ(tbPoints(axis()), 2048u);
}

// Real32 and Int16 samples come through the converter with the block's
// scale and offset; from storeChunk() samples on an envelope is written.
TEST_F(SignalFilesTest, SignalFilesWidths) {
  const struct {
    int width;
    double scale, offset;
  } cases[] = {{4, 1.0, 0.0}, {2, 0.5, 1.0}, {1, -0.25, 2.0}};
  setStoreChunkForTests(1024);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    Block b;
    b.scale = c.scale;
    b.offset = c.offset;
    for (std::uint32_t i = 0; i < kN; ++i) b.samples.push_back(double(int(i) - 512) * (c.width == 4 ? 0.125 : 1));
    load(put("w.wfm", fileBytes(1, kN, dt_row[0], c.width, {b})));
    const auto f = fileSignals();
    ASSERT_EQ(f.size(), 1u);
    std::vector<double> want;
    for (double v : b.samples) want.push_back(c.width == 4 ? v : c.scale * v + c.offset);
    EXPECT_EQ(samplesOf(f[0]), want);
    EXPECT_EQ(f[0]->files[0].envValid, 1);
    EXPECT_TRUE(fs::exists(f[0]->files[0].envPath));
    sgDelete(g, GRAPH_TIME, f[0]);
  }
}

// Every check of the header and of the blocks to be read: the file is
// refused before anything is asked or made, the time base stays.
TEST_F(SignalFilesTest, SignalFilesMalformed) {
  Block good;
  good.samples = ramp(kN);
  auto withBlock = [&](auto change) {
    Block b = good;
    change(b);
    return fileBytes(1, kN, dt_row[0], 8, {b});
  };
  const std::string whole = fileBytes(1, kN, dt_row[0], 8, {good});
  Block bad = good;
  bad.range = NAN;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"short header", whole.substr(0, 19)},
      {"no block", fileBytes(0, kN, dt_row[0], 8, {})},
      {"negative count", fileBytes(-1, kN, dt_row[0], 8, {good})},
      {"N zero", fileBytes(1, 0, dt_row[0], 8, {})},
      {"N not of blocks", fileBytes(1, 1000, dt_row[0], 8, {good})},
      {"N negative as signed", fileBytes(1, 0x80000400u, dt_row[0], 8, {good})},
      {"step not finite", fileBytes(1, kN, NAN, 8, {good})},
      {"step off the table", fileBytes(1, kN, 5e-10, 8, {good})},
      {"step negative", fileBytes(1, kN, -dt_row[0], 8, {good})},
      {"width 3", fileBytes(1, kN, dt_row[0], 3, {good})},
      {"width 0", fileBytes(1, kN, dt_row[0], 0, {good})},
      {"range zero", withBlock([](Block& b) { b.range = 0; })},
      {"range infinite", withBlock([](Block& b) { b.range = INFINITY; })},
      {"scale not a number", withBlock([](Block& b) { b.scale = NAN; })},
      {"offset infinite", withBlock([](Block& b) { b.offset = -INFINITY; })},
      {"samples cut", whole.substr(0, whole.size() - 1)},
      {"block head cut", whole.substr(0, 30)},
      {"second block missing", fileBytes(2, kN, dt_row[0], 8, {good})},
      {"second block bad", fileBytes(2, kN, dt_row[0], 8, {good, bad})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    load(put("bad.wfm", c.bytes), [&] { op.expectMessage("Ошибка чтения данных"); });
    EXPECT_EQ(op.pendingPopups(), 0u);
    EXPECT_EQ(g->kindCount[SIGNAL_FILE], 0);
    EXPECT_EQ(tbPoints(axis()), kN);
    EXPECT_EQ(axis().dt, dt_row[0]);
  }
  SCOPED_TRACE("missing");
  load(dir / "none.wfm", [&] { op.expectMessage("Ошибка чтения данных"); });
  EXPECT_EQ(g->kindCount[SIGNAL_FILE], 0);
}

// A step within 1e-9 of a table entry is taken as that entry.
TEST_F(SignalFilesTest, SignalFilesStepNearEntry) {
  Block b;
  b.samples = ramp(kN);
  load(put("near.wfm", fileBytes(1, kN, dt_row[0] * (1 + 1e-12), 8, {b})));
  ASSERT_EQ(g->kindCount[SIGNAL_FILE], 1);
  EXPECT_EQ(g->kindList[SIGNAL_FILE][0]->files[0].step, dt_row[0]);
  EXPECT_EQ(axis().dt, dt_row[0]);
}

// A save removes what a killed save of this program left in the folder it
// saves into, and nothing an operator or another program made there.
TEST_F(SignalFilesTest, ASaveRemovesOnlyWhatThisProgramLeft) {
  channel(0, ramp(kN, 0.001));
  testsupport::StrangersFiles files(dir);
  saveAll(dir / "s.wfm");
  EXPECT_TRUE(fs::exists(dir / "s.wfm"));
  EXPECT_EQ(files.strangersGone(), std::vector<std::string>{});
  EXPECT_EQ(files.oursLeft(), std::vector<std::string>{});
}

// A save that fails leaves the old file byte-equal and no temporary file:
// a record cut short (the copy fails midway), time data not valid, and a
// record of another time base.
TEST_F(SignalFilesTest, SignalFilesFailedSaveKeepsOldFile) {
  SignalRec* c1 = channel(0, ramp(kN));
  const fs::path p = put("old.wfm", "old content");
  const struct {
    const char* what;
    std::function<void()> spoil;
  } cases[] = {
      {"record cut", [&] { fs::resize_file(c1->files[0].dataPath, 8 * (kN - 1)); }},
      {"not valid", [&] { c1->files[0].valid = 0; }},
      {"other count", [&] { c1->files[0].count = 2048; }},
      {"other step", [&] { c1->files[0].step = dt_row[1]; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    record(c1, ramp(kN));
    c.spoil();
    saveAll(p, [&] { op.expectMessage("Ошибка записи данных"); });
    EXPECT_EQ(bytesOf(p), "old content");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  }
  // Unspoilt, the same save replaces the file.
  record(c1, ramp(kN));
  saveAll(p);
  EXPECT_EQ(bytesOf(p).size(), 20 + 28 + 8 * kN);
}

// A file dialog cancelled on loading makes nothing; an English panel says
// the refusal in English.
TEST_F(SignalFilesTest, SignalFilesLoadCancelAndEnglish) {
  op.expectFile("Открыть сигнал", std::nullopt);
  MADDCallback(addBar(), gp_uir::MADD_CH_FL, g, 0);
  EXPECT_EQ(g->kindCount[SIGNAL_FILE], 0);
  g->language = 1;
  op.expectFile("Open signal", put("e.wfm", "x"));
  op.expectMessage("Error data reading");
  MADDCallback(addBar(), gp_uir::MADD_CH_FL, g, 0);
  EXPECT_EQ(op.pendingPopups(), 0u);
}

// While a save copies (and processes events), a second save is ignored, and
// the signal being saved may be deleted: its samples are still written
// whole.
TEST_F(SignalFilesTest, SignalFilesNestedEventsDuringSave) {
  plainRecord(2048, dt_row[0]);
  SignalRec* f1 = fileSignal(ramp(2048, 0.5));
  setStoreChunkForTests(1024);  // the copy processes events after its first 1024 samples
  const std::int32_t colour = f1->colour;
  bool fired = false;
  op.afterCalls(1, [&] {
    fired = true;
    MSAVECallback(saveBar(), gp_uir::MSAVE_CH_ALL, g, 0);  // no second file dialog
    sgDelete(g, GRAPH_TIME, f1);
  });
  const fs::path p = dir / "nested.wfm";
  saveAll(p);
  EXPECT_TRUE(fired);
  EXPECT_EQ(g->kindCount[SIGNAL_FILE], 0);
  const std::string b = bytesOf(p);
  ASSERT_EQ(b.size(), 20 + 28 + 8 * 2048u);
  EXPECT_EQ(i32At(b, 44), colour);
  EXPECT_EQ(doublesOf(b, 48, 2048), ramp(2048, 0.5));
}
