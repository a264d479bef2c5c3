/*
 * Starts a program with posix_spawnp and a detached thread that waits for the child, then calls
 * whenDone.
 */
#include "util/launch.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace util {

bool launch(const std::string& program, const std::vector<std::string>& args, std::string* error,
            std::function<void()> whenDone) {
  std::vector<std::string> all;
  all.push_back(program);
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of all, which stay alive until the spawn call returns.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    if (error) *error = std::strerror(rc);
    return false;
  }
  // Collect the child when it ends, so no zombie is left behind.
  std::thread([pid, whenDone = std::move(whenDone)] {
    int status = 0;
    // waitpid is retried only when a signal interrupts it; any other error ends the wait, and
    // whenDone still runs.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (whenDone) whenDone();
  }).detach();
  return true;
}

std::string programSetting(const char* variable, const char* fallback) {
  const char* v = std::getenv(variable);
  return v && *v ? std::string(v) : std::string(fallback);
}

}  // namespace util
