// The temporary sample store.
//
// Every sample lives in a file as an 8-byte little-endian double: the store
// works in doubles whatever the settings block's sampleFormat and
// sampleWidth say (the panel keeps Real64 and 8; a hand-made configuration
// file with other values changes nothing here). Byte offsets are 64-bit.
//
// The store keeps the files it works on open (gp/store_files.h: a few
// dozen at most, the least recently used closed first) and rewrites them
// in place: a record taken again goes over the old one from sample 0 on
// instead of a file deleted and made anew, so that neither the system's
// freeing nor its fresh pages cost the record anything.  Each use of a kept file checks by
// the path that it is still the same file (another writer may have
// replaced or rewritten it), and reopens it when it is not.
//
// The first STORE_CHUNK samples last written through the store stay in
// memory beside the file, so that the redraw, the spectrum and the other
// readers of a record just taken find it there instead of reading it back;
// the file itself always holds the same values, and a change of the file
// that did not come through the store (another file under the path, or its
// size or its time of change not what the store left) makes the copy in
// memory go.  A writer of the panel's own that writes a store file by other
// means lets the store go of it first (dtForget): a rewrite in place of the
// same size within the file system's time step would not show.
#include "gp/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>


#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/analysis.h"
#include "data/globals.h"
#include "data/progress.h"
#include "gp/store_files.h"
#include "util/minmax.h"

using namespace analysis;
using namespace store_files;

static_assert(std::endian::native == std::endian::little, "the sample files hold the memory image of doubles");
static_assert(sizeof(off_t) == 8, "sample files need 64-bit offsets");

