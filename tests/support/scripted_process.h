// A real program of the project run headless in a folder of its own, by a
// scripted operator: the folder is its current directory, and the script,
// the transcript and the stand's exit report are files in it.
#pragma once

#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// Starts exe with args in dir, headless from dir/operator.txt, the
// transcript to dir/transcript.txt and the stand's report to dir/stand.txt,
// with the extra environment; returns its process id.
inline pid_t startScripted(const std::filesystem::path& exe, const std::filesystem::path& dir,
                           const std::vector<std::string>& args = {},
                           const std::map<std::string, std::string>& env = {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    setenv("KIVO_UI", "headless", 1);
    setenv("KIVO_OPERATOR_SCRIPT", (dir / "operator.txt").c_str(), 1);
    setenv("KIVO_TRANSCRIPT", (dir / "transcript.txt").c_str(), 1);
    setenv("KIVO_STAND_REPORT", (dir / "stand.txt").c_str(), 1);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    std::string name = exe.filename().string();
    argv.push_back(name.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(121);
  }
  return pid;
}

// Waits up to the seconds for the program started by startScripted to end:
// its exit code, -1 when a signal ended it, -2 when it still ran (it is
// then killed).
inline int waitScripted(pid_t pid, double seconds) {
  int status = 0;
  for (double waited = 0; waited < seconds; waited += 0.01) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -2;
}

// Waits up to the seconds for the file to be there.
inline bool waitForFile(const std::filesystem::path& p, double seconds) {
  for (double waited = 0; waited < seconds; waited += 0.01) {
    std::error_code ec;
    if (std::filesystem::exists(p, ec)) return true;
    usleep(10000);
  }
  return false;
}

// Runs exe as startScripted does and waits for it to end; its exit code,
// -1 when it did not exit.
inline int runScripted(const std::filesystem::path& exe, const std::filesystem::path& dir,
                       const std::vector<std::string>& args = {},
                       const std::map<std::string, std::string>& env = {}) {
  const pid_t pid = startScripted(exe, dir, args, env);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
