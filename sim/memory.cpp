/*
 * Backs WordMemory with a sparse map from page number to a heap array of kPageWords words. write
 * creates a page the first time a word in it is written, while read never creates one and fills
 * the gaps with kUnwrittenWord. Copying duplicates every page's words, because unique_ptr pages
 * cannot be shared. word and setWord go through these same transfers one word at a time.
 */
#include "sim/memory.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

using Page = std::unique_ptr<std::uint16_t[]>;

Page blankPage() {
  Page p(new std::uint16_t[WordMemory::kPageWords]);
  // Words of a new page that the write does not cover must read as erased.
  std::fill_n(p.get(), WordMemory::kPageWords, kUnwrittenWord);
  return p;
}

}  // namespace

WordMemory::WordMemory(const WordMemory& other) { *this = other; }

WordMemory& WordMemory::operator=(const WordMemory& other) {
  // Without this guard, clearing pages_ would destroy the source pages before they are copied.
  if (this == &other) return *this;
  pages_.clear();
  for (const auto& [number, page] : other.pages_) {
    Page copy(new std::uint16_t[kPageWords]);
    std::memcpy(copy.get(), page.get(), kPageWords * sizeof(std::uint16_t));
    pages_.emplace(number, std::move(copy));
  }
  return *this;
}

// Both transfers walk the range page by page: one page lookup and one copy
// for each page touched, whatever the number of words.

void WordMemory::write(std::uint64_t address, std::size_t count,
                       const std::uint16_t* words) {
  auto hint = pages_.end();
  while (count > 0) {
    // For example, address 0x1FFFE with count 5 gives page 1, offset 0xFFFE and n = 2, then page
    // 2, offset 0 and n = 3.
    const auto number = static_cast<std::uint32_t>(address >> kPageBits);
    const std::size_t offset = address & (kPageWords - 1);
    const std::size_t n = std::min(count, kPageWords - offset);
    // Pages sit in ascending order, so the page after the last one touched is checked first, which
    // saves a lookup when consecutive pages already exist.
    auto it = hint != pages_.end() && hint->first == number
                  ? hint
                  : pages_.lower_bound(number);
    if (it == pages_.end() || it->first != number)
      it = pages_.emplace_hint(
          it, number, n == kPageWords ? Page(new std::uint16_t[kPageWords])
                                      : blankPage());
    std::memcpy(it->second.get() + offset, words, n * sizeof(std::uint16_t));
    hint = std::next(it);
    address += n;
    words += n;
    count -= n;
  }
}

void WordMemory::read(std::uint64_t address, std::size_t count,
                      std::uint16_t* words) const {
  auto it = pages_.lower_bound(static_cast<std::uint32_t>(address >> kPageBits));
  while (count > 0) {
    const auto number = static_cast<std::uint32_t>(address >> kPageBits);
    const std::size_t offset = address & (kPageWords - 1);
    const std::size_t n = std::min(count, kPageWords - offset);
    while (it != pages_.end() && it->first < number) ++it;
    if (it != pages_.end() && it->first == number)
      std::memcpy(words, it->second.get() + offset, n * sizeof(std::uint16_t));
    else
      std::fill_n(words, n, kUnwrittenWord);
    address += n;
    words += n;
    count -= n;
  }
}

std::uint16_t WordMemory::word(std::uint64_t address) const {
  std::uint16_t w;
  read(address, 1, &w);
  return w;
}

}  // namespace sim
