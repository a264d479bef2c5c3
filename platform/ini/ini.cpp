/*
 * Parses cp1251 ini text into an ordered list of sections and writes it back. Each section holds
 * ordered items, keeping names as written plus a lowercased key used for matching. readFromString
 * converts the bytes to UTF-8 and walks the text line by line; it stops at the first bad line
 * through fail(), which empties the content and records the message. Lookups take the first match
 * by key through firstSection and findItem. putString uses the same search, so it updates the item
 * that a read would return. toString converts back to cp1251, and writeToFile stores that text.
 */
#include "ini/ini.h"

#include <charconv>
#include <limits>

#include "util/files.h"
#include "util/text.h"

namespace ini {

namespace {

// Blanks around names and values. A stray CR (a file with CR CR LF line
// ends) counts as a blank too.
constexpr std::string_view kBlanks = " \t\r";

// Returns an empty view when s is all blanks. Otherwise b and e are the first and last non-blank
// positions, so "  a b \t" gives "a b".
std::string_view trim(std::string_view s) {
  const std::size_t b = s.find_first_not_of(kBlanks);
  if (b == std::string_view::npos) return {};
  const std::size_t e = s.find_last_not_of(kBlanks);
  return s.substr(b, e - b + 1);
}

// Trimmed and lowercased, the same form stored in Section::key and Item::key, so "  Port " matches
// a stored "PORT".
std::string keyOf(std::string_view name) {
  return util::toLowerUtf8(trim(name));
}

bool isComment(std::string_view trimmedLine) {
  return !trimmedLine.empty() &&
         (trimmedLine.front() == ';' || trimmedLine.front() == '#');
}

// Lets putString refuse text that would split into extra lines when read back.
bool hasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

// A decimal int: optional sign, digits, nothing else.
bool parseInt(std::string_view s, int& out) {
  // from_chars accepts a leading '-' but not '+', so the '+' is dropped here. "+-5" is refused so
  // that it is not read as -5.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return false;
  }
  if (s.empty()) return false;
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // An out-of-range value sets ec, and trailing text such as "12x" leaves end short; both are
  // refused and out is left unchanged.
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  out = v;
  return true;
}

}  // namespace

// Clears the sections so a failed read leaves the object empty, and returns the code so a caller
// can fail in one statement.
int IniText::fail(int code, std::string text) {
  sections_.clear();
  lastError_ = std::move(text);
  return code;
}

void IniText::clear() {
  sections_.clear();
  lastError_.clear();
}

int IniText::readFromFile(const std::filesystem::path& path) {
  const auto bytes = util::readFile(path);
  if (!bytes) return fail(kErrFile, "cannot read " + path.string());
  return readFromString(*bytes);
}

int IniText::readFromString(std::string_view cp1251Bytes) {
  // Clearing first makes a successful read replace the content rather than append to it.
  sections_.clear();
  lastError_.clear();
  const std::string text = util::cp1251ToUtf8(cp1251Bytes);
  std::string_view rest = text;
  std::size_t lineNo = 0;
  while (!rest.empty()) {
    ++lineNo;
    const std::size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    // The last line may have no '\n'; the whole rest is then consumed, which ends the loop.
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim(line);
    // lineNo counts from 1 and includes skipped lines, so a message points at the physical line.
    const std::string where = "line " + std::to_string(lineNo) + ": ";

    if (line.empty() || isComment(line)) continue;
    if (line.front() == '[') {
      // The name ends at the first ']'. "[a]b]" therefore yields "a" and then fails on the text
      // "b]" that follows it.
      const std::size_t close = line.find(']');
      if (close == std::string_view::npos)
        return fail(kErrSyntax, where + "no ']' after the section name");
      const std::string_view name = trim(line.substr(1, close - 1));
      if (name.empty()) return fail(kErrSyntax, where + "empty section name");
      const std::string_view after = trim(line.substr(close + 1));
      // Only a comment may follow the header, so "[Main] ; note" is accepted.
      if (!after.empty() && !isComment(after))
        return fail(kErrSyntax, where + "text after the section name");
      sections_.push_back({std::string(name), util::toLowerUtf8(name), {}});
      continue;
    }
    // The first '=' splits the line, so "a=b=c" gives tag "a" and value "b=c".
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
      return fail(kErrSyntax, where + "neither a section nor 'tag = value'");
    const std::string_view tag = trim(line.substr(0, eq));
    if (tag.empty()) return fail(kErrSyntax, where + "empty tag");
    if (sections_.empty())
      return fail(kErrSyntax, where + "item before the first section");
    sections_.back().items.push_back({std::string(tag), util::toLowerUtf8(tag),
                                      std::string(trim(line.substr(eq + 1)))});
  }
  return kOk;
}

