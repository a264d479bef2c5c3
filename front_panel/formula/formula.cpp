// Computed signals (see formula.h).
#include "formula/formula.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "data/dialogs.h"
#include "data/globals.h"
#include "data/language.h"
#include "data/progress.h"
#include "data/record_queries.h"
#include "data/str_format.h"
#include "gp/signals.h"
#include "gp/store.h"
#include "gp_uir.h"
#include "ui/ui.h"

namespace {

// Formula box backgrounds: typed formula, generated text.
constexpr int kFormulaBack = 0xFFFFFF, kGeneratedBack = 0xE0E0E0;
constexpr std::size_t kSampleBytes = sizeof(double);

// One computed signal is built at a time: a build polls events, and a
// second build started from there would rewrite the same files.
bool building = false;

// A build's arrays, kept from one build to the next: a continuous run builds
// the computed signals at every record, and fresh arrays each time would
// cost their allocation and first touch every record.  One build runs at a
// time (`building`).  An array grown past kKeptValues (a whole-record window
// of FFT or IFFT, a long averaging) is given back after its build.
struct BuildArrays {
  std::vector<double> chunk, average, envelope, negated;
  std::vector<std::vector<double>> windows;  // the formula's signal windows, by slot
};
BuildArrays& buildArrays() {
  static BuildArrays a;
  return a;
}
constexpr std::size_t kKeptValues = std::size_t(2) * STORE_CHUNK;
void trimKept(std::vector<double>& v) {
  if (v.capacity() > kKeptValues) std::vector<double>().swap(v);
}

// The computed signal of slot k of the time graph on its home graph, or
// nullptr.
SignalRec* computedAt(Globals* g, int graph, int k) {
  if (!IsInstance(g) || graph != GRAPH_TIME) return nullptr;
  const GraphRec& gr = g->graphs[GRAPH_TIME];
  if (k < 0 || k >= std::min(gr.slotCount, SLOTS_PER_GRAPH)) return nullptr;
  SignalRec* s = gr.slots[k].signal;
  if (!s || s->kind != SIGNAL_COMPUTED || s->homeGraph != GRAPH_TIME) return nullptr;
  return s;
}

std::string boxText(const GraphSlot& slot) {
  std::string text;
  const ToolItem& box = slot.slotToolbar[SLOT_TB_FORMULA];
  if (hasValueBox(box)) ui::getCtrlVal(box.valuePanel, box.valueCtrl, text);
  return text;
}

double boxValue(int panel, int ctrl) {
  double v = 0;
  if (panel <= 0 || ui::getCtrlVal(panel, ctrl, v) != ui::UI_OK) return 0;
  return v;
}

// The parameters of a build: those of the form panel for a generated form,
// noise and averaging of the keypad for a formula.
struct Params {
  double U = 0, F = 0, P = 0, D = 0;
  double noise = 0;     // per cent
  std::int64_t K = 1;   // averaging points, at least 1
};

Params readParams(const GraphSlot& slot, int form) {
  Params p;
  const int clc = slot.formulaPanels[0], clc2 = slot.formulaPanels[1];
  double k = 1;
  if (form == FORM_FORMULA) {
    p.noise = boxValue(clc, gp_uir::CLC_N);
    k = boxValue(clc, gp_uir::CLC_K);
  } else {
    p.U = boxValue(clc2, gp_uir::CLC2_U);
    p.F = boxValue(clc2, gp_uir::CLC2_F);
    p.P = boxValue(clc2, gp_uir::CLC2_P);
    p.D = boxValue(clc2, gp_uir::CLC2_D);
    p.noise = boxValue(clc2, gp_uir::CLC2_N);
    k = boxValue(clc2, gp_uir::CLC2_K);
  }
  if (!std::isfinite(p.noise)) p.noise = 0;
  // A count below 1 averages nothing.
  p.K = k >= 1 && k < 1e12 ? static_cast<std::int64_t>(std::llround(k)) : 1;
  return p;
}

// The divider of FFT and IFFT: box D of the control panel; below 1 counts
// as 1.
int fftDivider(Globals* g) {
  const double m = boxValue(g->armPanel, gp_uir::ARM_D);
  return m >= 1 && m < 2147483647.0 ? static_cast<int>(m) : 1;
}

// The time graph's signals as the formula sees them, with no samples yet.
formula::Env baseEnv(Globals* g, int ownSlot) {
  formula::Env env;
  const GraphRec& gr = g->graphs[GRAPH_TIME];
  for (int k = 0; k < std::min(gr.slotCount, SLOTS_PER_GRAPH); ++k) {
    const SignalRec* s = gr.slots[k].signal;
    formula::Signal sig;
    if (s) sig.name = s->name;
    sig.valid = s && s->files[0].valid != 0;
    env.slots.push_back(std::move(sig));
  }
  const GraphAxis& ax = g->config.axes[GRAPH_TIME];
  env.count = std::max<std::int32_t>(ax.N, 0);
  env.dt = ax.dt;
  // t of point i is its time on the time axis.
  env.t0 = -ax.pretrigger;
  env.language = g->language;
  env.ownSlot = ownSlot;
  env.fftDivider = fftDivider(g);
  return env;
}

// The time graph's signals in slot order, to tell whether the graph changed
// while a build polled events.
std::vector<SignalRec*> slotSignals(Globals* g) {
  std::vector<SignalRec*> v;
  const GraphRec& gr = g->graphs[GRAPH_TIME];
  for (int k = 0; k < std::min(gr.slotCount, SLOTS_PER_GRAPH); ++k) v.push_back(gr.slots[k].signal);
  return v;
}

// The slots whose signals the compiled formula reads.
std::vector<bool> slotsRead(const FormulaTable& table, std::size_t slots) {
  std::vector<bool> read(slots, false);
  auto mark = [&](std::int32_t j) {
    if (j >= 0 && std::size_t(j) < slots) read[std::size_t(j)] = true;
  };
  for (int n = 0; n < std::clamp(table.nodeCount, 0, formula::kMaxNodes); ++n) {
    const formula::FormulaNode& node = table.nodes[n];
    if (node.op == formula::Operator::Sample || node.op == formula::Operator::Fft ||
        node.op == formula::Operator::InvFft)
      mark(node.slot);
    for (int o = 0; o < std::clamp(node.operandCount, 0, formula::kMaxOperands); ++o)
      if (node.operands[o].kind == formula::OperandKind::Signal) mark(node.operands[o].index);
  }
  return read;
}

// The time record of a signal that the formula reads, open for the whole
// build.
struct Source {
  std::FILE* file = nullptr;
  std::int64_t count = 0;  // samples of its record; later points read 0
  ~Source() {
    if (file) std::fclose(file);
  }
};

// Samples first .. first + n - 1 of the record into the signal's window
// (samples[0] is point first); 0 where the record has none.  false when
// the memory cannot be had.
bool readWindow(Source& src, std::int64_t first, formula::Signal& signal, std::size_t n) {
  std::vector<double>& samples = signal.samples;
  try {
    samples.resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  signal.first = first;
  double* out = samples.data();
  std::fill(out, out + n, 0.0);
  if (!src.file || first >= src.count) return true;
  const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(std::int64_t(n), src.count - first));
  if (std::fseek(src.file, static_cast<long>(first * std::int64_t(kSampleBytes)), SEEK_SET) != 0) return true;
  const std::size_t got = std::fread(out, kSampleBytes, want, src.file);
  (void)got;  // a short file leaves zeros
  return true;
}

template <typename T>
bool makeArray(std::vector<T>& v, std::size_t n) {
  try {
    v.assign(n, T{});
    return true;
  } catch (const std::bad_alloc&) {
    v.clear();
    return false;
  }
}

// The moving average over a record read chunk by chunk: value n becomes the
// mean of the k values before it (after the noise), 0 before the record's
// first point.  The work buffer holds the k values before the chunk, then
// the chunk's own.
class MovingAverage {
 public:
  explicit MovingAverage(std::vector<double>& work) : work_(work) {}
  // false when the work memory cannot be had.
  bool init(std::int64_t k, std::size_t chunk) {
    k_ = k;
    return makeArray(work_, static_cast<std::size_t>(k) + chunk);
  }
  // The chunk's values (after the noise) averaged in place.
  void apply(std::span<double> chunk) {
    const std::size_t k = static_cast<std::size_t>(k_), n = chunk.size();
    std::copy(chunk.begin(), chunk.end(), work_.begin() + std::ptrdiff_t(k));
    // A chunk shorter than k averages over its own length.
    const std::size_t kn = std::min(k, n);
    const double* w = work_.data() + (k - kn);
    // A running sum, made afresh at every window that follows one with a
    // value that is no number and every 65,536 values against rounding
    // drift; a window that holds such a value is averaged as it is.
    long double sum = 0;
    std::size_t bad = 0;
    auto fresh = [&](std::size_t at) {
      sum = 0;
      bad = 0;
      for (std::size_t j = at; j < at + kn; ++j) std::isfinite(w[j]) ? void(sum += w[j]) : void(++bad);
    };
    fresh(0);
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) {
        if (i % 65536 == 0) {
          fresh(i);
        } else {
          const double out = w[i - 1], in = w[i + kn - 1];
          std::isfinite(out) ? void(sum -= out) : void(--bad);
          std::isfinite(in) ? void(sum += in) : void(++bad);
        }
      }
      double mean = 0;
      if (bad == 0)
        mean = static_cast<double>(sum / static_cast<long double>(kn));
      else
        analysis::Mean(std::span<const double>(w + i, kn), &mean);
      chunk[i] = mean;
    }
    // The last k values before averaging stay for the next chunk.
    std::copy(work_.begin() + std::ptrdiff_t(n), work_.begin() + std::ptrdiff_t(n + k), work_.begin());
  }
  double* noiseRoom() { return work_.data() + k_; }

 private:
  std::int64_t k_ = 1;
  std::vector<double>& work_;
};

