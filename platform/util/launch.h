// Starting another program without a shell: the program and each argument
// are passed as they are, so blanks or shell characters in a path stay part
// of the path.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace util {

// Starts program (looked up on PATH when it has no slash) with args and does
// not wait for it.  False with the reason in *error when it cannot start.
// whenDone, when given, runs on a thread of its own once the program has
// ended (not when this process ends first).
bool launch(const std::string& program, const std::vector<std::string>& args, std::string* error = nullptr,
            std::function<void()> whenDone = {});

// The program named by an environment variable, or fallback when unset or empty.
std::string programSetting(const char* variable, const char* fallback);

}  // namespace util
