// Exports two C functions for the loader tests; everything else is hidden.
#define DYNTEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int calls = 0;
}

DYNTEST_EXPORT int dyntest_add(int a, int b) {
  ++calls;
  return a + b;
}

DYNTEST_EXPORT int dyntest_calls() { return calls; }

// Not exported: visible inside the library only.
extern "C" int dyntest_hidden() { return calls; }