// Appends the envelope of a chunk whose first sample is `first` (a whole
// number of envelope blocks from the record's start), as the sample store
// writes it.
void addEnvelope(Globals* g, std::span<const double> chunk, std::int64_t first, std::vector<double>& env) {
  const std::size_t at = env.size();
  env.resize(at + (chunk.size() + ENVELOPE_BLOCK - 1) / ENVELOPE_BLOCK);
  if ((first / ENVELOPE_BLOCK) % 2 == 0) {
    dtCreateObraz(g, chunk.data(), std::uint32_t(chunk.size()), env.data() + at);
    return;
  }
  // A first block of odd number gives its maximum: the minima of the
  // negated values, negated.
  std::vector<double>& neg = buildArrays().negated;
  neg.assign(chunk.begin(), chunk.end());
  for (double& v : neg) v = -v;
  const std::uint32_t n = dtCreateObraz(g, neg.data(), std::uint32_t(neg.size()), env.data() + at);
  for (std::uint32_t i = 0; i < n; ++i) env[at + i] = -env[at + i];
}

bool writeFile(const char* path, const std::vector<double>& values) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const bool ok = std::fwrite(values.data(), kSampleBytes, values.size(), f) == values.size();
  return std::fclose(f) == 0 && ok;
}

// The slot of a time-graph signal whose formula panel (0 keypad, 1 form
// panel) is this panel; -1 when none.
int slotOfPanel(Globals* g, int which, int panel) {
  const GraphRec& gr = g->graphs[GRAPH_TIME];
  for (int k = 0; k < std::min(gr.slotCount, SLOTS_PER_GRAPH); ++k)
    if (panel > 0 && gr.slots[k].formulaPanels[which] == panel && computedAt(g, GRAPH_TIME, k)) return k;
  return -1;
}