namespace {

std::uint32_t chunk = STORE_CHUNK;

// Whole doubles read into out, at most n.
std::size_t readValues(std::FILE* f, double* out, std::size_t n) { return std::fread(out, kWidth, n, f); }

// Whole values from sample `first` on into out, at most n; 0 when none
// could be read.
using ReadAt = std::function<std::size_t(std::uint64_t first, double* out, std::size_t n)>;

ReadAt fileReader(std::FILE* file) {
  return [file](std::uint64_t first, double* out, std::size_t n) -> std::size_t {
    if (first > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return 0;
    return gpSetFilePtr(nullptr, file, static_cast<std::int64_t>(first)) ? readValues(file, out, n) : 0;
  };
}
ReadAt keptReader(const Kept& k) {
  return [k](std::uint64_t first, double* out, std::size_t n) { return readKept(*k, first, out, n, nullptr); };
}

// The smallest (or largest) value of a block, as MaxMin1D gives it, in one
// pass over four independent lanes: the envelope of a long record runs at
// the speed of memory. NaN never compares, so it is passed over; a block
// that yields no finite extreme (all NaN, or infinities) is left to
// MaxMin1D itself.
template <bool Largest>
double blockExtreme(const double* a, std::uint32_t n) {
  constexpr double start = Largest ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  auto better = [](double v, double m) { return Largest ? v > m : v < m; };
  double m0 = start, m1 = start, m2 = start, m3 = start;
  std::uint32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    m0 = better(a[i], m0) ? a[i] : m0;
    m1 = better(a[i + 1], m1) ? a[i + 1] : m1;
    m2 = better(a[i + 2], m2) ? a[i + 2] : m2;
    m3 = better(a[i + 3], m3) ? a[i + 3] : m3;
  }
  for (; i < n; ++i) m0 = better(a[i], m0) ? a[i] : m0;
  m0 = better(m1, m0) ? m1 : m0;
  m2 = better(m3, m2) ? m3 : m2;
  m0 = better(m2, m0) ? m2 : m0;
  if (std::isinf(m0)) {
    double max = 0, min = 0;
    std::size_t imax = 0, imin = 0;
    MaxMin1D(a, n, &max, &imax, &min, &imin);
    return Largest ? max : min;
  }
  return m0;
}

// The envelope of n samples whose first block has number firstBlock (its
// parity says whether a block gives its minimum or its maximum); returns the
// values written to out.
std::uint32_t envelope(const double* values, std::uint32_t n, std::uint64_t firstBlock, double* out) {
  std::uint32_t k = 0;
  for (std::uint32_t at = 0; at < n; at += ENVELOPE_BLOCK, ++k) {
    const std::uint32_t len = std::min<std::uint32_t>(ENVELOPE_BLOCK, n - at);
    out[k] = (firstBlock + k) % 2 == 0 ? blockExtreme<false>(values + at, len) : blockExtreme<true>(values + at, len);
  }
  return k;
}

std::uint32_t envelopeValues(std::uint64_t n) {
  return static_cast<std::uint32_t>((n + ENVELOPE_BLOCK - 1) / ENVELOPE_BLOCK);
}

// Rounds half away from zero.
std::uint64_t roundToNearest(double v) { return static_cast<std::uint64_t>(std::llround(v)); }

// Builds "<dir>/<name><suffix>" into field; false when it would not fit.
bool buildPath(char (&field)[256], const std::string& dir, const char* name, const char* suffix) {
  const std::string path = dir + "/" + name + suffix;
  if (path.size() + 1 > sizeof field) return false;
  std::memcpy(field, path.c_str(), path.size() + 1);
  return true;
}

// The interpolated read of dtReadITP, with the number of samples of the
// record that lie at and after `start` (the fit takes no sample beyond
// them). A window of n samples fits a natural cubic spline through the 2n
// samples from start on and delivers it at R = round(1024 / 2n) values per
// abscissa step of 1 / f, f = 1024 / 2n: M / 2 values, M = R 2n, at spacing
// 1 / f. When fewer than 2n samples remain (a window near the record's end)
// the spline goes through those that remain, with the same f and spacing,
// and the values that stand beyond its last sample are not delivered. A
// single remaining sample is delivered as it is, at spacing 1.
int readInterpolated(const ReadAt& read, std::uint32_t start, std::uint64_t remaining, std::uint32_t* count,
                     double* spacing, const ReadRoom& room) {
  const std::uint32_t n = *count;
  *count = 0;
  if (n == 0 || n > ITP_MAX) return 0;
  const std::uint32_t span = 2 * n;
  const double f = 1024.0 / span;
  const std::uint64_t r = roundToNearest(f);
  const std::uint64_t m = r * span;

  std::uint32_t want = static_cast<std::uint32_t>(std::min<std::uint64_t>(span, remaining));
  if (want == 0) return 0;
  double* xs = static_cast<double*>(std::malloc(span * sizeof(double)));
  double* ys = static_cast<double*>(std::malloc(span * sizeof(double)));
  double* y2 = static_cast<double*>(std::malloc(span * sizeof(double)));
  double* out = static_cast<double*>(std::malloc(m / 2 * sizeof(double)));
  auto freeWork = [&] {
    std::free(xs);
    std::free(ys);
    std::free(y2);
  };
  if (!xs || !ys || !y2 || !out) {
    freeWork();
    std::free(out);
    return 0;
  }
  const std::size_t got = read(start, ys, want);
  if (got == 0) {
    freeWork();
    std::free(out);
    return 0;
  }
  std::uint32_t delivered = 0;
  if (got == 1) {
    out[0] = ys[0];
    delivered = 1;
    *spacing = 1.0;
  } else {
    for (std::size_t i = 0; i < got; ++i) xs[i] = static_cast<double>(i);
    Spline(xs, ys, got, 0.0, 0.0, y2);
    // Abscissas j / f up to the last fitted sample, at most M / 2 of them.
    const std::uint64_t within = static_cast<std::uint64_t>(std::floor((got - 1) * f)) + 1;
    delivered = static_cast<std::uint32_t>(std::min<std::uint64_t>(m / 2, within));
    const double step = static_cast<double>(span) / 1024.0;
    for (std::uint32_t j = 0; j < delivered; ++j) SpInterp(xs, ys, y2, got, j * step, &out[j]);
    *spacing = step;
  }
  freeWork();
  double* to = room(delivered);
  if (to) std::copy(out, out + delivered, to);
  std::free(out);
  if (!to) return 0;
  *count = delivered;
  return 1;
}

// Room in a malloc'd buffer the caller frees: *buffer reallocated.
ReadRoom mallocRoom(double** buffer) {
  return [buffer](std::size_t n) { return *buffer = gpRealloc(nullptr, *buffer, n); };
}

// The envelope read of dtReadObraz into room.
int readEnvelope(const ReadAt& read, std::uint32_t start, std::uint32_t* count, double* spacing,
                 const ReadRoom& room) {
  if (!count) return 0;
  const std::uint32_t n = *count / ENVELOPE_BLOCK;
  *count = 0;
  if (!spacing) return 0;
  *spacing = static_cast<double>(ENVELOPE_BLOCK);
  if (n == 0) return 0;
  const std::uint64_t first = roundToNearest(static_cast<double>(start) / ENVELOPE_BLOCK);
  double* buf = room(n);
  if (!buf) return 0;
  const std::size_t got = read(first, buf, n);
  *count = static_cast<std::uint32_t>(got);
  return got > 0 ? 1 : 0;
}

}  // namespace

