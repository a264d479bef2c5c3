// Where the program lives and where it runs.
#pragma once

#include <filesystem>

namespace util {

// Directory of the running executable (from /proc/self/exe), or the path set
// by setProgramDir. Empty when it cannot be found.
std::filesystem::path programDir();
// Overrides programDir() (for tests); an empty path restores the real one.
void setProgramDir(std::filesystem::path dir);
// The current working directory; empty when it cannot be found.
std::filesystem::path currentDir();

}  // namespace util
