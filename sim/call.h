// What every simulated VISA and driver entry point uses: a scope that holds
// the stand for the call, counts it, applies an injected fault and logs it;
// argument texts for the log; and bounded text output into callers' buffers.
//
//   ViStatus nestdrv_close(ViSession s) {
//     sim::CallScope call("nestdrv_close", s, "");
//     if (call.injected()) return call.finish(call.injected());
//     ...
//     return call.finish(VI_SUCCESS);
//   }
#pragma once

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>

#include "sim/export.h"
#include "sim/stand.h"

namespace sim {

class SIM_API CallScope {
 public:
  CallScope(std::string_view operation, ViSession session, std::string args);
  // Logs the call with VI_SUCCESS when finish() was never reached.
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

  Stand& stand() { return *stand_; }
  // The injected failure for this call, or 0: return it at once.
  ViStatus injected() const { return fault_ < 0 ? fault_ : VI_SUCCESS; }
  // The session to log, when the call made one (init, open).
  void setSession(ViSession s) { session_ = s; }
  // Logs the call and returns its status; an injected warning replaces a
  // success.
  ViStatus finish(ViStatus status);

 private:
  std::unique_lock<std::recursive_mutex> lock_;
  Stand* stand_;
  std::string operation_;
  ViSession session_;
  std::string args_;
  ViStatus fault_ = VI_SUCCESS;
  bool done_ = false;
};

// A text argument for the log: quoted, escapes for control characters, at
// most 300 characters read; "NULL" for a null pointer.
struct Quoted {
  const char* text;
};
inline Quoted quoted(const char* text) { return Quoted{text}; }
SIM_API std::string argText(Quoted q);

template <class T>
std::string argText(const T& v) {
  if constexpr (std::is_pointer_v<T>) {
    return v ? "&" : "NULL";  // an output or buffer; never read as text
  } else if constexpr (std::is_floating_point_v<T>) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
  } else {
    static_assert(std::is_integral_v<T>, "log integers, pointers or quoted()");
    return std::to_string(v);
  }
}

// "a, b, c" of the arguments' texts.
template <class... T>
std::string args(const T&... v) {
  std::string out;
  ((out += (out.empty() ? "" : ", ") + argText(v)), ...);
  return out;
}

// Copies text into a caller's buffer of `size` bytes: at most size - 1
// bytes, never cutting a UTF-8 character in two, always terminated.
// Nothing happens when dst is null or size is 0.
inline void putText(char* dst, std::size_t size, std::string_view text) {
  if (!dst || size == 0) return;
  std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(dst, text.data(), n);
  dst[n] = '\0';
}

// Driver text buffers are this long (revision texts, messages).
inline constexpr std::size_t kDriverTextSize = 256;

}  // namespace sim