std::uint32_t storeChunk() { return chunk; }

void setStoreUnmappedForTests(bool unmapped) { unmappedForTests = unmapped; }

void setStoreChunkForTests(std::uint32_t samples) {
  // Whole envelope blocks per piece, so that a piece's envelope lines up
  // with the record's blocks.
  if (samples == 0) {
    chunk = STORE_CHUNK;
    return;
  }
  chunk = std::max<std::uint32_t>(ENVELOPE_BLOCK, (samples + ENVELOPE_BLOCK - 1) / ENVELOPE_BLOCK * ENVELOPE_BLOCK);
}

int dtOpen(Globals* g, SignalRec* s) {
  if (!s) return 0;
  for (SampleFileRec& f : s->files) {
    f.dataPath[0] = '\0';
    f.envPath[0] = '\0';
  }
  if (!g || g->tempDir.empty() || s->name[0] == '\0') return 0;
  static const char* const suffix[2][2] = {{".wfm", "_o.wfm"}, {".fft", "_o.fft"}};
  for (int group = 0; group < 2; ++group) {
    SampleFileRec& f = s->files[group];
    if (!buildPath(f.dataPath, g->tempDir, s->name, suffix[group][0]) ||
        !buildPath(f.envPath, g->tempDir, s->name, suffix[group][1])) {
      for (SampleFileRec& e : s->files) {
        e.dataPath[0] = '\0';
        e.envPath[0] = '\0';
      }
      return 0;
    }
  }
  return 1;
}

void dtClose(Globals*, SignalRec* s) {
  if (!s) return;
  for (SampleFileRec& f : s->files) {
    removeIfExists(f.dataPath);
    removeIfExists(f.envPath);
    f.valid = 0;
    f.envValid = 0;
  }
}

int dtWrite(Globals* g, const char* dataPath, const char* envPath, std::uint32_t start, std::uint32_t n,
            const double* values) {
  const std::uint32_t piece = storeChunk();
  const bool envDue = envPath != nullptr && n >= piece;
  // Whatever ends the write short, a long record leaves no envelope behind:
  // the old one belongs to another record.
  auto fail = [&] {
    if (envDue) removeIfExists(envPath);
    return 0;
  };
  if (n > 0 && !values) return fail();
  const Kept data = keep(dataPath, true);
  if (!data || !data->writable) return fail();

  std::vector<double> env;
  if (envDue) {
    try {
      env.resize(std::size_t{n} / ENVELOPE_BLOCK + 1);
    } catch (const std::bad_alloc&) {
      env.clear();
    }
  }
  std::uint32_t envCount = 0;
  std::uint64_t done = 0;
  bool ok = true;
  while (done < n) {
    const std::uint32_t len = static_cast<std::uint32_t>(std::min<std::uint64_t>(piece, n - done));
    if (!writeAt(*data, (std::uint64_t{start} + done) * kWidth, values + done, std::size_t{len} * kWidth)) {
      ok = false;
      break;
    }
    if (!env.empty()) envCount += envelope(values + done, len, done / ENVELOPE_BLOCK, env.data() + envCount);
    done += len;
    // Between pieces the operation may be stopped.
    if (done < n && procSTATUS(g)) {
      ok = false;
      break;
    }
  }
  restamp(*data);
  if (!ok) return fail();
  if (envDue) {
    // The envelope goes over the old one in place; readers go by the
    // record's count.
    const Kept envFile = env.empty() ? nullptr : keep(envPath, true);
    if (!envFile || !envFile->writable || !writeAt(*envFile, 0, env.data(), std::size_t{envCount} * kWidth))
      return fail();
    restamp(*envFile);
  }
  return 1;
}

