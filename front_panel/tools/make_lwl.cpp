// Builds the language file kivo.lwl from its UTF-8 source: the same lines in
// cp1251, checked by reading the result back as a language file.
//   make_lwl SOURCE OUTPUT
#include <cstdio>
#include <string>

#include "localize/localize.h"
#include "util/files.h"
#include "util/text.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_lwl SOURCE OUTPUT\n");
    return 2;
  }
  const auto source = util::readFile(argv[1]);
  if (!source) {
    std::fprintf(stderr, "make_lwl: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string bytes = util::utf8ToCp1251(*source);
  if (util::cp1251ToUtf8(bytes) != *source) {
    std::fprintf(stderr, "make_lwl: %s holds characters cp1251 lacks\n", argv[1]);
    return 1;
  }
  std::string error;
  if (!util::writeFileAtomic(argv[2], bytes, &error)) {
    std::fprintf(stderr, "make_lwl: %s\n", error.c_str());
    return 1;
  }
  localize::Texts texts;
  if (localize::readLanguageFile(argv[2], texts, &error) != localize::LOC_OK) {
    std::fprintf(stderr, "make_lwl: %s\n", error.c_str());
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
