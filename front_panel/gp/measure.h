// The automatic measurements of the measurement table: each row's value
// over its interval of its signal, its running average and count.
//
// The table (control TABLE of panel MSR) has seven columns: 1 the
// measurement's name (the text of the parameter ring's item), 2 the signal
// ("C1", or "C1 (C2)" for a phase row with its reference), 3 the current
// value and 4 the running average as text ("-" when there is none), 5 and 6
// the interval's begin and end in seconds, 7 the number of evaluations in
// the average.  Row r of the table is described by g->msrRows[r].
#pragma once

#include <cstdint>
#include <string>

#include "gp/fft.h"

struct Globals;

// The table's columns.
enum MsrColumn {
  MSR_COL_NAME = 1,
  MSR_COL_SIGNAL = 2,
  MSR_COL_CURRENT = 3,
  MSR_COL_AVERAGE = 4,
  MSR_COL_T1 = 5,
  MSR_COL_T2 = 6,
  MSR_COL_COUNT = 7,
};

// The kinds of measurement, in the order their keys are tested.  A new kind
// goes before MSR_KIND_COUNT, which counts them and is no kind itself.
enum MsrKind {
  MSR_NONE = 0,
  MSR_MEAN,         // "Средн.znач"
  MSR_MIN,          // "Мин.знач"
  MSR_X_MIN,        // "X мин.знач"
  MSR_MAX,          // "Макс.знач"
  MSR_X_MAX,        // "X макс.знач"
  MSR_PEAK_TO_PEAK, // "Размах"
  MSR_AC,           // "Перем.составл"
  MSR_DC,           // "Пост.составл"
  MSR_STD_DEV,      // "Ст.отклонен"
  MSR_RMS,          // "Действ.знач.U"
  MSR_POWER,        // "Мощность"
  MSR_AREA,         // "Площадь"
  MSR_SPECTRAL,     // "SNR", "THD", "SINAD" or "SFDR"
  MSR_HARMONICS,    // "Коэф.гармоник"
  MSR_FREQUENCY,    // "Частота"
  MSR_PERIOD,       // "Период"
  MSR_PHASE,        // "Фаза"
  MSR_KIND_COUNT,
};

// The measurement a row's name asks for: the first kind whose key the name
// contains (a case-sensitive substring test), with the English keys when
// language is not 0.  MSR_NONE when the name holds no key.
int msrKind(const std::string& name, int language);

// Evaluates every row of the measurement table in row order and writes
// its columns 3, 4 and 7.  accumulate 1 counts each evaluation into the
// average's count; 0 only starts a count of 1 where it was 0.  The run
// state is left to the caller (procSTOP).  Returns 0.
//
// Rows on the same signal over the same interval share one read, and rows
// that need the same spectrum of it (plain or Hanning-windowed) share one
// transform; each row's value is what its own measurement gives.  The
// arrays stay with the instance for the next evaluation, grown as records
// grow, until msrReleaseWork.  An evaluation runs on the panel's
// user-interface thread.  It ends when, in the events it processes, the
// window closes (the arrays go once it has ended) or another evaluation
// starts (which works on arrays of its own).
int BuildMSR(Globals* g, int accumulate);

// Lets the table's work arrays go: the measurement window closed, or the
// instance ends.  An evaluation that works on them keeps them until it ends.
void msrReleaseWork(Globals* g);

// For tests: a function called with each evaluated row's number and value
// as the evaluation made it, before it is rounded for the table; nullptr
// for none.
void setMsrValueHookForTests(void (*hook)(int row, double value));
