// What a continuous run allocates once it runs: two channels of long
// records with the spectrum (each window function in turn), histogram,
// measurement (the 21 measurements of the parameter ring, the phases
// against C2) and pulse windows shown, at records of 131,072 samples and
// at the operator's 1,048,576 and 1,000,448 (whose phase rows, and at
// 1,000,448 the spectrum too, transform lengths that are not powers of
// two). After the first record no record may ask for a block of 64 KiB or
// more: every transform, plot and store buffer of a record is one the
// panel already holds. The allocation functions of this test binary count
// the large blocks (under the sanitizers, whose own allocator owns them,
// the test is skipped).
//
// Blocks that FFTW's library asks for itself are counted apart, told by
// the caller's address inside libfftw3's code. Where FFTW's own plan of a
// length is the fastest road, it takes buffers at each execution (its
// Rader, generic and buffered solvers' work, given back before it returns):
// allowed on the transforms' own thread and FFTW's worker threads, whose
// heaps no other allocation of the program shares, so that each execution
// finds the room the one before gave back (the long run through kivo_host
// holds that flat). On the thread that runs the record they are not: there
// the program's own allocations between two executions scatter their room
// and the resident memory creeps up. The message says whose blocks they were.
#include <dlfcn.h>
#include <link.h>
#include <malloc.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "bp.h"
#include "data/globals.h"
#include "data/progress.h"
#include "data/str_format.h"
#include "formula/formula.h"
#include "gp/fft.h"
#include "gp/measure.h"
#include "gp/pulse_window.h"
#include "gp/run.h"
#include "gp/signals.h"
#include "gp/timebase.h"
#include "gp_uir.h"
#include "kivo_util.h"
#include "measurement_items.h"
#include "panel_fixture.h"
#include "ui/table.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KIVO_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KIVO_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef KIVO_COUNTS_ALLOCATIONS
#define KIVO_COUNTS_ALLOCATIONS 1
#endif

namespace {

constexpr std::size_t kLarge = 64 * 1024;
std::atomic<bool> counting{false};
std::atomic<long> largeBlocks{0}, fftwBlocks{0}, fftwElsewhere{0};
// The thread that runs the records (the test's own).
std::thread::id runThread;
// The record in hand, and the sizes and records of the first large blocks
// counted, for the failure's message.
std::atomic<int> record{0};
std::atomic<std::size_t> sizes[16];
std::atomic<int> records[16];
// The addresses of libfftw3's code, found before the counting starts.
std::uintptr_t fftwFrom = 0, fftwTo = 0;

int findFftw(dl_phdr_info* info, std::size_t, void*) {
  if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libfftw3.so")) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& h = info->dlpi_phdr[i];
    if (h.p_type != PT_LOAD || !(h.p_flags & PF_X)) continue;
    const std::uintptr_t from = info->dlpi_addr + h.p_vaddr;
    if (fftwFrom == 0 || from < fftwFrom) fftwFrom = from;
    fftwTo = std::max<std::uintptr_t>(fftwTo, from + h.p_memsz);
  }
  return 1;
}

[[maybe_unused]] void note(std::size_t bytes, void* caller) {
  if (bytes < kLarge || !counting.load(std::memory_order_relaxed)) return;
  const auto at = reinterpret_cast<std::uintptr_t>(caller);
  if (at >= fftwFrom && at < fftwTo) {
    (std::this_thread::get_id() == runThread ? fftwBlocks : fftwElsewhere).fetch_add(1);
    return;
  }
  const long k = largeBlocks.fetch_add(1);
  if (k < 16) sizes[k] = bytes, records[k] = record.load();
}

}  // namespace

#if KIVO_COUNTS_ALLOCATIONS
// The C library's own allocator behind this binary's allocation functions
// (operator new allocates through malloc).
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t n) {
  note(n, __builtin_return_address(0));
  return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t size) {
  note(count * size, __builtin_return_address(0));
  return __libc_calloc(count, size);
}
// A block resized within its room is no new block.
void* realloc(void* p, std::size_t n) {
  if (!p || malloc_usable_size(p) < n) note(n, __builtin_return_address(0));
  return __libc_realloc(p, n);
}
void* memalign(std::size_t alignment, std::size_t n) {
  note(n, __builtin_return_address(0));
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) {
  note(n, __builtin_return_address(0));
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** p, std::size_t alignment, std::size_t n) {
  note(n, __builtin_return_address(0));
  *p = __libc_memalign(alignment, n);
  return *p ? 0 : ENOMEM;
}
}
#endif

