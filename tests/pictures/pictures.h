// The pictures of the windows that the documents show (docs/pictures) held
// against what the tests draw: each picture a document shows is drawn by one
// test under the same file name into one of the build tree's picture
// folders. `comparePictures` lists every way the documents' pictures and the
// drawings part; `refreshPictures` copies the drawings over the documents'
// pictures and removes the pictures no document shows.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pictures {

struct Folders {
  std::filesystem::path root;                 // the source tree: its *.md files and docs/pictures
  std::vector<std::filesystem::path> drawn;   // where the tests draw, each searched without its subfolders
};

// Share of a picture's pixels that may differ from its drawing (clocks, the
// fonts' smoothing), and how far a colour component may stray before its
// pixel counts as different.
inline constexpr double kDifferingShare = 0.05;
inline constexpr int kComponentSlack = 24;

// The file names under docs/pictures that the *.md files of the tree show as
// images (![...](.../docs/pictures/NAME.png)), sorted, each once. Build
// trees (a folder holding CMakeCache.txt) and hidden folders are not read.
std::vector<std::string> shownPictures(const std::filesystem::path& root);

// Share of pixels of two pictures of one size that differ by more than the
// slack in a colour component; 1 when the sizes differ or one is unreadable.
double differingShare(const std::filesystem::path& a, const std::filesystem::path& b);

// One line per mismatch: a shown picture no test drew, or drew in two
// folders, missing from docs/pictures, of another size or more than the
// share of pixels apart from its drawing; a picture in docs/pictures that no
// document shows. Empty when the documents' pictures are today's drawings.
std::vector<std::string> comparePictures(const Folders& f);

// Copies every shown picture's drawing into docs/pictures and removes the
// pictures there that no document shows; says what it did in `done`.
// Returns the shown pictures it could not refresh (none drawn, or drawn twice).
std::vector<std::string> refreshPictures(const Folders& f, std::vector<std::string>& done);

}  // namespace pictures
