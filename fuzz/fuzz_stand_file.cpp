// Fuzz target: stand files (sim/stand_file.h), read by readStandText, the
// in-memory entry point that readStandFile uses for the file's bytes.
//
// Checked: reading never throws; a refused file has a reason; a stand that is
// read and can be written (standText) reads back equal, and writing that
// again gives the same text; a stand that cannot be written says why.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "sim/stand_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto stand = sim::readStandText(bytes, &error);
  if (!stand) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  // Every resource a read stand holds is named by a descriptor that is
  // unique, as addResource demands of stands built in code.
  for (std::size_t i = 0; i < stand->resources.size(); ++i)
    FUZZ_CHECK(stand->resourceIndex(stand->resources[i].descriptor) == int(i), stand->resources[i].descriptor);

  error.clear();
  const auto text = sim::standText(*stand, &error);
  if (!text) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  std::string again;
  const auto back = sim::readStandText(*text, &again);
  FUZZ_CHECK(back.has_value(), again + "\n" + *text);
  FUZZ_CHECK(*back == *stand, *text);
  const auto text2 = sim::standText(*back);
  FUZZ_CHECK(text2 && *text2 == *text, *text);
  return 0;
}
