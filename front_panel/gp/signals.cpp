#include "gp/signals.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "data/dialogs.h"
#include "gp/store.h"

namespace {

constexpr const char* kKindLetter[3] = {"C", "F", "M"};
// Colours by kind and pool slot.
constexpr int32_t kColour[3][SIGNALS_PER_KIND] = {
    {0xFFFF00, 0x00FF00}, {0xFFFFA0, 0xA0FFA0}, {0xFFFF99, 0x99FF99}};

// Copies text into a fixed field, cut at a character boundary so that the
// field always holds whole UTF-8 characters and its terminating zero.
template <std::size_t N>
void putText(char (&field)[N], const std::string& text) {
  std::size_t n = std::min(text.size(), N - 1);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

bool listed(const Globals* g, int kind, const SignalRec* s) {
  for (int i = 0; i < g->kindCount[kind]; ++i)
    if (g->kindList[kind][i] == s) return true;
  return false;
}

}  // namespace

SignalRec* scCreate(Globals* g, int kind, int homeGraph, const char* description, void* pointer) {
  if (!IsInstance(g) || kind < 0 || kind > 2) return nullptr;
  if (g->kindCount[kind] >= SIGNALS_PER_KIND) {
    MessageforOperatorOK(g,
                         g->language ? "Panel doesn't dispay more then %d signals of that type"
                                     : "Ресурсы панели не позволяют отобразить более %d сигналов данного типа",
                         SIGNALS_PER_KIND);
    return nullptr;
  }
  int slot = 0;
  while (slot < SIGNALS_PER_KIND && listed(g, kind, &g->signalPool[kind][slot])) ++slot;
  SignalRec* s = &g->signalPool[kind][slot];
  // Into the list in pool order: the live ones of later slots move down.
  int at = 0;
  while (at < g->kindCount[kind] && g->kindList[kind][at] < s) ++at;
  for (int i = g->kindCount[kind]; i > at; --i) g->kindList[kind][i] = g->kindList[kind][i - 1];
  g->kindList[kind][at] = s;

  *s = SignalRec{};
  if (kind == SIGNAL_CHANNEL) s->channel = static_cast<ChannelRec*>(pointer);
  if (kind == SIGNAL_FILE) s->sourcePath = static_cast<char*>(pointer);
  if (kind == SIGNAL_COMPUTED) s->formula = static_cast<FormulaTable*>(pointer);
  s->homeGraph = homeGraph;
  s->owner = g;
  s->rangeIndex = 1;
  s->kind = kind;
  s->colour = kColour[kind][slot];
  putText(s->name, std::string(kKindLetter[kind]) + std::to_string(slot + 1));
  putText(s->label, std::string(s->name) + ": " + (description ? description : ""));
  // The signal's sample files, named after it in the instance's temporary
  // directory. Without them (no directory yet, or a path too long) its paths
  // stay empty and every write and read of its records fails.
  dtOpen(g, s);
  ++g->kindCount[kind];
  return s;
}
