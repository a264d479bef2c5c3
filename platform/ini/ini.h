// Ini files: "[Section]" lines, each followed by "Tag = Value" lines.
//
// Files are cp1251 with LF or CRLF line ends; text is UTF-8 in memory.
// Section and tag names are matched without regard to case and to blanks
// around them. Sections and their items keep the order of the file.
// Duplicate sections and tags are kept; lookups find the first one (a tag is
// looked up only in the first section of its name).
//
// Line rules when reading (blanks are spaces, tabs and stray CRs; blanks
// around a line are ignored):
//   - an empty line is skipped;
//   - a line starting with ';' or '#' is a comment;
//   - "[name]" starts a section; after the ']' only blanks or a comment
//     (starting with ';' or '#') may follow; the name is what stands between
//     '[' and the first ']', trimmed, and must not be empty;
//   - "tag = value" is an item of the current section: the tag is the text
//     before the first '=' (trimmed, not empty), the value the text after it
//     (trimmed), taken raw with no unquoting, escapes or inline comments;
//   - anything else is an error, and so is an item before the first section.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ini {

// Results of the int-returning calls. 0 is success, negative a failure.
enum Result : int {
  kOk = 0,
  kErrFile = -1,        // cannot read or write the file
  kErrSyntax = -2,      // a line breaks the rules above
  kErrNotInteger = -3,  // getInt: the value is no decimal int
};

class IniText {
 public:
  // Replace the whole content with that of the file / of cp1251 bytes.
  // kOk, kErrFile or kErrSyntax; after a failure the object is empty and
  // lastError() says what went wrong (with the line number for syntax).
  int readFromFile(const std::filesystem::path& path);
  int readFromString(std::string_view cp1251Bytes);
  const std::string& lastError() const { return lastError_; }

  // 1 when found and a decimal integer (optional sign, surrounding blanks
  // allowed, within int range); 0 when absent or empty; kErrNotInteger
  // otherwise. out changes only when 1 is returned.
  int getInt(std::string_view section, std::string_view tag, int& out) const;
  // out is emptied, then gets at most bufferSize - 1 characters of the
  // value. 1 when found (even with an empty value), 0 when absent.
  int getRawString(std::string_view section, std::string_view tag,
                   std::string& out, std::size_t bufferSize) const;

  bool hasSection(std::string_view section) const;
  // Names as written (trimmed), in file order, duplicates included.
  std::vector<std::string> sectionNames() const;
  // Tags of the first section of that name, in file order, duplicates
  // included; empty when there is no such section.
  std::vector<std::string> tagNames(std::string_view section) const;

  // Set the value of the first item of that tag in the first section of that
  // name; append the item (and the section, at the end) when missing.
  // Returns false and changes nothing when the text could not be read back
  // as given: an empty name, a line break anywhere, a section name with ']',
  // a tag with '=' or starting with '[', ';' or '#'. Blanks around names and
  // values are dropped, since reading drops them too.
  bool putString(std::string_view section, std::string_view tag,
                 std::string_view value);
  bool putInt(std::string_view section, std::string_view tag, int value);

  // cp1251 bytes: "[Section]" then "Tag=Value" lines, CRLF line ends, an
  // empty line between sections. Characters with no cp1251 form become '?'.
  std::string toString() const;
  // toString() written with util::writeFileAtomic. kOk or kErrFile.
  int writeToFile(const std::filesystem::path& path) const;

  void clear();
  bool empty() const { return sections_.empty(); }

 private:
  struct Item {
    std::string tag;  // as written
    std::string key;  // lowercased, for matching
    std::string value;
  };
  struct Section {
    std::string name;
    std::string key;
    std::vector<Item> items;
  };

  const Section* findSection(std::string_view name) const;
  const Item* findItem(std::string_view section, std::string_view tag) const;
  int fail(int code, std::string text);

  std::vector<Section> sections_;
  mutable std::string lastError_;
};

}  // namespace ini
