// Holds the pictures the documents show (docs/pictures) against what the
// tests drew into the build tree; with --refresh, copies the drawings over
// them instead and removes the pictures no document shows; with --clear,
// removes the drawings, before the tests draw them again.
//   picture_check [--refresh | --clear]
// The source tree and the folders the tests draw into are built in.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "pictures.h"

namespace {

pictures::Folders builtIn() {
  pictures::Folders f;
  f.root = KIVO_SOURCE_DIR;
  const std::string list = KIVO_PICTURE_FOLDERS;
  for (std::size_t at = 0; at <= list.size();) {
    const std::size_t end = std::min(list.find('|', at), list.size());
    if (end > at) f.drawn.emplace_back(list.substr(at, end - at));
    at = end + 1;
  }
  return f;
}

// Whether a program of that name is on PATH.
bool onPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = std::min(rest.find(':'), rest.size());
    std::error_code ec;
    if (colon > 0 && std::filesystem::is_regular_file(std::filesystem::path(rest.substr(0, colon)) / program, ec))
      return true;
    rest.remove_prefix(std::min(colon + 1, rest.size()));
  }
  return false;
}

// ctest's SKIP_RETURN_CODE for the check.
constexpr int kSkipped = 77;

}  // namespace

int main(int argc, char** argv) {
  const bool refresh = argc == 2 && std::strcmp(argv[1], "--refresh") == 0;
  const bool clear = argc == 2 && std::strcmp(argv[1], "--clear") == 0;
  if (argc > 2 || (argc == 2 && !refresh && !clear)) {
    std::fprintf(stderr, "usage: picture_check [--refresh | --clear]\n");
    return 2;
  }
  const pictures::Folders f = builtIn();
  if (clear) {
    std::vector<std::string> done;
    const std::vector<std::string> faults = pictures::clearDrawings(f, done);
    for (const std::string& line : done) std::printf("%s\n", line.c_str());
    for (const std::string& line : faults) std::fprintf(stderr, "picture_check: %s\n", line.c_str());
    return faults.empty() ? 0 : 1;
  }
  if (refresh) {
    std::vector<std::string> done;
    const std::vector<std::string> faults = pictures::refreshPictures(f, done);
    for (const std::string& line : done) std::printf("%s\n", line.c_str());
    for (const std::string& line : faults) std::fprintf(stderr, "picture_check: %s\n", line.c_str());
    if (done.empty() && faults.empty()) std::printf("docs/pictures holds today's drawings\n");
    return faults.empty() ? 0 : 1;
  }
  std::vector<std::string> faults = pictures::comparePictures(f);
  // Without an X server for them the real-window tests are skipped and draw
  // nothing: a picture no test drew is then not held against anyone, and the
  // check is skipped when nothing else is wrong.
  std::size_t undrawn = 0;
  if (!onPath("Xvfb")) {
    const auto notDrawn = [](const std::string& line) { return line.ends_with(": no test drew it"); };
    for (const std::string& line : faults)
      if (notDrawn(line)) std::printf("picture_check: %s (no Xvfb for the real-window tests)\n", line.c_str());
    undrawn = std::erase_if(faults, notDrawn);
  }
  for (const std::string& line : faults) std::fprintf(stderr, "picture_check: %s\n", line.c_str());
  if (faults.empty() && undrawn > 0) return kSkipped;
  if (!faults.empty()) {
    std::fprintf(stderr, "picture_check: the tests draw into");
    for (const auto& folder : f.drawn) std::fprintf(stderr, " %s", folder.c_str());
    std::fprintf(stderr, "\npicture_check: scripts/pictures.sh draws them again and refreshes docs/pictures\n");
    return 1;
  }
  std::printf("%zu pictures of the documents match what their tests draw\n", pictures::shownPictures(f.root).size());
  return 0;
}
