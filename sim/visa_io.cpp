// VISA locks and the identity query over the stand.
//
// Locks: only exclusive locks exist here. A resource whose stand entry
// refuses the lock, or that another session holds locked, answers
// VI_ERROR_TMO at once, whatever the time-out: the simulated wait has
// already expired, so discovery takes no time in tests.
//
// viQueryf sends exactly one query, "*IDN?\n", and reads the reply into one
// char buffer (the variadic argument) with one of these read formats:
//   "%t"         the whole message with its line end; the buffer must hold
//                256 bytes (VI_FIND_BUFLEN): at most 255 characters are
//                stored;
//   "%<n>t"      the same, at most n characters (a buffer of n + 1 bytes);
//   "%<n>[^\n]"  (a real line feed between the brackets) the message up to
//                its first line end, at most n characters.
// Whatever does not fit is dropped; the text is always terminated. Any
// other format answers VI_ERROR_NSUP_FMT without sending anything, and
// touches no argument. A resource without an identity reply answers
// VI_ERROR_TMO with an empty text.
#include <algorithm>
#include <cstdarg>
#include <optional>

#include "sim/call.h"

using sim::CallScope;
using sim::SessionKind;

namespace {

bool isResourceSession(const sim::SessionInfo* info) {
  return info && info->resource >= 0;
}

struct ReadFormat {
  bool wholeMessage = true;  // %t; otherwise up to the first line end
  std::size_t width = 0;     // characters, without the terminator
};

constexpr std::size_t kMaxWidth = 65535;

std::optional<ReadFormat> parseReadFormat(std::string_view f) {
  if (f.size() < 2 || f[0] != '%') return std::nullopt;
  f.remove_prefix(1);
  std::size_t width = 0, digits = 0;
  while (digits < f.size() && f[digits] >= '0' && f[digits] <= '9') {
    width = width * 10 + std::size_t(f[digits] - '0');
    if (width > kMaxWidth) return std::nullopt;
    ++digits;
  }
  const std::string_view conversion = f.substr(digits);
  if (digits > 0 && width == 0) return std::nullopt;
  if (conversion == "t")
    return ReadFormat{true, digits ? width : VI_FIND_BUFLEN - 1};
  if (conversion == "[^\n]" && digits) return ReadFormat{false, width};
  return std::nullopt;
}

}  // namespace

extern "C" {

ViStatus viLock(ViSession vi, ViAccessMode lockType, ViUInt32 timeout,
                ViConstKeyId requestedKey, ViChar accessKey[]) {
  CallScope call("viLock", vi,
                 sim::args(lockType, timeout, sim::quoted(requestedKey),
                           accessKey));
  sim::Stand& st = call.stand();
  sim::SessionInfo* info = st.session(vi);
  if (!info) return call.finish(VI_ERROR_INV_OBJECT);
  if (!isResourceSession(info)) return call.finish(VI_ERROR_NSUP_OPER);
  if (lockType != VI_EXCLUSIVE_LOCK) return call.finish(VI_ERROR_INV_LOCK_TYPE);
  if (accessKey) accessKey[0] = '\0';  // exclusive locks have no key
  if (call.injected()) return call.finish(call.injected());
  if (info->locks > 0) {
    ++info->locks;
    return call.finish(VI_SUCCESS_NESTED_EXCLUSIVE);
  }
  if (!st.resources[std::size_t(info->resource)].lockGranted ||
      st.lockedByOther(info->resource, vi))
    return call.finish(VI_ERROR_TMO);
  info->locks = 1;
  return call.finish(VI_SUCCESS);
}

ViStatus viUnlock(ViSession vi) {
  CallScope call("viUnlock", vi, "");
  sim::SessionInfo* info = call.stand().session(vi);
  if (!info) return call.finish(VI_ERROR_INV_OBJECT);
  if (!isResourceSession(info)) return call.finish(VI_ERROR_NSUP_OPER);
  if (call.injected()) return call.finish(call.injected());
  if (info->locks == 0) return call.finish(VI_ERROR_SESN_NLOCKED);
  --info->locks;
  return call.finish(info->locks ? VI_SUCCESS_NESTED_EXCLUSIVE : VI_SUCCESS);
}

ViStatus viQueryf(ViSession vi, ViConstString writeFmt, ViConstString readFmt,
                  ...) {
  CallScope call("viQueryf", vi,
                 sim::args(sim::quoted(writeFmt), sim::quoted(readFmt)));
  sim::Stand& st = call.stand();
  const sim::SessionInfo* info = st.session(vi);
  if (!info) return call.finish(VI_ERROR_INV_OBJECT);
  if (!isResourceSession(info)) return call.finish(VI_ERROR_NSUP_OPER);
  const auto format = readFmt ? parseReadFormat(readFmt) : std::nullopt;
  if (!writeFmt || std::string_view(writeFmt) != "*IDN?\n" || !format)
    return call.finish(VI_ERROR_NSUP_FMT);

  va_list ap;
  va_start(ap, readFmt);
  ViChar* buffer = va_arg(ap, ViChar*);
  va_end(ap);
  if (!buffer) return call.finish(VI_ERROR_USER_BUF);
  buffer[0] = '\0';
  if (call.injected()) return call.finish(call.injected());
  if (st.lockedByOther(info->resource, vi))
    return call.finish(VI_ERROR_RSRC_LOCKED);

  const sim::Resource& r = st.resources[std::size_t(info->resource)];
  if (!r.identity) return call.finish(VI_ERROR_TMO);
  std::string reply = *r.identity + "\n";
  if (!format->wholeMessage) reply.resize(reply.find('\n'));
  const std::size_t n = std::min(reply.size(), format->width);
  reply.copy(buffer, n);
  buffer[n] = '\0';
  return call.finish(VI_SUCCESS);
}

}  // extern "C"
