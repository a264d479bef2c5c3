// Acquisition to the painted time graph: prints the benchmark program's
// lines on records of 1 M and 32 M samples (bench_acquire.cpp).
#pragma once

#include <cstdint>
#include <vector>

struct Globals;
struct SignalRec;

namespace bench {

// Seconds on the process's timer.
double now();
// The median of the values (0 for none).
double median(std::vector<double> v);
// The time graph painted: a shown graph was painted by the draw events
// that end its redraw; a hidden one is painted into an image of its size.
void paintGraph(Globals* g);
// The time base of a record of n samples at dt with the program trigger,
// the time graph's window the whole record.
void setRecord(Globals* g, uint32_t n, double dt);
// One record of n samples through the driver alone (arm, wait, read into
// files of its own beside the signal's, written over in place); its
// seconds, or -1 when it failed.  transfer, when given, gets the seconds of
// the module's readWaveform of the record alone.
double driverRecord(Globals* g, SignalRec* s, uint32_t n, double* transfer = nullptr);
// One record of the current time base from oscStart through oscWait and
// grRefresh of the time graph to the painted graph; its seconds, or -1 when
// it failed.
double acquireAndPaint(Globals* g);
// The medians of the phases of the records acquireAndPaint took so far:
// arming (oscStart), waiting and reading (oscWait), redrawing and painting.
struct Phases {
  double arming, reading, redrawing;
};
Phases phaseMedians();

}  // namespace bench

// g: an instance on the stand's module with its windows built in offscreen
// Qt widgets; input 1 of the module carries a sine.
void acquisitionLines(Globals* g);
