// Two independent parts of a transform's work side by side.  Private to
// the analysis layer.
#pragma once

#include <system_error>
#include <thread>

namespace analysis::detail {

// The two parts, the first on a thread of its own where `together` and a
// thread can be had (the work then long enough to gain from it), else one
// after the other on the calling thread.
template <typename First, typename Second>
void sideBySide(bool together, First&& first, Second&& second) {
  std::thread helper;
  if (together) {
    try {
      helper = std::thread(first);
    } catch (const std::system_error&) {
      together = false;
    }
  }
  if (!together) first();
  second();
  if (helper.joinable()) helper.join();
}

}  // namespace analysis::detail