namespace {

// The first section named name; const or not, as sections is.
template <class Sections>
auto* firstSection(Sections& sections, std::string_view name) {
  const std::string key = keyOf(name);
  // The pointer type follows the constness of sections, so one search serves both the const
  // findSection and the mutating putString.
  decltype(&sections.front()) found = nullptr;
  for (auto& s : sections) {
    if (s.key == key) {
      found = &s;
      break;
    }
  }
  return found;
}

}  // namespace

const IniText::Section* IniText::findSection(std::string_view name) const {
  return firstSection(sections_, name);
}

const IniText::Item* IniText::findItem(std::string_view section,
                                       std::string_view tag) const {
  const Section* s = findSection(section);
  if (!s) return nullptr;
  const std::string key = keyOf(tag);
  for (const Item& item : s->items)
    if (item.key == key) return &item;
  return nullptr;
}

int IniText::getInt(std::string_view section, std::string_view tag,
                    int& out) const {
  const Item* item = findItem(section, tag);
  // An empty value counts as absent (0) rather than as a bad integer.
  if (!item || item->value.empty()) return 0;
  return parseInt(trim(item->value), out) ? 1 : kErrNotInteger;
}

int IniText::getRawString(std::string_view section, std::string_view tag,
                          std::string& out, std::size_t bufferSize) const {
  out.clear();
  const Item* item = findItem(section, tag);
  if (!item) return 0;
  // bufferSize counts a terminator, so 0 or 1 leaves out empty; otherwise utf8Truncate cuts the
  // value to bufferSize - 1.
  if (bufferSize > 1) out = util::utf8Truncate(item->value, bufferSize - 1);
  return 1;
}

bool IniText::hasSection(std::string_view section) const {
  return findSection(section) != nullptr;
}

std::vector<std::string> IniText::sectionNames() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const Section& s : sections_) names.push_back(s.name);
  return names;
}

std::vector<std::string> IniText::tagNames(std::string_view section) const {
  std::vector<std::string> tags;
  if (const Section* s = findSection(section))
    for (const Item& item : s->items) tags.push_back(item.tag);
  return tags;
}

bool IniText::putString(std::string_view section, std::string_view tag,
                        std::string_view value) {
  // Trimmed first, as reading would trim them, so the checks below apply to exactly what would be
  // stored.
  section = trim(section);
  tag = trim(tag);
  value = trim(value);
  // A ']' inside the name would end the section name early on reading.
  if (section.empty() || hasLineBreak(section) ||
      section.find(']') != std::string_view::npos)
    return false;
  // A tag with '=' would split at a different place. A tag starting with '[', ';' or '#' would
  // read back as a section or a comment.
  if (tag.empty() || hasLineBreak(tag) ||
      tag.find('=') != std::string_view::npos || tag.front() == '[' ||
      isComment(tag))
    return false;
  if (hasLineBreak(value)) return false;

  // A new section goes at the end, and s stays valid because nothing else is added to sections_
  // before it is used.
  Section* s = firstSection(sections_, section);
  if (!s) {
    sections_.push_back({std::string(section), util::toLowerUtf8(section), {}});
    s = &sections_.back();
  }
  const std::string key = util::toLowerUtf8(tag);
  for (Item& item : s->items) {
    if (item.key == key) {
      item.value = std::string(value);
      return true;
    }
  }
  s->items.push_back({std::string(tag), key, std::string(value)});
  return true;
}

bool IniText::putInt(std::string_view section, std::string_view tag,
                     int value) {
  return putString(section, tag, std::to_string(value));
}

std::string IniText::toString() const {
  std::string text;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    // An empty line separates sections, as in "[A]\r\nx=1\r\n\r\n[B]\r\n".
    if (i > 0) text += "\r\n";
    text += "[" + sections_[i].name + "]\r\n";
    for (const Item& item : sections_[i].items)
      text += item.tag + "=" + item.value + "\r\n";
  }
  return util::utf8ToCp1251(text);
}

int IniText::writeToFile(const std::filesystem::path& path) const {
  std::string error;
  if (!util::writeFileAtomic(path, toString(), &error)) {
    // lastError_ is mutable so this const writer can record the failure.
    lastError_ = error;
    return kErrFile;
  }
  return kOk;
}

}  // namespace ini
