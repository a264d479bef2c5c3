// The roads of the real transform.
//
// A length's road is chosen at its first transform.  Where FFTW's
// real-to-complex plan of the length takes no memory at execution (powers
// of two, lengths of small factors) that plan is the road: FFTW's own plan,
// or from kTwoThreadsFrom points on, on a machine of two cores or more, the
// faster by trial of it and the same plan executed on two threads (FFTW's
// threads, kept waiting between executions).  Otherwise the roads that suit
// the length — FFTW's half-complex plan of an odd length where that plan
// takes no memory, the chirp where its convolution is short enough (and the
// split chirp is not made, from kSplitBeatsChirp points on), the split
// chirp where the length (an even one's half) has a large part of small
// factors and a short rest, and FFTW's own plan run on the transforms' own
// thread — run on the record in hand, in rounds of one run each, and the
// fastest by its quickest run is kept: kRounds rounds at most, a road
// kFarBehind times slower than the quickest left out of the next round,
// the trials ended when one is left (a busy machine's noise weighs least
// on the quickest of several runs).  The transform of the record is the
// chosen road's (run once more where the last trial was another's).
//
// FFTW's own plan of such a length takes buffers at each execution and
// gives them back at its end.  Run on the thread that runs the record, the
// program's other allocations between two executions scatter those
// buffers' room, and a long run's resident memory creeps up (12 MiB over
// 300 records through kivo_host at records of 1,000,448 samples).  So it
// runs on a thread of its own (BufferedExecutor), whose heap the allocator
// keeps apart from every other thread's: each execution finds the room the
// one before gave back, and the same run holds flat (0.2 MiB).  Lengths
// longer than kLongestTrial take FFTW's plan without trials (one execution
// of theirs takes about a second), on two threads on two cores or more.
//
// The roads with arrays (the chirps' tables and sequences, the half-complex
// plan's output) are kept, shared by every thread, for the lengths in use,
// at most kMostBytes of arrays and kMostRoads roads: a new one lets go of
// the least recently used.  The choices outlive the arrays (kMostChoices of
// them), so a road let go of is made again without trials.  Each road runs
// one execution of its arrays at a time; a thread that finds them busy
// takes FFTW's plan of the length on the transforms' own thread.
#include "transform_roads.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <system_error>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <pthread.h>
#endif

#include "analysis/analysis.h"
#include "chirp_transform.h"
#include "fft_plans.h"
#include "split_transform.h"

namespace analysis::detail {

namespace {

constexpr std::size_t kMostBytes = std::size_t(256) << 20;
constexpr std::size_t kMostRoads = 16;
constexpr std::size_t kMostChoices = 64;
constexpr std::size_t kLongestTrial = std::size_t(1) << 22;
constexpr int kRounds = 5;
constexpr double kFarBehind = 1.25;
// Shorter transforms gain nothing from a second thread.
constexpr std::size_t kTwoThreadsFrom = std::size_t(1) << 15;

// Whether the machine has a second core for FFTW's two-thread plans.
bool twoCores() {
  static const bool two = std::thread::hardware_concurrency() >= 2;
  return two;
}

bool isFftwPlan(TransformRoad kind) { return kind == TransformRoad::Fftw || kind == TransformRoad::FftwTwoThreads; }
// From this length on the chirp is no candidate where the split chirp is
// made: it took about twice the split's time at every such length measured
// (parts of 8 to 825 points, rests of 131 to 32,749), and making its
// tables would only lengthen the first transform.
constexpr std::size_t kSplitBeatsChirp = std::size_t(1) << 16;

struct Road {
  std::size_t n = 0;
  TransformRoad kind = TransformRoad::Fftw;
  std::unique_ptr<Chirp> chirp;  // Chirp
  std::unique_ptr<Split> split;  // Split
  WorkBuffer halfComplex;        // HalfComplex: n values
  std::mutex busy;

  std::size_t bytes() const {
    return (chirp ? chirp->bytes() : 0) + (split ? split->bytes() : 0) +
           sizeof(double) * (kind == TransformRoad::HalfComplex ? n : 0);
  }
};

struct Roads {
  struct Entry {
    std::shared_ptr<Road> road;
    std::uint64_t lastUse;
  };
  struct Choice {
    std::size_t n;
    TransformRoad kind;
    std::uint64_t lastUse;
  };
  std::mutex mutex;
  std::vector<Entry> entries;
  std::vector<Choice> choices;
  std::uint64_t clock = 0;

