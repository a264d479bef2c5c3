// The memory test of the module's 16-bit word memory.
#pragma once

#include <cstdint>
#include <string>

// Writes a range of the module's memory with one data-generation type (1 to
// 18; 0 runs all of them in turn), block by block, reads every block back and
// compares it.  Returns 0 (or the last transfer's warning) when all compared
// equal, 1 when a stop was asked, -1 for a mismatch or no memory for the
// test, and a driver's failing status below -1; report receives the text of
// a failure (at most 3000 characters).
std::int32_t RamTest(std::uint32_t session, std::string& report, std::int16_t type, std::uint32_t start,
                     std::uint32_t size, std::uint32_t block, int readOnly, std::int16_t channel);
