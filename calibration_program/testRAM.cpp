#include "testRAM.h"

std::int32_t RamTest(std::uint32_t, std::string&, std::int16_t, std::uint32_t, std::uint32_t, std::uint32_t, int,
                     std::int16_t) {
  return 0;
}
