// The pictures of the windows that the documents show (docs/pictures) held
// against what the tests draw: each picture a document shows is drawn by one
// test under the same file name into one of the build tree's picture
// folders. `comparePictures` lists every way the documents' pictures and the
// drawings part; `refreshPictures` copies the drawings over the documents'
// pictures and removes the pictures no document shows; `clearDrawings`
// removes the drawings before the tests draw them again.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pictures {

struct Folders {
  std::filesystem::path root;                 // the source tree: its *.md files and docs/pictures
  std::vector<std::filesystem::path> drawn;   // where the tests draw, each searched without its subfolders
};

// When a drawing is still the picture it was. The tests draw the same pixels
// every run; a pixel counts as different when a colour component is off by
// more than kComponentSlack, and a drawing passes when no more than
// kDifferingShare of its pixels differ and no block of kBlock x kBlock
// pixels holds more than kBlockPixels of them: a control drawn otherwise
// changes a small part of a window, but most of the pixels there.
inline constexpr int kComponentSlack = 24;
inline constexpr double kDifferingShare = 0.005;
inline constexpr int kBlock = 16;
inline constexpr int kBlockPixels = 16;

// How one picture differs from another of its size.
struct Difference {
  bool comparable = false;     // both readable, of one size
  double share = 1.0;          // of all pixels, those that differ
  int blockPixels = 0;         // differing pixels of the block that has most
  int blockX = 0, blockY = 0;  // that block's top left corner

  bool same() const { return comparable && share <= kDifferingShare && blockPixels <= kBlockPixels; }
};

// The file names under docs/pictures that the *.md files of the tree show as
// images (![...](.../docs/pictures/NAME.png)), sorted, each once. Build
// trees (a folder holding CMakeCache.txt) and hidden folders are not read.
std::vector<std::string> shownPictures(const std::filesystem::path& root);

// How b differs from a; not comparable when their sizes differ or one is
// unreadable.
Difference difference(const std::filesystem::path& a, const std::filesystem::path& b);

// Why b is not the picture a is ("0.12 % of its pixels differ, 80 of the 256
// in the 16x16 px at (32, 48)"); empty when it is (Difference::same).
std::string whyNotTheSame(const std::filesystem::path& a, const std::filesystem::path& b);

// One line per mismatch: a shown picture no test drew, or drew in two
// folders, missing from docs/pictures, of another size or not the same as
// its drawing (whyNotTheSame); a picture in docs/pictures that no document
// shows. Empty when the documents' pictures are today's drawings.
std::vector<std::string> comparePictures(const Folders& f);

// Copies every shown picture's drawing into docs/pictures and removes the
// pictures there that no document shows; says what it did in `done`.
// Returns the shown pictures it could not refresh (none drawn, or drawn twice).
std::vector<std::string> refreshPictures(const Folders& f, std::vector<std::string>& done);

// Removes the drawings of the shown pictures from the folders the tests draw
// into, so that a drawing an earlier run left there never passes for this
// run's; says what it removed in `done`. Returns the drawings it could not
// remove.
std::vector<std::string> clearDrawings(const Folders& f, std::vector<std::string>& done);

}  // namespace pictures
