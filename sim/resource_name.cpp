/*
 * Splits a resource descriptor into its interface type and board number, and matches descriptors
 * against search expressions. ResourcePattern::compile turns an expression into '|'-separated
 * alternatives, each a sequence of atoms with an optional '*' or '+'. matches tries each
 * alternative through matchFrom, which backtracks and must consume the whole descriptor. Letters
 * compare without regard to ASCII case, because both sides are lower-cased.
 */
#include "sim/resource_name.h"

#include <array>

namespace sim {

namespace {

// Folds only ASCII capitals; every other byte passes unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (lower(text[i]) != lower(prefix[i])) return false;
  return true;
}

struct InterfaceName {
  std::string_view name;
  ViUInt16 type;
};

// GPIB-VXI before GPIB and VXI, so the longest name wins.
constexpr std::array<InterfaceName, 7> kInterfaces{{
    {"GPIB-VXI", VI_INTF_GPIB_VXI},
    {"GPIB", VI_INTF_GPIB},
    {"VXI", VI_INTF_VXI},
    {"ASRL", VI_INTF_ASRL},
    {"PXI", VI_INTF_PXI},
    {"TCPIP", VI_INTF_TCPIP},
    {"USB", VI_INTF_USB},
}};

}  // namespace

std::optional<DescriptorParts> parseDescriptor(std::string_view text) {
  // Rejects any byte at or below space and DEL, so a descriptor holds no whitespace or control
  // characters; bytes above 0x7F pass because they are compared unsigned.
  if (text.empty() || text.size() > kMaxDescriptor) return std::nullopt;
  for (char c : text)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return std::nullopt;

  // Only the first interface name that prefixes the text is tried: "GPIBX::1" matches GPIB, then
  // fails without falling back to later names.
  for (const InterfaceName& intf : kInterfaces) {
    if (!startsWithNoCase(text, intf.name)) continue;
    std::size_t pos = intf.name.size();
    unsigned board = 0;
    const std::size_t digitsStart = pos;
    // The digits are optional, and none gives board 0; "GPIB70000::1" fails at its fifth digit
    // because 70000 exceeds 0xFFFF.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      board = board * 10 + unsigned(text[pos] - '0');
      if (board > 0xFFFF || pos - digitsStart >= 5) return std::nullopt;
      ++pos;
    }
    // The board needs "::" plus at least one more character, so "TCPIP0::" alone fails.
    if (text.substr(pos, 2) != "::" || pos + 2 >= text.size())
      return std::nullopt;
    return DescriptorParts{intf.type, ViUInt16(board)};
  }
  return std::nullopt;
}

bool ResourcePattern::Atom::accepts(char c) const {
  if (any) return true;
  const char l = lower(c);
  // compile stores chars and range ends lower-cased; negate inverts the combined result.
  bool in = chars.find(l) != std::string::npos;
  for (const auto& [from, to] : ranges)
    if (l >= from && l <= to) in = true;
  return in != negate;
}

std::optional<ResourcePattern> ResourcePattern::compile(std::string_view expr) {
  if (expr.empty()) return std::nullopt;
  ResourcePattern pattern;
  pattern.alternatives_.emplace_back();
  for (std::size_t i = 0; i < expr.size(); ++i) {
    Sequence& seq = pattern.alternatives_.back();
    const char c = expr[i];
    if (c == '|') {
      // An empty alternative, as in "a||b" or a leading '|', makes the expression invalid; the
      // last alternative is checked after the loop.
      if (seq.empty()) return std::nullopt;
      pattern.alternatives_.emplace_back();
      continue;
    }
    if (c == '*' || c == '+') {
      // A repeat binds once to the preceding atom, so "*a" and "a**" fail.
      if (seq.empty() || seq.back().repeat != 0) return std::nullopt;
      seq.back().repeat = c;
      continue;
    }
    if (c == '(' || c == ')' || c == '{' || c == '}' || c == ']')
      return std::nullopt;
    Atom atom;
    if (c == '?') {
      atom.any = true;
    } else if (c == '\\') {
      if (++i == expr.size()) return std::nullopt;
      atom.chars = std::string(1, lower(expr[i]));
    } else if (c == '[') {
      std::size_t j = i + 1;
      if (j < expr.size() && expr[j] == '^') {
        atom.negate = true;
        ++j;
      }
      const std::size_t setStart = j;
      while (j < expr.size() && expr[j] != ']') {
        // A '-' just before the closing ']' stays a literal; a descending range, an empty set or a
        // missing ']' fails.
        if (j + 2 < expr.size() && expr[j + 1] == '-' && expr[j + 2] != ']') {
          const char from = lower(expr[j]), to = lower(expr[j + 2]);
          if (from > to) return std::nullopt;
          atom.ranges.emplace_back(from, to);
          j += 3;
        } else {
          atom.chars += lower(expr[j]);
          ++j;
        }
      }
      if (j == expr.size() || j == setStart) return std::nullopt;
      i = j;
    } else {
      atom.chars = std::string(1, lower(c));
    }
    seq.push_back(std::move(atom));
  }
  if (pattern.alternatives_.back().empty()) return std::nullopt;
  return pattern;
}

bool ResourcePattern::matchFrom(const Sequence& seq, std::size_t atom,
                                std::string_view text, std::size_t pos) {
  // Success comes only when the last atom ends exactly at the text's end.
  if (atom == seq.size()) return pos == text.size();
  const Atom& a = seq[atom];
  if (a.repeat == 0)
    return pos < text.size() && a.accepts(text[pos]) &&
           matchFrom(seq, atom + 1, text, pos + 1);
  // Take as many as accepted, then give back one at a time.
  std::size_t end = pos;
  while (end < text.size() && a.accepts(text[end])) ++end;
  // '+' needs one accepted character; for "a*" on "aab" the ends 2, 1 and 0 are tried in turn.
  const std::size_t least = a.repeat == '+' ? pos + 1 : pos;
  for (std::size_t stop = end + 1; stop-- > least;)
    if (matchFrom(seq, atom + 1, text, stop)) return true;
  return false;
}

bool ResourcePattern::matches(std::string_view descriptor) const {
  for (const Sequence& seq : alternatives_)
    if (matchFrom(seq, 0, descriptor, 0)) return true;
  return false;
}

}  // namespace sim