std::FILE* dtStream(Globals*, const char* path, std::uint64_t expected) {
  const Kept k = keep(path, true);
  if (!k || !k->writable) return nullptr;
  auto* s = new Stream;
  s->file = k;
  s->expected = std::size_t(std::min<std::uint64_t>(expected, kMostRecent));
  const cookie_io_functions_t io = {nullptr, streamWrite, nullptr, streamClose};
  std::FILE* f = ::fopencookie(s, "wb", io);
  if (!f) {
    delete s;
    return nullptr;
  }
  // Every write goes to the file as it comes: the writer's pieces are large.
  std::setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

void dtForget(Globals*, const char* path) { forget(path); }

void dtForgetAll(Globals* g) {
  if (!g || g->tempDir.empty()) return;
  const std::string dir = g->tempDir + "/";
  auto& files = keptFiles().files;
  files.erase(std::remove_if(files.begin(), files.end(),
                             [&dir](const Kept& f) { return f->path.compare(0, dir.size(), dir) == 0; }),
              files.end());
}

int dtRead(Globals* g, SignalRec* s, int group, int whole, std::uint32_t start, std::uint32_t* count,
           double* spacing, double** buffer) {
  if (!buffer) {
    if (count) *count = 0;
    return 0;
  }
  return dtReadInto(g, s, group, whole, start, count, spacing, mallocRoom(buffer));
}

namespace {

// The reads of dtReadInto; interpolate 0 takes a short time window's
// samples as they are stored instead of its fit.
int readWindow(Globals* g, SignalRec* s, int group, int whole, std::uint32_t start, std::uint32_t* count,
               double* spacing, const ReadRoom& room, ValueRange* range, bool interpolate) {
  if (range) *range = kNoRange;
  if (!count) return 0;
  const std::uint32_t n = *count;
  *count = 0;
  if (!s || group < 0 || group > 1 || !spacing || !room) return 0;
  *spacing = 1.0;
  // A window of no samples reads nothing.
  if (n == 0) return 0;
  SampleFileRec& rec = s->files[group];
  // The envelope and the interpolated read deliver few values: their range
  // is taken over the room they filled, afterwards.
  double* given = nullptr;
  const ReadRoom tracked = [&](std::size_t k) { return given = room(k); };
  const ReadRoom& into = range ? tracked : room;
  const auto rangeOf = [&](int read) {
    if (read && range && given) joinRange(given, *count, *range);
    return read;
  };

  if (interpolate && group == 0 && n <= ITP_MAX && g && g->config.interpOn != 0) {
    const Kept file = keep(rec.dataPath, false);
    if (!file) return 0;
    // The fit takes only samples of the record: a data file that once held
    // a longer record keeps its old tail behind count.
    std::uint64_t remaining = std::numeric_limits<std::uint64_t>::max();
    if (rec.valid != 0) {
      const std::uint64_t records = static_cast<std::uint32_t>(rec.count);
      remaining = start < records ? records - start : 0;
    }
    *count = n;
    return rangeOf(readInterpolated(keptReader(file), start, remaining, count, spacing, into));
  }

  if (n <= storeChunk() || whole) {
    double* buf = room(n);
    if (!buf) return 0;
    const Kept file = keep(rec.dataPath, false);
    if (!file) return 0;
    const std::size_t got = readKept(*file, start, buf, n, range);
    *count = static_cast<std::uint32_t>(got);
    return got > 0 ? 1 : 0;
  }

  if (rec.envValid == 0) return 0;
  const Kept file = keep(rec.envPath, false);
  if (!file) return 0;
  *count = n;
  return rangeOf(readEnvelope(keptReader(file), start, count, spacing, into));
}

}  // namespace

int dtReadInto(Globals* g, SignalRec* s, int group, int whole, std::uint32_t start, std::uint32_t* count,
               double* spacing, const ReadRoom& room, ValueRange* range) {
  return readWindow(g, s, group, whole, start, count, spacing, room, range, true);
}

int dtReadSamples(Globals* g, SignalRec* s, int group, std::uint32_t start, std::uint32_t* count,
                  const ReadRoom& room) {
  double spacing = 1.0;
  return readWindow(g, s, group, 1, start, count, &spacing, room, nullptr, false);
}


ui::PlotValues dtReadShared(Globals* g, SignalRec* s, int group, int whole, std::uint32_t start,
                            std::uint32_t* count, double* spacing, ValueRange* range) {
  if (!s || group < 0 || group > 1 || !count || !spacing || start != 0) return nullptr;
  const std::uint32_t n = *count;
  // Only a direct read of the whole record delivers what the store keeps.
  if (n == 0 || (group == 0 && n <= ITP_MAX && g && g->config.interpOn != 0) || !(n <= storeChunk() || whole))
    return nullptr;
  const Kept file = keep(s->files[group].dataPath, false);
  if (!file || !file->recent || file->recent->size() != n || file->recentBytes < std::size_t{n} * kWidth)
    return nullptr;
  const std::vector<double>& v = *file->recent;
  if (range) {
    if (file->rangeValues == n) {
      *range = file->recentRange;
    } else {
      *range = kNoRange;
      joinRange(v.data(), n, *range);
    }
  }
  *spacing = 1.0;
  return std::const_pointer_cast<const std::vector<double>>(file->recent);
}

double dtReadOne(Globals*, SignalRec* s, int group, std::uint32_t index) {
  if (!s || group < 0 || group > 1) return 0.0;
  const Kept file = keep(s->files[group].dataPath, false);
  double v = 0.0;
  if (!file || readKept(*file, index, &v, 1, nullptr) != 1) return 0.0;
  return v;
}

std::uint32_t dtCreateObraz(Globals*, const double* values, std::uint32_t n, double* out) {
  if (!values || !out) return 0;
  return envelope(values, n, 0, out);
}

int dtReadObraz(Globals*, std::FILE* file, std::uint32_t start, std::uint32_t* count, double* spacing,
                double** buffer) {
  if (!buffer) {
    if (count) *count = 0;
    return 0;
  }
  if (!file) {
    if (count) *count = 0;
    return 0;
  }
  return readEnvelope(fileReader(file), start, count, spacing, mallocRoom(buffer));
}

int dtReadITP(Globals*, std::FILE* file, std::uint32_t start, std::uint32_t* count, double* spacing,
              double** buffer) {
  if (!count || !spacing || !buffer) return 0;
  if (!file) {
    *count = 0;
    return 0;
  }
  return readInterpolated(fileReader(file), start, std::numeric_limits<std::uint64_t>::max(), count, spacing,
                          mallocRoom(buffer));
}

int dtConvert(Globals*, void* piece, std::uint32_t n, int format, double scale, double offset) {
  if (n > 0 && !piece) return 0;
  double* out = static_cast<double*>(piece);
  switch (format) {
    case FORMAT_REAL64: return 1;
    case FORMAT_REAL32: return ConvertArrayType(piece, VAL_FLOAT, piece, VAL_DOUBLE, n) == ANALYSIS_OK ? 1 : 0;
    case FORMAT_INT16:
      return ConvertArrayType(piece, VAL_SHORT_INTEGER, piece, VAL_DOUBLE, n) == ANALYSIS_OK &&
                     LinEv1D(out, n, scale, offset, out) == ANALYSIS_OK
                 ? 1
                 : 0;
    default: return 0;
  }
}

int dtWrFltoFl(Globals* g, std::uint32_t n, int srcFormat, std::FILE* src, int dstFormat, std::FILE* dst,
               double scale, double offset, std::FILE* envFile) {
  std::size_t srcWidth = 0;
  switch (srcFormat) {
    case FORMAT_REAL64: srcWidth = 8; break;
    case FORMAT_REAL32: srcWidth = 4; break;
    case FORMAT_INT16: srcWidth = 2; break;
    default: return 0;  // a format the store does not know: nothing is copied
  }
  if (dstFormat != FORMAT_REAL64 || !src || !dst) return 0;
  if (n == 0) return 1;
  // Pieces of storeChunk() samples, in buffers of their own: while this
  // thread writes a piece and processes events, a second one reads,
  // converts and takes the envelope of the next ones, so that reading and
  // writing a long copy overlap (each on its own takes about as long as the
  // other).  A copy of one piece, or one for which no thread can be had,
  // prepares each piece itself just before writing it.
  const std::uint32_t piece = std::min(n, storeChunk());
  const std::uint64_t pieces = (std::uint64_t{n} + piece - 1) / piece;
  const std::size_t slots = static_cast<std::size_t>(std::min<std::uint64_t>(pieces, 3));
  std::vector<double*> work(slots, nullptr);
  double* env = nullptr;
  bool room = true;
  for (double*& w : work) room = room && (w = static_cast<double*>(std::malloc(std::size_t{piece} * kWidth)));
  if (room && envFile) room = (env = static_cast<double*>(std::malloc(std::size_t{envelopeValues(n)} * kWidth)));
  const auto release = [&] {
    for (double* w : work) std::free(w);
    std::free(env);
  };
  if (!room) {
    release();
    return 0;
  }
  const auto length = [&](std::uint64_t k) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(piece, n - k * piece));
  };

  // Piece k read, converted and its envelope taken; false for a short read
  // or a failed conversion.  It goes in parts of whole envelope blocks that
  // stay in the processor's cache from their read to their envelope.
  constexpr std::uint32_t kPart = 32 * ENVELOPE_BLOCK;
  std::uint32_t envCount = 0;
  std::uint64_t prepared = 0;  // samples of the pieces before
  const auto preparePiece = [&](std::uint64_t k) {
    double* values = work[k % slots];
    const std::uint32_t len = length(k);
    for (std::uint32_t at = 0; at < len; at += kPart) {
      const std::uint32_t part = std::min(kPart, len - at);
      if (std::fread(values + at, srcWidth, part, src) != part) return false;
      if (srcFormat != dstFormat && !dtConvert(g, values + at, part, srcFormat, scale, offset)) return false;
      if (env) envCount += envelope(values + at, part, (prepared + at) / ENVELOPE_BLOCK, env + envCount);
    }
    prepared += len;
    return true;
  };
  // The reader's progress: `ready` pieces are ready in their buffers, `used`
  // of them were written and their buffers are free again; `failed` after a
  // piece could not be prepared, `quit` once the copy ends.
  std::mutex m;
  std::condition_variable cv;
  std::uint64_t ready = 0, used = 0;
  bool failed = false, quit = false;
  std::thread reader;
  if (slots > 1) {
    try {
      reader = std::thread([&] {
        for (std::uint64_t k = 0; k < pieces; ++k) {
          {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return quit || k - used < slots; });
            if (quit) return;
          }
          const bool whole = preparePiece(k);
          {
            std::lock_guard<std::mutex> lock(m);
            if (whole) ++ready;
            else failed = true;
          }
          cv.notify_all();
          if (!whole) return;
        }
      });
    } catch (const std::system_error&) {
      // No second thread: the pieces are read here, one at a time.
    }
  }

  std::uint64_t done = 0;
  bool ok = true;
  for (std::uint64_t k = 0; k < pieces; ++k) {
    if (reader.joinable()) {
      std::unique_lock<std::mutex> lock(m);
      cv.wait(lock, [&] { return ready > k || failed; });
      if (ready <= k) {
        ok = false;
        break;
      }
    } else if (!preparePiece(k)) {
      ok = false;
      break;
    }
    const std::uint32_t len = length(k);
    if (std::fwrite(work[k % slots], kWidth, len, dst) != len) {
      ok = false;
      break;
    }
    done += len;
    if (reader.joinable()) {
      {
        std::lock_guard<std::mutex> lock(m);
        ++used;
      }
      cv.notify_all();
    }
    if (done < n && procSTATUS(g)) {
      ok = false;
      break;
    }
  }
  if (reader.joinable()) {
    {
      std::lock_guard<std::mutex> lock(m);
      quit = true;
    }
    cv.notify_all();
    reader.join();
  }
  if (ok && env) ok = std::fwrite(env, kWidth, envCount, envFile) == envCount;
  release();
  return ok ? 1 : 0;
}

