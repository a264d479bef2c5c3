// Loading shared libraries by name and binding their functions.
//
// Library names come from configuration files written for Windows stands
// ("kivodrv_32.dll"); such a name is also tried as the Linux file
// "libkivodrv_32.so", so the files keep working unchanged.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace dynlib {

using Handle = void*;

// Loads a library with RTLD_NOW | RTLD_LOCAL. A name containing '/' is
// loaded as given. Otherwise these are tried in turn:
//   1. util::programDir() / name
//   2. util::programDir() / "lib<stem>.so"  (only for a name ending in
//      ".dll", in any case; the stem keeps its case)
//   3. name through the system search
//   4. "lib<stem>.so" through the system search (".dll" names only)
// nullptr when all fail; *error then lists the loader's message of each
// attempt, separated by "; ".
Handle load(std::string_view name, std::string* error = nullptr);

// The address of an exported symbol; nullptr (and the loader's message in
// *error) when it is missing or h is null.
void* symbol(Handle h, const char* name, std::string* error = nullptr);

// symbol() as a function pointer of type F, e.g.
//   auto add = dynlib::bind<int (*)(int, int)>(h, "drv_add");
template <class F>
F bind(Handle h, const char* name, std::string* error = nullptr) {
  static_assert(std::is_pointer_v<F> &&
                    std::is_function_v<std::remove_pointer_t<F>>,
                "F must be a pointer to a function");
  return reinterpret_cast<F>(symbol(h, name, error));
}

// Releases a library loaded by load(). 0 on success; negative when h is
// null or the loader refuses (its message then goes to *error).
int unload(Handle h, std::string* error = nullptr);

}  // namespace dynlib
