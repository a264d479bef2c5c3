/*
 * Wraps dlopen, dlsym and dlclose. load() builds a list of candidate paths from a library name and
 * returns the first one the loader opens. symbol() looks up an export in that handle, and unload()
 * releases it. Each call reports failure through an optional error string, filled from dlerror()
 * or from its own text. The handle from load() is what symbol() and unload() expect.
 */
#include "dynlib/dynlib.h"

#include <dlfcn.h>

#include <filesystem>
#include <vector>

#include "util/dirs.h"

namespace dynlib {

namespace {

// Compares the last four characters without regard to case. For example, "Drv.DLL" passes and
// "dll" (only three characters) does not; only ASCII letters are folded.
bool endsWithDll(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view ext = name.substr(name.size() - 4);
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
  return ext[0] == '.' && lower(ext[1]) == 'd' && lower(ext[2]) == 'l' &&
         lower(ext[3]) == 'l';
}

// dlerror() returns null when no error is pending, so a fixed text takes its place.
std::string lastLoaderError() {
  const char* text = dlerror();
  return text ? text : "unknown loader error";
}

}  // namespace

Handle load(std::string_view name, std::string* error) {
  if (name.empty()) {
    if (error) *error = "no library name given";
    return nullptr;
  }
  const std::string plain(name);
  std::vector<std::string> candidates;
  // A name with a slash is a path, so no search variants are built for it.
  if (plain.find('/') != std::string::npos) {
    candidates.push_back(plain);
  } else {
    const bool dll = endsWithDll(plain);
    // The four-character extension is cut off and the stem keeps its case, so "Drv.DLL" gives
    // "libDrv.so".
    const std::string soName =
        dll ? "lib" + plain.substr(0, plain.size() - 4) + ".so" : std::string();
    const std::filesystem::path dir = util::programDir();
    // An empty program directory skips the directory candidates, leaving only the system search.
    if (!dir.empty()) {
      candidates.push_back((dir / plain).string());
      if (dll) candidates.push_back((dir / soName).string());
    }
    candidates.push_back(plain);
    if (dll) candidates.push_back(soName);
  }

  std::string messages;
  for (const std::string& candidate : candidates) {
    // RTLD_NOW resolves all symbols at open, so a library with unresolved references fails here
    // rather than at its first call.
    if (Handle h = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
    // Each failed candidate adds its message, so two failures read "first message; second
    // message".
    if (!messages.empty()) messages += "; ";
    messages += lastLoaderError();
  }
  if (error) *error = messages;
  return nullptr;
}

void* symbol(Handle h, const char* name, std::string* error) {
  if (!h || !name) {
    if (error) *error = h ? "no symbol name given" : "no library loaded";
    return nullptr;
  }
  // dlsym can return null for a symbol that exists. Clearing the error state first and checking
  // dlerror() afterwards tells a missing symbol from a null address.
  dlerror();  // drop any earlier message
  void* address = dlsym(h, name);
  if (!address) {
    const char* text = dlerror();
    if (error)
      *error = text ? text : std::string("symbol ") + name + " has no address";
  }
  return address;
}

int unload(Handle h, std::string* error) {
  if (!h) {
    if (error) *error = "no library loaded";
    return -1;
  }
  // dlclose returns nonzero on failure, and its message is read at once, before another loader
  // call replaces it.
  if (dlclose(h) != 0) {
    if (error) *error = lastLoaderError();
    return -1;
  }
  return 0;
}

}  // namespace dynlib