int gpSetFilePtr(Globals*, std::FILE* file, std::int64_t index) {
  if (index < 0 || !file) return 0;
  if (index > std::numeric_limits<off_t>::max() / static_cast<off_t>(kWidth)) return 0;
  const off_t target = static_cast<off_t>(index) * static_cast<off_t>(kWidth);
  if (fseeko(file, target, SEEK_SET) == 0 || fseeko(file, target, SEEK_SET) == 0) return 1;
  // An offset one seek cannot take: the largest halving of the index that a
  // seek from the start takes, then forward moves of that step, then the
  // rest, so that the position lands exactly on the index.
  std::int64_t step = index;
  while (true) {
    step /= 2;
    if (fseeko(file, static_cast<off_t>(step) * static_cast<off_t>(kWidth), SEEK_SET) == 0) break;
    if (step == 0) return 0;  // not even the start: the file is not open for seeking
  }
  std::int64_t at = step;
  while (step > 0 && index - at >= step) {
    if (fseeko(file, static_cast<off_t>(step) * static_cast<off_t>(kWidth), SEEK_CUR) != 0) return 0;
    at += step;
  }
  if (index > at && fseeko(file, static_cast<off_t>(index - at) * static_cast<off_t>(kWidth), SEEK_CUR) != 0)
    return 0;
  return 1;
}

double* gpRealloc(Globals*, double* buffer, std::size_t values) {
  if (values > std::numeric_limits<std::size_t>::max() / sizeof(double)) {
    std::free(buffer);
    return nullptr;
  }
  // A buffer of no values stays a buffer: realloc to 0 bytes may free it.
  void* p = std::realloc(buffer, std::max<std::size_t>(values, 1) * sizeof(double));
  if (!p) std::free(buffer);
  return static_cast<double*>(p);
}
