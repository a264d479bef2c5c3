// The memory test of the module's 16-bit word memory.
#pragma once

#include <cstdint>
#include <string>

// Data-generation types 1 to kRamTypes; 0 runs them all in turn.
constexpr int kRamTypes = 18;

// The two words that types 1 to 9 repeat, by type - 1.
extern const std::uint16_t RamPatternPairs[9][2];
// The types' names as the mismatch report shows them, by type (entry 0 is
// empty and never used).
extern const char* const RamPatternNames[kRamTypes + 1];

// Writes a range of the module's memory with one data-generation type (1 to
// 18; 0 runs all of them in turn), block by block, reads every block back and
// compares it.  Returns 0 (or the last transfer's warning) when all compared
// equal, 1 when a stop was asked, -1 for a mismatch or no memory for the
// test, and a driver's failing status below -1; report receives the text of
// a failure (at most 3000 characters).  A size or block of 0 or a type
// outside 0 to 18 is refused with -1 and a report saying so, before anything
// is transferred.
std::int32_t RamTest(std::uint32_t session, std::string& report, std::int16_t type, std::uint32_t start,
                     std::uint32_t size, std::uint32_t block, int readOnly, std::int16_t channel);
