// The temporary sample store: file names, writes in pieces with their
// envelope, the four ways of a read, single samples, copies with format
// conversion, and the failures (short files, stops, paths that do not fit).
// Small pieces (setStoreChunkForTests) show the piece and envelope rules on
// small files; the edge cases of the real piece size run on it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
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

std::vector<double> ramp(std::size_t n, double scale = 1.0) {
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
    setStoreUnmappedForTests(false);
    std::free(buffer);
    FreeGlobals(g);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // The table of ALongStreamReadsBackAsWrittenPieceForPiece.
  void longStreamsReadBackAsWritten();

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
  // Pieces of 3 blocks: the parity of the blocks runs on across pieces.
  setStoreChunkForTests(3072);
  running();
  // 3 full pieces and a part: 12 envelope values, the last block 100
  // samples long.
  const std::vector<double> v = wave(3 * 3072 + 1024 * 2 + 100);
  ASSERT_TRUE(put(0, v));
  EXPECT_EQ(fileValues(s->files[0].dataPath), v);
  const std::vector<double> env = envelopeOf(v);
  ASSERT_EQ(env.size(), 12u);
  EXPECT_EQ(fileValues(s->files[0].envPath), env);

  // A window of 11,364 samples: its 11 whole blocks.
  ASSERT_EQ(read(0, 0, static_cast<std::uint32_t>(v.size())), 1);
  EXPECT_EQ(spacing, 1024.0);
  EXPECT_EQ(got(), std::vector<double>(env.begin(), env.begin() + 11));
}

TEST_F(Store, TheEdgesOfTheEnvelopeAtTheRealPieceSize) {
  running();
  const std::uint32_t chunk = STORE_CHUNK;
  // Exactly one piece: an envelope of 1,024 values, yet the whole record
  // reads directly.
  std::vector<double> v = wave(chunk);
  ASSERT_TRUE(put(0, v));
  EXPECT_EQ(fileValues(s->files[0].envPath), envelopeOf(v));
  EXPECT_EQ(fs::file_size(s->files[0].envPath), 1024u * 8);
  ASSERT_EQ(read(0, 0, chunk), 1);
  EXPECT_EQ(spacing, 1.0);
  EXPECT_EQ(got(), v);

  // A block more: 1,025 values, read from the envelope.
  v = wave(chunk + 1024);
  ASSERT_TRUE(put(0, v));
  const std::vector<double> env = envelopeOf(v);
  ASSERT_EQ(fileValues(s->files[0].envPath), env);
  ASSERT_EQ(env.size(), 1025u);
  ASSERT_EQ(read(0, 0, chunk + 1024), 1);
  EXPECT_EQ(spacing, 1024.0);
  EXPECT_EQ(got(), env);
  // From sample 1,600 the read starts at value round(1.5625) = 2; of the
  // 1,025 values asked only 1,023 remain, and that is what is delivered.
  ASSERT_EQ(read(0, 1600, chunk + 1024), 1);
  EXPECT_EQ(count, 1023u);
  EXPECT_EQ(got(), std::vector<double>(env.begin() + 2, env.end()));
  // Every sample when asked for the whole window.
  ASSERT_EQ(read(0, 0, chunk + 1024, 1), 1);
  EXPECT_EQ(spacing, 1.0);
  EXPECT_EQ(got(), v);
}