namespace {

constexpr double kDt = 4e-10;
// Records of 2^17 samples: every buffer of a record is a large block.
constexpr std::uint32_t kSamples = 1 << 17;
// Both inputs a little above bin 46 of the 2^17-sample record's spectrum
// (off the bin, so that the noise rows have a value): the phase rows then
// transform 130,360 values (the record less a quarter of the period the
// peak bin gives), a length whose plain FFTW plan takes large buffers at
// every execution; 1,047,868 at 1,048,576 samples, 999,739 at 1,000,448.
constexpr double kFrequency = 46.3 / (kSamples * kDt);

using testsupport::kMeasurementCount;
using testsupport::kMeasurementItems;

// A run: its record length and how many records it takes (the first makes
// the transform roads, the plans and the buffers; the others must reuse
// them, the window function changing each record over all seven).
struct RecordRun {
  std::uint32_t samples;
  int records;
};

// The run's steps, counting records: the spectrum takes the next window
// function each record, the pulses end a record and the run after the
// last one.
struct RunCount {
  int records = 0, stopAfter = 0;
  long largeAfterFirst = 0;
};
RunCount* run = nullptr;

int spectrumStep(Globals* g, SignalRec* only) {
  g->config.fftWindow = std::int16_t(run->records % 7);
  return BuildFFT(g, only);
}
int pulsesStep(Globals* g) {
  const int rc = BuildIMP(g);
  if (++run->records == 1) counting = true;
  record = run->records + 1;
  if (run->records >= run->stopAfter) {
    counting = false;
    g->runBusy = 0;  // the loop leaves after this record
  }
  return rc;
}
const RunSteps kSteps = {spectrumStep, BuildGST, BuildMSR, pulsesStep, fnFormDrw, CollbakTemper};

class RecordMemory : public PanelTest, public ::testing::WithParamInterface<RecordRun> {
 protected:
  Globals* open(std::uint32_t n) {
    sim::Stand s = carrierWith({2});
    sim::Module& m = s.resources[0].position(2).module;
    m.sources[0] = {sim::SourceForm::Sine, 0.8, kFrequency};
    m.sources[1] = {sim::SourceForm::Square, 0.5, kFrequency};
    Globals* g = init(installWithCarrier(std::move(s)));
    if (!g || kivoStartPanel(g) != 0) return nullptr;
    GraphAxis& a = g->config.axes[0];
    a.N = std::int32_t(n);
    a.dt = kDt;
    a.T = n * kDt;
    a.pretrigger = 0;
    g->config.triggerSource = 0;
    setTime(g);
    return g;
  }

