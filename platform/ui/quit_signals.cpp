// SIGTERM, SIGINT and SIGHUP as quit requests. The handler only stores the
// signal's number in a lock-free atomic; everything else happens in the
// event loop, which looks at it each time it dispatches.
#include <csignal>

#include <atomic>
#include <functional>
#include <utility>
#include <vector>

#include "ui/model_internal.h"
#include "ui/quit_signals.h"
#include "ui/ui.h"

namespace ui {

namespace {

std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler may only touch a lock-free atomic");

extern "C" void noteQuitSignal(int sig) { received.store(sig, std::memory_order_relaxed); }

struct QuitHandler {
  int id;
  std::function<void()> fn;
  bool called;
};

std::vector<QuitHandler>& handlers() {
  static std::vector<QuitHandler> list;
  return list;
}
int nextId = 1;

}  // namespace

void installQuitSignals() {
  struct sigaction sa {};
  sa.sa_handler = noteQuitSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;  // a system call the signal lands in goes on
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

int addQuitHandler(std::function<void()> handler) {
  const int id = nextId++;
  handlers().push_back({id, std::move(handler), false});
  return id;
}

void removeQuitHandler(int id) {
  auto& list = handlers();
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->id == id) {
      list.erase(it);
      return;
    }
}

bool quitSignalled() { return received.load(std::memory_order_relaxed) != 0; }

namespace detail {

void runQuitHandlers() {
  if (!quitSignalled()) return;
  // Each handler once, the newest first; a handler may add or remove
  // handlers, so the list is searched again after each call.
  for (;;) {
    auto& list = handlers();
    auto it = list.rbegin();
    while (it != list.rend() && it->called) ++it;
    if (it == list.rend()) return;
    it->called = true;
    const std::function<void()> fn = it->fn;
    fn();
  }
}

void resetQuitSignals() {
  received.store(0, std::memory_order_relaxed);
  handlers().clear();
}

}  // namespace detail

}  // namespace ui
