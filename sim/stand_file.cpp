/*
 * Reads a test-stand description from ini text, writes one back, and keeps per-module memory
 * images in a separate state file. Reading walks the sections in file order: [Stand] sets the
 * session bases, [Faults] lists planned call failures, and every other section must be a resource
 * descriptor. Each section's keys go through SectionKeys, which takes each key once and reports
 * leftovers as unknown. Any failure is thrown as Bad with a "[section] key" prefix and becomes the
 * error string in readStandText. Writing emits only values that differ from defaults, in the forms
 * the reader accepts, so a written file reads back to the same stand.
 */
#include "sim/stand_file.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>

#include "ini/ini.h"
#include "sim/resource_name.h"
#include "sim/status_text.h"
#include "util/files.h"
#include "util/text.h"

namespace sim {

namespace {

// Length limit handed to getRawString for every key value read from a stand file.
constexpr std::size_t kValueLimit = 4096;

// A failure while reading: the text that goes to the caller.
struct Bad {
  // The whole message, usually starting with "[section] key" as built by SectionKeys::where.
  std::string text;
};

// Strips only spaces and tabs at both ends, so other whitespace stays; "  a b\t" gives "a b".
std::string trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// Accepts decimal or 0x/0X hex with no sign and no trailing text, and rejects out-of-range values.
// "0x1F" gives 31, while "0x" alone is too short for the hex branch and fails as decimal at the
// 'x'.
std::optional<unsigned long> parseUnsigned(std::string_view text,
                                           unsigned long max) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  unsigned long value = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size() || value > max)
    return std::nullopt;
  return value;
}

// Tries a status name first. "-N" takes a decimal magnitude up to 0x80000000, so "-2147483648"
// fits, while "-0x5" is refused. Plain decimal stops at 0x7FFFFFFF, but hex may use all 32 bits,
// and that bit pattern becomes the signed ViStatus.
std::optional<ViStatus> parseStatus(std::string_view text) {
  if (const auto named = statusByName(text)) return named;
  if (!text.empty() && text[0] == '-') {
    const auto magnitude = parseUnsigned(text.substr(1), 0x80000000ul);
    if (!magnitude || text.substr(1, 2) == "0x" || text.substr(1, 2) == "0X")
      return std::nullopt;
    return ViStatus(-static_cast<long long>(*magnitude));
  }
  const auto value = parseUnsigned(text, 0xFFFFFFFFul);
  if (!value) return std::nullopt;
  // A text with 'x' second can only have parsed if it began with "0x", so this flag marks the hex
  // form.
  const bool hex = text.size() > 2 && (text[1] == 'x' || text[1] == 'X');
  if (!hex && *value > 0x7FFFFFFFul) return std::nullopt;
  return static_cast<ViStatus>(static_cast<ViUInt32>(*value));
}

// Case-insensitive, so "Yes", "TRUE" and "Off" all parse, and any other word gives nullopt.
std::optional<bool> parseBool(std::string_view text) {
  const std::string v = util::toLowerUtf8(text);
  if (v == "yes" || v == "true" || v == "on" || v == "1") return true;
  if (v == "no" || v == "false" || v == "off" || v == "0") return false;
  return std::nullopt;
}

struct InterfaceName {
  const char* name;
  ViUInt16 type;
};
// Used both ways: names are matched case-insensitively when reading, and the first entry with a
// matching type gives the name when writing.
constexpr InterfaceName kInterfaceNames[] = {
    {"GPIB", VI_INTF_GPIB}, {"VXI", VI_INTF_VXI}, {"GPIB-VXI", VI_INTF_GPIB_VXI},
    {"ASRL", VI_INTF_ASRL}, {"PXI", VI_INTF_PXI}, {"TCPIP", VI_INTF_TCPIP},
    {"USB", VI_INTF_USB},
};