  Choice* choiceOf(std::size_t n) {
    for (Choice& c : choices)
      if (c.n == n) return &c;
    return nullptr;
  }
  void choose(std::size_t n, TransformRoad kind) {
    ++clock;
    if (Choice* c = choiceOf(n)) {
      c->kind = kind;
      c->lastUse = clock;
      return;
    }
    if (choices.size() >= kMostChoices)
      choices.erase(std::min_element(choices.begin(), choices.end(),
                                     [](const Choice& a, const Choice& b) { return a.lastUse < b.lastUse; }));
    choices.push_back({n, kind, clock});
  }
  void forgetChoice(std::size_t n) {
    std::erase_if(choices, [n](const Choice& c) { return c.n == n; });
  }
  std::shared_ptr<Road> find(std::size_t n) {
    for (Entry& e : entries)
      if (e.road->n == n) {
        e.lastUse = ++clock;
        return e.road;
      }
    return nullptr;
  }
  // The road kept, and the least recently used let go of (into `gone`,
  // destroyed after the lock) while the roads hold too much.
  void keep(std::shared_ptr<Road> road, std::vector<std::shared_ptr<Road>>& gone) {
    entries.push_back({std::move(road), ++clock});
    const auto total = [&] {
      std::size_t b = 0;
      for (const Entry& e : entries) b += e.road->bytes();
      return b;
    };
    while (entries.size() > 1 && (entries.size() > kMostRoads || total() > kMostBytes)) {
      auto oldest = std::min_element(entries.begin(), entries.end() - 1,
                                     [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
      gone.push_back(std::move(oldest->road));
      entries.erase(oldest);
    }
  }
};

// Never destroyed: roads in use may outlive static destruction.
Roads& roads() {
  static Roads* r = new Roads;
  return *r;
}

double seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void unpackHalfComplex(const double* hc, std::size_t n, fftw_complex* out) {
  out[0][0] = hc[0];
  out[0][1] = 0;
  for (std::size_t k = 1; k < (n + 1) / 2; ++k) {
    out[k][0] = hc[k];
    out[k][1] = hc[n - k];
  }
  if (n % 2 == 0) {
    out[n / 2][0] = hc[n / 2];
    out[n / 2][1] = 0;
  }
}

bool runFftw(std::span<const double> x, fftw_complex* out, bool twoThreads = false) {
  // An out-of-place real transform planned to preserve its input: FFTW
  // only reads the record, though its interface takes a mutable pointer.
  double* in = const_cast<double*>(x.data());
  const auto p = plan(twoThreads ? PlanKind::RealToComplexTwoThreads : PlanKind::RealToComplex, int(x.size()), in,
                      reinterpret_cast<double*>(out));
  if (!p) return false;
  fftw_execute_dft_r2c(p.get(), in, out);
  return true;
}

// FFTW's plans that take buffers at each execution run on one thread of
// their own, kept waiting between executions: their buffers then come from
// that thread's own heap (the allocator keeps one per thread), which no
// other allocation of the program shares, so that each execution finds the
// room the one before gave back and a long run's memory stays as it is.
class BufferedExecutor {
 public:
  // x's transform into out by the plan on the executor's thread; false when
  // that thread cannot be started.
  bool execute(fftw_plan p, double* in, fftw_complex* out) {
    std::lock_guard<std::mutex> one(oneAtATime_);
    std::unique_lock<std::mutex> lock(mutex_);
    if (!started_) {
      try {
        std::thread([this] {
#if defined(__linux__)
          pthread_setname_np(pthread_self(), "transforms");
#endif
          serve();
        }).detach();
      } catch (const std::system_error&) {
        return false;
      }
      started_ = true;
    }
    plan_ = p, in_ = in, out_ = out, done_ = false;
    wake_.notify_all();
    finished_.wait(lock, [this] { return done_; });
    return true;
  }

 private:
  void serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return plan_ != nullptr; });
      fftw_plan p = plan_;
      double* in = in_;
      fftw_complex* out = out_;
      lock.unlock();
      fftw_execute_dft_r2c(p, in, out);
      lock.lock();
      plan_ = nullptr;
      done_ = true;
      finished_.notify_all();
    }
  }

