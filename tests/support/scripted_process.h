// A real program of the project run headless in a folder of its own, by a
// scripted operator: the folder is its current directory, and the script,
// the transcript and the stand's exit report are files in it.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// Runs exe with args in dir, headless from dir/operator.txt, the transcript
// to dir/transcript.txt and the stand's report to dir/stand.txt, with the
// extra environment; returns its exit code (-1 when it did not exit).
inline int runScripted(const std::filesystem::path& exe, const std::filesystem::path& dir,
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
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