  // A row over the whole record as the measurement window adds it.
  static void addRow(Globals* g, const char* name, SignalRec* s, SignalRec* ref, double t2) {
    const int panel = g->msrPanel, table = gp_uir::MSR_TABLE;
    const int row = ui::insertTableRows(panel, table, -1, 1);
    ASSERT_GT(row, 0);
    ui::setTableCellVal(panel, table, MSR_COL_NAME, row, std::string(name));
    ui::setTableCellVal(panel, table, MSR_COL_SIGNAL, row, std::string(s->name));
    for (int column : {MSR_COL_CURRENT, MSR_COL_AVERAGE}) {
      ui::setTableCellVal(panel, table, column, row, std::string("-"));
      ui::setTableCellAttribute(panel, table, column, row, ui::CELL_ATTR_NUMBER_FORMAT,
                                int(ui::CELL_FORMAT_DECIMAL) + int(kFormatEngineering));
      ui::setTableCellAttribute(panel, table, column, row, ui::CELL_ATTR_PRECISION, 6);
    }
    ui::setTableCellVal(panel, table, MSR_COL_T1, row, 0.0);
    ui::setTableCellVal(panel, table, MSR_COL_T2, row, t2);
    ui::setTableCellVal(panel, table, MSR_COL_COUNT, row, 0);
    g->msrRows[row] = MsrRow{0, 0.0, t2, s, ref, 50.0, 0.0};
  }
};

TEST_P(RecordMemory, AContinuousRunWithTheFourWindowsAllocatesNoLargeBlockAfterItsFirstRecord) {
  if (!KIVO_COUNTS_ALLOCATIONS) GTEST_SKIP() << "the sanitizers own the allocator";
  const std::uint32_t n = GetParam().samples;
  dl_iterate_phdr(findFftw, nullptr);
  ASSERT_LT(fftwFrom, fftwTo) << "libfftw3 is not among the loaded objects";
  Globals* g = open(n);
  ASSERT_NE(g, nullptr);
  SignalRec* c1 = &g->signalPool[SIGNAL_CHANNEL][0];
  SignalRec* c2 = &g->signalPool[SIGNAL_CHANNEL][1];
  for (SignalRec* c : {c1, c2}) {
    if (c->slotNo[GRAPH_TIME] == 0) {
      ASSERT_EQ(sgCreate(g, GRAPH_TIME, c), 0);
    }
    c->rangeIndex = 1;
    c->range = 1.0;
  }
  ASSERT_EQ(sgCreate(g, GRAPH_SPECTRUM, c1), 0);
  ASSERT_EQ(sgCreate(g, GRAPH_HISTOGRAM, c1), 0);
  g->graphs[GRAPH_HISTOGRAM].histInterval = {0, 0.0, n * kDt};
  for (const auto& item : kMeasurementItems)
    addRow(g, item.russian, c1, std::strstr(item.russian, "Фаза") ? c2 : nullptr, n * kDt);
  // The pulse search over the whole record of C2.
  g->impInterval = {0, 0.0, n * kDt};
  const auto box = [](const ToolItem& it, double v) { return ui::setCtrlVal(it.valuePanel, it.valueCtrl, v) == 0; };
  ASSERT_TRUE(box(g->tbPulseSearch[1], 1000) && box(g->tbPulseSearch[3], 0) && box(g->tbPulseSearch[6], 0) &&
              box(g->tbPulseSearch[8], 0.25));
  const ToolItem& ring = g->tbPulse[3];
  ASSERT_EQ(ui::setCtrlIndex(ring.valuePanel, ring.valueCtrl,
                             sgFindListIndex(g, ring.valuePanel, ring.valueCtrl, c2, nullptr)),
            0);
  PADDCallback(ring.valuePanel, ring.valueCtrl, ui::EVENT_COMMIT, g, 0, 0);
  ASSERT_EQ(impMeasuredSignal(g), c2);
  for (int item : {gp_uir::MFUNC_1_FFT, gp_uir::MFUNC_1_GST, gp_uir::MFUNC_1_MSR, gp_uir::MFUNC_1_IMP})
    MFUNCallback(g->mfuncMenuBar, item, g, 0);

  RunCount r;
  r.stopAfter = GetParam().records;
  run = &r;
  largeBlocks = 0;
  fftwBlocks = 0;
  fftwElsewhere = 0;
  runThread = std::this_thread::get_id();
  setRunStepsForTests(&kSteps);
  g->config.cycleMode = 1;
  procSTOP(g);
  GOCallback(g->armPanel, gp_uir::ARM_GO, ui::EVENT_COMMIT, nullptr, 0, 0);
  ui::processSystemEvents();
  setRunStepsForTests(nullptr);
  counting = false;
  run = nullptr;
  g->config.cycleMode = 0;
  ASSERT_EQ(r.records, r.stopAfter);

  // Every row has its value, and the search found pulses: the windows did their work.
  for (int row = 1; row <= kMeasurementCount; ++row) {
    std::string v;
    ui::getTableCellVal(g->msrPanel, gp_uir::MSR_TABLE, MSR_COL_CURRENT, row, v);
    EXPECT_NE(v, "-") << kMeasurementItems[row - 1].russian;
  }
  EXPECT_GT(c2->pulseCount, 0);
  std::string seen;
  for (long k = 0; k < std::min(largeBlocks.load(), 16L); ++k)
    seen += " " + std::to_string(sizes[k]) + " (record " + std::to_string(records[k]) + ")";
  EXPECT_EQ(largeBlocks.load(), 0) << "blocks of 64 KiB or more over " << r.records - 1
                                   << " records, the first of" << seen;
  // Nor FFTW's on the records' thread.
  EXPECT_EQ(fftwBlocks.load(), 0) << "blocks of 64 KiB or more asked for by FFTW's plans on the records' thread over "
                                  << r.records - 1 << " records (" << fftwElsewhere.load()
                                  << " on the transforms' own threads)";
}

// 2^17 samples and the long run's 2^15 over a hundred records; the
// operator's long records over ten, which take each window function in turn.
INSTANTIATE_TEST_SUITE_P(Records, RecordMemory,
                         ::testing::Values(RecordRun{kSamples, 101}, RecordRun{1 << 15, 101}, RecordRun{1048576, 11},
                                           RecordRun{1000448, 11}),
                         [](const ::testing::TestParamInfo<RecordRun>& i) {
                           return std::to_string(i.param.samples) + "Samples";
                         });

}  // namespace