// Besides a name, a nonzero number up to VI_INTF_USB is taken. This lets interfaceName's decimal
// fallback read back, while 0 is refused.
std::optional<ViUInt16> parseInterface(std::string_view text) {
  for (const InterfaceName& n : kInterfaceNames)
    if (util::toLowerUtf8(text) == util::toLowerUtf8(n.name)) return n.type;
  if (const auto number = parseUnsigned(text, VI_INTF_USB); number && *number)
    return ViUInt16(*number);
  return std::nullopt;
}

std::string interfaceName(ViUInt16 type) {
  for (const InterfaceName& n : kInterfaceNames)
    if (n.type == type) return n.name;
  return std::to_string(type);
}

// Uppercase hex with a 0x prefix, so 255 gives "0xFF", a form parseUnsigned reads back.
std::string hex(unsigned long v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%lX", v);
  return buf;
}

// An unnamed status is written as its 32-bit pattern in hex, which parseStatus's hex branch turns
// back into the same negative value.
std::string statusValue(ViStatus s) {
  const std::string_view name = statusName(s);
  return name.empty() ? hex(static_cast<ViUInt32>(s)) : std::string(name);
}

// The keys of one section, each to be taken once; what is left over is
// unknown.
class SectionKeys {
 public:
  // Keys are stored lowercased, so "Name" and "NAME" in one section count as a repeat. order_
  // keeps the spellings in file order for rest().
  SectionKeys(const ini::IniText& file, const std::string& section)
      : section_(section) {
    for (const std::string& tag : file.tagNames(section)) {
      const std::string key = util::toLowerUtf8(tag);
      if (values_.count(key))
        throw Bad{where(tag) + ": the key is given twice"};
      std::string value;
      file.getRawString(section, tag, value, kValueLimit);
      values_[key] = {tag, value};
      order_.push_back(tag);
    }
  }

  // key must already be lowercase. A taken key is erased, so a second take of it returns nullopt.
  // A miss leaves taken_ unchanged.
  std::optional<std::string> take(const std::string& key) {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    // Remembered so that the parse helpers can name the offending key through where().
    taken_ = it->second.first;
    std::string value = it->second.second;
    values_.erase(it);
    return value;
  }
  // The key as written, of the value last taken (for messages).
  std::string where() const { return where(taken_); }
  std::string where(const std::string& tag) const {
    return "[" + section_ + "] " + tag;
  }
  // The keys not taken yet, as written and in file order.
  std::vector<std::string> rest() const {
    // Each tag is looked up by its lowercased form, since values_ is keyed that way.
    std::vector<std::string> tags;
    for (const std::string& tag : order_)
      if (values_.count(util::toLowerUtf8(tag))) tags.push_back(tag);
    return tags;
  }
  // When several keys are left, the message names the one first in lowercase map order, not file
  // order.
  void checkAllTaken() const {
    if (!values_.empty())
      throw Bad{where(values_.begin()->second.first) + ": unknown key"};
  }

 private:
  std::string section_;
  // Lowercased key -> (key as written, raw value).
  std::map<std::string, std::pair<std::string, std::string>> values_;
  std::vector<std::string> order_;
  std::string taken_;
};

// The error names the last taken key, so callers take the key before converting its value.
ViUInt16 number16(SectionKeys& keys, const std::string& value) {
  const auto n = parseUnsigned(value, 0xFFFF);
  if (!n)
    throw Bad{keys.where() + ": \"" + value +
              "\" is no number from 0 to 0xFFFF"};
  return ViUInt16(*n);
}

