// Acquisition to the painted time graph: prints the benchmark program's
// lines on records of 1 M and 32 M samples (bench_acquire.cpp).
#pragma once

struct Globals;

// g: an instance on the stand's module with its windows built in offscreen
// Qt widgets; input 1 of the module carries a sine.
void acquisitionLines(Globals* g);
