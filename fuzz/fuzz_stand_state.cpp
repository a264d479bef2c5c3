// Fuzz target: state files, the modules' non-volatile memory of a stand
// (<stand file>.nvm, kivo_stand.nvm; format at the bottom of
// sim/stand_file.h), read by readStateEntry and Stand::nvm and updated by
// writeStateEntry. They only read from disk, so each input is a file in a
// scratch folder.
//
// The entries looked up: those of the first sections of the file, and of
// the default stand's carrier, at positions 1 to 4. Checked:
//   - a file that is no ini text reads as unreadable for every entry;
//   - an entry that reads is the 944 bytes its 1888 hex digits spell; one
//     that reads as absent is not in the file; a refusal says why;
//   - Stand::nvm gives what the entry holds, nominalRpzu() for none, and
//     nothing when the entry cannot be read;
//   - writing an entry of a file that cannot be read, or whose entry is
//     malformed, fails and leaves the file byte for byte; otherwise the
//     written entry reads back and every other entry keeps its value.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "ini/ini.h"
#include "sim/resource_name.h"
#include "sim/stand.h"
#include "sim/stand_file.h"
#include "util/text.h"

namespace {

constexpr std::size_t kSectionsLooked = 3;
constexpr std::size_t kAll = 1 << 20;  // a buffer that truncates nothing here

std::string positionKey(int position) { return "Position" + std::to_string(position); }

std::string hexOf(const sim::RpzuImage& image) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  for (std::uint8_t b : image.bytes) {
    s += digits[b >> 4];
    s += digits[b & 0xF];
  }
  return s;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'f') c = char(c - 32);
  return s;
}

struct Entry {
  bool ok = false;
  std::optional<sim::RpzuImage> image;
  std::string error;
};

Entry readEntry(const std::filesystem::path& file, const std::string& descriptor, int position) {
  Entry e;
  e.ok = sim::readStateEntry(file, descriptor, position, e.image, &e.error);
  return e;
}

// Every section name and tag of the text with its raw value, as lookups find
// them (the first section of a name, the first item of a tag).
std::vector<std::array<std::string, 3>> entriesOf(const ini::IniText& text) {
  std::vector<std::array<std::string, 3>> out;
  for (const std::string& section : text.sectionNames())
    for (const std::string& tag : text.tagNames(section)) {
      std::string value;
      text.getRawString(section, tag, value, kAll);
      out.push_back({section, tag, value});
    }
  return out;
}

void checkWrite(const std::string& bytes, const ini::IniText& text, bool textOk,
                const std::string& descriptor, int position, const Entry& before) {
  const std::filesystem::path copy = fuzz::scratchDir() / "written.nvm";
  fuzz::writeBytes(copy, bytes);
  sim::RpzuImage image = before.image.value_or(sim::nominalRpzu());
  image.bytes[std::size_t(position) * 7 % image.bytes.size()] ^= 0x5A;
  std::string error;
  const bool written = sim::writeStateEntry(copy, descriptor, position, image, &error);
  if (!before.ok) {
    FUZZ_CHECK(!written, "a file that cannot be read was written");
    FUZZ_CHECK(fuzz::readBytes(copy) == bytes, "a refused write changed the file");
    return;
  }
  FUZZ_CHECK(textOk);
  FUZZ_CHECK(written, error);
  const Entry after = readEntry(copy, descriptor, position);
  FUZZ_CHECK(after.ok && after.image && *after.image == image, after.error);

  ini::IniText now;
  FUZZ_CHECK(now.readFromFile(copy) == ini::kOk, now.lastError());
  const std::string sectionKey = util::toLowerUtf8(descriptor);
  const std::string tagKey = util::toLowerUtf8(positionKey(position));
  for (const auto& [section, tag, value] : entriesOf(text)) {
    if (util::toLowerUtf8(section) == sectionKey && util::toLowerUtf8(tag) == tagKey) continue;
    std::string kept;
    FUZZ_CHECK(now.getRawString(section, tag, kept, kAll) == 1, "[" + section + "] " + tag + " was lost");
    FUZZ_CHECK(kept == value, "[" + section + "] " + tag + ": " + value + " became " + kept);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file = fuzz::scratchDir() / "stand.ini.nvm";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzz::writeBytes(file, bytes);

  ini::IniText text;
  const bool textOk = text.readFromString(bytes) == ini::kOk;
  std::vector<std::string> descriptors;
  for (const std::string& s : text.sectionNames())
    if (descriptors.size() < kSectionsLooked) descriptors.push_back(s);
  descriptors.push_back("VXI0::1::INSTR");

  bool wroteOne = false;
  for (const std::string& descriptor : descriptors) {
    for (int position = 1; position <= sim::kPositionCount; ++position) {
      const Entry e = readEntry(file, descriptor, position);
      if (!textOk) FUZZ_CHECK(!e.ok, "a file that is no ini text was read");
      if (!e.ok) {
        FUZZ_CHECK(!e.error.empty());
      } else {
        std::string raw;
        const int found = text.getRawString(descriptor, positionKey(position), raw, kAll);
        if (e.image)
          FUZZ_CHECK(found == 1 && upper(raw) == hexOf(*e.image), raw);
        else
          FUZZ_CHECK(found == 0, raw);
      }

      // One descriptor's modules: a stand's module at that position sees
      // the same, and the entry is written, each time into a copy of the file.
      const bool valid = sim::parseDescriptor(descriptor).has_value();
      if (valid && !wroteOne) {
        sim::Stand stand;
        stand.addCarrier(descriptor).putModule(position);
        stand.stateFile = file;
        const auto nvm = stand.nvm(0, position);
        if (!e.ok)
          FUZZ_CHECK(!nvm);
        else
          FUZZ_CHECK(nvm && *nvm == e.image.value_or(sim::nominalRpzu()));
        checkWrite(bytes, text, textOk, descriptor, position, e);
      }
    }
    if (sim::parseDescriptor(descriptor)) wroteOne = true;
  }
  return 0;
}
