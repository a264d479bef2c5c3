// The temporary sample store: file names, writes in pieces with their
// envelope, the four ways of a read, single samples, copies with format
// conversion, and the failures (short files, stops, paths that do not fit).
// Small pieces (setStoreChunkForTests) show the piece and envelope rules on
// small files; the edge cases of the real piece size run on it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/globals.h"
#include "data/progress.h"
#include "gp/signals.h"
#include "gp/store.h"
#include "headless_fixture.h"
#include "ui/ui.h"

namespace {

namespace fs = std::filesystem;

[[maybe_unused]] std::vector<double> ramp(std::size_t n, double scale = 1.0) {
  std::vector<double> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = scale * static_cast<double>(i);
  return v;
}

// A record whose envelope is easy to tell: sample i is sin(i / 37) + i / 1e6.
std::vector<double> wave(std::size_t n) {
  std::vector<double> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = std::sin(static_cast<double>(i) / 37.0) + 1e-6 * static_cast<double>(i);
  return v;
}

// The envelope by its definition, for comparison.
std::vector<double> envelopeOf(const std::vector<double>& v) {
  std::vector<double> out;
  for (std::size_t at = 0, k = 0; at < v.size(); at += 1024, ++k) {
    const auto first = v.begin() + static_cast<std::ptrdiff_t>(at);
    const auto last = v.begin() + static_cast<std::ptrdiff_t>(std::min(v.size(), at + 1024));
    out.push_back(k % 2 == 0 ? *std::min_element(first, last) : *std::max_element(first, last));
  }
  return out;
}

std::vector<double> fileValues(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<double> v(bytes.size() / sizeof(double));
  std::memcpy(v.data(), bytes.data(), v.size() * sizeof(double));
  return v;
}

class Store : public HeadlessTest {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "kivo_store_XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    dir = name;
    g = NewGlobals();
    ASSERT_NE(g, nullptr);
    g->tempDir = dir.string();
    s = scCreate(g, SIGNAL_COMPUTED, 0, "", nullptr);
    ASSERT_NE(s, nullptr);
  }
  void TearDown() override {
    setStoreChunkForTests(0);
    std::free(buffer);
    FreeGlobals(g);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Writes a record into the group and states it as its writer would.
  bool put(int group, const std::vector<double>& v) {
    SampleFileRec& f = s->files[group];
    const int ok = dtWrite(g, f.dataPath, f.envPath, 0, static_cast<std::uint32_t>(v.size()), v.data());
    f.valid = ok;
    f.envValid = ok && v.size() >= storeChunk();
    f.count = static_cast<std::int32_t>(v.size());
    return ok == 1;
  }
  // dtRead into `buffer`; the values delivered.
  int read(int group, std::uint32_t start, std::uint32_t n, int whole = 0) {
    count = n;
    spacing = -1;
    return dtRead(g, s, group, whole, start, &count, &spacing, &buffer);
  }
  std::vector<double> got() const { return std::vector<double>(buffer, buffer + count); }
  // The operation the writes run in: procSTATUS stops nothing while it runs.
  void running() { g->runBusy = 1; }

  fs::path dir;
  Globals* g = nullptr;
  SignalRec* s = nullptr;
  double* buffer = nullptr;
  std::uint32_t count = 0;
  double spacing = 0;
};

TEST_F(Store, ASignalsFilesAreNamedAfterItInTheTemporaryDirectory) {
  const std::string d = dir.string();
  EXPECT_EQ(std::string(s->files[0].dataPath), d + "/M1.wfm");
  EXPECT_EQ(std::string(s->files[0].envPath), d + "/M1_o.wfm");
  EXPECT_EQ(std::string(s->files[1].dataPath), d + "/M1.fft");
  EXPECT_EQ(std::string(s->files[1].envPath), d + "/M1_o.fft");
  EXPECT_EQ(s->files[0].valid, 0);
  EXPECT_TRUE(fs::is_empty(dir)) << "naming creates no file";
}

TEST_F(Store, AWrittenRecordReadsBackDirectly) {
  const std::vector<double> v = wave(5000);
  ASSERT_TRUE(put(0, v));
  EXPECT_EQ(fs::file_size(s->files[0].dataPath), 5000u * 8);
  EXPECT_FALSE(fs::exists(s->files[0].envPath)) << "a short record has no envelope";
  ASSERT_EQ(read(0, 1000, 3000), 1);
  EXPECT_EQ(count, 3000u);
  EXPECT_EQ(spacing, 1.0);
  EXPECT_EQ(got(), std::vector<double>(v.begin() + 1000, v.begin() + 4000));
}

TEST_F(Store, ALongRecordIsWrittenInPiecesWithItsEnvelopeAndReadFromIt) {
  setStoreChunkForTests(4096);
  running();
  // 3 full pieces and a part: 15 envelope values, parity running on across
  // pieces of 4 blocks, the last block 100 samples long.
  const std::vector<double> v = wave(3 * 4096 + 1024 * 2 + 100);
  ASSERT_TRUE(put(0, v));
  EXPECT_EQ(fileValues(s->files[0].dataPath), v);
  EXPECT_EQ(fileValues(s->files[0].envPath), envelopeOf(v));

  const std::vector<double> env = envelopeOf(v);
  ASSERT_EQ(env.size(), 15u);
  // A window of 14,436 samples: its 14 whole blocks.
  ASSERT_EQ(read(0, 0, static_cast<std::uint32_t>(v.size())), 1);
  EXPECT_EQ(spacing, 1024.0);
  EXPECT_EQ(got(), std::vector<double>(env.begin(), env.begin() + 14));
}

}  // namespace
