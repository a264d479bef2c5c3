/*
 * Brings outside-instrument files into the stand at call time. readBenchFile compares a stat mark
 * of the KIVO_BENCH file with the one it saw last and parses the file only when they differ. A
 * successful parse overwrites wiring, sources and bench on every present КИВО position; a refused
 * word changes none of them. showVoltmeter formats the first КИВО module's reading and touches its
 * file only when that text differs from the last one. Both functions keep their last state in
 * function statics, one per process.
 */
#include "sim/bench_files.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "sim/physics.h"

namespace sim {

namespace {

// Two looks that compare equal count as an unchanged file; every missing look equals every other,
// since it keeps the defaults.
struct FileMark {
  bool exists = false;
  long long size = -1;
  long long mtimeNs = -1;
  unsigned long long inode = 0;  // a file replaced by renaming is a new one
  bool operator==(const FileMark&) const = default;
};

// A failed stat gives the missing mark. Folding mtime into nanoseconds lets two edits within one
// second still differ.
FileMark markOf(const char* path) {
  struct stat st{};
  if (::stat(path, &st) != 0) return {};
  return {true, static_cast<long long>(st.st_size),
          static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
          static_cast<unsigned long long>(st.st_ino)};
}

// What the bench file says, or false with the reason for a word it cannot
// take.
bool parseBench(const std::string& text, int& wiring, Bench& bench,
                Sources& sources, std::string& bad) {
  // Indexed like Sources: 0 is input 1, 1 is input 2, 2 is the trigger input.
  static const char* const kSourceWords[kSourceInputs] = {
      "source1=", "source2=", "sourceext="};
  std::istringstream in(text);
  for (std::string w; in >> w;) {
    // The last digit is the check number, so "cables2" gives wiring 2; a later word of the same
    // kind overrides an earlier one.
    if (w == "cables1" || w == "cables2" || w == "cables3") wiring = w.back() - '0';
    else if (w == "inphase") bench.device = RfDevice::InPhase;
    else if (w == "quadrature") bench.device = RfDevice::Quadrature;
    else if (w == "attenuator") bench.attenuator = true;
    else if (w == "kalibr-sv") bench.kalibrToSv = true;
    else {
      int input = -1;
      for (int i = 0; i < kSourceInputs; ++i)
        if (w.rfind(kSourceWords[i], 0) == 0) input = i;
      // Stops at the first word it cannot take; the caller then drops everything parsed so far.
      if (input < 0) return bad = "unknown word \"" + w + "\"", false;
      try {
        // Only the text after the prefix, "<form>,<amplitude>,..." for
        // "source2=<form>,<amplitude>,...", goes to readSource, split on commas.
        sources[std::size_t(input)] =
            readSource(std::string_view(w).substr(std::strlen(kSourceWords[input])), ',');
      } catch (const std::invalid_argument& e) {
        return bad = "\"" + w + "\": " + e.what(), false;
      }
    }
  }
  return true;
}

// The first КИВО module of the stand: resource index and position, or false.
bool firstModule(Stand& stand, int& resource, int& position) {
  // Resources in order, then positions 1 to kPositionCount, so the lowest resource index wins and
  // then the lowest position.
  for (std::size_t r = 0; r < stand.resources.size(); ++r)
    for (int n = 1; n <= kPositionCount; ++n) {
      const Position& p = stand.resources[r].position(n);
      if (p.present && p.type == kKivoType) {
        resource = int(r);
        position = n;
        return true;
      }
    }
  return false;
}

}  // namespace

void readBenchFile(Stand& stand) {
  const char* path = std::getenv("KIVO_BENCH");
  if (!path || !*path) return;
  // last starts as the missing mark, so a file absent at the first call changes nothing. It is set
  // before parsing, so a refused file is not parsed again until it changes.
  static FileMark last;
  const FileMark now = markOf(path);
  if (now == last) return;
  last = now;
  // A removed file keeps whatever the last good file applied.
  if (!now.exists) return;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Fresh defaults: an empty file gives no wiring, a default bench and no sources.
  int wiring = kWiringNone;
  Bench bench;
  Sources sources{};
  std::string bad;
  if (!parseBench(text.str(), wiring, bench, sources, bad)) {
    std::fprintf(stderr, "kivo_sim: bench file %s: %s (kept what was plugged)\n", path, bad.c_str());
    return;
  }
  for (std::size_t r = 0; r < stand.resources.size(); ++r)
    for (int n = 1; n <= kPositionCount; ++n) {
      Position& p = stand.resources[r].position(n);
      if (!p.present || p.type != kKivoType) continue;
      p.module.wiring = wiring;
      p.module.sources = sources;
      stand.measuring(int(r), n).bench = bench;
    }
}

void showVoltmeter(Stand& stand) {
  const char* path = std::getenv("KIVO_VOLTMETER");
  if (!path || !*path) return;
  int resource = 0, position = 0;
  if (!firstModule(stand, resource, position)) return;
  const ModuleState& m = stand.measuring(resource, position);
  // Shown only when it changes, so the driver calls of a measurement cost
  // no file work.
  static std::string shown = "\x01";
  std::string reading;
  if (m.generator.on) {
    char buf[40];
    // %.10g keeps up to ten significant digits: 1.5 is written as "1.5\n".
    std::snprintf(buf, sizeof buf, "%.10g\n", m.outputVolts(2));
    reading = buf;
  }
  // shown starts as a text no reading takes, so the first call always writes or removes the file.
  if (reading == shown) return;
  shown = reading;
  std::error_code ec;
  if (reading.empty()) {
    std::filesystem::remove(path, ec);
    return;
  }
  // Written beside and renamed, so a reader never sees half a number.
  const std::string tmp = std::string(path) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << reading;
  }
  // Errors go to ec and are not reported.
  std::filesystem::rename(tmp, path, ec);
}

}  // namespace sim
