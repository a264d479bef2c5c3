#include "util/text.h"

#include <string>

#include <gtest/gtest.h>

namespace {

struct Pair {
  std::string utf8;
  std::string cp1251;
};

TEST(Cp1251, ConvertsBothWays) {
  const Pair pairs[] = {
      {"plain ASCII 123", "plain ASCII 123"},
      {"Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {"ЁёЯя", "\xA8\xB8\xDF\xFF"},
      {"№ €", "\xB9 \x88"},
      {"ҐґЇї", "\xA5\xB4\xAF\xBF"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"", ""},
  };
  for (const Pair& p : pairs) {
    EXPECT_EQ(util::utf8ToCp1251(p.utf8), p.cp1251) << p.utf8;
    EXPECT_EQ(util::cp1251ToUtf8(p.cp1251), p.utf8) << p.utf8;
  }
}

TEST(Cp1251, EveryDefinedByteSurvivesARoundTrip) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string utf8 = util::cp1251ToUtf8(byte);
    if (b == 0x98) {  // the one byte cp1251 leaves undefined
      EXPECT_EQ(utf8, "?");
      continue;
    }
    EXPECT_EQ(util::utf8ToCp1251(utf8), byte) << "byte " << b;
  }
}

TEST(Cp1251, UnconvertibleInputBecomesQuestionMarks) {
  const Pair cases[] = {
      {"a中b", "a?b"},                     // no cp1251 form
      {"x\xF0\x9F\x98\x80y", "x?y"},       // 4-byte character
      {"a\xFF" "b", "a?b"},                 // byte that never starts UTF-8
      {"Я\xD0", "\xDF?"},                  // cut at the end
      {"a\xD0" "b", "a?b"},                 // cut in the middle
      {"\xC0\xAF", "??"},                  // overlong form
      {"\xED\xA0\x80", "???"},             // surrogate
      {"\x80\x80Ж", "??\xC6"},             // stray continuation bytes
  };
  for (const Pair& c : cases)
    EXPECT_EQ(util::utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
}

TEST(Utf8, LengthAndTruncateCountCharacters) {
  EXPECT_EQ(util::utf8Length("Привет, mir"), 11u);
  EXPECT_EQ(util::utf8Length("a\xFF" "b"), 3u);  // an invalid byte is one
  EXPECT_EQ(util::utf8Length(""), 0u);

  EXPECT_EQ(util::utf8Truncate("Привет", 3), "При");
  EXPECT_EQ(util::utf8Truncate("Привет", 6), "Привет");
  EXPECT_EQ(util::utf8Truncate("Привет", 100), "Привет");
  EXPECT_EQ(util::utf8Truncate("Привет", 0), "");
  EXPECT_EQ(util::utf8Truncate("a€b", 2), "a€");
  EXPECT_EQ(util::utf8Truncate("\xFF\xFEzz", 2), "\xFF\xFE");
}

TEST(Utf8, ToLowerCoversAsciiAndCyrillic) {
  EXPECT_EQ(util::toLowerUtf8("INSTRVXI1 ModelCode"), "instrvxi1 modelcode");
  EXPECT_EQ(util::toLowerUtf8("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"),
            "абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
  EXPECT_EQ(util::toLowerUtf8("ЂЃЄЅІЇЈЉЊЋЌЎЏҐ"), "ђѓєѕіїјљњћќўџґ");
  // Lower case, digits, other scripts and invalid bytes stay as they are.
  EXPECT_EQ(util::toLowerUtf8("уже 12 ÄΩ\xFF_"), "уже 12 ÄΩ\xFF_");
}

}  // namespace