  std::mutex oneAtATime_, mutex_;
  std::condition_variable wake_, finished_;
  bool started_ = false, done_ = false;
  fftw_plan plan_ = nullptr;
  double* in_ = nullptr;
  fftw_complex* out_ = nullptr;
};

// Never destroyed: its thread waits on it until the process ends.
BufferedExecutor& bufferedExecutor() {
  static BufferedExecutor* e = new BufferedExecutor;
  return *e;
}

bool runOwnThread(std::span<const double> x, fftw_complex* out) {
  double* in = const_cast<double*>(x.data());
  const bool two = x.size() >= kTwoThreadsFrom && twoCores();
  auto p = plan(two ? PlanKind::RealToComplexTwoThreads : PlanKind::RealToComplex, int(x.size()), in,
                reinterpret_cast<double*>(out));
  if (!p) return false;
  return bufferedExecutor().execute(p.get(), in, out);
}

bool runHalfComplex(Road& r, std::span<const double> x, fftw_complex* out) {
  double* in = const_cast<double*>(x.data());
  double* hc = r.halfComplex.data();
  const auto p = plan(PlanKind::RealToHalfComplex, int(x.size()), in, hc);
  if (!p) return false;
  fftw_execute_r2r(p.get(), in, hc);
  unpackHalfComplex(hc, x.size(), out);
  return true;
}

// The road's transform of x into out; false when its arrays or plans
// cannot be had or another thread runs them (FFTW's plan then serves).
bool run(Road& r, std::span<const double> x, fftw_complex* out) {
  if (isFftwPlan(r.kind)) return runFftw(x, out, r.kind == TransformRoad::FftwTwoThreads);
  if (r.kind == TransformRoad::FftwOwnThread) return runOwnThread(x, out);
  std::unique_lock<std::mutex> lock(r.busy, std::try_to_lock);
  if (!lock.owns_lock()) return false;
  if (r.kind == TransformRoad::Chirp) {
    if (!r.chirp) return false;
    r.chirp->transform(x, out);
    return true;
  }
  if (r.kind == TransformRoad::Split) {
    if (!r.split) return false;
    r.split->transform(x, out);
    return true;
  }
  return runHalfComplex(r, x, out);
}

// A road of the kind for n points with its arrays; null when they cannot
// be had.
std::shared_ptr<Road> makeRoad(std::size_t n, TransformRoad kind) {
  auto r = std::make_shared<Road>();
  r->n = n;
  r->kind = kind;
  if (kind == TransformRoad::Chirp) {
    r->chirp = Chirp::make(n);
    if (!r->chirp) return nullptr;
  } else if (kind == TransformRoad::Split) {
    r->split = Split::make(n);
    if (!r->split) return nullptr;
  } else if (kind == TransformRoad::HalfComplex) {
    if (!r->halfComplex.resize(n)) return nullptr;
  }
  return r;
}

