// Text helpers. Text is UTF-8 in memory and cp1251 in files.
//
// Where these functions meet bytes that are not valid UTF-8, each such byte
// counts as one character of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace util {

// UTF-8 to cp1251. A character with no cp1251 form, and each invalid byte,
// becomes '?'. Never fails as a whole.
std::string utf8ToCp1251(std::string_view utf8);
// cp1251 to UTF-8. A byte with no meaning in cp1251 (0x98) becomes '?'.
std::string cp1251ToUtf8(std::string_view bytes);

// Number of characters.
std::size_t utf8Length(std::string_view s);
// The first maxChars characters of s, never cutting a character apart.
std::string utf8Truncate(std::string_view s, std::size_t maxChars);

// Lowercases ASCII letters and the Cyrillic capitals of cp1251 (А-Я, Ё and
// the other Cyrillic letters cp1251 holds); everything else is kept as is.
// Used to compare names without regard to case.
std::string toLowerUtf8(std::string_view s);

}  // namespace util
