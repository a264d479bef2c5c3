// The files the sample store keeps open (gp/store.cpp): a few dozen at
// most, the least recently used closed first, each rewritten in place and
// checked by its path at every use (another writer may have replaced or
// rewritten it); the first STORE_CHUNK samples last written to each stay in
// memory beside it, in the storage of the graphs' plots, so that the
// readers of a record just taken find it there.  Private to the store.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gp/store.h"
#include "util/minmax.h"

namespace store_files {

// Bytes of one stored sample.
constexpr std::size_t kWidth = sizeof(double);

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr ValueRange kNoRange = {kInf, -kInf};

// The range of n values, the finite ones only, joined into r.
inline void joinRange(const double* v, std::size_t n, ValueRange& r) {
  double lo = 0, hi = 0;
  util::finiteMinMaxOf(v, n, lo, hi);
  r.lo = std::min(r.lo, lo);
  r.hi = std::max(r.hi, hi);
}

// One file the store keeps open, with the first bytes last written to it
// through the store.
struct KeptFile {
  std::string path;
  int fd = -1;
  bool writable = false;
  dev_t dev = 0;
  ino_t ino = 0;
  // What the file looked like when `recent` was last brought up to date;
  // size -1: not known.
  off_t size = -1;
  timespec changed{};
  // Bytes 0 to recentBytes of the file, in memory: in the storage of the
  // graphs' plots, so that a redraw can show them as they are.  Once a
  // plot shares them they are never written again: the next write goes
  // into storage of its own.
  std::shared_ptr<std::vector<double>> recent;
  // Storage for the next write while a plot shares `recent`, had with the
  // first: a record written while the last one is shown finds it ready.
  std::shared_ptr<std::vector<double>> next;
  std::size_t recentBytes = 0;
  // The range of the first rangeValues values of recent, taken as they
  // were written; rangeValues kNoValues when it is to be taken anew.
  ValueRange recentRange{};
  std::size_t rangeValues = 0;
  std::uint64_t lastUse = 0;
  // The file's first mapBytes bytes mapped shared and writable (null: not
  // mapped), kept from one record to the next: a long record's stream
  // copies its first bytes straight into the file's pages, at a fraction
  // of the cost of write calls, which take each page of the system's cache
  // in turn.  Only a stream that has made the file that long writes
  // through it (mapStart).
  void* map = nullptr;
  std::size_t mapBytes = 0;

  KeptFile() = default;
  KeptFile(const KeptFile&) = delete;
  KeptFile& operator=(const KeptFile&) = delete;
  ~KeptFile() {
    unmap();
    if (fd >= 0) ::close(fd);
  }
  void unmap();
  void dropRecent() {
    recent.reset();
    next.reset();
    recentBytes = 0;
    rangeValues = 0;
  }
};
constexpr std::size_t kNoValues = std::numeric_limits<std::size_t>::max();
using Kept = std::shared_ptr<KeptFile>;

// The most files kept open, and the most bytes kept in memory for each.
constexpr std::size_t kMostKept = 48;
constexpr std::size_t kMostRecent = std::size_t{STORE_CHUNK} * kWidth;

// The kept files, and the clock their last uses are told by.
struct KeptFiles {
  std::vector<Kept> files;
  std::uint64_t clock = 0;
};
KeptFiles& keptFiles();

// Notes what the file looks like now, after a write through the store.
void restamp(KeptFile& k);
// The kept file of the path, opened (and with `create` made) when it is not
// kept yet or the path no longer names the kept one; null when it cannot be
// had.  A file changed behind the store's back loses its copy in memory.
Kept keep(const char* path, bool create);
// The kept file of the path let go of (closed once no stream writes it).
void forget(const char* path);
// The file let go of and deleted; a missing file is no error.
void removeIfExists(const char* path);

// The copy into memory of the bytes of one write: where they go, and for
// values appended whole at the end of the copy their range, taken as they
// are copied.
struct MemoryCopy {
  const void* data = nullptr;
  std::size_t bytes = 0;
  std::uint64_t at = 0;
  char* out = nullptr;  // null: nothing to copy
  char* also = nullptr;  // the same bytes go there too in the same pass (null: nowhere)
  bool ranged = false;
  double lo = 0, hi = 0;
  void make();
};

// A thread that makes the copies into memory of a stream's writes while
// the stream's thread writes the same bytes to the file.  One copy at a
// time: start() hands it over, finish() returns once it is made, making it
// itself when the thread has not taken it up yet.
class Copier {
 public:
  Copier();  // throws std::system_error when no thread can be had
  ~Copier();
  Copier(const Copier&) = delete;
  Copier& operator=(const Copier&) = delete;
  void start(MemoryCopy& c);
  void finish();

 private:
  enum class State { Idle, Posted, Taken, Done };
  void run();
  std::mutex mutex_;
  std::condition_variable posted_, done_;
  State state_ = State::Idle;
  MemoryCopy* job_ = nullptr;
  bool stop_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

// A stream that expects this many bytes or more writes its pieces of this
// many bytes or more through a mapping of the file (mapStart), or, where
// the file cannot be mapped, copies them into memory on a copier of its
// own while write calls take them.
constexpr std::size_t kCopyAsideRecord = std::size_t(1) << 20;
constexpr std::size_t kCopyAsidePiece = std::size_t(64) << 10;

// All `bytes` written at byte `at`, the copy in memory following (on the
// copier, when one is given, while the bytes go to the file); false on a
// write error, which leaves no copy in memory.  `expected`: the bytes the
// writer means to write from byte 0 on, so that the copy's storage is had
// once (0: not known).  The bytes below `mapped` (what mapStart gave) go
// into the file's mapped pages, the others through write calls; a write
// that lies wholly below it is copied into memory and into the file in
// one pass.
bool writeAt(KeptFile& k, std::uint64_t at, const void* data, std::size_t bytes, std::size_t expected = 0,
             Copier* copier = nullptr, std::size_t mapped = 0);

// The whole pages of the first `bytes` of the kept file made ready to be
// written through k.map: the file's pages had from the file system (so
// that a copy into them cannot meet a full one) and mapped.  The bytes a
// writer may write through the mapping until the file is cut shorter; 0
// when the mapping cannot be had, and the writes go through write calls.
std::size_t mapStart(KeptFile& k, std::size_t bytes);
// No stream maps its file (setStoreUnmappedForTests).
extern bool unmappedForTests;

// A stream that writes a kept file in place from byte 0 on (the cookie of
// a stream made with streamWrite and streamClose).
struct Stream {
  Kept file;
  std::uint64_t at = 0;
  std::size_t expected = 0;  // bytes, 0 not known
  bool begun = false;  // the first long piece came: mapped and copier are set
  std::size_t mapped = 0;  // bytes of file->map the stream writes through
  std::unique_ptr<Copier> copier;  // made at the first long piece when nothing is mapped
};
ssize_t streamWrite(void* cookie, const char* data, std::size_t bytes);
// The stream ends: a file that held a longer record loses its tail, so
// that the file is the record (its length changes only when the record's
// does).
int streamClose(void* cookie);

// n values from sample `first` of the open file into out, as one read of
// them would deliver them: the whole values up to the end of the file.
// range, when given, joins the range of the values delivered.
std::size_t readDirect(int fd, std::uint64_t first, double* out, std::size_t n, ValueRange* range);
// The same from a kept file, from its copy in memory when that holds all
// of them.
std::size_t readKept(KeptFile& k, std::uint64_t first, double* out, std::size_t n, ValueRange* range);

}  // namespace store_files
