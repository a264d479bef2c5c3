#include "fft_plans.h"

#include "analysis/analysis.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace analysis::detail {

namespace {

// FFTW's planner (making and destroying plans) is not re-entrant; executing
// a plan is.  One lock guards the planner and the cache.
struct PlanCache {
  struct Entry {
    PlanKind kind;
    int n;
    int alignA, alignB;
    std::shared_ptr<fftw_plan_s> plan;
    bool allocates;
    std::uint64_t lastUse;
  };
  // Records of many lengths (intervals of any size) would otherwise keep a
  // plan and its twiddle tables for each length ever seen; the least
  // recently used plan makes room for a new one.
  static constexpr std::size_t kMostPlans = 16;

  std::mutex mutex;
  std::vector<Entry> entries;
  std::uint64_t clock = 0;
};

// Never destroyed: plans handed out may outlive static destruction, and their
// deleter takes the lock.
PlanCache& cache() {
  static PlanCache* c = new PlanCache;
  return *c;
}

// FFTW's threads are made ready before any plan is made: its planner takes
// its threaded solvers only when they were there before its first plan.
// FFTW's other plans stay on one thread (its default).
const bool threadsReady = fftw_init_threads() != 0;

void destroyPlan(fftw_plan p) {
  std::lock_guard<std::mutex> lock(cache().mutex);
  fftw_destroy_plan(p);
}

fftw_plan makePlan(PlanKind kind, int n, double* a, double* b) {
  const unsigned flags = FFTW_ESTIMATE | FFTW_PRESERVE_INPUT;
  switch (kind) {
    case PlanKind::RealToComplex:
      return fftw_plan_dft_r2c_1d(n, a, reinterpret_cast<fftw_complex*>(b), flags);
    case PlanKind::ComplexToReal:
      return fftw_plan_dft_c2r_1d(n, reinterpret_cast<fftw_complex*>(a), b, FFTW_ESTIMATE);
    case PlanKind::ComplexForward:
    case PlanKind::ComplexBackward:
      return fftw_plan_dft_1d(n, reinterpret_cast<fftw_complex*>(a), reinterpret_cast<fftw_complex*>(b),
                              kind == PlanKind::ComplexForward ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_ESTIMATE);
    case PlanKind::RealToComplexInPlace:
      return fftw_plan_dft_r2c_1d(n, a, reinterpret_cast<fftw_complex*>(a), FFTW_ESTIMATE);
    case PlanKind::RealToHalfComplex:
      return fftw_plan_r2r_1d(n, a, b, FFTW_R2HC, flags);
    case PlanKind::RealToComplexTwoThreads: {
      if (!threadsReady) return nullptr;
      fftw_plan_with_nthreads(2);
      fftw_plan p = fftw_plan_dft_r2c_1d(n, a, reinterpret_cast<fftw_complex*>(b), flags);
      fftw_plan_with_nthreads(1);
      return p;
    }
  }
  return nullptr;
}

// Whether executing the plan takes memory each time: the solvers that copy
// through buffers of their own (FFTW's buffered, Rader and Bluestein
// solvers, the odd-length real transforms done as a half-complex one, the
// tiled and indirect copies) allocate those buffers at every execution;
// the plain generic solvers keep theirs on the stack.
// Told from the plan's printed form, where each solver stands by its name.
bool allocatesOnExecution(fftw_plan p) {
  char* text = fftw_sprint_plan(p);
  if (!text) return true;
  bool found = false;
  for (const char* name : {"buffered", "genericbuf", "rader", "bluestein", "rdft2-rdft", "tiledbuf", "indirect"})
    if (std::strstr(text, name)) found = true;
  std::free(text);
  return found;
}

// Keeps a buffer of fresh pages on huge pages where the kernel allows: the
// first touch of a long record's work array then costs far less.
void preferHugePages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
  if (bytes < 2 * kHuge) return;
  const auto from = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)data, (void)bytes;
#endif
}

struct WorkArray {
  fftw_complex* data = nullptr;
  std::size_t capacity = 0;
  WorkArray() = default;
  WorkArray(const WorkArray&) = delete;
  WorkArray& operator=(const WorkArray&) = delete;
  ~WorkArray() { std::free(data); }
};

WorkArray& threadWork() {
  thread_local WorkArray work;
  return work;
}

}  // namespace

