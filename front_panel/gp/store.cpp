// Filled in with the store's implementation.
#include "gp/store.h"

#include <cstdlib>

std::uint32_t storeChunk() { return STORE_CHUNK; }
void setStoreChunkForTests(std::uint32_t) {}
int dtOpen(Globals*, SignalRec*) { return 0; }
void dtClose(Globals*, SignalRec*) {}
int dtWrite(Globals*, const char*, const char*, std::uint32_t, std::uint32_t, const double*) { return 0; }
int dtRead(Globals*, SignalRec*, int, int, std::uint32_t, std::uint32_t*, double*, double**) { return 0; }
double dtReadOne(Globals*, SignalRec*, int, std::uint32_t) { return 0.0; }
std::uint32_t dtCreateObraz(Globals*, const double*, std::uint32_t, double*) { return 0; }
int dtReadObraz(Globals*, std::FILE*, std::uint32_t, std::uint32_t*, double*, double**) { return 0; }
int dtReadITP(Globals*, std::FILE*, std::uint32_t, std::uint32_t*, double*, double**) { return 0; }
int dtWrFltoFl(Globals*, std::uint32_t, int, std::FILE*, int, std::FILE*, double, double, std::FILE*) { return 0; }
int dtConvert(Globals*, void*, std::uint32_t, int, double, double) { return 0; }
int gpSetFilePtr(Globals*, std::FILE*, std::int64_t) { return 0; }
double* gpRealloc(Globals*, double* buffer, std::size_t values) {
  void* p = std::realloc(buffer, values * sizeof(double));
  if (!p) std::free(buffer);
  return static_cast<double*>(p);
}
