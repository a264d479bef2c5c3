// Saving and loading the time graph's two signals through its signal menus
// ("Сохранить все сигналы", "Добавить сигнал из файла", the file dialog
// answered by the headless operator), against a bare read plus a bare
// write of the same number of bytes in the same folder, in the same run
// (bench_signal_files.cpp, bench_fp_session.cpp): each way moves every byte
// out of one file and into another.  Each try is a pair: the save, the
// load, then the bare read and the bare write; the goals take the medians
// of the tries' ratios (paired.h).
//
// The bare write: the file's number of bytes, held in memory in one buffer
// (touched beforehand), written to a new file with write() in pieces of
// 8 MiB, then fsync, as the save ends; the bare read: the saved file read
// with read() in pieces of 8 MiB into that buffer.  So both bare sides move
// every byte between its own place in memory and the file, as the save and
// the load do; 8 MiB is the sample store's piece (STORE_CHUNK doubles).
// For comparison the same write and read through one 8 MiB buffer, whose
// bytes never leave the cache, are timed as well and printed beside them.
// The files each side writes are deleted beforehand, so that neither side
// pays for freeing an old file's pages.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

#include "data/globals.h"
#include "data/progress.h"
#include "gp/signal_files.h"
#include "gp/signals.h"
#include "gp/store.h"
#include "gp_uir.h"
#include "paired.h"
#include "scratch_folder.h"
#include "kivo_osc.h"
#include "ui/headless.h"
#include "util/clock.h"

namespace bench {

// The pool's channel signal of module input `input` (0 or 1) shown on the
// time graph as the operator shows it, at the 1 V range; nullptr when it
// cannot be shown.
inline SignalRec* showChannel(Globals* g, int input) {
  SignalRec* s = &g->signalPool[SIGNAL_CHANNEL][input];
  if (s->slotNo[GRAPH_TIME] == 0 && sgCreate(g, GRAPH_TIME, s) != 0) return nullptr;
  s->rangeIndex = 1;
  s->range = 1.0;
  return s;
}

// One record of the current time base taken from the module into the time
// graph's channel signals (arming, waiting, reading, as the acquisition loop
// does it); true when every signal given holds n samples.
inline bool acquireRecord(Globals* g, std::initializer_list<SignalRec*> signals, uint32_t n) {
  g->runBusy = 1;  // as inside the acquisition loop
  const bool taken = oscStart(g) == 0 && oscWait(g, -1) == 0;
  g->runBusy = 0;
  procSTOP(g);
  if (!taken) return false;
  for (SignalRec* s : signals)
    if (s->files[0].valid != 1 || s->files[0].count != int32_t(n)) return false;
  return true;
}

struct SignalFileTimes {
  // Medians over the tries; the ratios are the medians of each try's.
  double save = -1, bareWrite = -1, load = -1, bareRead = -1;
  double pieceWrite = -1, pieceRead = -1;  // through one 8 MiB buffer
  double saveRatio = -1, loadRatio = -1;   // over the bare read plus the bare write
  std::uint64_t bytes = 0;  // of the signal file
  std::string failure;      // empty when every try went through
};

namespace detail {

inline double seconds() { return util::timer(); }

// The bytes written from buffer, or read into it, piece by piece; a buffer
// shorter than the file is gone through again from its start.
inline bool bareWrite(const std::filesystem::path& file, std::uint64_t bytes, const std::vector<char>& buffer) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  constexpr std::size_t kPiece = std::size_t(STORE_CHUNK) * sizeof(double);
  bool ok = true;
  for (std::uint64_t done = 0; ok && done < bytes;) {
    const std::size_t at = std::size_t(done % buffer.size());
    const std::size_t len = std::size_t(std::min<std::uint64_t>({kPiece, buffer.size() - at, bytes - done}));
    const ssize_t w = ::write(fd, buffer.data() + at, len);
    ok = w > 0;
    if (ok) done += std::uint64_t(w);
  }
  ok = ::fsync(fd) == 0 && ok;
  return ::close(fd) == 0 && ok;
}

inline bool bareRead(const std::filesystem::path& file, std::uint64_t bytes, std::vector<char>& buffer) {
  const int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0) return false;
  constexpr std::size_t kPiece = std::size_t(STORE_CHUNK) * sizeof(double);
  std::uint64_t done = 0;
  for (;;) {
    const std::size_t at = std::size_t(done % buffer.size());
    const ssize_t r = ::read(fd, buffer.data() + at, std::min(kPiece, buffer.size() - at));
    if (r <= 0) break;
    done += std::uint64_t(r);
  }
  ::close(fd);
  return done == bytes;
}

inline void keep(std::vector<double>& v, double t) { v.push_back(t); }

}  // namespace detail

