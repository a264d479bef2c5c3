/*
 * CallScope holds the stand's recursive mutex for one call. It asks the stand for an injected
 * fault, turns a call on a resource that left the stand into VI_ERROR_RSRC_NFOUND, and applies a
 * changed bench file. finish, or else the destructor, logs the call once and refreshes the
 * voltmeter file. argText renders text arguments for that log.
 */
#include "sim/call.h"

#include "sim/bench_files.h"

namespace sim {

namespace {

// What still works on a resource that left the stand: closing, and the
// module driver's status texts, which need no module.
bool worksWhenGone(std::string_view operation) {
  // The suffix matches every driver's close call.
  return operation == "viClose" || operation.ends_with("_close") ||
         operation == "kivodrv_error_message";
}

}  // namespace

CallScope::CallScope(std::string_view operation, ViSession session,
                     std::string args)
    : lock_(standMutex()),
      stand_(&sim::stand()),
      operation_(operation),
      session_(session),
      args_(std::move(args)) {
  // A negative result is an error returned at once through injected(); a positive one is a warning
  // that finish puts in place of a success.
  fault_ = stand_->countCall(operation_);
  // Only when no error is injected already; the VI_ERROR_RSRC_NFOUND it sets is negative, so
  // injected() reports it.
  if (fault_ >= 0 && !worksWhenGone(operation_))
    if (const SessionInfo* info = stand_->session(session);
        info && stand_->gone(info->resource))
      fault_ = VI_ERROR_RSRC_NFOUND;
  readBenchFile(*stand_);
}

CallScope::~CallScope() {
  if (!done_) finish(VI_SUCCESS);
}

ViStatus CallScope::finish(ViStatus status) {
  // An injected warning replaces only a success; an error the call produced stays.
  if (fault_ > 0 && status == VI_SUCCESS) status = fault_;
  // A second finish, or the destructor after finish, logs nothing more but still returns the
  // status.
  if (!done_) {
    stand_->record(Call{std::move(operation_), session_, std::move(args_), status});
    showVoltmeter(*stand_);
  }
  done_ = true;
  return status;
}

std::string argText(Quoted q) {
  if (!q.text) return "NULL";
  constexpr std::size_t kLimit = 300;
  // Reading at most 301 bytes bounds an unterminated text. n = 301 means the text is longer than
  // the limit, and "..." follows the closing quote.
  const std::size_t n = strnlen(q.text, kLimit + 1);
  std::string out = "\"";
  for (std::size_t i = 0; i < n && i < kLimit; ++i) {
    const unsigned char c = static_cast<unsigned char>(q.text[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Other control bytes become hex escapes (0x1B is written as \x1B); bytes from 0x80 pass
        // through, so UTF-8 stays readable.
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          out += buf;
        } else {
          out += char(c);
        }
    }
  }
  out += n > kLimit ? "\"..." : "\"";
  return out;
}

}  // namespace sim
