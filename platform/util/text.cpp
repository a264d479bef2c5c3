#include "util/text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace util {

namespace {

bool isCont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at the start of s, 0 when s does
// not start with one. Rejects overlong forms, surrogates and values past
// U+10FFFF. The code point goes to cp.
std::size_t sequenceAt(std::string_view s, char32_t& cp) {
  if (s.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (s.size() < len) return 0;
  const auto b1 = static_cast<unsigned char>(s[1]);
  if (b1 < lo || b1 > hi) return 0;
  for (std::size_t i = 2; i < len; ++i)
    if (!isCont(static_cast<unsigned char>(s[i]))) return 0;
  char32_t v = b0 & (0xFF >> (len + 1));
  for (std::size_t i = 1; i < len; ++i)
    v = (v << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  cp = v;
  return len;
}

// Length of the next character of s: a whole sequence, or one invalid byte.
std::size_t unitAt(std::string_view s) {
  char32_t cp;
  const std::size_t n = sequenceAt(s, cp);
  return n ? n : 1;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// One iconv conversion descriptor per thread and direction, opened on first
// use. invalid() when the system has no such conversion.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() {
    if (!invalid()) iconv_close(cd_);
  }
  bool invalid() const { return cd_ == reinterpret_cast<iconv_t>(-1); }

  // Converts in, replacing what iconv refuses by '?'. skip(rest) tells
  // how many input bytes the refused character at the start of rest spans.
  // maxOut is the most output bytes one input byte can give.
  template <class Skip>
  std::string run(std::string_view in, std::size_t maxOut, Skip skip) {
    std::string out(in.size() * maxOut, '\0');
    std::size_t used = 0;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    while (!in.empty()) {
      char* inp = const_cast<char*>(in.data());
      std::size_t inLeft = in.size();
      char* outp = out.data() + used;
      std::size_t outLeft = out.size() - used;
      const std::size_t r = iconv(cd_, &inp, &inLeft, &outp, &outLeft);
      const int err = errno;
      used = static_cast<std::size_t>(outp - out.data());
      in.remove_prefix(in.size() - inLeft);
      if (r != static_cast<std::size_t>(-1)) break;
      if (err == E2BIG) {
        out.resize(out.size() + in.size() * maxOut + 16);
        continue;
      }
      // EILSEQ or EINVAL: one bad character at the start of in.
      if (in.empty()) break;
      if (used == out.size()) out.resize(out.size() + in.size() * maxOut + 16);
      out[used++] = '?';
      in.remove_prefix(std::min(skip(in), in.size()));
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::string utf8ToCp1251(std::string_view utf8) {
  thread_local Converter conv("CP1251", "UTF-8");
  if (conv.invalid()) {
    // No converter on this system: keep ASCII, mark the rest unknown.
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); i += unitAt(utf8.substr(i))) {
      const auto c = static_cast<unsigned char>(utf8[i]);
      out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
  }
  return conv.run(utf8, 1, unitAt);
}

std::string cp1251ToUtf8(std::string_view bytes) {
  thread_local Converter conv("UTF-8", "CP1251");
  if (conv.invalid()) {
    std::string out;
    for (char c : bytes) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    return out;
  }
  return conv.run(bytes, 3, [](std::string_view) { return std::size_t{1}; });
}

std::size_t utf8Length(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); i += unitAt(s.substr(i))) ++count;
  return count;
}

std::string utf8Truncate(std::string_view s, std::size_t maxChars) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < maxChars && i < s.size(); ++n)
    i += unitAt(s.substr(i));
  return std::string(s.substr(0, i));
}

std::string toLowerUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    const std::size_t n = sequenceAt(s.substr(i), cp);
    if (n == 0) {  // invalid byte: kept
      out += s[i++];
      continue;
    }
    if (cp >= U'A' && cp <= U'Z') {
      cp += 0x20;
    } else if (cp >= 0x0410 && cp <= 0x042F) {  // А..Я
      cp += 0x20;
    } else if (cp >= 0x0400 && cp <= 0x040F) {  // Ѐ..Џ, Ё among them
      cp += 0x50;
    } else if (cp == 0x0490) {  // Ґ
      cp = 0x0491;
    }
    appendUtf8(out, cp);
    i += n;
  }
  return out;
}

}  // namespace util
