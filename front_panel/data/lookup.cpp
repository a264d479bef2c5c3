// The registry of live instances and window-tree nodes, and the lookups
// that lead a callback to its instance.
//
// A handle or callback data is recognised by membership in the registry,
// never by reading a word through the pointer: a freed instance, a stale
// handle or callback data of another type (a signal record given to a menu
// item) is then simply not an instance.
#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <set>

#include "data/globals.h"
#include "toolbar/toolbar.h"
#include "ui/ui.h"

namespace {

std::mutex registryMutex;
std::set<const void*>& instances() {
  static std::set<const void*> s;
  return s;
}
std::map<const void*, Globals*>& nodes() {
  static std::map<const void*, Globals*> m;
  return m;
}
bool failNext = false;

// The owner of a live window-tree node, or nullptr.
Globals* nodeOwner(const void* p) {
  if (!p) return nullptr;
  std::lock_guard lock(registryMutex);
  const auto it = nodes().find(p);
  if (it == nodes().end()) return nullptr;
  return instances().count(it->second) ? it->second : nullptr;
}

Globals* asInstance(void* p) { return IsInstance(p) ? static_cast<Globals*>(p) : nullptr; }

}  // namespace

Globals* NewGlobals() {
  if (failNext) {
    failNext = false;
    return nullptr;
  }
  Globals* g = new (std::nothrow) Globals();
  if (!g) return nullptr;
  g->magic = INSTANCE_MAGIC;
  pcInitAxes(g->config);
  std::lock_guard lock(registryMutex);
  instances().insert(g);
  return g;
}

void FreeGlobals(Globals* g) {
  if (!g) return;
  {
    std::lock_guard lock(registryMutex);
    instances().erase(g);
    for (auto it = nodes().begin(); it != nodes().end();)
      it = it->second == g ? nodes().erase(it) : std::next(it);
  }
  delete g;
}

bool IsInstance(const void* p) {
  if (!p) return false;
  std::lock_guard lock(registryMutex);
  return instances().count(p) != 0;
}

void RegisterNode(const void* node, Globals* owner) {
  std::lock_guard lock(registryMutex);
  nodes()[node] = owner;
}

void UnregisterNode(const void* node) {
  std::lock_guard lock(registryMutex);
  nodes().erase(node);
}

Globals* GetNodeOwner(const void* node) { return nodeOwner(node); }

void FailNextNewGlobals() { failNext = true; }

Globals* GetGlobals(void* callbackData, int panel) {
  if (Globals* g = asInstance(callbackData)) return g;
  void* data = ui::panelCallbackData(panel);
  if (!data) return nullptr;
  if (Globals* g = asInstance(data)) return g;
  return nodeOwner(data);
}

Globals* GetTBarGlobals(void* callbackData, void* toolbarData) {
  if (Globals* g = asInstance(callbackData)) return g;
  return asInstance(toolbarData);
}

Globals* GetTBarGlobals(void* callbackData, int toolbar) {
  if (Globals* g = asInstance(callbackData)) return g;
  return asInstance(toolbar::callbackData(toolbar));
}

Globals* GetMnuGlobals(void* callbackData, int menuBar, int panel) {
  if (Globals* g = asInstance(callbackData)) return g;
  if (Globals* g = nodeOwner(callbackData)) return g;
  if (panel != 0)
    if (Globals* g = GetGlobals(callbackData, panel)) return g;
  // The panel the menu bar belongs to: where its last pick came from.
  if (const int owner = ui::getMenuBarPanel(menuBar); owner > 0 && owner != panel)
    return GetGlobals(callbackData, owner);
  return nullptr;
}

Globals* GetSignalOwner(const void* signal) {
  if (!signal) return nullptr;
  std::lock_guard lock(registryMutex);
  for (const void* p : instances()) {
    // Compared as addresses only: no word is read through the pointer.
    const auto* g = static_cast<const Globals*>(p);
    const auto first = reinterpret_cast<std::uintptr_t>(&g->signalPool[0][0]);
    const auto end = reinterpret_cast<std::uintptr_t>(&g->signalPool[0][0] + 3 * SIGNALS_PER_KIND);
    const auto at = reinterpret_cast<std::uintptr_t>(signal);
    if (at >= first && at < end && (at - first) % sizeof(SignalRec) == 0) return const_cast<Globals*>(g);
  }
  return nullptr;
}

int GetGraphs(Globals* g, int panel) {
  if (!IsInstance(g)) return -1;
  for (int i = 0; i < 4; ++i)
    if (g->graphs[i].gpPanel != 0 && g->graphs[i].gpPanel == panel) return i;
  return -1;
}
