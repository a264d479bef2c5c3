// VISA resource descriptors and search expressions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/export.h"
#include "visa/visa.h"

namespace sim {

// Longest descriptor that fits a VI_FIND_BUFLEN buffer with its terminator.
inline constexpr std::size_t kMaxDescriptor = VI_FIND_BUFLEN - 1;

struct DescriptorParts {
  ViUInt16 interfaceType = 0;  // VI_INTF_*
  ViUInt16 board = 0;          // the number after the interface name
};

// "<interface>[board]::<rest>": interface GPIB-VXI, GPIB, VXI, ASRL, PXI,
// TCPIP or USB in any case, board a decimal number (0 when left out), rest
// not empty; printable characters without blanks, kMaxDescriptor at most.
SIM_API std::optional<DescriptorParts> parseDescriptor(std::string_view text);

// A VISA search expression, matched against whole descriptors without
// regard to case: '?' any character, '[set]' and '[^set]' (with ranges
// a-z), '\c' the character c, '*' and '+' after any of these (zero or more,
// one or more), and '|' between alternatives. Parentheses and attribute
// conditions ("{...}") are not supported.
class SIM_API ResourcePattern {
 public:
  static std::optional<ResourcePattern> compile(std::string_view expr);
  bool matches(std::string_view descriptor) const;

 private:
  struct Atom {
    bool any = false;      // '?'
    bool negate = false;   // '[^...]'
    std::string chars;     // literal (one char) or set members, lowercased
    std::vector<std::pair<char, char>> ranges;  // set ranges, lowercased
    char repeat = 0;       // 0, '*' or '+'
    bool accepts(char c) const;
  };
  using Sequence = std::vector<Atom>;
  static bool matchFrom(const Sequence& seq, std::size_t atom,
                        std::string_view text, std::size_t pos);

  std::vector<Sequence> alternatives_;
};

}  // namespace sim
