// One operation of a kind at a time per instance. Operations that process
// events (a save or load of signals, a run of checks, a pulse measurement)
// could otherwise be started again from those events and share their state.
// Each kind has a flag in the instance record, 1 while an operation of the
// kind runs; a guard takes the flag for its life, or is not taken when the
// flag was set already (or when there is no flag to take) and leaves it
// alone.
#pragma once

#include <cstdint>

class OneAtATime {
 public:
  explicit OneAtATime(int32_t* flag) : taken(flag && *flag == 0), flag_(flag) {
    if (taken) *flag_ = 1;
  }
  ~OneAtATime() {
    if (taken) *flag_ = 0;
  }
  OneAtATime(const OneAtATime&) = delete;
  OneAtATime& operator=(const OneAtATime&) = delete;

  const bool taken;

 private:
  int32_t* const flag_;
};