std::shared_ptr<fftw_plan_s> plan(PlanKind kind, int n, double* a, double* b, bool* allocates) {
  PlanCache& c = cache();
  // Declared before the lock, so that an evicted plan is let go of (and its
  // deleter takes the lock) after the lock is released.
  std::shared_ptr<fftw_plan_s> evicted;
  std::lock_guard<std::mutex> lock(c.mutex);
  const int alignA = fftw_alignment_of(a), alignB = fftw_alignment_of(b);
  ++c.clock;
  for (PlanCache::Entry& e : c.entries) {
    if (e.kind == kind && e.n == n && e.alignA == alignA && e.alignB == alignB) {
      e.lastUse = c.clock;
      if (allocates) *allocates = e.allocates;
      return e.plan;
    }
  }
  fftw_plan p = makePlan(kind, n, a, b);
  if (!p) return nullptr;
  std::shared_ptr<fftw_plan_s> held(p, destroyPlan);
  const bool takesMemory = allocatesOnExecution(p);
  if (allocates) *allocates = takesMemory;
  if (c.entries.size() >= PlanCache::kMostPlans) {
    auto oldest = c.entries.begin();
    for (auto it = c.entries.begin(); it != c.entries.end(); ++it)
      if (it->lastUse < oldest->lastUse) oldest = it;
    evicted = std::move(oldest->plan);
    c.entries.erase(oldest);
  }
  c.entries.push_back({kind, n, alignA, alignB, held, takesMemory, c.clock});
  return held;
}

std::shared_ptr<fftw_plan_s> manyPlan(int n, int howmany, fftw_complex* in, int istride, int idist,
                                      fftw_complex* out, int ostride, int odist, int sign, bool unaligned,
                                      bool* allocates) {
  std::lock_guard<std::mutex> lock(cache().mutex);
  unsigned flags = FFTW_ESTIMATE | (in == out ? 0u : unsigned(FFTW_PRESERVE_INPUT));
  if (unaligned) flags |= FFTW_UNALIGNED;
  fftw_plan p = fftw_plan_many_dft(1, &n, howmany, in, nullptr, istride, idist, out, nullptr, ostride, odist, sign,
                                   flags);
  if (!p) return nullptr;
  if (allocates) *allocates = allocatesOnExecution(p);
  return std::shared_ptr<fftw_plan_s>(p, destroyPlan);
}

std::shared_ptr<fftw_plan_s> manyHalfComplexPlan(int n, int howmany, double* in, int istride, int idist, double* out,
                                                 int ostride, int odist, bool unaligned, bool* allocates) {
  std::lock_guard<std::mutex> lock(cache().mutex);
  unsigned flags = FFTW_ESTIMATE | (in == out ? 0u : unsigned(FFTW_PRESERVE_INPUT));
  if (unaligned) flags |= FFTW_UNALIGNED;
  const fftw_r2r_kind kind = FFTW_R2HC;
  fftw_plan p = fftw_plan_many_r2r(1, &n, howmany, in, nullptr, istride, idist, out, nullptr, ostride, odist, &kind,
                                   flags);
  if (!p) return nullptr;
  if (allocates) *allocates = allocatesOnExecution(p);
  return std::shared_ptr<fftw_plan_s>(p, destroyPlan);
}

fftw_complex* complexWork(std::size_t n) {
  WorkArray& work = threadWork();
  if (work.capacity >= n && work.data) return work.data;
  if (n > SIZE_MAX / sizeof(fftw_complex)) return nullptr;
  std::free(work.data);
  work.data = nullptr;
  work.capacity = 0;
  const std::size_t bytes = n * sizeof(fftw_complex);
  // Huge-page alignment for large arrays, so that all of it can be backed
  // by huge pages; SIMD alignment for the rest.
  const std::size_t alignment = bytes >= (std::size_t(4) << 20) ? (std::size_t(2) << 20) : 64;
  void* p = nullptr;
  if (posix_memalign(&p, alignment, bytes == 0 ? sizeof(fftw_complex) : bytes) != 0) return nullptr;
  preferHugePages(p, bytes);
  work.data = static_cast<fftw_complex*>(p);
  work.capacity = n;
  return work.data;
}

void releasePlans(int n) {
  PlanCache& c = cache();
  // Let go of after the lock is released: the last holder's deleter takes it.
  std::vector<std::shared_ptr<fftw_plan_s>> gone;
  std::lock_guard<std::mutex> lock(c.mutex);
  for (auto it = c.entries.begin(); it != c.entries.end();) {
    if (n == 0 || it->n == n) {
      gone.push_back(std::move(it->plan));
      it = c.entries.erase(it);
    } else {
      ++it;
    }
  }
  // The lock is released before `gone` goes (declared before it).
}

void releaseThreadWork() {
  WorkArray& work = threadWork();
  std::free(work.data);
  work.data = nullptr;
  work.capacity = 0;
}

}  // namespace analysis::detail

namespace analysis {

WorkBuffer::~WorkBuffer() { std::free(data_); }

void WorkBuffer::release() {
  std::free(data_);
  data_ = nullptr;
  size_ = capacity_ = 0;
}

bool WorkBuffer::resize(std::size_t n) {
  if (n <= capacity_) {
    size_ = n;
    return true;
  }
  if (n > SIZE_MAX / sizeof(double)) return false;
  const std::size_t bytes = n * sizeof(double);
  const std::size_t alignment = bytes >= (std::size_t(4) << 20) ? (std::size_t(2) << 20) : 64;
  void* p = nullptr;
  if (posix_memalign(&p, alignment, bytes) != 0) return false;
  detail::preferHugePages(p, bytes);
  std::free(data_);
  data_ = static_cast<double*>(p);
  size_ = capacity_ = n;
  return true;
}

}  // namespace analysis

