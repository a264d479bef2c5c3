// The word memory of a simulated module channel: 16-bit words over the whole
// 32-bit word address range, held in pages that exist only once written.
// A word never written reads as kUnwrittenWord.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "sim/export.h"

namespace sim {

// What a word reads before anything was written to it (an erased cell).
inline constexpr std::uint16_t kUnwrittenWord = 0xFFFF;
// Words a channel addresses: 2 to the power 32.
inline constexpr std::uint64_t kMemoryWords = std::uint64_t(1) << 32;

class SIM_API WordMemory {
 public:
  static constexpr unsigned kPageBits = 16;  // 64 K words a page
  static constexpr std::size_t kPageWords = std::size_t(1) << kPageBits;

  WordMemory() = default;
  WordMemory(const WordMemory& other);
  WordMemory& operator=(const WordMemory& other);
  WordMemory(WordMemory&&) noexcept = default;
  WordMemory& operator=(WordMemory&&) noexcept = default;

  // Words [address, address + count); the range must lie below
  // kMemoryWords (the caller checks).
  void write(std::uint64_t address, std::size_t count,
             const std::uint16_t* words);
  void read(std::uint64_t address, std::size_t count,
            std::uint16_t* words) const;
  std::uint16_t word(std::uint64_t address) const;
  void setWord(std::uint64_t address, std::uint16_t value) {
    write(address, 1, &value);
  }
  // Pages held (each written at least once).
  std::size_t pages() const { return pages_.size(); }
  void clear() { pages_.clear(); }

 private:
  using Page = std::unique_ptr<std::uint16_t[]>;
  std::map<std::uint32_t, Page> pages_;  // by page number
};

}  // namespace sim
