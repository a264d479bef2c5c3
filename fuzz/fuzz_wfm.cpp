// Fuzz target: signal files ("*.wfm"), as the time graph's "Добавить сигнал
// из файла" reads them (front_panel/gp/signal_files.cpp).
//
// Each input is a whole signal file. It is checked by sfReadLayout, the
// check the load makes before it asks or makes anything, with room for two
// file signals and for one; then the samples of every block it took are
// decoded by the sample store's converter (dtWrFltoFl) from the file's bytes
// into a sample file and an envelope, as the load copies them. The piece
// size is one envelope block, so that a few kilobytes make a record of
// several pieces with an envelope.
//
// Checked: a file is taken exactly when its header and the blocks to be read
// are well formed (an independent reading of the format); the layout says
// what the bytes say; fewer places take a prefix of the same blocks; each
// block's samples decode in full to what the format gives (Real64 as they
// stand, Real32 widened, Int16 codes through scale and offset), and the
// envelope written piece by piece is that of the whole record.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "data/globals.h"
#include "data/records.h"
#include "fuzz_support.h"
#include "gp/signal_files.h"
#include "gp/store.h"
#include "gp/timebase.h"

namespace {

std::uint64_t le(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}
double f64(const unsigned char* p) {
  const std::uint64_t u = le(p, 8);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

bool sameValue(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// The format read on its own: whether a file of these bytes is to be taken
// with `places` signals to make.
bool wellFormed(std::string_view bytes, int places) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < SIGNAL_FILE_HEADER) return false;
  const auto count = std::int32_t(std::uint32_t(le(p, 4)));
  const auto n = std::uint32_t(le(p + 4, 4));
  const double step = f64(p + 8);
  const auto width = std::int32_t(std::uint32_t(le(p + 16, 4)));
  if (count < 1 || n == 0 || n % 1024 != 0) return false;
  const double entry = dtRowNearest(step);
  if (!std::isfinite(step) || std::fabs(step - entry) > 1e-9 * entry) return false;
  std::uint64_t sampleBytes = 0;
  if (width == 8) sampleBytes = 8;
  else if (width == 4) sampleBytes = 4;
  else if (width == 1 || width == 2) sampleBytes = 2;
  else return false;
  const std::uint64_t blockBytes = SIGNAL_BLOCK_HEAD + n * sampleBytes;
  for (std::int64_t i = 0; i < std::min<std::int64_t>(count, places); ++i) {
    const std::uint64_t at = SIGNAL_FILE_HEADER + std::uint64_t(i) * blockBytes;
    if (at + blockBytes > bytes.size()) return false;
    const double range = f64(p + at), scale = f64(p + at + 8), offset = f64(p + at + 16);
    if (!std::isfinite(range) || range == 0 || !std::isfinite(scale) || !std::isfinite(offset)) return false;
  }
  return true;
}

// What sample k of block b decodes to.
double expected(const unsigned char* samples, const SignalFileLayout& l, const SignalFileBlock& b, std::size_t k) {
  if (l.format == FORMAT_REAL64) return f64(samples + 8 * k);
  if (l.format == FORMAT_REAL32) {
    const auto u = std::uint32_t(le(samples + 4 * k, 4));
    float f;
    std::memcpy(&f, &u, 4);
    return double(f);
  }
  const auto code = std::int16_t(std::uint16_t(le(samples + 2 * k, 2)));
  return b.scale * double(code) + b.offset;
}

// The bytes written into an in-memory stream.
struct Sink {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* f = open_memstream(&data, &size);
  ~Sink() {
    if (f) std::fclose(f);
    std::free(data);
  }
  std::vector<double> values() {
    std::fflush(f);
    std::vector<double> v(size / sizeof(double));
    if (!v.empty()) std::memcpy(v.data(), data, v.size() * sizeof(double));
    return v;
  }
};

void checkDecode(std::string_view bytes, const SignalFileLayout& l, Globals* g) {
  std::vector<char> copy(bytes.begin(), bytes.end());
  for (std::size_t i = 0; i < l.blocks.size(); ++i) {
    const SignalFileBlock& b = l.blocks[i];
    std::FILE* in = fmemopen(copy.data(), copy.size(), "rb");
    FUZZ_CHECK(in != nullptr);
    Sink data, env;
    FUZZ_CHECK(data.f && env.f);
    const bool withEnvelope = l.n >= storeChunk();
    FUZZ_CHECK(::fseeko(in, off_t(l.samplesAt(i)), SEEK_SET) == 0);
    const int rc = dtWrFltoFl(g, l.n, l.format, in, FORMAT_REAL64, data.f, b.scale, b.offset,
                              withEnvelope ? env.f : nullptr);
    std::fclose(in);
    FUZZ_CHECK(rc == 1, "a block the check took did not decode in full");
    const std::vector<double> got = data.values();
    FUZZ_CHECK(got.size() == l.n, std::to_string(got.size()) + " samples of " + std::to_string(l.n));
    const auto* samples = reinterpret_cast<const unsigned char*>(bytes.data()) + l.samplesAt(i);
    for (std::size_t k = 0; k < got.size(); ++k)
      FUZZ_CHECK(sameValue(got[k], expected(samples, l, b, k)), "sample " + std::to_string(k));
    if (!withEnvelope) continue;
    std::vector<double> whole((l.n + ENVELOPE_BLOCK - 1) / ENVELOPE_BLOCK);
    FUZZ_CHECK(dtCreateObraz(g, got.data(), l.n, whole.data()) == whole.size());
    const std::vector<double> pieces = env.values();
    FUZZ_CHECK(pieces.size() == whole.size(), "envelope of " + std::to_string(pieces.size()) + " values");
    for (std::size_t k = 0; k < whole.size(); ++k)
      FUZZ_CHECK(sameValue(pieces[k], whole[k]), "envelope value " + std::to_string(k));
  }
}

void checkLayout(std::string_view bytes, const SignalFileLayout& l, int places) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  FUZZ_CHECK(l.count == std::int32_t(std::uint32_t(le(p, 4))) && l.count >= 1);
  FUZZ_CHECK(l.n == std::uint32_t(le(p + 4, 4)) && l.n % TB_BLOCK == 0 && l.n != 0);
  FUZZ_CHECK(l.dt > 0 && dtRowNearest(l.dt) == l.dt, "the step is no table entry");
  const std::uint64_t width = l.format == FORMAT_REAL64 ? 8 : l.format == FORMAT_REAL32 ? 4 : 2;
  FUZZ_CHECK(l.format == FORMAT_REAL64 || l.format == FORMAT_REAL32 || l.format == FORMAT_INT16);
  FUZZ_CHECK(l.sampleBytes == width && l.blockBytes == SIGNAL_BLOCK_HEAD + l.n * width);
  FUZZ_CHECK(l.blocks.size() == std::size_t(std::min(l.count, places)));
  for (std::size_t i = 0; i < l.blocks.size(); ++i) {
    const SignalFileBlock& b = l.blocks[i];
    const unsigned char* head = p + l.samplesAt(i) - SIGNAL_BLOCK_HEAD;
    FUZZ_CHECK(l.samplesAt(i) + l.n * width <= bytes.size(), "a block beyond the file's end");
    FUZZ_CHECK(sameValue(b.range, f64(head)) && sameValue(b.scale, f64(head + 8)) &&
               sameValue(b.offset, f64(head + 16)));
    FUZZ_CHECK(b.colour == std::int32_t(le(head + 24, 4) & 0xFFFFFF));
    FUZZ_CHECK(std::isfinite(b.range) && b.range != 0 && std::isfinite(b.scale) && std::isfinite(b.offset));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Globals* g = [] {
    // Pieces of one envelope block; an instance whose copy runs, so that
    // the converter goes on between pieces.
    setStoreChunkForTests(ENVELOPE_BLOCK);
    Globals* inst = NewGlobals();
    FUZZ_CHECK(inst != nullptr);
    inst->runBusy = 1;
    return inst;
  }();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  SignalFileLayout all;
  const bool taken = sfReadLayout(bytes, SIGNALS_PER_KIND, all);
  FUZZ_CHECK(taken == wellFormed(bytes, SIGNALS_PER_KIND), taken ? "taken" : "refused");
  if (!taken) {
    FUZZ_CHECK(all.blocks.empty() && all.count == 0, "a refusal left a layout");
  } else {
    checkLayout(bytes, all, SIGNALS_PER_KIND);
    checkDecode(bytes, all, g);
  }

  // One place left: the same file, its first block only; a file taken with
  // more places is taken with fewer.
  SignalFileLayout one;
  const bool takenOne = sfReadLayout(bytes, 1, one);
  FUZZ_CHECK(takenOne == wellFormed(bytes, 1));
  if (taken) FUZZ_CHECK(takenOne, "taken with two places, refused with one");
  if (takenOne) {
    checkLayout(bytes, one, 1);
    if (taken) FUZZ_CHECK(sameValue(one.blocks[0].range, all.blocks[0].range) && one.dt == all.dt);
  }

  // No place: only the header is looked at.
  SignalFileLayout none;
  if (sfReadLayout(bytes, 0, none)) FUZZ_CHECK(none.blocks.empty());
  return 0;
}