// The road chosen for x's length by trials on x; out then holds x's
// transform.  Null when not even FFTW's plan could be had.
std::shared_ptr<Road> chooseRoad(std::span<const double> x, fftw_complex* out) {
  const std::size_t n = x.size();
  bool allocates = true;
  double* in = const_cast<double*>(x.data());
  if (!plan(PlanKind::RealToComplex, int(n), in, reinterpret_cast<double*>(out), &allocates)) return nullptr;
  std::shared_ptr<Road> fftw = makeRoad(n, TransformRoad::Fftw);
  struct Candidate {
    std::shared_ptr<Road> road;
    double best;
  };
  // The rounds of trials of the candidates on x (the last run's transform
  // left in out), the fastest kept; FFTW's plan where none made it.
  const auto fastestOf = [&](std::vector<Candidate>& candidates) {
    const Road* last = nullptr;  // the road whose run made the transform in out
    for (int round = 0; round < kRounds && candidates.size() > 1; ++round) {
      for (Candidate& c : candidates) {
        const double t0 = seconds();
        const bool whole = run(*c.road, x, out);
        const double t = seconds() - t0;
        last = whole ? c.road.get() : nullptr;
        if (whole) c.best = std::min(c.best, t);
      }
      double quickest = 1e300;
      for (const Candidate& c : candidates) quickest = std::min(quickest, c.best);
      std::erase_if(candidates, [&](const Candidate& c) { return c.best > kFarBehind * quickest; });
    }
    const Candidate* fastest = &candidates[0];
    for (const Candidate& c : candidates)
      if (c.best < fastest->best) fastest = &c;
    // The record's transform is the chosen road's, so that its values are
    // those of every later transform of the same values, to the last bit.
    if (last != fastest->road.get() && !run(*fastest->road, x, out)) runOwnThread(x, out);
    return fastest->road;
  };
  // FFTW's plan on two threads where it takes no memory either: longer
  // transforms take it without trials.
  bool twoAllocate = true;
  const bool two = n >= kTwoThreadsFrom && twoCores() &&
                   plan(PlanKind::RealToComplexTwoThreads, int(n), in, reinterpret_cast<double*>(out), &twoAllocate) &&
                   (!twoAllocate || n > kLongestTrial);
  if (n > kLongestTrial) {
    // A plan that takes buffers runs on the transforms' own thread.
    if (allocates || (two && twoAllocate)) {
      runOwnThread(x, out);
      return makeRoad(n, TransformRoad::FftwOwnThread);
    }
    runFftw(x, out, two);
    return two ? makeRoad(n, TransformRoad::FftwTwoThreads) : fftw;
  }
  if (!allocates) {
    if (!two) {
      runFftw(x, out);
      return fftw;
    }
    std::vector<Candidate> plans{{fftw, 1e300}, {makeRoad(n, TransformRoad::FftwTwoThreads), 1e300}};
    return fastestOf(plans);
  }
  // The roads: the half-complex plan of an odd length where it takes no
  // memory at execution (that of an even length is the real-to-complex
  // one's work and more), the split chirp where it suits, the chirp where
  // it suits and the split chirp does not beat it, and FFTW's own plan on
  // the transforms' own thread.
  std::vector<Candidate> candidates;
  if (n % 2 == 1) {
    bool hcAllocates = true;
    if (auto hc = makeRoad(n, TransformRoad::HalfComplex);
        hc && plan(PlanKind::RealToHalfComplex, int(n), in, hc->halfComplex.data(), &hcAllocates) && !hcAllocates)
      candidates.push_back({hc, 1e300});
  }
  bool split = false;
  if (Split::suits(n))
    if (auto road = makeRoad(n, TransformRoad::Split)) {
      candidates.push_back({road, 1e300});
      split = true;
    }
  if (Chirp::suits(n) && !(split && n >= kSplitBeatsChirp))
    if (auto chirp = makeRoad(n, TransformRoad::Chirp)) candidates.push_back({chirp, 1e300});
  // FFTW's own plan, taking its buffers on a thread of its own.
  if (auto own = makeRoad(n, TransformRoad::FftwOwnThread)) candidates.push_back({own, 1e300});

  // Rounds of one run of each; after each round the roads far behind the
  // quickest are out.
  return fastestOf(candidates);
}

}  // namespace

int realTransform(std::span<const double> x, fftw_complex** out) {
  const std::size_t n = x.size();
  if (n < 2) return ANALYSIS_ERR_SIZE;
  if (n > static_cast<std::size_t>(INT_MAX)) return ANALYSIS_ERR_SIZE;
  fftw_complex* work = complexWork(n / 2 + 1);
  if (!work) return ANALYSIS_ERR_MEMORY;
  *out = work;
  Roads& rs = roads();
  std::shared_ptr<Road> road;
  TransformRoad chosen = TransformRoad::Unchosen;
  {
    std::lock_guard<std::mutex> lock(rs.mutex);
    road = rs.find(n);
    if (Roads::Choice* c = rs.choiceOf(n)) {
      c->lastUse = ++rs.clock;
      chosen = c->kind;
    }
  }
  if (road) return run(*road, x, work) || runOwnThread(x, work) ? ANALYSIS_OK : ANALYSIS_ERR_MEMORY;
  if (isFftwPlan(chosen))
    return runFftw(x, work, chosen == TransformRoad::FftwTwoThreads) || runFftw(x, work) ? ANALYSIS_OK
                                                                                         : ANALYSIS_ERR_MEMORY;
  // The road of a known choice made again, or chosen now; FFTW's plan where
  // neither can be had.
  bool done = false;
  if (chosen != TransformRoad::Unchosen) {
    road = makeRoad(n, chosen);
  } else {
    road = chooseRoad(x, work);
    if (!road) return ANALYSIS_ERR_MEMORY;
    done = true;
    chosen = road->kind;
  }
  std::vector<std::shared_ptr<Road>> gone;  // destroyed after the lock
  if (road) {
    std::lock_guard<std::mutex> lock(rs.mutex);
    if (auto kept = rs.find(n)) {
      road = kept;  // another thread's, made meanwhile
    } else {
      rs.choose(n, chosen);
      if (!isFftwPlan(road->kind)) rs.keep(road, gone);
    }
  }
  if (done) return ANALYSIS_OK;
  return (road && run(*road, x, work)) || runOwnThread(x, work) ? ANALYSIS_OK : ANALYSIS_ERR_MEMORY;
}

