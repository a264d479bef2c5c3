#include "gp/store_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "ui/graph.h"

namespace store_files {

KeptFiles& keptFiles() {
  static KeptFiles* k = new KeptFiles;  // never destroyed: streams may outlive static destruction
  return *k;
}

namespace {

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

void KeptFile::unmap() {
  if (map) ::munmap(map, mapBytes);
  map = nullptr;
  mapBytes = 0;
}

// Notes what the file looks like now, after a write through the store.
void restamp(KeptFile& k) {
  struct stat st {};
  if (::fstat(k.fd, &st) == 0) {
    k.size = st.st_size;
    k.changed = st.st_mtim;
  } else {
    k.size = -1;
    k.recentBytes = 0;
  }
}

namespace {

int openFd(const char* path, bool create, bool& writable) {
  int fd = ::open(path, O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
  writable = fd >= 0;
  if (fd < 0 && !create) fd = ::open(path, O_RDONLY | O_CLOEXEC);
  return fd;
}

}  // namespace

// The kept file of the path, opened (and with `create` made) when it is not
// kept yet or the path no longer names the kept one; null when it cannot be
// had.  A file changed behind the store's back loses its copy in memory.
Kept keep(const char* path, bool create) {
  if (!path || !*path) return nullptr;
  KeptFiles& all = keptFiles();
  ++all.clock;
  Kept k;
  for (const Kept& f : all.files)
    if (f->path == path) k = f;
  struct stat st {};
  const bool exists = ::stat(path, &st) == 0;
  if (k && exists && st.st_dev == k->dev && st.st_ino == k->ino && (k->writable || !create)) {
    if (k->size != st.st_size || !sameTime(k->changed, st.st_mtim)) {
      k->recentBytes = 0;
      k->size = -1;
    }
    k->lastUse = all.clock;
    return k;
  }
  if (k) {
    // Another file under the path now (or none): the kept one goes.
    all.files.erase(std::find(all.files.begin(), all.files.end(), k));
    k.reset();
  }
  if (!exists && !create) return nullptr;
  bool writable = false;
  const int fd = openFd(path, create, writable);
  if (fd < 0) return nullptr;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return nullptr;
  }
  k = std::make_shared<KeptFile>();
  k->path = path;
  k->fd = fd;
  k->writable = writable;
  k->dev = st.st_dev;
  k->ino = st.st_ino;
  k->lastUse = all.clock;
  if (all.files.size() >= kMostKept) {
    auto oldest = std::min_element(all.files.begin(), all.files.end(),
                                   [](const Kept& a, const Kept& b) { return a->lastUse < b->lastUse; });
    all.files.erase(oldest);
  }
  all.files.push_back(k);
  return k;
}

// The kept file of the path let go of (closed once no stream writes it).
void forget(const char* path) {
  if (!path || !*path) return;
  auto& files = keptFiles().files;
  files.erase(std::remove_if(files.begin(), files.end(), [path](const Kept& f) { return f->path == path; }),
              files.end());
}

void removeIfExists(const char* path) {
  if (!path || !*path) return;
  forget(path);
  std::remove(path);
}

namespace {

// Storage of the graphs' plots for n values (the pool's recycled storage
// where it has some), its values unspecified; null when none can be had.
// The storage goes back to the pool when its last holder lets go of it.
std::shared_ptr<std::vector<double>> plotRoom(std::size_t n) {
  try {
    return std::const_pointer_cast<std::vector<double>>(ui::shareValues(ui::plotStorage(n)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Bytes [at, at + bytes) are written to the file: the copy in memory is
// to follow where it covers them or runs on into them, and goes when they
// reach beyond what it keeps.  Makes the copy ready (its storage, where
// the values go) before the write; `expected`: the bytes the writer means
// to write from byte 0 on, so that the storage is had once (0: not known).
MemoryCopy prepareCopy(KeptFile& k, std::uint64_t at, const void* data, std::size_t bytes, std::size_t expected) {
  MemoryCopy c;
  if (bytes == 0 || at > k.recentBytes) return c;
  const std::uint64_t end = at + bytes;
  if (end > kMostRecent) {
    k.dropRecent();
    return c;
  }
  const std::size_t values = std::size_t((end + kWidth - 1) / kWidth);
  const bool shared = k.recent && k.recent.use_count() > 1;
  if (!k.recent || shared || k.recent->size() < values) {
    // Storage of its own: a plot shows the old values, or they need more room.
    const std::size_t want = std::max(values, std::min(kMostRecent, expected) / kWidth);
    std::shared_ptr<std::vector<double>> room;
    if (k.next && k.next.use_count() == 1 && k.next->size() >= want) room = std::move(k.next);
    else room = plotRoom(want);
    if (!room) {
      k.dropRecent();
      return c;
    }
    // The next write comes while a plot shows this one (a record of a
    // continuous run): its storage is had now, with this.
    if (!k.recent && !k.next) k.next = plotRoom(want);
    if (k.recent) {
      const std::size_t keep = std::min<std::size_t>(k.recentBytes, std::size_t(at));
      std::memcpy(room->data(), k.recent->data(), keep);
      k.recentBytes = keep;
      if (k.rangeValues != kNoValues && k.rangeValues > keep / kWidth) k.rangeValues = kNoValues;
    }
    k.recent = std::move(room);
  }
  // The range follows values appended whole at its end; any other write
  // leaves it to be taken anew.
  if (at == 0) {
    k.rangeValues = 0;
    k.recentRange = kNoRange;
  }
  c.data = data;
  c.bytes = bytes;
  c.at = at;
  c.ranged = k.rangeValues != kNoValues && at == k.rangeValues * kWidth && bytes % kWidth == 0;
  c.out = c.ranged ? reinterpret_cast<char*>(k.recent->data() + k.rangeValues)
                   : reinterpret_cast<char*>(k.recent->data()) + at;
  return c;
}

}  // namespace

// The copy itself; it touches nothing but its own fields and the bytes it
// copies, so that it can be made on another thread.
void MemoryCopy::make() {
  if (!out) return;
  if (ranged) {
    // Copied and ranged in one pass: the piece is read once, while the
    // writer's copy of it is still in the cache.
    const std::size_t n = bytes / kWidth;
    double* to = reinterpret_cast<double*>(out);
    lo = kNoRange.lo, hi = kNoRange.hi;
    const double* from = static_cast<const double*>(data);
    if (also) util::copyTwiceMinMaxOf(to, reinterpret_cast<double*>(also), from, n, lo, hi);
    else util::copyMinMaxOf(to, from, n, lo, hi);
    if (!std::isfinite(lo) || !std::isfinite(hi)) util::finiteMinMaxOf(to, n, lo, hi);
  } else {
    std::memcpy(out, data, bytes);
    if (also) std::memcpy(also, data, bytes);
  }
}

namespace {

// The copy made and the write through: the copy in memory holds the bytes
// written.  A write that failed leaves no copy: the file is read instead.
void noteCopy(KeptFile& k, const MemoryCopy& c, bool written) {
  if (!c.out) return;
  if (!written) {
    k.dropRecent();
    return;
  }
  if (c.ranged) {
    k.recentRange.lo = std::min(k.recentRange.lo, c.lo);
    k.recentRange.hi = std::max(k.recentRange.hi, c.hi);
    k.rangeValues += c.bytes / kWidth;
  } else {
    k.rangeValues = kNoValues;
  }
  k.recentBytes = std::max<std::size_t>(k.recentBytes, std::size_t(c.at + c.bytes));
}

}  // namespace

Copier::Copier() : thread_([this] { run(); }) {}

Copier::~Copier() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  posted_.notify_one();
  thread_.join();
}

void Copier::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    posted_.wait(lock, [this] { return stop_ || state_ == State::Posted; });
    if (stop_) return;
    state_ = State::Taken;
    MemoryCopy* c = job_;
    lock.unlock();
    c->make();
    lock.lock();
    state_ = State::Done;
    done_.notify_one();
  }
}

void Copier::start(MemoryCopy& c) {
  {
    std::lock_guard lock(mutex_);
    job_ = &c;
    state_ = State::Posted;
  }
  posted_.notify_one();
}

void Copier::finish() {
  std::unique_lock lock(mutex_);
  if (state_ == State::Posted) {
    // Not taken up yet (the machine is busy): made here, at once.
    state_ = State::Idle;
    lock.unlock();
    job_->make();
    return;
  }
  done_.wait(lock, [this] { return state_ == State::Done; });
  state_ = State::Idle;
}

// All `bytes` written at byte `at`; false on a write error.  The copy in
// memory goes on the copier, when one is given, while the bytes go to the
// file.
bool writeAt(KeptFile& k, std::uint64_t at, const void* data, std::size_t bytes, std::size_t expected,
             Copier* copier, std::size_t mapped) {
  MemoryCopy copy = prepareCopy(k, at, data, bytes, expected);
  const std::size_t limit = k.map ? std::min(mapped, k.mapBytes) : 0;
  const std::size_t through = at < limit ? std::min<std::size_t>(bytes, limit - std::size_t(at)) : 0;
  char* const into = through ? static_cast<char*>(k.map) + at : nullptr;
  if (through == bytes && copy.out) {
    // Into memory and into the file's pages in one pass over the bytes.
    copy.also = into;
    copy.make();
    noteCopy(k, copy, true);
    return true;
  }
  const bool aside = copier && copy.out;
  if (aside) copier->start(copy);
  const char* p = static_cast<const char*>(data);
  std::size_t done = 0;
  if (through) {
    std::memcpy(into, p, through);
    done = through;
  }
  while (done < bytes) {
    const ssize_t w = ::pwrite(k.fd, p + done, bytes - done, static_cast<off_t>(at + done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += std::size_t(w);
  }
  if (aside) copier->finish();
  else copy.make();
  noteCopy(k, copy, done == bytes);
  return done == bytes;
}

bool unmappedForTests = false;

std::size_t mapStart(KeptFile& k, std::size_t bytes) {
  // Whole pages only, the part page at the end going through a write call:
  // a record as long as the last one then finds the file as it needs it.
  const long page = ::sysconf(_SC_PAGESIZE);
  if (!k.writable || page <= 0 || unmappedForTests) return 0;
  const std::size_t want = bytes / std::size_t(page) * std::size_t(page);
  if (want == 0) return 0;
  struct stat st {};
  if (::fstat(k.fd, &st) != 0) return 0;
  // A copy into a mapped page that the file system has no room for cannot
  // fail as a write call does (the process gets a signal): the pages are
  // had first, unless the file holds all of them already (it is long enough
  // and has no hole).
  const std::uint64_t size = std::uint64_t(st.st_size);
  const bool held = size >= want && std::uint64_t(st.st_blocks) * 512 >= size;
  if (!held && ::fallocate(k.fd, 0, 0, static_cast<off_t>(want)) != 0) return 0;
  if (k.mapBytes < want) {
    k.unmap();
    void* m = ::mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_SHARED, k.fd, 0);
    if (m == MAP_FAILED) return 0;
    k.map = m;
    k.mapBytes = want;
  }
  return want;
}

ssize_t streamWrite(void* cookie, const char* data, std::size_t bytes) {
  Stream& s = *static_cast<Stream*>(cookie);
  const std::uint64_t before = s.at;
  // A long record's first pieces go into the file's mapped pages and into
  // memory in one pass.  Where the file cannot be mapped, they go through
  // write calls, and are copied into memory on a thread of the stream's own
  // meanwhile: the copy then costs the transfer no time of its own.
  if (!s.begun && s.expected >= kCopyAsideRecord && bytes >= kCopyAsidePiece && before < kMostRecent) {
    s.begun = true;
    s.mapped = mapStart(*s.file, s.expected);
    if (!s.mapped) {
      try {
        s.copier = std::make_unique<Copier>();
      } catch (const std::system_error&) {
        // No thread to be had: the copies are made here.
      }
    }
  }
  const bool all = writeAt(*s.file, s.at, data, bytes, s.expected, s.copier.get(), s.mapped);
  // What writeAt moved: the bytes up to the first failed write.
  s.at = before + (all ? bytes : 0);
  return all ? static_cast<ssize_t>(bytes) : -1;
}

// The stream ends: a file that held a longer record loses its tail, so
// that the file is the record (its length changes only when the record's
// does).
int streamClose(void* cookie) {
  Stream* s = static_cast<Stream*>(cookie);
  KeptFile& k = *s->file;
  struct stat st {};
  int result = 0;
  if (::fstat(k.fd, &st) == 0 && std::uint64_t(st.st_size) > s->at) {
    if (::ftruncate(k.fd, static_cast<off_t>(s->at)) != 0) result = EOF;
    k.recentBytes = std::min<std::size_t>(k.recentBytes, std::size_t(s->at));
    if (k.rangeValues != kNoValues && k.rangeValues > k.recentBytes / kWidth) k.rangeValues = kNoValues;
  }
  // The copy in memory is as long as what was written, so that a reader of
  // the whole record can share it.
  if (k.recent && k.recent.use_count() == 1 && s->at % kWidth == 0 && k.recentBytes >= s->at &&
      k.recent->size() > s->at / kWidth)
    k.recent->resize(std::size_t(s->at / kWidth));
  restamp(k);
  delete s;
  return result;
}


namespace {

// A direct window of this many samples or more is read in parts side by
// side, each on a thread of its own: one thread copies a long window out of
// the system's file cache at a fraction of the speed of the memory.
constexpr std::size_t kSideBySide = std::size_t(1) << 18;
constexpr unsigned kMostParts = 4;
// A part reads this many values at a time and takes their range while they
// are still in the processor's cache.
constexpr std::size_t kRangePiece = std::size_t(1) << 15;

// One part of a read side by side: n values from byte `at` of the file into
// out; `got` bytes came, whose whole values have the range `range`.
struct ReadPart {
  double* out = nullptr;
  std::size_t n = 0;
  off_t at = 0;
  std::size_t got = 0;
  ValueRange range = kNoRange;
};

void readPart(int fd, ReadPart& p, bool ranged) {
  char* out = reinterpret_cast<char*>(p.out);
  const std::size_t bytes = p.n * kWidth;
  std::size_t taken = 0;  // values whose range is taken
  while (p.got < bytes) {
    const std::size_t want = std::min(bytes - p.got, kRangePiece * kWidth);
    const ssize_t r = ::pread(fd, out + p.got, want, p.at + static_cast<off_t>(p.got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    p.got += static_cast<std::size_t>(r);
    if (ranged) {
      const std::size_t whole = p.got / kWidth;
      joinRange(p.out + taken, whole - taken, p.range);
      taken = whole;
    }
  }
}

}  // namespace

// n values from sample `first` of the open file into out, as one read of
// them would deliver them: the whole values up to the end of the file.  A
// long window goes in parts side by side; a part for which no thread can be
// had is read on this one.  range, when given, joins the range of the
// values delivered.
std::size_t readDirect(int fd, std::uint64_t first, double* out, std::size_t n, ValueRange* range) {
  const unsigned parts = n < kSideBySide ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, kMostParts);
  const std::size_t each = (n + parts - 1) / parts;
  std::vector<ReadPart> part(parts);
  for (unsigned k = 0; k < parts; ++k) {
    const std::size_t from = std::min(n, k * each);
    part[k].out = out + from;
    part[k].n = std::min(each, n - from);
    part[k].at = static_cast<off_t>((first + from) * kWidth);
  }
  std::vector<std::thread> helpers;
  for (unsigned k = 1; k < parts; ++k) {
    try {
      helpers.emplace_back(readPart, fd, std::ref(part[k]), range != nullptr);
    } catch (const std::system_error&) {
      readPart(fd, part[k], range != nullptr);
    }
  }
  readPart(fd, part[0], range != nullptr);
  for (std::thread& t : helpers) t.join();
  // The values delivered run from the start up to the first part that came
  // short, as the end of the file cuts a single read.
  std::size_t got = 0;
  for (const ReadPart& p : part) {
    got += p.got / kWidth;
    if (range) {
      range->lo = std::min(range->lo, p.range.lo);
      range->hi = std::max(range->hi, p.range.hi);
    }
    if (p.got < p.n * kWidth) break;
  }
  return got;
}

// n values from sample `first` of a kept file into out, from its copy in
// memory when that holds all of them, else from the file; range as
// readDirect.
std::size_t readKept(KeptFile& k, std::uint64_t first, double* out, std::size_t n, ValueRange* range) {
  if (first <= std::numeric_limits<std::uint64_t>::max() / kWidth - n &&
      (first + n) * kWidth <= k.recentBytes && k.recent) {
    const double* from = k.recent->data() + first;
    for (std::size_t i = 0; i < n; i += kRangePiece) {
      const std::size_t len = std::min(kRangePiece, n - i);
      std::memcpy(out + i, from + i, len * kWidth);
      if (range) joinRange(out + i, len, *range);
    }
    return n;
  }
  if (first > std::uint64_t(std::numeric_limits<off_t>::max()) / kWidth) return 0;
  return readDirect(k.fd, first, out, n, range);
}

}  // namespace store_files
