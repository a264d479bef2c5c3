// Module driver: transfers to and from the memory of a module channel, with
// the module's memory faults (stuck bits, aliased addresses) applied.
#include <algorithm>
#include <cstdint>

#include "sim/call.h"
#include "drivers/kivodrv.h"

using sim::CallScope;

namespace {

// Checks a transfer's arguments and finds the channel's memory; the status
// that refuses the transfer otherwise. Order as in every driver function:
// the caller's arguments, an injected fault, then the stand.
ViStatus transferTarget(CallScope& call, ViSession session, ViInt16 channel,
                        ViUInt32 address, ViUInt32 count, const void* words,
                        sim::Module*& module, sim::WordMemory*& memory) {
  sim::Stand& st = call.stand();
  const sim::SessionInfo* info = st.session(session);
  if (!info || info->kind != sim::SessionKind::Module)
    return VI_ERROR_INV_OBJECT;
  if (channel < 1 || channel > sim::kMemoryChannels) return VI_ERROR_PARAMETER2;
  if (std::uint64_t(address) + count > sim::kMemoryWords)
    return VI_ERROR_PARAMETER4;
  if (count > 0 && !words) return VI_ERROR_PARAMETER5;
  if (call.injected()) return call.injected();
  if (info->position == 0) return DRV_ERROR_NOT_CONNECTED;
  module = st.module(*info);
  if (!module) return DRV_ERROR_NO_MODULE;
  memory = &st.memory(info->resource, info->position, channel);
  return VI_SUCCESS;
}

bool within(ViUInt32 a, ViUInt32 address, ViUInt32 count) {
  return a >= address && std::uint64_t(a) < std::uint64_t(address) + count;
}

}  // namespace

extern "C" {

ViStatus kivodrv_writeCode(ViSession session, ViInt16 channel,
                           ViUInt32 address, ViUInt32 count,
                           const ViUInt16 words[]) {
  CallScope call("kivodrv_writeCode", session,
                 sim::args(channel, address, count, words));
  sim::Module* module = nullptr;
  sim::WordMemory* memory = nullptr;
  if (const ViStatus s = transferTarget(call, session, channel, address,
                                        count, words, module, memory);
      s < 0)
    return call.finish(s);
  memory->write(address, count, words);
  // Aliased addresses share one cell: the word written last lands in both.
  for (const sim::MemoryAlias& a : module->aliases) {
    if (a.channel != channel) continue;
    const bool first = within(a.first, address, count);
    const bool second = within(a.second, address, count);
    if (!first && !second) continue;
    const ViUInt32 from = first && second ? std::max(a.first, a.second)
                          : first         ? a.first
                                          : a.second;
    const ViUInt16 w = words[from - address];
    memory->setWord(a.first, w);
    memory->setWord(a.second, w);
  }
  return call.finish(VI_SUCCESS);
}

ViStatus kivodrv_readCode(ViSession session, ViInt16 channel, ViUInt32 address,
                          ViUInt32 count, ViUInt16 words[]) {
  CallScope call("kivodrv_readCode", session,
                 sim::args(channel, address, count, words));
  sim::Module* module = nullptr;
  sim::WordMemory* memory = nullptr;
  if (const ViStatus s = transferTarget(call, session, channel, address,
                                        count, words, module, memory);
      s < 0)
    return call.finish(s);
  memory->read(address, count, words);
  for (const sim::StuckBit& b : module->stuckBits) {
    if (b.channel != channel || b.bit < 0 || b.bit > 15 ||
        !within(b.address, address, count))
      continue;
    ViUInt16& w = words[b.address - address];
    const auto mask = static_cast<ViUInt16>(1u << b.bit);
    w = b.value ? ViUInt16(w | mask) : ViUInt16(w & ~mask);
  }
  return call.finish(VI_SUCCESS);
}

}  // extern "C"