void releaseRoadArrays() {
  std::vector<std::shared_ptr<Road>> gone;
  Roads& rs = roads();
  std::lock_guard<std::mutex> lock(rs.mutex);
  for (Roads::Entry& e : rs.entries) gone.push_back(std::move(e.road));
  rs.entries.clear();
}

void forgetRoads(std::size_t n) {
  std::vector<std::shared_ptr<Road>> gone;
  Roads& rs = roads();
  std::lock_guard<std::mutex> lock(rs.mutex);
  for (auto it = rs.entries.begin(); it != rs.entries.end();) {
    if (n == 0 || it->road->n == n) {
      gone.push_back(std::move(it->road));
      it = rs.entries.erase(it);
    } else {
      ++it;
    }
  }
  if (n == 0)
    rs.choices.clear();
  else
    rs.forgetChoice(n);
}

bool setRoad(std::size_t n, TransformRoad road) {
  if (road == TransformRoad::Chirp && !Chirp::suits(n)) return false;
  if (road == TransformRoad::Split && !Split::suits(n)) return false;
  if (n < 2 || n > static_cast<std::size_t>(INT_MAX)) return false;
  forgetRoads(n);
  if (road == TransformRoad::Unchosen) return true;
  Roads& rs = roads();
  std::lock_guard<std::mutex> lock(rs.mutex);
  rs.choose(n, road);
  return true;
}

TransformRoad keptRoad(std::size_t n) {
  Roads& rs = roads();
  std::lock_guard<std::mutex> lock(rs.mutex);
  for (const Roads::Entry& e : rs.entries)
    if (e.road->n == n) return e.road->kind;
  return TransformRoad::Unchosen;
}

}  // namespace analysis::detail

namespace analysis {

void ReleaseTransformPlans(int n) {
  detail::forgetRoads(n < 0 ? 0 : static_cast<std::size_t>(n));
  detail::releasePlans(n < 0 ? 0 : n);
}

void ReleaseTransformWork() {
  detail::releaseRoadArrays();
  detail::releaseThreadWork();
}

int RealTransform(std::span<const double> x, const double** bins) {
  if (!bins) return ANALYSIS_ERR_ARGUMENT;
  fftw_complex* out = nullptr;
  const int rc = detail::realTransform(x, &out);
  if (rc == ANALYSIS_OK) *bins = reinterpret_cast<const double*>(out);
  return rc;
}

TransformRoad TransformRoadOf(std::size_t n) {
  detail::Roads& rs = detail::roads();
  std::lock_guard<std::mutex> lock(rs.mutex);
  const detail::Roads::Choice* c = rs.choiceOf(n);
  return c ? c->kind : TransformRoad::Unchosen;
}

const char* TransformRoadName(TransformRoad road) {
  switch (road) {
    case TransformRoad::Unchosen: return "unchosen";
    case TransformRoad::Fftw: return "FFTW r2c";
    case TransformRoad::HalfComplex: return "FFTW r2r half-complex";
    case TransformRoad::Chirp: return "chirp";
    case TransformRoad::FftwTwoThreads: return "FFTW r2c, two threads";
    case TransformRoad::FftwOwnThread: return "FFTW r2c taking buffers, on a thread of its own";
    case TransformRoad::Split: return "split chirp";
  }
  return "";
}


}  // namespace analysis
