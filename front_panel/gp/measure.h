// The automatic measurements of the measurement table: each row's value
// over its interval of its signal, its running average and count.
#pragma once

struct Globals;

// Evaluates every row of the measurement table (mode 1: after a record).
int BuildMSR(Globals* g, int mode);