// g: an instance started headless whose time graph shows C1 and C2 alone,
// each holding a record of the current time base of n samples; op: the
// headless operator of its windows; dir: the folder of the files.  The
// signal file is saved and loaded `tries` times; the loaded file signals
// are taken off the graph again after each load.
inline SignalFileTimes signalFileTimes(Globals* g, ui::headless::Operator& op, const std::filesystem::path& dir,
                                       uint32_t n, int tries) {
  SignalFileTimes t;
  const GraphRec& time = g->graphs[GRAPH_TIME];
  const int saveBar = time.toolbar[4].menuHandle, addBar = time.toolbar[3].menuHandle;
  const std::filesystem::path file = dir / "two.wfm", bare = dir / "bare.bin";
  const int signals = time.slotCount;
  t.bytes = SIGNAL_FILE_HEADER + std::uint64_t(signals) * (SIGNAL_BLOCK_HEAD + std::uint64_t(n) * sizeof(double));
  std::vector<char> whole(std::size_t(t.bytes), 1), piece(std::size_t(STORE_CHUNK) * sizeof(double), 1);
  std::error_code ec;
  const std::size_t failures = op.failures().size();
  std::vector<double> save, load, bareWrite, bareRead, pieceWrite, pieceRead;
  tries = std::max(tries, kLeastPairs);
  for (int i = 0; i < tries && t.failure.empty(); ++i) {
    std::filesystem::remove(file, ec);
    op.expectFile("Сохранить сигнал", file);
    double t0 = detail::seconds();
    MSAVECallback(saveBar, gp_uir::MSAVE_CH_ALL, g, 0);
    double t1 = detail::seconds();
    if (op.pendingPopups() != 0 || op.failures().size() != failures || std::filesystem::file_size(file, ec) != t.bytes) {
      t.failure = "the save did not write the file";
      break;
    }
    detail::keep(save, t1 - t0);

    bool written = true;
    for (auto [buffer, times] : {std::pair{&whole, &bareWrite}, std::pair{&piece, &pieceWrite}}) {
      std::filesystem::remove(bare, ec);
      t0 = detail::seconds();
      written = written && detail::bareWrite(bare, t.bytes, *buffer);
      t1 = detail::seconds();
      std::filesystem::remove(bare, ec);
      detail::keep(*times, t1 - t0);
    }
    if (!written) {
      t.failure = "the bare write failed";
      break;
    }

    op.expectFile("Открыть сигнал", file);
    t0 = detail::seconds();
    MADDCallback(addBar, gp_uir::MADD_CH_FL, g, 0);
    t1 = detail::seconds();
    std::vector<SignalRec*> loaded(g->kindList[SIGNAL_FILE], g->kindList[SIGNAL_FILE] + g->kindCount[SIGNAL_FILE]);
    bool made = op.pendingPopups() == 0 && op.failures().size() == failures && int(loaded.size()) == signals;
    for (SignalRec* s : loaded) made = made && s->files[0].valid == 1 && s->files[0].count == int32_t(n);
    for (SignalRec* s : loaded) sgDelete(g, GRAPH_TIME, s);
    if (!made) {
      t.failure = "the load did not make the file signals";
      break;
    }
    detail::keep(load, t1 - t0);

    bool read = true;
    for (auto [buffer, times] : {std::pair{&whole, &bareRead}, std::pair{&piece, &pieceRead}}) {
      t0 = detail::seconds();
      read = read && detail::bareRead(file, t.bytes, *buffer);
      t1 = detail::seconds();
      detail::keep(*times, t1 - t0);
    }
    if (!read) {
      t.failure = "the bare read failed";
      break;
    }
  }
  std::filesystem::remove(file, ec);
  std::filesystem::remove(bare, ec);
  if (!t.failure.empty() || save.size() < std::size_t(kLeastPairs) || bareRead.size() != save.size()) return t;
  std::vector<double> saveRatios, loadRatios;
  for (std::size_t i = 0; i < save.size(); ++i) {
    saveRatios.push_back(save[i] / (bareRead[i] + bareWrite[i]));
    loadRatios.push_back(load[i] / (bareRead[i] + bareWrite[i]));
  }
  t.save = middle(save), t.load = middle(load), t.bareWrite = middle(bareWrite), t.bareRead = middle(bareRead);
  t.pieceWrite = middle(pieceWrite), t.pieceRead = middle(pieceRead);
  t.saveRatio = middle(saveRatios), t.loadRatio = middle(loadRatios);
  return t;
}

// The save and load lines; true when both goals were met.
inline bool signalFileLines(const SignalFileTimes& t, int signals, uint32_t n) {
  if (!t.failure.empty() || t.saveRatio <= 0 || t.loadRatio <= 0) {
    unmeasured("signal files of %d x %u samples: %s\n", signals, unsigned(n),
               t.failure.empty() ? "not measured" : t.failure.c_str());
    return false;
  }
  constexpr double kSaveGoal = 1.5, kLoadGoal = 1.5;
  char what[160];
  std::snprintf(what, sizeof what, "signal file save of %d x %u samples / bare read + bare write", signals,
                unsigned(n));
  const bool saved = ratioLine(what, t.saveRatio, kSaveGoal);
  std::snprintf(what, sizeof what, "signal file load of %d x %u samples / bare read + bare write", signals,
                unsigned(n));
  const bool loaded = ratioLine(what, t.loadRatio, kLoadGoal);
  std::printf("  (%.0f MB, medians: the save %.3f s, the load %.3f s, the bare read %.3f s, the bare write %.3f s;\n"
              "   through one 8 MiB buffer: the write %.3f s, the read %.3f s)\n",
              double(t.bytes) / 1e6, t.save, t.load, t.bareRead, t.bareWrite, t.pieceWrite, t.pieceRead);
  return saved && loaded;
}

}  // namespace bench