// A read into room the caller gives delivers what dtRead delivers, by each
// of its ways, asking for room once; room that cannot be given fails the
// read.
TEST_F(Store, AReadIntoTheCallersRoomDeliversWhatDtReadDelivers) {
  setStoreChunkForTests(2048);
  running();
  const std::vector<double> v = wave(6000);
  ASSERT_TRUE(put(0, v));
  struct Case {
    const char* what;
    int interp, whole;
    std::uint32_t start, n;
  };
  const Case cases[] = {
      {"direct", 0, 0, 100, 2000},
      {"past the end", 0, 0, 5000, 2000},
      {"envelope", 0, 0, 1600, 4000},
      {"whole", 0, 1, 0, 6000},
      {"interpolated", 1, 0, 300, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g->config.interpOn = c.interp;
    ASSERT_EQ(read(0, c.start, c.n, c.whole), 1);
    const std::vector<double> expected = got();
    const double expectedSpacing = spacing;
    std::vector<double> room;
    int asked = 0;
    std::uint32_t n = c.n;
    double step = -1;
    ValueRange range{};
    ASSERT_EQ(dtReadInto(
                  g, s, 0, c.whole, c.start, &n, &step,
                  [&](std::size_t values) {
                    ++asked;
                    room.assign(values, std::nan(""));
                    return room.data();
                  },
                  &range),
              1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(step, expectedSpacing);
    ASSERT_EQ(n, expected.size());
    ASSERT_GE(room.size(), n);
    EXPECT_EQ(std::vector<double>(room.begin(), room.begin() + n), expected);
    // The range of what was delivered, not of the room behind it.
    EXPECT_EQ(range.lo, *std::min_element(expected.begin(), expected.end()));
    EXPECT_EQ(range.hi, *std::max_element(expected.begin(), expected.end()));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": no room");
    g->config.interpOn = c.interp;
    std::uint32_t n = c.n;
    double step = -1;
    ValueRange range{};
    EXPECT_EQ(dtReadInto(g, s, 0, c.whole, c.start, &n, &step, [](std::size_t) { return nullptr; }, &range), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_GT(range.lo, range.hi) << "no range";
  }
}

// A long direct window is read in parts side by side: it delivers what one
// read would, up to a file end that cuts a part (and a value) short, and
// its range is that of the finite values delivered.
TEST_F(Store, ALongDirectWindowReadsAsOneReadWithTheRangeOfItsFiniteValues) {
  running();
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  const std::uint32_t chunk = STORE_CHUNK;
  std::vector<double> v = wave(chunk);
  // Extremes in the last part, NaN and infinities that no range takes.
  v[chunk - 5] = 7.5;
  v[chunk / 3] = -6.25;
  v[10] = nan;
  v[chunk / 2] = inf;
  v[chunk / 2 + 1] = -inf;
  ASSERT_TRUE(put(0, v));
  const auto rangeOf = [](const double* first, const double* last) {
    ValueRange r{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const double* p = first; p != last; ++p)
      if (std::isfinite(*p)) r.lo = std::min(r.lo, *p), r.hi = std::max(r.hi, *p);
    return r;
  };
  struct Case {
    const char* what;
    std::uint32_t start, n;
    std::size_t fileValues;  // the data file cut to this many values (0: whole)
    std::uint32_t count;
  };
  const Case cases[] = {
      {"the whole record", 0, chunk, 0, chunk},
      {"a window inside it", 12345, chunk / 2 + 7, 0, chunk / 2 + 7},
      {"over the end of the record", chunk - 300000, 400000, 0, 300000},
      {"a file cut in the second part, within a value", 0, chunk, 300001, 300001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.fileValues) {
      ASSERT_TRUE(put(0, v));
      // Three bytes of the next value stay: a read delivers whole values.
      fs::resize_file(s->files[0].dataPath, c.fileValues * sizeof(double) + 3);
    }
    std::vector<double> room;
    std::uint32_t n = c.n;
    double step = -1;
    ValueRange range{};
    ASSERT_EQ(dtReadInto(
                  g, s, 0, 0, c.start, &n, &step,
                  [&](std::size_t values) {
                    room.assign(values, 100.0);
                    return room.data();
                  },
                  &range),
              1);
    ASSERT_EQ(n, c.count);
    const double* first = v.data() + c.start;
    EXPECT_EQ(std::memcmp(room.data(), first, std::size_t{n} * sizeof(double)), 0);
    const ValueRange expected = rangeOf(first, first + n);
    EXPECT_EQ(range.lo, expected.lo);
    EXPECT_EQ(range.hi, expected.hi);
  }
  // Nothing finite: no range.
  ASSERT_TRUE(put(0, std::vector<double>(chunk, nan)));
  std::vector<double> room;
  std::uint32_t n = chunk;
  double step = -1;
  ValueRange range{};
  ASSERT_EQ(dtReadInto(
                g, s, 0, 0, 0, &n, &step,
                [&](std::size_t values) {
                  room.resize(values);
                  return room.data();
                },
                &range),
            1);
  EXPECT_EQ(n, chunk);
  EXPECT_GT(range.lo, range.hi);
}

TEST_F(Store, ALongWindowWithoutAnEnvelopeFails) {
  setStoreChunkForTests(1024);
  running();
  ASSERT_TRUE(put(0, wave(4096)));
  s->files[0].envValid = 0;
  EXPECT_EQ(read(0, 0, 4096), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(read(0, 0, 4096, 1), 1) << "whole reads go to the data file";
}

TEST_F(Store, ShortFilesDeliverWhatTheyHold) {
  setStoreChunkForTests(1024);
  running();
  const std::vector<double> v = wave(3000);
  ASSERT_TRUE(put(0, v));
  struct Case {
    const char* what;
    std::uint32_t start, n;
    int whole, result;
    std::uint32_t count;
  };
  const Case cases[] = {
      {"direct over the end", 900, 1000, 0, 1, 1000},
      {"direct over the end", 2900, 1000, 0, 1, 100},
      {"whole over the end, in pieces", 500, 4000, 1, 1, 2500},
      {"at the end", 3000, 10, 0, 0, 0},
      {"past the end", 5000, 1000, 1, 0, 0},
      {"envelope over the end", 1024, 4096, 0, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << " from " << c.start);
    ASSERT_EQ(read(0, c.start, c.n, c.whole), c.result);
    ASSERT_EQ(count, c.count);
    if (c.result && spacing == 1.0) {
      EXPECT_EQ(got(), std::vector<double>(v.begin() + c.start, v.begin() + c.start + c.count));
    }
  }
  // A window of no samples reads nothing and gives nothing.
  std::free(buffer);
  buffer = nullptr;
  EXPECT_EQ(read(0, 0, 0), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(buffer, nullptr);
  // A group never written.
  EXPECT_EQ(read(1, 0, 10), 0);
  EXPECT_EQ(count, 0u);
}

TEST_F(Store, ShortTimeWindowsAreInterpolated) {
  g->config.interpOn = 1;
  // Through a line the natural spline is the line: value j of a window
  // from sample 200 is 200 + j * spacing.
  const std::vector<double> line = ramp(2000);
  ASSERT_TRUE(put(0, line));
  ASSERT_TRUE(put(1, line));
  struct Case {
    const char* what;
    int group, interp;
    std::uint32_t n, count;
    double spacing;
  };
  const Case cases[] = {
      {"512 samples", 0, 1, 512, 512, 1.0},
      {"100 samples", 0, 1, 100, 500, 0.1953125},
      {"1 sample", 0, 1, 1, 512, 1.0 / 512},
      {"3 samples: f 170.67, R 171", 0, 1, 3, 513, 6.0 / 1024},
      {"513 samples: direct", 0, 1, 513, 513, 1.0},
      {"spectra: never", 1, 1, 100, 100, 1.0},
      {"interpolation off", 0, 0, 100, 100, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g->config.interpOn = c.interp;
    ASSERT_EQ(read(c.group, 200, c.n), 1);
    EXPECT_EQ(count, c.count);
    EXPECT_DOUBLE_EQ(spacing, c.spacing);
    for (std::uint32_t j = 0; j < count; ++j) ASSERT_NEAR(buffer[j], 200 + j * spacing, 1e-9) << j;
  }
  // 512 samples at spacing 1: the samples themselves.
  g->config.interpOn = 1;
  const std::vector<double> v = wave(2000);
  ASSERT_TRUE(put(0, v));
  ASSERT_EQ(read(0, 300, 512), 1);
  for (std::uint32_t j = 0; j < 512; ++j) ASSERT_NEAR(buffer[j], v[300 + j], 1e-12);
}

TEST_F(Store, AnInterpolatedWindowNearTheEndFitsTheSamplesOfTheRecord) {
  g->config.interpOn = 1;
  // An older, longer record leaves its tail in the file behind the new one.
  ASSERT_TRUE(put(0, std::vector<double>(2000, -1e6)));
  ASSERT_TRUE(put(0, ramp(1000)));
  ASSERT_EQ(fs::file_size(s->files[0].dataPath), 2000u * 8);
  struct Case {
    std::uint32_t start, n, count;
    double spacing;
  };
  const Case cases[] = {
      // 200 samples would be fitted; 150 remain: abscissas up to 149.
      {850, 100, 500, 0.1953125},
      // 50 remain: floor(49 * 5.12) + 1 = 251 values, up to sample 999.
      {950, 100, 251, 0.1953125},
      // 2 remain: 513 abscissas would reach sample 1; 512 delivered.
      {998, 1, 512, 1.0 / 512},
      // 2 remain of 4 to fit: values up to sample 999 only.
      {998, 2, 257, 4.0 / 1024},
      // The last sample alone: as it is.
      {999, 1, 1, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " from " << c.start);
    ASSERT_EQ(read(0, c.start, c.n), 1);
    EXPECT_EQ(count, c.count);
    EXPECT_DOUBLE_EQ(spacing, c.spacing);
    for (std::uint32_t j = 0; j < count; ++j) ASSERT_NEAR(buffer[j], c.start + j * spacing, 1e-9) << j;
  }
  EXPECT_EQ(read(0, 1000, 10), 0) << "nothing of the record remains";
}

TEST_F(Store, SingleSamples) {
  const std::vector<double> v = wave(100);
  EXPECT_EQ(dtReadOne(g, s, 0, 0), 0.0) << "never written";
  ASSERT_TRUE(put(0, v));
  EXPECT_EQ(dtReadOne(g, s, 0, 0), v[0]);
  EXPECT_EQ(dtReadOne(g, s, 0, 99), v[99]);
  EXPECT_EQ(dtReadOne(g, s, 0, 100), 0.0) << "past the end";
  EXPECT_EQ(dtReadOne(g, s, 1, 0), 0.0);
}

TEST_F(Store, OffsetsBeyondFourGigabytes) {
  // Sample 600,000,000 lies at byte 4.8e9, past what 32 bits hold (a sparse
  // file: only the written samples take room).
  const std::uint32_t far = 600000000;
  const double v[] = {1.5, -2.5};
  ASSERT_EQ(dtWrite(g, s->files[0].dataPath, s->files[0].envPath, far, 2, v), 1);
  EXPECT_EQ(fs::file_size(s->files[0].dataPath), (std::uintmax_t{far} + 2) * 8);
  EXPECT_EQ(dtReadOne(g, s, 0, far + 1), -2.5);
  ASSERT_EQ(read(0, far, 2), 1);
  EXPECT_EQ(got(), (std::vector<double>{1.5, -2.5}));
  std::FILE* f = std::fopen(s->files[0].dataPath, "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(gpSetFilePtr(g, f, far), 1);
  EXPECT_EQ(ftello(f), off_t{far} * 8);
  EXPECT_EQ(gpSetFilePtr(g, f, -1), 0);
  EXPECT_EQ(ftello(f), off_t{far} * 8) << "a negative index moves nothing";
  std::fclose(f);
}

TEST_F(Store, TheDataFileIsNotTruncatedAndAWriteGoesToItsStart) {
  ASSERT_TRUE(put(0, ramp(2000)));
  ASSERT_TRUE(put(0, ramp(500, -1)));
  std::vector<double> expect = ramp(2000);
  for (int i = 0; i < 500; ++i) expect[i] = -i;
  EXPECT_EQ(fileValues(s->files[0].dataPath), expect);
  const double tail[] = {7, 8};
  ASSERT_EQ(dtWrite(g, s->files[0].dataPath, s->files[0].envPath, 1999, 2, tail), 1);
  expect[1999] = 7;
  expect.push_back(8);
  EXPECT_EQ(fileValues(s->files[0].dataPath), expect);
}

TEST_F(Store, AStopBetweenPiecesEndsTheWriteAndLeavesNoEnvelope) {
  setStoreChunkForTests(1024);
  running();
  ASSERT_TRUE(put(0, ramp(4096, 2)));
  ASSERT_TRUE(fs::exists(s->files[0].envPath));
  // The operator stops at the first poll, after the first piece.
  op.afterCalls(0, [&] { g->runBusy = 0; });
  const std::vector<double> v = wave(4096);
  EXPECT_EQ(dtWrite(g, s->files[0].dataPath, s->files[0].envPath, 0, 4096, v.data()), 0);
  std::vector<double> expect = ramp(4096, 2);
  std::copy(v.begin(), v.begin() + 1024, expect.begin());
  EXPECT_EQ(fileValues(s->files[0].dataPath), expect) << "what was written stays";
  EXPECT_FALSE(fs::exists(s->files[0].envPath)) << "the old envelope is not the new record's";
  // A write of one piece asks nothing.
  EXPECT_EQ(dtWrite(g, s->files[0].dataPath, nullptr, 0, 1024, v.data()), 1);
}

TEST_F(Store, AWriteWhoseEnvelopeOrDataCannotBeWrittenFails) {
  setStoreChunkForTests(1024);
  running();
  const std::vector<double> v = wave(2048);
  ASSERT_TRUE(put(0, v));
  const std::string nowhere = (dir / "missing" / "M1_o.wfm").string();
  EXPECT_EQ(dtWrite(g, s->files[0].dataPath, nowhere.c_str(), 0, 2048, v.data()), 0) << "no envelope";
  EXPECT_EQ(fileValues(s->files[0].dataPath), v) << "the samples are written";
  const std::string noData = (dir / "missing" / "M1.wfm").string();
  ASSERT_TRUE(fs::exists(s->files[0].envPath));
  EXPECT_EQ(dtWrite(g, noData.c_str(), s->files[0].envPath, 0, 2048, v.data()), 0);
  EXPECT_FALSE(fs::exists(s->files[0].envPath)) << "an envelope was due: the old one goes";
  EXPECT_EQ(dtWrite(g, "", nullptr, 0, 10, v.data()), 0);
}

TEST_F(Store, CloseDeletesTheFilesOfBothGroupsAndClearsTheirFlags) {
  const std::string other = (dir / "other").string();
  std::ofstream(other) << "x";
  // Never written: nothing to delete.
  dtClose(g, s);
  EXPECT_TRUE(fs::exists(other));

  setStoreChunkForTests(1024);
  ASSERT_TRUE(put(0, wave(1024)));
  ASSERT_TRUE(put(1, wave(1024)));
  for (const SampleFileRec& f : s->files) {
    ASSERT_TRUE(fs::exists(f.dataPath) && fs::exists(f.envPath));
    ASSERT_EQ(f.envValid, 1);
  }
  dtClose(g, s);
  for (const SampleFileRec& f : s->files) {
    EXPECT_FALSE(fs::exists(f.dataPath) || fs::exists(f.envPath));
    EXPECT_EQ(f.valid + f.envValid, 0);
  }
  EXPECT_TRUE(fs::exists(other));
}

// The store keeps its files open and the values it last wrote in memory:
// a file changed by another writer must read as it now is, whichever way
// it was changed.
TEST_F(Store, AFileChangedBehindTheStoreReadsAsItNowIs) {
  const SampleFileRec& f = s->files[0];
  const auto overwrite = [&](const char* how, const std::vector<double>& v) {
    if (std::strcmp(how, "replaced") == 0) std::remove(f.dataPath);
    std::FILE* out = std::fopen(f.dataPath, "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(v.data(), sizeof(double), v.size(), out), v.size());
    std::fclose(out);
  };
  struct Case {
    const char* how;
    std::size_t n;  // samples the other writer writes
  };
  for (const Case& c : {Case{"replaced", 4000}, Case{"truncated", 3000}}) {
    SCOPED_TRACE(c.how);
    ASSERT_TRUE(put(0, ramp(4000)));
    ASSERT_EQ(read(0, 0, 1000), 1);  // the store's copy in memory is read
    ASSERT_EQ(got(), ramp(1000));
    overwrite(c.how, ramp(c.n, -1.0));
    ASSERT_EQ(read(0, 0, 1000), 1);
    EXPECT_EQ(got(), ramp(1000, -1.0));
    EXPECT_EQ(dtReadOne(g, s, 0, 1999), -1999.0);
  }
}

TEST_F(Store, AStreamWritesOverTheFileInPlaceAndEndsItWhereItEnds) {
  const SampleFileRec& f = s->files[0];
  ASSERT_TRUE(put(0, ramp(3000)));
  struct stat before {};
  ASSERT_EQ(::stat(f.dataPath, &before), 0);
  const std::vector<double> v = wave(2000);
  std::FILE* out = dtStream(g, f.dataPath, v.size() * sizeof(double));
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(std::fwrite(v.data(), sizeof(double), 1500, out), 1500u);
  ASSERT_EQ(std::fwrite(v.data() + 1500, sizeof(double), 500, out), 500u);
  ASSERT_EQ(std::fclose(out), 0);
  struct stat after {};
  ASSERT_EQ(::stat(f.dataPath, &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same file";
  EXPECT_EQ(fileValues(f.dataPath), v) << "no tail of the longer record";

  // What the stream wrote reads back, shared as it is kept, or copied.
  s->files[0].count = 2000;
  std::uint32_t n = 2000;
  double step = 0;
  ValueRange range{};
  const ui::PlotValues shared = dtReadShared(g, s, 0, 0, 0, &n, &step, &range);
  ASSERT_TRUE(shared);
  EXPECT_EQ(*shared, v);
  EXPECT_EQ(step, 1.0);
  EXPECT_EQ(range.lo, *std::min_element(v.begin(), v.end()));
  EXPECT_EQ(range.hi, *std::max_element(v.begin(), v.end()));
  n = 1000;
  EXPECT_FALSE(dtReadShared(g, s, 0, 0, 0, &n, &step)) << "only the whole record is shared";
  ASSERT_EQ(read(0, 500, 1000), 1);
  EXPECT_EQ(got(), std::vector<double>(v.begin() + 500, v.begin() + 1500));

  // A write while a plot shares the values leaves the shared ones alone.
  ASSERT_TRUE(put(0, ramp(2000)));
  EXPECT_EQ(*shared, v);
  ASSERT_EQ(read(0, 0, 2000), 1);
  EXPECT_EQ(got(), ramp(2000));
}

// A long record's pieces go into the file's mapped pages and into memory in
// one pass, or, where the file cannot be mapped, through write calls with
// the copy into memory on a thread of the stream's own meanwhile: what a
// reader is then given, and its range, must be the record as written,
// piece for piece, also when a plot still shows the record before, or the
// record is longer than the store keeps in memory, or its last page is a
// part one.
TEST_F(Store, ALongStreamReadsBackAsWrittenPieceForPiece) {
  for (const bool unmapped : {false, true}) {
    SCOPED_TRACE(unmapped ? "through write calls and the copier" : "through the mapping");
    setStoreUnmappedForTests(unmapped);
    longStreamsReadBackAsWritten();
  }
}

void Store::longStreamsReadBackAsWritten() {
  const SampleFileRec& f = s->files[0];
  struct Case {
    std::size_t n, piece;  // samples, and samples per fwrite
  };
  const std::size_t kept = STORE_CHUNK;
  ui::PlotValues shown;  // the record before, as a plot keeps it
  std::vector<double> before;
  for (const Case& c : {Case{200000, 65536}, Case{200000, 8192}, Case{150001, 10000}, Case{kept, 65536},
                        Case{kept + 70000, 65536}, Case{200000, 65536}}) {
    SCOPED_TRACE(testing::Message() << c.n << " samples in pieces of " << c.piece);
    std::vector<double> v = wave(c.n);
    for (double& x : v) x += double(c.n % 7) + double(c.piece % 5);  // each record its own
    std::FILE* out = dtStream(g, f.dataPath, v.size() * sizeof(double));
    ASSERT_NE(out, nullptr);
    for (std::size_t at = 0; at < c.n; at += c.piece) {
      const std::size_t len = std::min(c.piece, c.n - at);
      ASSERT_EQ(std::fwrite(v.data() + at, sizeof(double), len, out), len);
    }
    ASSERT_EQ(std::fclose(out), 0);
    EXPECT_EQ(fileValues(f.dataPath), v);
    s->files[0].count = int32_t(c.n);
    if (shown) {
      EXPECT_EQ(*shown, before) << "a plot's values stay as they were";
    }
    std::uint32_t n = uint32_t(std::min(c.n, kept));
    double step = 0;
    ValueRange range{};
    const ui::PlotValues shared = dtReadShared(g, s, 0, 0, 0, &n, &step, &range);
    if (c.n > kept) {
      EXPECT_FALSE(shared) << "no copy of a record longer than the store keeps";
      ASSERT_EQ(read(0, c.n - 1000, 1000), 1);
      EXPECT_EQ(got(), std::vector<double>(v.end() - 1000, v.end()));
      continue;
    }
    ASSERT_TRUE(shared);
    EXPECT_EQ(*shared, v);
    EXPECT_EQ(range.lo, *std::min_element(v.begin(), v.end()));
    EXPECT_EQ(range.hi, *std::max_element(v.begin(), v.end()));
    shown = shared;
    before = v;
  }
}

// A long record's stream writes the file's first pages through a mapping
// the store keeps from one record to the next.  A file another writer has
// cut short, emptied, left with a hole or replaced since must take the
// next long record whole, as written, both in the file and in memory.
TEST_F(Store, ALongStreamAfterTheFileChangedBehindTheStoreReadsBackAsWritten) {
  const SampleFileRec& f = s->files[0];
  const auto stream = [&](const std::vector<double>& v) {
    std::FILE* out = dtStream(g, f.dataPath, v.size() * sizeof(double));
    if (!out) return false;
    for (std::size_t at = 0; at < v.size(); at += 65536) {
      const std::size_t len = std::min<std::size_t>(65536, v.size() - at);
      if (std::fwrite(v.data() + at, sizeof(double), len, out) != len) return false;
    }
    return std::fclose(out) == 0;
  };
  const auto cut = [&](off_t bytes) {
    const int fd = ::open(f.dataPath, O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, bytes), 0);
    ::close(fd);
  };
  const std::size_t n = 300000;
  struct Case {
    const char* how;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"cut short", [&] { cut(off_t(1000 * sizeof(double))); }},
      {"emptied", [&] { cut(0); }},
      {"a hole where the record was", [&] {
         cut(0);
         cut(off_t(n * sizeof(double)));
       }},
      {"replaced", [&] {
         std::remove(f.dataPath);
         std::FILE* out = std::fopen(f.dataPath, "wb");
         ASSERT_NE(out, nullptr);
         std::fclose(out);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    std::vector<double> v = wave(n);
    ASSERT_TRUE(stream(v));
    c.change();
    for (double& x : v) x = -x + 0.25;
    ASSERT_TRUE(stream(v));
    EXPECT_EQ(fileValues(f.dataPath), v);
    s->files[0].count = int32_t(n);
    std::uint32_t got = n;
    double step = 0;
    const ui::PlotValues shared = dtReadShared(g, s, 0, 0, 0, &got, &step);
    ASSERT_TRUE(shared);
    EXPECT_EQ(*shared, v);
  }
}

TEST_F(Store, PathsThatDoNotFitAreRefusedNotCut) {
  SignalRec t{};
  std::strcpy(t.name, "M1");
  // "<dir>/M1_o.wfm" is 9 characters longer than the directory; a field
  // holds 255 and the terminating zero.
  struct Case {
    std::size_t dirLength;
    int result;
  };
  for (const Case& c : {Case{246, 1}, Case{247, 0}, Case{300, 0}, Case{0, 0}}) {
    SCOPED_TRACE(c.dirLength);
    g->tempDir = std::string(c.dirLength, 'd');
    EXPECT_EQ(dtOpen(g, &t), c.result);
    if (c.result) {
      EXPECT_EQ(std::strlen(t.files[0].envPath), 255u);
      EXPECT_EQ(std::string(t.files[1].envPath), g->tempDir + "/M1_o.fft");
    } else {
      for (const SampleFileRec& f : t.files) EXPECT_TRUE(f.dataPath[0] == '\0' && f.envPath[0] == '\0');
    }
  }
  // A signal made then has no files: its writes fail.
  SignalRec* m2 = scCreate(g, SIGNAL_COMPUTED, 0, "", nullptr);
  ASSERT_NE(m2, nullptr);
  EXPECT_EQ(m2->files[0].dataPath[0], '\0');
  const double v[] = {1};
  EXPECT_EQ(dtWrite(g, m2->files[0].dataPath, m2->files[0].envPath, 0, 1, v), 0);
}

// A source file of a header and codes in a format.
template <typename T>
std::FILE* sourceFile(const fs::path& path, const std::vector<T>& codes, std::size_t header) {
  {
    std::ofstream out(path, std::ios::binary);
    out << std::string(header, 'h');
    out.write(reinterpret_cast<const char*>(codes.data()), static_cast<std::streamsize>(codes.size() * sizeof(T)));
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fseek(f, static_cast<long>(header), SEEK_SET);
  return f;
}

// Pieces of storeChunk() samples, each read in parts of 32 envelope blocks:
// three pieces of 1,024; one piece of parts ending in a part and a block cut
// short; pieces that hold a part and a bit.
TEST_F(Store, CopiesConvertTheSourceFormatToDoublesWithTheirEnvelope) {
  running();
  const std::size_t header = 16;
  struct Size {
    std::uint32_t chunk;
    std::size_t n;
  };
  for (const Size& z : {Size{1024, 3000}, Size{0, 70000}, Size{40960, 100000}}) {
    setStoreChunkForTests(z.chunk);
    const std::size_t n = z.n;
    std::vector<std::int16_t> codes(n);
    std::vector<float> floats(n);
    std::vector<double> doubles = wave(n);
    for (std::size_t i = 0; i < n; ++i) {
      codes[i] = static_cast<std::int16_t>(static_cast<int>(i * 37 % 65536) - 32768);
      floats[i] = static_cast<float>(doubles[i]);
    }
    struct Case {
      const char* what;
      int format;
      std::size_t width;
    };
    for (const Case& c :
         {Case{"Int16", FORMAT_INT16, 2}, Case{"Real32", FORMAT_REAL32, 4}, Case{"Real64", FORMAT_REAL64, 8}}) {
      SCOPED_TRACE(std::string(c.what) + " of " + std::to_string(n));
      std::FILE* src = c.format == FORMAT_INT16    ? sourceFile(dir / "src", codes, header)
                       : c.format == FORMAT_REAL32 ? sourceFile(dir / "src", floats, header)
                                                   : sourceFile(dir / "src", doubles, header);
      ASSERT_NE(src, nullptr);
      std::FILE* dst = std::fopen((dir / "dst").c_str(), "wb");
      std::FILE* env = std::fopen((dir / "env").c_str(), "wb");
      EXPECT_EQ(dtWrFltoFl(g, uint32_t(n), c.format, src, FORMAT_REAL64, dst, 0.5, 1.0, env), 1);
      EXPECT_EQ(std::ftell(src), static_cast<long>(header + n * c.width));
      std::fclose(src);
      std::fclose(dst);
      std::fclose(env);
      std::vector<double> expect(n);
      for (std::size_t i = 0; i < n; ++i)
        expect[i] = c.format == FORMAT_INT16    ? 0.5 * codes[i] + 1.0
                    : c.format == FORMAT_REAL32 ? double(floats[i])
                                                : doubles[i];
      EXPECT_EQ(fs::file_size(dir / "dst"), n * 8);
      EXPECT_EQ(fileValues((dir / "dst").c_str()), expect);
      EXPECT_EQ(fileValues((dir / "env").c_str()), envelopeOf(expect));
    }
  }
}

TEST_F(Store, ACopyEndsAtAShortSourceAStopOrAnUnknownFormat) {
  setStoreChunkForTests(1024);
  running();
  const std::vector<double> v = wave(3000);
  auto copy = [&](std::uint32_t n, int format) {
    std::FILE* src = sourceFile(dir / "src", v, 0);
    std::FILE* dst = std::fopen((dir / "dst").c_str(), "wb");
    const int r = dtWrFltoFl(g, n, format, src, FORMAT_REAL64, dst, 1, 0, nullptr);
    const long read = std::ftell(src);
    std::fclose(src);
    std::fclose(dst);
    return std::make_pair(r, read);
  };
  EXPECT_EQ(copy(3001, FORMAT_REAL64).first, 0) << "a sample short";
  EXPECT_EQ(fs::file_size(dir / "dst"), 2048u * 8) << "whole pieces copied";
  EXPECT_EQ(copy(3000, 2), std::make_pair(0, 0L)) << "nothing read";
  op.afterCalls(0, [&] { g->runBusy = 0; });
  EXPECT_EQ(copy(3000, FORMAT_REAL64).first, 0);
  EXPECT_EQ(fs::file_size(dir / "dst"), 1024u * 8);
}

TEST_F(Store, TheEnvelopeOfABufferTakesMinimaAndMaximaInTurn) {
  std::vector<double> v = wave(1025);
  double out[2] = {};
  EXPECT_EQ(dtCreateObraz(g, v.data(), 0, out), 0u);
  ASSERT_EQ(dtCreateObraz(g, v.data(), 1025, out), 2u);
  EXPECT_EQ(out[0], *std::min_element(v.begin(), v.begin() + 1024));
  EXPECT_EQ(out[1], v[1024]) << "a last block of one sample";
  // NaN is passed over; infinities are extremes like any other value.
  const double nan = std::nan("");
  std::vector<double> odd(4000, nan);
  odd[5] = 2.0;
  odd[1500] = INFINITY;
  odd[2100] = -INFINITY;
  double env[4] = {};
  ASSERT_EQ(dtCreateObraz(g, odd.data(), 4000, env), 4u);
  EXPECT_EQ(env[0], 2.0);
  EXPECT_EQ(env[1], INFINITY);
  EXPECT_EQ(env[2], -INFINITY);
  EXPECT_TRUE(std::isnan(env[3])) << "a block of NaN only";
}

}  // namespace
