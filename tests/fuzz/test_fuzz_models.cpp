// The fuzz targets' models and dictionaries hold every line kind and key the
// readers take: a kind or key added to a reader without its fuzz target's
// side fails here, not as a false fault in a fuzz run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include <unistd.h>

#include "language_model.h"
#include "localize/localize.h"
#include "sim/stand_file.h"
#include "sim/unit.h"

namespace {

void write(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// The entries of a libFuzzer dictionary: one quoted string a line, with an
// optional name before '=', \\, \" and \xNN escapes; '#' starts a comment.
std::set<std::string> dictionary(const std::string& name) {
  std::ifstream in(std::filesystem::path(KIVO_FUZZ_DICT_DIR) / (name + ".dict"));
  EXPECT_TRUE(in) << name;
  std::set<std::string> entries;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t open = line.find('"');
    if (line.empty() || line[0] == '#' || open == std::string::npos) continue;
    const std::size_t close = line.rfind('"');
    EXPECT_GT(close, open) << line;
    std::string entry;
    for (std::size_t i = open + 1; i < close; ++i) {
      if (line[i] != '\\') {
        entry += line[i];
      } else if (line[i + 1] == 'x') {
        entry += char(std::strtol(line.substr(i + 2, 2).c_str(), nullptr, 16));
        i += 3;
      } else {
        entry += line[++i];
      }
    }
    entries.insert(entry);
  }
  return entries;
}

TEST(FuzzModels, LanguageFileModelTakesAndWritesBackEveryLineKind) {
  const std::set<std::string> dict = dictionary("language");
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kivo_fuzz_models_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const localize::LineForm& form : localize::kLineForms) {
    const std::string word(form.word);
    SCOPED_TRACE(word);
    EXPECT_TRUE(dict.count(word + " ")) << "the dictionary lacks \"" << word << " \"";

    std::string line = word;
    // The key's words; an index last where the kind has one.
    for (int i = 0; i < form.keyWords; ++i)
      line += form.indexed && i == form.keyWords - 1 ? " 3" : " K" + std::to_string(i);
    const std::string file = line + "\tText\r\n";
    EXPECT_TRUE(fuzz::lwl::wellFormed(file)) << "the model refuses " << line;
    // A key word over, or none: no line of the kind.
    EXPECT_FALSE(fuzz::lwl::wellFormed(line + " X\tText\r\n"));
    EXPECT_FALSE(fuzz::lwl::wellFormed(word + "\tText\r\n"));

    write(dir / "one.lwl", file);
    localize::Texts read;
    ASSERT_EQ(localize::readLanguageFile(dir / "one.lwl", read), localize::LOC_OK) << line;
    EXPECT_EQ(fuzz::lwl::written(read), file) << "the write-back leaves the line out or spells it otherwise";
    // The model's comparison sees the line's text.
    write(dir / "other.lwl", line + "\tOther\r\n");
    localize::Texts other;
    ASSERT_EQ(localize::readLanguageFile(dir / "other.lwl", other), localize::LOC_OK);
    EXPECT_TRUE(fuzz::lwl::sameTexts(read, read));
    EXPECT_FALSE(fuzz::lwl::sameTexts(read, other)) << "the comparison does not look at " << word << " texts";
  }
  std::filesystem::remove_all(dir);
}

TEST(FuzzModels, StandFileDictionaryHasEveryKey) {
  const std::set<std::string> dict = dictionary("stand_file");
  // A key is in it as itself or after a module prefix ("Position2.Seed").
  const auto has = [&](std::string_view key) {
    return std::any_of(dict.begin(), dict.end(), [&](const std::string& e) {
      return e == key || (e.size() > key.size() && e.ends_with(key) && e[e.size() - key.size() - 1] == '.');
    });
  };
  for (std::string_view key : sim::kStandKeys) EXPECT_TRUE(has(key)) << "the dictionary lacks " << key;
  for (std::string_view key : sim::kUnitKeys) EXPECT_TRUE(has(key)) << "the dictionary lacks " << key;
  for (std::string_view key : sim::kResourceKeys) EXPECT_TRUE(has(key)) << "the dictionary lacks " << key;
  for (std::string_view key : sim::kModuleKeys) EXPECT_TRUE(has(key)) << "the dictionary lacks " << key;
}

}  // namespace