// The items of a list "a, b; c, d" as their trimmed fields.
std::vector<std::vector<std::string>> listItems(std::string_view list) {
  // Splits on ';' and then on ','. Empty text still yields one item with one empty field, so an
  // empty list fails every field-count check. "1, 0x10, 3, 1; 2, 5, 0, 0" gives two items of four
  // fields.
  std::vector<std::vector<std::string>> items;
  while (true) {
    const std::size_t end = list.find(';');
    std::string_view item = list.substr(0, end);
    std::vector<std::string> fields;
    while (true) {
      const std::size_t comma = item.find(',');
      fields.push_back(trim(item.substr(0, comma)));
      if (comma == std::string_view::npos) break;
      item.remove_prefix(comma + 1);
    }
    items.push_back(std::move(fields));
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return items;
}

// A number of a memory-fault item, named for the message.
unsigned long faultField(SectionKeys& keys, const std::string& text,
                         const char* what, unsigned long min,
                         unsigned long max) {
  // Values above max fail inside parseUnsigned; only the lower bound is checked here.
  const auto n = parseUnsigned(text, max);
  if (!n || *n < min)
    throw Bad{keys.where() + ": \"" + text + "\" is no " + what};
  return *n;
}

// Each item is channel (1..kMemoryChannels), 32-bit word address, bit 0..15, and value 0 or 1. The
// result replaces any earlier list.
std::vector<StuckBit> stuckBits(SectionKeys& keys, const std::string& value) {
  std::vector<StuckBit> out;
  for (const auto& f : listItems(value)) {
    if (f.size() != 4)
      throw Bad{keys.where() + ": \"" + value +
                "\" is no list of \"channel, address, bit, 0 or 1\""};
    StuckBit b;
    b.channel = int(faultField(keys, f[0], "channel (1 or 2)", 1,
                               kMemoryChannels));
    b.address = ViUInt32(faultField(keys, f[1], "word address", 0,
                                    0xFFFFFFFFul));
    b.bit = int(faultField(keys, f[2], "bit number (0 to 15)", 0, 15));
    b.value = faultField(keys, f[3], "bit value (0 or 1)", 0, 1) != 0;
    out.push_back(b);
  }
  return out;
}

// Each item is a channel and two 32-bit word addresses.
std::vector<MemoryAlias> aliases(SectionKeys& keys, const std::string& value) {
  std::vector<MemoryAlias> out;
  for (const auto& f : listItems(value)) {
    if (f.size() != 3)
      throw Bad{keys.where() + ": \"" + value +
                "\" is no list of \"channel, address, address\""};
    MemoryAlias a;
    a.channel = int(faultField(keys, f[0], "channel (1 or 2)", 1,
                               kMemoryChannels));
    a.first = ViUInt32(faultField(keys, f[1], "word address", 0, 0xFFFFFFFFul));
    a.second =
        ViUInt32(faultField(keys, f[2], "word address", 0, 0xFFFFFFFFul));
    out.push_back(a);
  }
  return out;
}

bool flag(SectionKeys& keys, const std::string& value) {
  const auto b = parseBool(value);
  if (!b) throw Bad{keys.where() + ": \"" + value + "\" is no yes or no"};
  return *b;
}

ViStatus status(SectionKeys& keys, const std::string& value) {
  const auto s = parseStatus(value);
  if (!s) throw Bad{keys.where() + ": \"" + value + "\" is no status"};
  return *s;
}

// Six comma-separated finite numbers: the module's temperatures.
std::array<double, 6> temperatures(SectionKeys& keys, const std::string& value) {
  // Stops at the first item that is empty, partly parsed, infinite or NaN, or beyond the sixth.
  // The final check also rejects fewer than six. "20, 21, 22, 23, 24, 25" fills all six; a seventh
  // item fails.
  std::array<double, 6> t{};
  std::size_t given = 0;
  std::string_view rest = value;
  bool ok = true;
  while (ok) {
    const std::size_t comma = rest.find(',');
    const std::string item = trim(rest.substr(0, comma));
    char* end = nullptr;
    const double v = std::strtod(item.c_str(), &end);
    ok = !item.empty() && end == item.c_str() + item.size() &&
         std::isfinite(v) && given < t.size();
    if (ok) t[given++] = v;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (!ok || given != t.size())
    throw Bad{keys.where() + ": \"" + value +
              "\" is no list of six temperatures"};
  return t;
}

// %.17g gives enough digits for strtod to rebuild the same doubles, and the ", " joins match the
// reader's split.
std::string temperaturesText(const std::array<double, 6>& t) {
  std::string text;
  for (const double v : t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    text += (text.empty() ? "" : ", ") + std::string(buf);
  }
  return text;
}

// SessionBase must be nonzero, while ModuleSessionBase may be zero; both take the full 32-bit
// range. Any other key in [Stand] is unknown.
void readStandSection(SectionKeys& keys, Stand& stand) {
  if (const auto v = keys.take("sessionbase")) {
    const auto n = parseUnsigned(*v, 0xFFFFFFFFul);
    if (!n || *n == 0)
      throw Bad{keys.where() + ": \"" + *v + "\" is no session number"};
    stand.sessionBase = ViSession(*n);
  }
  if (const auto v = keys.take("modulesessionbase")) {
    const auto n = parseUnsigned(*v, 0xFFFFFFFFul);
    if (!n) throw Bad{keys.where() + ": \"" + *v + "\" is no session number"};
    stand.moduleSessionBase = ViSession(*n);
  }
  keys.checkAllTaken();
}

// Runs after the PositionN keys are taken, so rest() holds only keys still to be read. The dot in
// the prefix keeps "position1." from matching "position10.x".
void readModuleKeys(SectionKeys& keys, Resource& r, int number) {
  Position& p = r.position(number);
  const std::string prefix = "position" + std::to_string(number) + ".";
  std::vector<std::string> moduleKeys;
  for (const std::string& tag : keys.rest()) {
    const std::string key = util::toLowerUtf8(tag);
    if (key.rfind(prefix, 0) == 0) moduleKeys.push_back(key);
  }
  if (moduleKeys.empty()) return;
  // The first key is taken only so that the message names it.
  if (!p.present || p.type != kKivoType) {
    keys.take(moduleKeys.front());
    throw Bad{keys.where() + ": module data needs a КИВО module (type 0x39) "
                             "at that position"};
  }
  // Register addresses are compared as numbers, not as written text.
  std::set<unsigned long> registersGiven;
  for (const std::string& key : moduleKeys) {
    const std::string field = key.substr(prefix.size());
    // Cannot miss, since the key came from rest() and is taken once.
    const std::string value = *keys.take(key);
    if (field == "id") {
      p.module.id = value;
    } else if (field == "revision") {
      p.module.revision = value;
    } else if (field == "selftest") {
      p.module.selfTestStatus = status(keys, value);
    } else if (field == "selftestreport") {
      p.module.selfTestReport = value;
    } else if (field == "wiring") {
      // Accepts 0 to kWiringSets.
      const auto n = parseUnsigned(value, kWiringSets);
      if (!n)
        throw Bad{keys.where() + ": \"" + value +
                  "\" is no cable set (0 to 3)"};
      p.module.wiring = int(*n);
    } else if (field == "stuckbit") {
      p.module.stuckBits = stuckBits(keys, value);
    } else if (field == "alias") {
      p.module.aliases = aliases(keys, value);
    } else if (field == "rpzusize") {
      // Capped at 0x7FFFFFFF so the value fits the signed ViInt32.
      const auto n = parseUnsigned(value, 0x7FFFFFFF);
      if (!n)
        throw Bad{keys.where() + ": \"" + value + "\" is no size in bytes"};
      p.module.rpzuSize = ViInt32(*n);
    } else if (field == "seed" || field == "noise" || field == "acquisition" ||
               field == "sourceclock") {
      try {
        // Exceptions from the unit and source parsers gain the key's location here.
        readUnitKey(field, value, p.module.unit);
      } catch (const std::invalid_argument& e) {
        throw Bad{keys.where() + ": " + e.what()};
      }
    } else if (field == "source1" || field == "source2" ||
               field == "sourceext") {
      // Source1, Source2 and SourceExt map to indices 0, 1 and 2, the same order as kSourceKeys in
      // standText.
      const std::size_t input =
          field == "source1" ? 0 : field == "source2" ? 1 : 2;
      try {
        p.module.sources[input] = readSource(value);
      } catch (const std::invalid_argument& e) {
        throw Bad{keys.where() + ": " + e.what()};
      }
    } else if (field == "temperatures") {
      p.module.temperatures = temperatures(keys, value);
    } else if (field == "depth") {
      // 1000 fails because 1000 % 16 is 8, while 1024 passes if kMaxDepth allows it.
      const auto n = parseUnsigned(value, kMaxDepth);
      if (!n || *n < 16 || *n % 16 != 0)
        throw Bad{keys.where() + ": \"" + value +
                  "\" is no depth (a multiple of 16 from 16 to " +
                  std::to_string(kMaxDepth) + " samples)"};
      p.module.depth = int(*n);
    } else if (field.rfind("reg", 0) == 0) {
      // The suffix after "reg" is the address in decimal or hex, so "reg10" and "reg0xa" both give
      // 10, while "regx" is an unknown key.
      const auto address = parseUnsigned(field.substr(3), 0xFFFF);
      if (!address) throw Bad{keys.where() + ": unknown key"};
      // Reg10 and Reg0xA name one register: given twice is a fault of the
      // file, as any repeated key is.
      if (!registersGiven.insert(*address).second)
        throw Bad{keys.where() + ": the register is given twice"};
      p.module.registers[ViUInt16(*address)] = number16(keys, value);
    } else {
      throw Bad{keys.where() + ": unknown key"};
    }
  }
}

void readResourceSection(SectionKeys& keys, const std::string& section,
                         Stand& stand) {
  // Checked before the descriptor so that a repeat is reported as such.
  if (stand.resourceIndex(section) >= 0)
    throw Bad{"[" + section + "]: the resource is given twice"};
  if (!parseDescriptor(section))
    throw Bad{"[" + section +
              "]: unknown section (resources are named by their descriptor, "
              "like VXI0::1::INSTR)"};
  Resource& r = stand.addResource(section);

  // Carrier is read first: it presets ManfId and ModelCode, which explicit keys below may
  // override, and position keys are allowed only on carriers.
  if (const auto v = keys.take("carrier")) r.carrier = flag(keys, *v);
  if (r.carrier) {
    r.manfId = kMakerId;
    r.modelCode = kCarrierModelCode;
  }
  if (const auto v = keys.take("interface")) {
    const auto type = parseInterface(*v);
    if (!type) throw Bad{keys.where() + ": \"" + *v + "\" is no interface"};
    r.interfaceType = *type;
  }
  if (const auto v = keys.take("manfid")) r.manfId = number16(keys, *v);
  if (const auto v = keys.take("modelcode")) r.modelCode = number16(keys, *v);
  if (const auto v = keys.take("openfails")) r.openFails = flag(keys, *v);
  if (const auto v = keys.take("lockgranted")) r.lockGranted = flag(keys, *v);
  if (const auto v = keys.take("identity")) r.identity = *v;
  if (const auto v = keys.take("revision")) r.revision = *v;
  if (const auto v = keys.take("name")) r.name = *v;

  for (int n = 1; n <= kPositionCount; ++n) {
    const auto v = keys.take("position" + std::to_string(n));
    if (v && !r.carrier)
      throw Bad{keys.where() + ": positions belong to carriers (Carrier = yes)"};
    // "empty" in any case leaves the position free; any other value is a module type from 0 to
    // 0xFFFF.
    if (v && util::toLowerUtf8(*v) != "empty") r.putModule(n, number16(keys, *v));
  }
  // Modules must be placed first, because module keys are checked against the position's presence
  // and type.
  for (int n = 1; n <= kPositionCount; ++n) readModuleKeys(keys, r, n);
  keys.checkAllTaken();
}

// Each key names an operation as written, and its value is "call, status" items separated by ';'.
// For "1, -5; *, 0x10", the first failure is on call 1 and status 0x10 on every call. Every key is
// taken, so nothing is left to check.
void readFaultSection(const ini::IniText& file, const std::string& section,
                      Stand& stand) {
  SectionKeys keys(file, section);
  for (const std::string& tag : keys.rest()) {
    const std::string value = *keys.take(util::toLowerUtf8(tag));
    std::string_view list = value;
    while (true) {
      const std::size_t end = list.find(';');
      const std::string item = trim(list.substr(0, end));
      // The split is at the first comma, so any further comma stays in the status text and fails
      // there. An empty value has no comma and is refused.
      const std::size_t comma = item.find(',');
      if (comma == std::string::npos)
        throw Bad{keys.where() + ": \"" + item + "\" is no \"call, status\""};
      const std::string call = trim(std::string_view(item).substr(0, comma));
      unsigned number = kEveryCall;
      if (call != "*") {
        const auto n = parseUnsigned(call, 0xFFFFFFFFul);
        if (!n || *n == 0)
          throw Bad{keys.where() + ": \"" + call +
                    "\" is no call number (1, 2, ... or *)"};
        number = unsigned(*n);
      }
      const ViStatus s =
          status(keys, trim(std::string_view(item).substr(comma + 1)));
      stand.failOn(tag, number, s);
      if (end == std::string_view::npos) break;
      list.remove_prefix(end + 1);
    }
  }
}

Stand readStand(const ini::IniText& file) {
  Stand stand;
  std::set<std::string> seen;
  for (const std::string& section : file.sectionNames()) {
    const std::string key = util::toLowerUtf8(section);
    // Section names are compared lowercased, so [Stand] and [stand] are a repeat.
    if (!seen.insert(key).second)
      throw Bad{"[" + section + "]: the section is given twice"};
    if (key == "stand") {
      SectionKeys keys(file, section);
      readStandSection(keys, stand);
    } else if (key == "faults") {
      readFaultSection(file, section, stand);
    } else {
      SectionKeys keys(file, section);
      readResourceSection(keys, section, stand);
    }
  }
  return stand;
}

// ---- Writing ----------------------------------------------------------------

class Writer {
 public:
  // After the first failure, further puts do nothing, so error() keeps the first offending value.
  // A value with outer spaces or tabs is refused, because the reader would trim it.
  void put(const std::string& section, const std::string& tag,
           const std::string& value) {
    if (!error_.empty()) return;
    if (trim(value) != value || !file_.putString(section, tag, value))
      error_ = "[" + section + "] " + tag + ": \"" + value +
               "\" cannot be written so that it reads back the same";
  }
  const std::string& error() const { return error_; }
  std::string text() const { return file_.toString(); }

 private:
  ini::IniText file_;
  std::string error_;
};

}  // namespace

// error may be null. Ini syntax errors, Bad and other std::exception all end in nullopt with their
// text.
std::optional<Stand> readStandText(std::string_view cp1251,
                                   std::string* error) {
  ini::IniText file;
  if (file.readFromString(cp1251) != ini::kOk) {
    if (error) *error = file.lastError();
    return std::nullopt;
  }
  try {
    return readStand(file);
  } catch (const Bad& bad) {
    if (error) *error = bad.text;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
  }
  return std::nullopt;
}

std::optional<Stand> readStandFile(const std::filesystem::path& path,
                                   std::string* error) {
  const auto bytes = util::readFile(path);
  if (!bytes) {
    if (error) *error = "cannot read the file";
    return std::nullopt;
  }
  auto stand = readStandText(*bytes, error);
  // stateFile is set only for a stand that was read.
  if (stand) stand->stateFile = stateFileOf(path);
  return stand;
}

// Never fails: on any error it prints the reason to stderr and returns a default Stand.
Stand loadStandFile(const std::filesystem::path& path) {
  std::string error;
  if (auto stand = readStandFile(path, &error)) return std::move(*stand);
  std::cerr << "kivo_sim: stand file " << path.string() << ": " << error
            << "; the stand is empty\n";
  return Stand{};
}

// Keys within a section may come in any order, since the reader takes them by name. ManfId and
// ModelCode are always written, so they override the presets that Carrier = yes sets on reading.
std::optional<std::string> standText(const Stand& stand, std::string* error) {
  Writer w;
  w.put("Stand", "SessionBase", std::to_string(stand.sessionBase));
  if (stand.moduleSessionBase)
    w.put("Stand", "ModuleSessionBase", std::to_string(stand.moduleSessionBase));

  for (const Resource& r : stand.resources) {
    const std::string& s = r.descriptor;
    w.put(s, "Interface", interfaceName(r.interfaceType));
    w.put(s, "ManfId", hex(r.manfId));
    w.put(s, "ModelCode", hex(r.modelCode));
    if (r.openFails) w.put(s, "OpenFails", "yes");
    if (!r.lockGranted) w.put(s, "LockGranted", "no");
    if (r.identity) w.put(s, "Identity", *r.identity);
    if (r.revision != Resource{}.revision) w.put(s, "Revision", r.revision);
    if (!r.name.empty()) w.put(s, "Name", r.name);
    if (!r.carrier) continue;
    w.put(s, "Carrier", "yes");
    for (int n = 1; n <= kPositionCount; ++n) {
      const Position& p = r.position(n);
      if (!p.present) continue;
      const std::string key = "Position" + std::to_string(n);
      // The position type in hex, which number16 accepts on reading.
      w.put(s, key, hex(p.type));
      if (p.type != kKivoType) continue;
      const Module& m = p.module;
      w.put(s, key + ".Id", m.id);
      w.put(s, key + ".Revision", m.revision);
      if (m.selfTestStatus != VI_SUCCESS)
        w.put(s, key + ".SelfTest", statusValue(m.selfTestStatus));
      if (!m.selfTestReport.empty())
        w.put(s, key + ".SelfTestReport", m.selfTestReport);
      // Register addresses are written in decimal after "Reg", which the reader's suffix parse
      // accepts.
      for (const auto& [address, value] : m.registers)
        w.put(s, key + ".Reg" + std::to_string(address), hex(value));
      if (m.wiring != kWiringNone)
        w.put(s, key + ".Wiring", std::to_string(m.wiring));
      // Items are joined with "; " and fields with ", ", the separators listItems splits on.
      std::string list;
      for (const StuckBit& b : m.stuckBits)
        list += (list.empty() ? "" : "; ") + std::to_string(b.channel) + ", " +
                hex(b.address) + ", " + std::to_string(b.bit) + ", " +
                (b.value ? "1" : "0");
      if (!list.empty()) w.put(s, key + ".StuckBit", list);
      list.clear();
      for (const MemoryAlias& a : m.aliases)
        list += (list.empty() ? "" : "; ") + std::to_string(a.channel) + ", " +
                hex(a.first) + ", " + hex(a.second);
      if (!list.empty()) w.put(s, key + ".Alias", list);
      if (m.rpzuSize != kRpzuSize)
        w.put(s, key + ".RpzuSize", std::to_string(m.rpzuSize));
      // The reader accepts only Seed, Noise, Acquisition and SourceClock as unit fields, so each
      // tag here has to be one of these to read back.
      for (const auto& [tag, text] : unitKeys(m.unit))
        w.put(s, key + "." + tag, text);
      static const char* const kSourceKeys[kSourceInputs] = {
          ".Source1", ".Source2", ".SourceExt"};
      for (std::size_t i = 0; i < m.sources.size(); ++i)
        if (m.sources[i] != Source{})
          w.put(s, key + kSourceKeys[i], sourceText(m.sources[i]));
      if (m.depth != kDefaultDepth)
        w.put(s, key + ".Depth", std::to_string(m.depth));
      if (m.temperatures != Module{}.temperatures)
        w.put(s, key + ".Temperatures", temperaturesText(m.temperatures));
    }
  }

  // Faults are grouped by operation in order of first appearance, each keeping stand order.
  // (Open,1,a), (Read,*,b), (Open,2,c) give Open = "1, a; 2, c" and Read = "*, b".
  std::map<std::string, std::string> faults;  // operation -> list
  std::vector<std::string> order;
  for (const Fault& f : stand.faults) {
    std::string& list = faults[f.operation];
    if (list.empty()) order.push_back(f.operation);
    else list += "; ";
    list += (f.call == kEveryCall ? std::string("*") : std::to_string(f.call)) +
            ", " + statusValue(f.status);
  }
  for (const std::string& op : order) w.put("Faults", op, faults[op]);

  // Any put failure discards the whole text.
  if (!w.error().empty()) {
    if (error) *error = w.error();
    return std::nullopt;
  }
  return w.text();
}

bool writeStandFile(const Stand& stand, const std::filesystem::path& path,
                    std::string* error) {
  const auto text = standText(stand, error);
  // Nothing is written when the text cannot be built.
  return text && util::writeFileAtomic(path, *text, error);
}

// ---- State files ------------------------------------------------------------

namespace {

// Two hex digits for each byte of kRpzuSize.
constexpr std::size_t kHexDigits = 2 * kRpzuSize;

std::string positionKey(int position) {
  return "Position" + std::to_string(position);
}

// The file's ini text: empty when it does not exist; false when it exists
// but cannot be read as ini.
bool readStateText(const std::filesystem::path& file, ini::IniText& text,
                   std::string* error) {
  // A file that surely does not exist reads as empty. If exists() itself fails, reading is tried
  // and reports the failure.
  std::error_code ec;
  if (!std::filesystem::exists(file, ec) && !ec) return true;
  const auto bytes = util::readFile(file);
  if (!bytes) {
    if (error) *error = "cannot read the file";
    return false;
  }
  if (text.readFromString(*bytes) != ini::kOk) {
    if (error) *error = text.lastError();
    return false;
  }
  return true;
}

// Either letter case is accepted; -1 marks a non-hex character.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Appends to the full name with no separator, so "bench.ini" gives "bench.ini.nvm".
std::filesystem::path stateFileOf(const std::filesystem::path& standFile) {
  std::filesystem::path p = standFile;
  p += ".nvm";
  return p;
}

// out is cleared first. A missing file or key returns true with out empty. false means the file or
// this entry is unreadable, with the reason in *error.
bool readStateEntry(const std::filesystem::path& file,
                    std::string_view descriptor, int position,
                    std::optional<RpzuImage>& out, std::string* error) {
  out.reset();
  ini::IniText text;
  if (!readStateText(file, text, error)) return false;
  std::string hexText;
  if (text.getRawString(descriptor, positionKey(position), hexText,
                        kHexDigits + 2) != 1)
    return true;
  const std::string where =
      "[" + std::string(descriptor) + "] " + positionKey(position);
  // The value must be exactly kHexDigits characters long, and each pair makes one byte: "0A" gives
  // 0*16+10 = 10.
  if (hexText.size() != kHexDigits) {
    if (error) *error = where + ": not " + std::to_string(kHexDigits) + " hex digits";
    return false;
  }
  RpzuImage image;
  for (std::size_t i = 0; i < image.bytes.size(); ++i) {
    const int hi = hexValue(hexText[2 * i]), lo = hexValue(hexText[2 * i + 1]);
    if (hi < 0 || lo < 0) {
      if (error) *error = where + ": not " + std::to_string(kHexDigits) + " hex digits";
      return false;
    }
    image.bytes[i] = std::uint8_t(hi * 16 + lo);
  }
  out = image;
  return true;
}

bool writeStateEntry(const std::filesystem::path& file,
                     std::string_view descriptor, int position,
                     const RpzuImage& image, std::string* error) {
  // What cannot be read is never overwritten, the module's entry included.
  std::optional<RpzuImage> old;
  // Only validates; the old image itself is not used.
  if (!readStateEntry(file, descriptor, position, old, error)) return false;
  ini::IniText text;
  // The whole file is read again so that every other section and key is kept when this one entry
  // is replaced.
  if (!readStateText(file, text, error)) return false;
  static const char digits[] = "0123456789ABCDEF";
  std::string hexText;
  hexText.reserve(kHexDigits);
  for (std::uint8_t b : image.bytes) {
    // High nibble first in uppercase, so byte 0xA7 gives "A7", which readStateEntry decodes back.
    hexText += digits[b >> 4];
    hexText += digits[b & 0xF];
  }
  if (!text.putString(descriptor, positionKey(position), hexText)) {
    if (error) *error = "[" + std::string(descriptor) + "] cannot be written";
    return false;
  }
  return util::writeFileAtomic(file, text.toString(), error);
}

}  // namespace sim
