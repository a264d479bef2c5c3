// The graphs' signal menus.
//
// Each graph's toolbar has a "Добавить сигнал" pull-down of its own, whose
// menu "Каналы" lists every signal; a checked item is a signal the graph
// shows.  The items and their check marks follow the slots (gp/signals.h).
//
// The time graph's save menu writes its signals into a signal file, and its
// "Добавить сигнал из файла" makes file signals from one.  A file is checked
// whole before anything is asked or made, and a save goes to a temporary
// file of the same folder that replaces the chosen one only when complete.
#include "gp/signal_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/dialogs.h"
#include "data/globals.h"
#include "data/language.h"
#include "data/one_at_a_time.h"
#include "data/progress.h"
#include "gp/graph.h"
#include "gp/ranges.h"
#include "gp/signals.h"
#include "gp/store.h"
#include "gp/timebase.h"
#include "gp/run.h"
#include "gp_uir.h"
#include "ui/ui.h"
#include "util/leftovers.h"

namespace {

// The graph whose toolbar item `toolItem` opens this menu bar, or the graph
// of the panel; -1 for none.
int graphOfMenu(Globals* g, int menuBar, int panel, int toolItem = GRAPH_TB_ADD) {
  for (int graph = GRAPH_TIME; graph <= GRAPH_HISTOGRAM; ++graph)
    if (menuBar > 0 && g->graphs[graph].toolbar[toolItem].menuHandle == menuBar) return graph;
  return panel > 0 ? GetGraphs(g, panel) : -1;
}

// ---- the file's fields, little-endian ----

void putI32(std::string& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}
void putF64(std::string& out, double v) {
  std::uint64_t u = 0;
  std::memcpy(&u, &v, sizeof u);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}
std::uint32_t getU32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::int32_t getI32(const unsigned char* p) { return static_cast<std::int32_t>(getU32(p)); }
double getF64(const unsigned char* p) {
  std::uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = u << 8 | p[i];
  double v = 0;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

bool sameStep(double a, double b) { return std::isfinite(a) && std::fabs(a - b) <= 1e-9 * std::fabs(b); }

std::FILE* openFile(const std::string& path, const char* mode) {
  return path.empty() ? nullptr : std::fopen(path.c_str(), mode);
}

// The file dialog of both directions: "*.wfm" in the last directory. False
// when the operator chose no file.
bool chooseSignalFile(const Globals* g, bool save, std::filesystem::path& chosen) {
  ui::FileSelectRequest request;
  request.defaultDir = g->lastDir;
  request.defaultFile = "*.wfm";
  request.filter = "*.wfm";
  request.title =
      save ? inLanguage(g, "Сохранить сигнал", "Save signal") : inLanguage(g, "Открыть сигнал", "Open signal");
  request.save = save;
  request.allowCancel = true;
  return ui::fileSelectPopup(request, chosen) > 0 && !chosen.empty();
}

// ---- saving ----

// A signal to save, taken whole before the copy: its sample file stays open
// (and readable) even when the signal is deleted while the copy runs.
struct SaveSource {
  double range = 0;
  std::int32_t colour = 0;
  std::FILE* data = nullptr;
};

void saveSignals(Globals* g, int menuItem, void* callbackData) {
  const GraphRec& t = g->graphs[GRAPH_TIME];
  std::vector<SignalRec*> shown;
  for (int k = 0; k < t.slotCount && k < SLOTS_PER_GRAPH; ++k)
    if (t.slots[k].signal) shown.push_back(t.slots[k].signal);
  if (shown.empty()) return;

  std::filesystem::path chosen;
  if (!chooseSignalFile(g, true, chosen)) return;

  std::vector<SignalRec*> list;
  if (callbackData == g) {
    if (menuItem != gp_uir::MSAVE_CH_ALL) return;
    list = shown;
  } else {
    auto* s = static_cast<SignalRec*>(callbackData);
    if (std::find(shown.begin(), shown.end(), s) == shown.end()) return;
    list.push_back(s);
  }

  const char* writeError = inLanguage(g, "Ошибка записи данных", "Error writing data");
  const GraphAxis& ax = g->config.axes[GRAPH_TIME];
  const std::uint32_t n = tbPoints(ax);
  const double dt = ax.dt;

  // Samples are only written under the time base they were taken at.
  std::vector<SaveSource> sources;
  auto closeSources = [&] {
    for (SaveSource& src : sources)
      if (src.data) std::fclose(src.data);
  };
  for (SignalRec* s : list) {
    const SampleFileRec& f = s->files[0];
    SaveSource src{s->range, s->colour, nullptr};
    if (f.valid && static_cast<std::uint32_t>(f.count) == n && sameStep(f.step, dt))
      src.data = openFile(f.dataPath, "rb");
    sources.push_back(src);
    if (!src.data) {
      closeSources();
      MessageforOperatorOK(g, "%s", writeError);
      return;
    }
  }

  // The file is written beside the chosen one and renamed over it when
  // complete, so a failed save leaves an old file as it was.
  // The temporary file holds this process's lock until it is renamed, so
  // a save after a kill removes what the killed one left, and only that.
  std::filesystem::path folder = chosen.parent_path();
  if (folder.empty()) folder = ".";
  util::removeLeftovers(folder);
  const std::filesystem::path tmp = util::temporaryFileFor(chosen);
  const int fd = util::createLockedFile(tmp, 0666);
  std::FILE* out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!out) {
    if (fd >= 0) {
      ::unlink(tmp.c_str());
      ::close(fd);
    }
    closeSources();
    MessageforOperatorOK(g, "%s", writeError);
    return;
  }
  struct stat old {};
  if (::stat(chosen.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(::fileno(out), old.st_mode & 07777);
  g->lastDir = chosen.parent_path().string();

  std::string head;
  putI32(head, static_cast<std::int32_t>(sources.size()));
  putI32(head, static_cast<std::int32_t>(n));
  putF64(head, dt);
  putI32(head, 8);
  bool ok = std::fwrite(head.data(), 1, head.size(), out) == head.size();
  const int units = static_cast<int>(std::min<std::uint32_t>(n, 0x7FFFFFFF));
  for (std::size_t i = 0; ok && i < sources.size(); ++i) {
    procSTART(g, PROC_WRITE_FILE, units, inLanguage(g, "Запись данных в файл", "Writing data to file"),
              sources[i].colour);
    std::string block;
    putF64(block, sources[i].range);
    putF64(block, 1.0);
    putF64(block, 0.0);
    putI32(block, sources[i].colour);
    ok = std::fwrite(block.data(), 1, block.size(), out) == block.size() &&
         dtWrFltoFl(g, n, FORMAT_REAL64, sources[i].data, FORMAT_REAL64, out, 1.0, 0.0, nullptr) == 1;
  }
  closeSources();
  ok = std::fflush(out) == 0 && ok;
  ok = ::fsync(::fileno(out)) == 0 && ok;
  // Renamed while it is still open and locked; what the close could fail
  // on is on the disk already.
  if (ok) ok = std::rename(tmp.c_str(), chosen.c_str()) == 0;
  if (!ok) std::remove(tmp.c_str());
  std::fclose(out);
  procSTOP(g);
  if (!ok) MessageforOperatorOK(g, "%s", writeError);
}

// ---- loading ----

void loadSignals(Globals* g) {
  std::filesystem::path chosen;
  if (!chooseSignalFile(g, false, chosen)) return;

  const char* badFile = inLanguage(g, "Ошибка чтения данных", "Error data reading");
  struct stat st {};
  if (::stat(chosen.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
    MessageforOperatorOK(g, "%s", badFile);
    return;
  }
  std::FILE* in = std::fopen(chosen.c_str(), "rb");
  if (!in) {
    MessageforOperatorOK(g, "%s", badFile);
    return;
  }
  struct Closer {
    std::FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{in};

  // The header and every block to be read are checked before anything is
  // asked or made.
  const int places = std::max(0, SIGNALS_PER_KIND - g->kindCount[SIGNAL_FILE]);
  const SignalFileReader readAt = [in](std::uint64_t at, unsigned char* out, std::size_t len) {
    return ::fseeko(in, static_cast<off_t>(at), SEEK_SET) == 0 && std::fread(out, 1, len, in) == len;
  };
  SignalFileLayout layout;
  if (!sfReadLayout(static_cast<std::uint64_t>(st.st_size), places, readAt, layout)) {
    MessageforOperatorOK(g, "%s", badFile);
    return;
  }
  const std::int32_t count = layout.count;
  const std::uint32_t n = layout.n;
  const double dt = layout.dt;
  const int format = layout.format;
  const std::vector<SignalFileBlock>& blocks = layout.blocks;

  GraphAxis& ax = g->config.axes[GRAPH_TIME];
  if (n != tbPoints(ax) || dt != ax.dt) {
    const char* question =
        inLanguage(g,
                   "     ВНИМАНИЕ!\nОткрытие файла приведет к изменению параметров панели:\n  - %s\n  - %s\n\n"
                   "Продолжить чтение данных?",
                   "     WARNING!\nOpening file changes panel parametrs:\n  - %s\n  - %s\n\nReading data continue?");
    if (MessageforOperatorTime(g, MSG_TIME_BASE, question, double(n) * dt, dt) != 0) return;
  }

  int read = 0;
  bool failed = false;
  bool started = false;
  for (int i = 0; i < count; ++i) {
    SignalRec* s = scCreate(g, SIGNAL_FILE, GRAPH_TIME, chosen.c_str(), nullptr);
    if (!s) break;  // no further file signal: the pool said so
    if (i >= int(blocks.size())) {
      // Not checked beforehand (the pool had fewer places): never read.
      scDelete(g, s);
      break;
    }
    const SignalFileBlock& b = blocks[i];
    s->sourcePath = s->description.data();
    s->range = b.range;
    s->rangeIndex = sfRangeIndex(b.range);
    s->colour = b.colour;
    s->recordGroup = 0;
    procSTART(g, PROC_READ_FILE, static_cast<int>(std::min<std::uint32_t>(tbPoints(ax), 0x7FFFFFFF)),
              inLanguage(g, "Чтение данных из файла", "Reading data from file"), b.colour);
    started = true;
    SampleFileRec& f = s->files[0];
    const bool withEnvelope = n >= storeChunk();
    std::FILE* data = dtStream(g, f.dataPath);
    std::FILE* env = withEnvelope ? dtStream(g, f.envPath) : nullptr;
    bool ok = data && (!withEnvelope || env) &&
              ::fseeko(in, static_cast<off_t>(layout.samplesAt(std::size_t(i))), SEEK_SET) == 0 &&
              dtWrFltoFl(g, n, format, in, FORMAT_REAL64, data, b.scale, b.offset, env) == 1;
    if (data) ok = std::fclose(data) == 0 && ok;
    if (env) ok = std::fclose(env) == 0 && ok;
    if (!ok) {
      dtClose(g, s);
      scDelete(g, s);
      MessageforOperatorOK(g, "%s", inLanguage(g, "Ошибка чтения данных", "Error reading data"));
      failed = true;
      break;
    }
    f.valid = 1;
    f.envValid = withEnvelope ? 1 : 0;
    f.count = static_cast<std::int32_t>(n);
    f.step = dt;
    f.span = double(n) * dt;
    sgCreate(g, GRAPH_TIME, s);
    // In working mode 0 the range follows its index; in the other mode a
    // file signal has no input to choose 30 or 90 by, and keeps the block's.
    if (g->workMode != 0) {
      s->range = b.range;
      s->rangeIndex = sfRangeIndex(b.range);
    }
    ++read;
  }
  // The signals read take the file's time base, which becomes the panel's.
  if (!failed || read > 0) {
    tbSetPoints(ax, n);
    ax.dt = dt;
    ax.T = double(n) * dt;
    setTime(g);
    grRefresh(g, GRAPH_TIME, nullptr);
  }
  if (started) procSTOP(g);
}

// The instance of a menu item: the instance itself, or the signal record of
// a signal's item, whose owner is the instance.
Globals* ownerOf(void* data, int menuBar, int panel) {
  if (Globals* g = GetSignalOwner(data)) return g;
  return GetMnuGlobals(data, menuBar, panel);
}

bool checked(int menuBar, int item) {
  int on = 0;
  return ui::getMenuBarAttribute(menuBar, item, ui::ATTR_CHECKED, on) == 0 && on != 0;
}

}  // namespace

void MADDCallback(int menuBar, int menuItem, void* callbackData, int panel) {
  if (!callbackData) return;
  Globals* g = ownerOf(callbackData, menuBar, panel);
  if (!g) return;
  const int graph = graphOfMenu(g, menuBar, panel);
  if (graph < GRAPH_TIME || graph > GRAPH_HISTOGRAM) return;
  GraphRec& gr = g->graphs[graph];

  if (callbackData != g) {
    // A signal's item: shown, or taken off the graph (off its home graph
    // it leaves every graph).
    auto* s = static_cast<SignalRec*>(callbackData);
    if (checked(menuBar, menuItem))
      sgDelete(g, graph, s);
    else
      sgCreate(g, graph, s);
    return;
  }
  if (graph == GRAPH_TIME) {
    if (menuItem == gp_uir::MADD_CH_OS) {
      // A computed signal, with the formula table of its pool place, shown
      // on the time graph, its home.
      int place = -1;
      for (int i = 0; i < SIGNALS_PER_KIND && place < 0; ++i)
        if (!sgPoolSignal(g, 2 * SIGNALS_PER_KIND + i)) place = i;
      if (place < 0) {
        // The pool's refusal, in its own words.
        scCreate(g, SIGNAL_COMPUTED, GRAPH_TIME, "", nullptr);
        return;
      }
      if (SignalRec* s = scCreate(g, SIGNAL_COMPUTED, GRAPH_TIME, "", &g->formulas[place])) sgCreate(g, GRAPH_TIME, s);
    } else if (menuItem == gp_uir::MADD_CH_DEL) {
      for (int k = gr.slotCount - 1; k >= 0; --k)
        if (k < SLOTS_PER_GRAPH && gr.slots[k].signal) sgDelete(g, GRAPH_TIME, gr.slots[k].signal);
    } else if (menuItem == gp_uir::MADD_CH_FL) {
      // One save or load at a time: the copies process events, and a second
      // operation started from them would share the progress display and
      // the signals being copied.
      OneAtATime busy(&g->fileBusy);
      if (!busy.taken) return;
      const OperatorOperation operation(g, [=] { MADDCallback(menuBar, menuItem, callbackData, panel); });
      if (operation.taken) loadSignals(g);
    }
    return;
  }
  if (menuItem == gp_uir::MADD1_CH_ALL) {
    // Every signal of the time graph this graph does not show yet.
    std::vector<SignalRec*> time;
    const GraphRec& t = g->graphs[GRAPH_TIME];
    for (int k = 0; k < t.slotCount && k < SLOTS_PER_GRAPH; ++k)
      if (t.slots[k].signal) time.push_back(t.slots[k].signal);
    for (SignalRec* s : time)
      if (s->slotNo[graph] == 0) sgCreate(g, graph, s);
  } else if (menuItem == gp_uir::MADD1_CH_CANCEL) {
    for (int k = gr.slotCount - 1; k >= 0; --k)
      if (k < SLOTS_PER_GRAPH && gr.slots[k].signal) sgDelete(g, graph, gr.slots[k].signal);
  }
}

void MSAVECallback(int menuBar, int menuItem, void* callbackData, int panel) {
  if (!callbackData) return;
  Globals* g = ownerOf(callbackData, menuBar, panel);
  if (!g || graphOfMenu(g, menuBar, panel, GRAPH_TB_SAVE) != GRAPH_TIME) return;
  OneAtATime busy(&g->fileBusy);
  if (!busy.taken) return;
  const OperatorOperation operation(g, [=] { MSAVECallback(menuBar, menuItem, callbackData, panel); });
  if (operation.taken) saveSignals(g, menuItem, callbackData);
}

int sfRangeIndex(double range) {
  const double magnitude = std::fabs(range);
  for (int i = 0; i < RANGE_COUNT; ++i)
    if (RANGE_TABLE[i] >= magnitude) return i;
  return RANGE_COUNT - 1;
}

bool sfReadLayout(std::uint64_t size, int places, const SignalFileReader& read, SignalFileLayout& out) {
  out = SignalFileLayout{};
  unsigned char header[SIGNAL_FILE_HEADER];
  if (size < sizeof header || !read(0, header, sizeof header)) return false;
  SignalFileLayout l;
  l.count = getI32(header);
  l.n = getU32(header + 4);
  const double step = getF64(header + 8);
  const std::int32_t width = getI32(header + 16);
  if (l.count < 1 || l.n == 0 || l.n % TB_BLOCK != 0) return false;
  l.dt = dtRowNearest(step);
  if (!sameStep(step, l.dt)) return false;
  switch (width) {
    case 8: l.format = FORMAT_REAL64; l.sampleBytes = 8; break;
    case 4: l.format = FORMAT_REAL32; l.sampleBytes = 4; break;
    case 1:
    case 2: l.format = FORMAT_INT16; l.sampleBytes = 2; break;
    default: return false;
  }
  l.blockBytes = SIGNAL_BLOCK_HEAD + std::uint64_t{l.n} * l.sampleBytes;
  const int toRead = std::min(l.count, std::max(places, 0));
  for (int i = 0; i < toRead; ++i) {
    const std::uint64_t at = SIGNAL_FILE_HEADER + std::uint64_t(i) * l.blockBytes;
    if (at + l.blockBytes > size) return false;
    unsigned char raw[SIGNAL_BLOCK_HEAD];
    if (!read(at, raw, sizeof raw)) return false;
    SignalFileBlock b{getF64(raw), getF64(raw + 8), getF64(raw + 16), getI32(raw + 24) & 0xFFFFFF};
    if (!std::isfinite(b.range) || b.range == 0 || !std::isfinite(b.scale) || !std::isfinite(b.offset)) return false;
    l.blocks.push_back(b);
  }
  out = std::move(l);
  return true;
}

bool sfReadLayout(std::string_view bytes, int places, SignalFileLayout& out) {
  const SignalFileReader readAt = [bytes](std::uint64_t at, unsigned char* to, std::size_t len) {
    if (at > bytes.size() || len > bytes.size() - at) return false;
    std::memcpy(to, bytes.data() + at, len);
    return true;
  };
  return sfReadLayout(bytes.size(), places, readAt, out);
}