// The byte offset of character `chars` of a UTF-8 text (its end when it
// has fewer).
std::size_t byteOfChar(const std::string& text, int chars) {
  if (chars <= 0) return 0;
  int seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == chars) return i;
  return text.size();
}
int charsOf(const std::string& text) {
  int n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

int fnFormDrw(Globals* g, int graph, int k) {
  SignalRec* s = computedAt(g, graph, k);
  if (!s || building) return -1;
  GraphSlot& slot = g->graphs[GRAPH_TIME].slots[k];
  // 1. An empty box builds nothing.
  if (boxText(slot).empty()) return 0;
  // 2.
  char text[128];
  std::snprintf(text, sizeof text, inLanguage(g, "Построение %s", "%s building"), s->name);
  procSTART(g, PROC_FORMULA, std::max<std::int32_t>(g->config.axes[GRAPH_TIME].N, 0), text, s->colour);
  // 3. A refused formula builds nothing: the signal holds no data.
  const int form = std::clamp(slot.slotToolbar[SLOT_TB_WAVEFORM].menuChoice, 0, int(FORM_FORMULA));
  if (fnFormWave(g, graph, k, form) != 0) {
    for (SampleFileRec& f : s->files) f.valid = f.envValid = 0;
    return -1;
  }
  return fnDrwWave(g, graph, k, form);
}

int fnFormWave(Globals* g, int graph, int k, int form) {
  SignalRec* s = computedAt(g, graph, k);
  if (!s || form < FORM_SINE || form > FORM_FORMULA) return -1;
  GraphSlot& slot = g->graphs[GRAPH_TIME].slots[k];
  const ToolItem& box = slot.slotToolbar[SLOT_TB_FORMULA];
  const int clc2 = slot.formulaPanels[1];
  int result = 0;
  if (form != FORM_FORMULA) {
    // 1. The text only shows the form; the generators make the data.
    const Params p = readParams(slot, form);
    double f = p.F, phase = p.P;
    const std::string fText = strFormat(kFormatEngineering, &f, 4);
    const std::string pText = strFormat(kFormatDecimal, &phase, 2);
    char line[320];
    const char* f0 = fText.c_str();
    const char* p0 = pText.c_str();
    if (form == FORM_SINE)
      std::snprintf(line, sizeof line, "%.2f*sin(2*Pi*%s*t+%s)", p.U, f0, p0);
    else if (form == FORM_SQUARE)
      std::snprintf(line, sizeof line, "%.2f*squ(2*Pi*%s*t+%s)", p.U, f0, p0);
    else
      std::snprintf(line, sizeof line, "%.2f*tri(2*Pi*%s*t+%s)", p.U, f0, p0);
    if (hasValueBox(box)) ui::setCtrlVal(box.valuePanel, box.valueCtrl, std::string(line));
  } else {
    // 2.
    if (!s->formula) return -1;
    const formula::Env env = baseEnv(g, k);
    const std::string error = formula::compile(boxText(slot), env, *s->formula);
    if (!error.empty()) {
      MessageforOperatorOK(g, "%s", error.c_str());
      result = -1;
    }
  }
  // 3.
  if (hasValueBox(box))
    ui::setCtrlAttribute(box.valuePanel, box.valueCtrl, ui::ATTR_BACK_COLOR,
                         form == FORM_FORMULA ? kFormulaBack : kGeneratedBack);
  if (clc2 > 0) ui::setCtrlAttribute(clc2, gp_uir::CLC2_D, ui::ATTR_VISIBLE, form == FORM_SQUARE ? 1 : 0);
  return result;
}

int fnDrwWave(Globals* g, int graph, int k, int form) {
  SignalRec* s = computedAt(g, graph, k);
  if (!s || form < FORM_SINE || form > FORM_FORMULA) return -1;
  if (form == FORM_FORMULA && !s->formula) return -1;
  building = true;
  BuildArrays& arrays = buildArrays();
  formula::Env fenv;
  // The signal windows go back to the kept arrays when the build ends.
  struct Release {
    BuildArrays& arrays;
    formula::Env& fenv;
    ~Release() {
      if (arrays.windows.size() < fenv.slots.size()) arrays.windows.resize(fenv.slots.size());
      for (std::size_t j = 0; j < fenv.slots.size(); ++j) arrays.windows[j].swap(fenv.slots[j].samples);
      for (std::vector<double>& w : arrays.windows) trimKept(w);
      for (std::vector<double>* v : {&arrays.chunk, &arrays.average, &arrays.envelope, &arrays.negated})
        trimKept(*v);
      building = false;
    }
  } release{arrays, fenv};

  GraphSlot& slot = g->graphs[GRAPH_TIME].slots[k];
  const GraphAxis ax = g->config.axes[GRAPH_TIME];
  const std::int64_t N = std::max<std::int32_t>(ax.N, 0);
  const double dt = ax.dt;
  const std::string text = boxText(slot);
  const std::string name = s->name;
  // 1.
  Params p = readParams(slot, form);
  // 2.
  for (SampleFileRec& f : s->files) f.valid = f.envValid = 0;
  if (N == 0) return -1;
  // 3. Without the chunk buffer nothing is made; without the work buffer
  // neither noise nor averaging is applied.
  const std::int64_t chunk = std::min<std::int64_t>(N, storeChunk());
  std::vector<double>& buf = arrays.chunk;
  if (!makeArray(buf, static_cast<std::size_t>(chunk))) return -1;
  MovingAverage average(arrays.average);
  if ((p.noise != 0 || p.K > 1) && !average.init(p.K, static_cast<std::size_t>(chunk))) {
    p.noise = 0;
    p.K = 1;
  }
  // 4.
  const SampleFileRec& file = s->files[0];
  if (file.dataPath[0] == '\0') return -1;
  dtForget(g, file.envPath);
  dtForget(g, file.dataPath);
  std::remove(file.envPath);
  if (std::FILE* f = std::fopen(file.dataPath, "wb"))
    std::fclose(f);
  else
    return -1;
  const bool envelope = N >= std::int64_t(storeChunk());
  std::vector<double>& env = arrays.envelope;
  env.clear();

  // The formula: the signals it may read, each open for the whole build.
  std::vector<Source> sources;
  bool whole = false;
  if (form == FORM_FORMULA) {
    fenv = baseEnv(g, k);
    // Each signal's window reads into its kept array.
    for (std::size_t j = 0; j < fenv.slots.size() && j < arrays.windows.size(); ++j)
      fenv.slots[j].samples.swap(arrays.windows[j]);
    // FFT and IFFT stand alone and read whole records.
    whole = s->formula->wholeArrayNodes != 0;
    const std::vector<bool> read = slotsRead(*s->formula, fenv.slots.size());
    const GraphRec& gr = g->graphs[GRAPH_TIME];
    sources.resize(fenv.slots.size());
    for (std::size_t j = 0; j < fenv.slots.size(); ++j) {
      const SignalRec* t = gr.slots[j].signal;
      if (int(j) == k || !t || !fenv.slots[j].valid || !read[j]) continue;
      sources[j].file = std::fopen(t->files[0].dataPath, "rb");
      sources[j].count = std::max<std::int32_t>(t->files[0].count, 0);
      // FFT and IFFT take the whole record at once.
      if (whole && !readWindow(sources[j], 0, fenv.slots[j], static_cast<std::size_t>(N))) return -1;
    }
  }
  // A build ends when the time graph's signals change under it.
  const std::vector<SignalRec*> signals = slotSignals(g);
  auto stopped = [&] {
    return procSTATUS(g) != 0 || !IsInstance(g) || slotSignals(g) != signals;
  };
  // The formula asks for a stop as it evaluates, sums and all, so that a
  // costly point does not hold a stop back.
  formula::StopCheck check;
  check.stop = stopped;
  check.every = FORMULA_STOP_POINTS;

  // 5., 6.
  double phase = p.P;
  const double cycles = p.F * dt;
  const double duty = p.D >= 1 ? 100.0 / p.D : 100.0;
  bool failed = false;  // a formula point failed: the rest of the record is 0
  for (std::int64_t first = 0; first < N; first += chunk) {
    const std::size_t L = static_cast<std::size_t>(std::min(chunk, N - first));
    std::span<double> values(buf.data(), L);
    // 6.1
    switch (form) {
      case FORM_SINE: analysis::SineWave(values, p.U, cycles, &phase); break;
      case FORM_SQUARE: analysis::SquareWave(values, p.U, cycles, &phase, duty); break;
      case FORM_TRIANGLE: analysis::TriangleWave(values, p.U, cycles, &phase); break;
      default: {
        std::fill(values.begin(), values.end(), 0.0);
        const std::size_t step = whole ? L : std::size_t(FORMULA_STOP_POINTS);
        for (std::size_t at = 0; at < L && !failed; at += step) {
          const std::size_t n = std::min(step, L - at);
          if (!whole)
            for (std::size_t j = 0; j < sources.size(); ++j)
              if (sources[j].file && !readWindow(sources[j], first + std::int64_t(at), fenv.slots[j], n))
                return -1;
          const std::string error =
              formula::evaluate(*s->formula, fenv, first + std::int64_t(at), values.subspan(at, n), &check);
          // The stop may have ended the instance or taken the signal away.
          if (check.stopped) return -1;
          if (!error.empty()) {
            failed = true;
            MessageforOperatorOK(g, "%s\n%s", error.c_str(), name.c_str());
          }
        }
        break;
      }
    }
    // 6.2
    if (p.noise != 0) {
      double a = p.U;
      if (form == FORM_FORMULA) {
        double max = 0, min = 0;
        std::size_t imax = 0, imin = 0;
        analysis::MaxMin1D(values.data(), L, &max, &imax, &min, &imin);
        a = max;
      }
      std::span<double> noise(average.noiseRoom(), L);
      if (analysis::WhiteNoise(noise, a * p.noise / 100, -1) == 0) analysis::Add1D(values, noise, values);
    }
    // 6.3
    if (p.K > 1) average.apply(values);
    // 6.4
    if (dtWrite(g, file.dataPath, nullptr, std::uint32_t(first), std::uint32_t(L), values.data()) != 1) return -1;
    if (envelope) addEnvelope(g, values, first, env);
    // 6.5
    if (stopped()) return -1;
  }
  // 7.
  SampleFileRec& rec = s->files[0];
  rec.valid = 1;
  rec.step = dt;
  rec.count = static_cast<std::int32_t>(N);
  rec.span = ax.T;
  if (s->formula) {
    const std::size_t kept = std::min(text.size(), sizeof s->formula->formulaText - 1);
    std::copy_n(text.data(), kept, s->formula->formulaText);
    s->formula->formulaText[kept] = '\0';
  }
  s->description = "f(x)=" + text;
  sgSetName(s, name.c_str());
  setNameX(g, s, GRAPH_TIME, k, 0);
  // 8.
  if (envelope) {
    dtForget(g, rec.envPath);
    rec.envValid = writeFile(rec.envPath, env) ? 1 : 0;
  }
  return 0;
}

int CLCCallback(int panel, int control, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  const int k = slotOfPanel(g, 0, panel);
  if (k < 0) return 0;
  const ToolItem& box = g->graphs[GRAPH_TIME].slots[k].slotToolbar[SLOT_TB_FORMULA];
  if (!hasValueBox(box)) return 0;
  // The ring inserts the value of its item, a key its label.
  std::string insert;
  if (control == gp_uir::CLC_F)
    ui::getCtrlVal(panel, control, insert);
  else
    ui::getCtrlAttribute(panel, control, ui::ATTR_LABEL_TEXT, insert);
  if (insert.empty()) return 0;
  std::string text;
  ui::getCtrlVal(box.valuePanel, box.valueCtrl, text);
  int caret = -1;
  if (ui::getCtrlAttribute(box.valuePanel, box.valueCtrl, ATTR_FORMULA_CARET, caret) != ui::UI_OK || caret < 0)
    caret = charsOf(text);
  caret = std::min(caret, charsOf(text));
  text.insert(byteOfChar(text, caret), insert);
  ui::setCtrlVal(box.valuePanel, box.valueCtrl, text);
  ui::setCtrlAttribute(box.valuePanel, box.valueCtrl, ATTR_FORMULA_CARET, caret + charsOf(insert));
  return 0;
}

int fnCLCallback(int panel, int control, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  if (control != gp_uir::CLC2_U && control != gp_uir::CLC2_F && control != gp_uir::CLC2_P &&
      control != gp_uir::CLC2_D)
    return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  const int k = slotOfPanel(g, 1, panel);
  if (k < 0) return 0;
  const int form = g->graphs[GRAPH_TIME].slots[k].slotToolbar[SLOT_TB_WAVEFORM].menuChoice;
  if (form >= FORM_SINE && form < FORM_FORMULA) fnFormWave(g, GRAPH_TIME, k, form);
  return 0;
}
