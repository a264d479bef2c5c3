// VISA resource manager, search, sessions and attributes over the stand.
//
// Every driver session is a VISA session on its resource as well, so
// viGetAttribute and viClose also take the sessions that the drivers' init
// functions hand out.
#include "sim/call.h"
#include "sim/resource_name.h"

using sim::CallScope;
using sim::SessionKind;

namespace {

// The only access-mode bits viOpen accepts; a mode with any other bit set fails with
// VI_ERROR_INV_ACC_MODE before the stand is consulted.
constexpr ViAccessMode kKnownModes = VI_EXCLUSIVE_LOCK | VI_LOAD_CONFIG;

// Every descriptor output is written with the same capacity, VI_FIND_BUFLEN.
void putDescriptor(ViChar* desc, const std::string& text) {
  sim::putText(desc, VI_FIND_BUFLEN, text);
}

bool isManager(const sim::SessionInfo* info) {
  return info && info->kind == SessionKind::ResourceManager;
}

}  // namespace

extern "C" {

// *vi is cleared before the injected-fault check, so a failed call hands back VI_NULL. The manager
// is tied to no resource, which is why it gets -1.
ViStatus viOpenDefaultRM(ViPSession vi) {
  CallScope call("viOpenDefaultRM", VI_NULL, sim::args(vi));
  if (!vi) return call.finish(VI_ERROR_USER_BUF);
  *vi = VI_NULL;
  if (call.injected()) return call.finish(call.injected());
  *vi = call.stand().open(SessionKind::ResourceManager, -1);
  call.setSession(*vi);
  return call.finish(VI_SUCCESS);
}

ViStatus viFindRsrc(ViSession sesn, ViConstString expr, ViPFindList vi,
                    ViPUInt32 retCnt, ViChar desc[]) {
  CallScope call("viFindRsrc", sesn, sim::args(sim::quoted(expr), vi, retCnt));
  // All outputs are cleared first, so each failure leaves a null list, a zero count and an empty
  // descriptor.
  if (vi) *vi = VI_NULL;
  if (retCnt) *retCnt = 0;
  putDescriptor(desc, "");
  sim::Stand& st = call.stand();
  if (!isManager(st.session(sesn))) return call.finish(VI_ERROR_INV_OBJECT);
  const auto pattern = expr ? sim::ResourcePattern::compile(expr) : std::nullopt;
  if (!pattern) return call.finish(VI_ERROR_INV_EXPR);
  // Injected faults come only after the argument checks, so a bad expression still reports
  // VI_ERROR_INV_EXPR while a fault is set.
  if (call.injected()) return call.finish(call.injected());

  // Collects matches in stand order and skips resources that the stand reports as gone.
  std::vector<int> found;
  for (std::size_t i = 0; i < st.resources.size(); ++i)
    if (pattern->matches(st.resources[i].descriptor) && !st.gone(int(i)))
      found.push_back(int(i));
  if (found.empty()) return call.finish(VI_ERROR_RSRC_NFOUND);

  // The first match goes straight to desc. With three matches, retCnt is 3, desc holds the first,
  // viFindNext returns the second and third, and then VI_ERROR_RSRC_NFOUND.
  putDescriptor(desc, st.resources[std::size_t(found.front())].descriptor);
  if (retCnt) *retCnt = ViUInt32(found.size());
  // With vi null, only the first descriptor and the count are returned, and no list session is
  // opened.
  if (vi) {
    *vi = st.open(SessionKind::FindList, -1, sesn);
    sim::SessionInfo& list = *st.session(*vi);
    list.found = std::move(found);
    // The list starts at 1 because index 0 was already handed back through desc.
    list.next = 1;
  }
  return call.finish(VI_SUCCESS);
}

ViStatus viFindNext(ViFindList vi, ViChar desc[]) {
  CallScope call("viFindNext", vi, sim::args(desc));
  if (!desc) return call.finish(VI_ERROR_USER_BUF);
  putDescriptor(desc, "");
  sim::Stand& st = call.stand();
  sim::SessionInfo* list = st.session(vi);
  if (!list || list->kind != SessionKind::FindList)
    return call.finish(VI_ERROR_INV_OBJECT);
  if (call.injected()) return call.finish(call.injected());
  // next moves past skipped entries too, so an index that is no longer in the stand is passed over
  // only once and never comes back.
  while (list->next < list->found.size()) {
    const std::size_t index = std::size_t(list->found[list->next++]);
    // A resource removed from the stand since the search is skipped.
    if (index < st.resources.size()) {
      putDescriptor(desc, st.resources[index].descriptor);
      return call.finish(VI_SUCCESS);
    }
  }
  return call.finish(VI_ERROR_RSRC_NFOUND);
}

ViStatus viOpen(ViSession sesn, ViConstRsrc name, ViAccessMode mode,
                ViUInt32 timeout, ViPSession vi) {
  CallScope call("viOpen", sesn,
                 sim::args(sim::quoted(name), mode, timeout, vi));
  if (!vi) return call.finish(VI_ERROR_USER_BUF);
  *vi = VI_NULL;
  sim::Stand& st = call.stand();
  if (!isManager(st.session(sesn))) return call.finish(VI_ERROR_INV_OBJECT);
  // The name must parse as a descriptor; a well-formed name that the stand lacks gives
  // VI_ERROR_RSRC_NFOUND instead.
  if (!name || !sim::parseDescriptor(name))
    return call.finish(VI_ERROR_INV_RSRC_NAME);
  if ((mode & ~kKnownModes) != 0) return call.finish(VI_ERROR_INV_ACC_MODE);
  if (call.injected()) return call.finish(call.injected());

  const int index = st.resourceIndex(name);
  // A resource marked openFails, or one that is gone, answers exactly as if it were not on the
  // stand at all.
  if (index < 0 || st.resources[std::size_t(index)].openFails ||
      st.gone(index))
    return call.finish(VI_ERROR_RSRC_NFOUND);
  const bool lock = (mode & VI_EXCLUSIVE_LOCK) != 0;
  if (lock && (!st.resources[std::size_t(index)].lockGranted ||
               st.lockedByOther(index, VI_NULL)))
    return call.finish(VI_ERROR_RSRC_LOCKED);

  *vi = st.open(SessionKind::Instrument, index, sesn);
  // A session opened with the lock starts at a lock count of 1, so a single viUnlock releases it.
  if (lock) st.session(*vi)->locks = 1;
  call.setSession(*vi);
  return call.finish(VI_SUCCESS);
}

ViStatus viClose(ViObject vi) {
  CallScope call("viClose", vi, "");
  // A null handle is answered with a warning, not an error, and is checked before any session
  // lookup.
  if (vi == VI_NULL) return call.finish(VI_WARN_NULL_OBJECT);
  if (!call.stand().session(vi)) return call.finish(VI_ERROR_INV_OBJECT);
  if (call.injected()) return call.finish(call.injected());
  call.stand().close(vi);
  return call.finish(VI_SUCCESS);
}

ViStatus viGetAttribute(ViObject vi, ViAttr attrName, void* attrValue) {
  CallScope call("viGetAttribute", vi, sim::args(attrName, attrValue));
  sim::Stand& st = call.stand();
  const sim::SessionInfo* info = st.session(vi);
  if (!info) return call.finish(VI_ERROR_INV_OBJECT);
  if (!attrValue) return call.finish(VI_ERROR_USER_BUF);
  if (call.injected()) return call.finish(call.injected());
  // Managers and find lists are opened with resource -1, so they support no attributes.
  if (info->resource < 0 || std::size_t(info->resource) >= st.resources.size())
    return call.finish(VI_ERROR_NSUP_ATTR);

  const sim::Resource& r = st.resources[std::size_t(info->resource)];
  const auto put16 = [attrValue](ViUInt16 v) {
    *static_cast<ViUInt16*>(attrValue) = v;
  };
  switch (attrName) {
    case VI_ATTR_RSRC_NAME:
      putDescriptor(static_cast<ViChar*>(attrValue), r.descriptor);
      break;
    case VI_ATTR_INTF_TYPE:
      put16(r.interfaceType);
      break;
    case VI_ATTR_INTF_NUM: {
      const auto parts = sim::parseDescriptor(r.descriptor);
      // The interface number comes from the descriptor's board; it is 0 when the descriptor does
      // not parse.
      put16(parts ? parts->board : 0);
      break;
    }
    case VI_ATTR_MANF_ID:
      put16(r.manfId);
      break;
    case VI_ATTR_MODEL_CODE:
      put16(r.modelCode);
      break;
    case VI_ATTR_RSRC_LOCK_STATE:
      *static_cast<ViAccessMode*>(attrValue) =
          st.lockedByOther(info->resource, VI_NULL) ? VI_EXCLUSIVE_LOCK
                                                    : VI_NO_LOCK;
      break;
    default:
      return call.finish(VI_ERROR_NSUP_ATTR);
  }
  return call.finish(VI_SUCCESS);
}

}  // extern "C"
