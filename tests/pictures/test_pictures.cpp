// The check that holds the documents' pictures against the tests' drawings:
// a small source tree with documents, docs/pictures and two drawing folders,
// and two pictures of the front panel's main window (main_window.png, as the
// operator session draws it, and main_window_letter_boxes.png, the README's
// picture of it from when its toolbars showed letter boxes and its control
// panel spin boxes).
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "pictures.h"

namespace {
namespace fs = std::filesystem;

class PictureCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("kivo_pictures_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "docs" / "pictures");
    folders.root = root;
    folders.drawn = {root / "build" / "a", root / "build" / "b"};
    for (const fs::path& p : folders.drawn) fs::create_directories(p);
    std::ofstream(root / "build" / "CMakeCache.txt") << "";
    write("README.md", "![main](docs/pictures/main.png)\nnot an image: docs/pictures/other.png\n");
    write("docs/guide.md", "![graph](pictures/graph.png) and build/tests/realwin/pictures/*.png\n");
    // A document in a build tree is not one of the tree's documents.
    write("build/copy.md", "![stale](../docs/pictures/stale.png)\n");
    picture("docs/pictures/main.png", 100, 50, 0);
    picture("docs/pictures/graph.png", 80, 40, 0);
    picture("build/a/main.png", 100, 50, 0);
    picture("build/b/graph.png", 80, 40, 0);
  }
  void TearDown() override { fs::remove_all(root); }

  void write(const std::string& name, const std::string& text) { std::ofstream(root / name) << text; }
  // A grey picture whose first `changed` pixels, row by row, are red, and
  // whose pixels in the boxes are blue.
  void picture(const std::string& name, int w, int h, int changed, const std::vector<QRect>& boxes = {}) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 200, 200));
    for (int i = 0; i < changed; ++i) img.setPixel(i % w, i / w, qRgb(255, 0, 0));
    for (const QRect& box : boxes)
      for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) img.setPixel(x, y, qRgb(0, 0, 255));
    ASSERT_TRUE(img.save(QString::fromStdString((root / name).string())));
  }

  fs::path root;
  pictures::Folders folders;
};

TEST_F(PictureCheck, ShowsOnlyTheImagesOfTheTreesDocumentsThatLieInDocsPictures) {
  EXPECT_EQ(pictures::shownPictures(root), (std::vector<std::string>{"graph.png", "main.png"}));
}

TEST_F(PictureCheck, PassesTodaysDrawingsAndAFewStrayPixels) {
  EXPECT_TRUE(pictures::comparePictures(folders).empty());
  // A text cursor (1 x 14) and stray pixels of the fonts' smoothing, one a
  // block: 0.5 % of the pixels.
  std::vector<QRect> stray = {QRect(50, 30, 1, 14)};
  for (int i = 0; i < 11; ++i) stray.emplace_back(3 + 16 * (i % 6), 5 + 16 * (i / 6), 1, 1);
  picture("build/a/main.png", 100, 50, 0, stray);
  EXPECT_TRUE(pictures::comparePictures(folders).empty());
}

TEST_F(PictureCheck, NamesEachWayADocumentsPicturePartsFromItsDrawing) {
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"a tenth of the pixels changed", [this] { picture("build/a/main.png", 100, 50, 500); },
       "main.png: 10.00 % of its pixels differ, 80 of the 256 in the 16x16 px at (0, 0) from what its test draws"},
      {"a small part changed wholly", [this] { picture("build/a/main.png", 100, 50, 0, {QRect(40, 20, 5, 5)}); },
       "main.png: 0.50 % of its pixels differ, 25 of the 256 in the 16x16 px at (32, 16)"},
      {"another size", [this] { picture("build/b/graph.png", 81, 40, 0); },
       "graph.png: docs/pictures has it 80x40, its test draws it 81x40"},
      {"no test draws it", [this] { fs::remove(root / "build/b/graph.png"); },
       "graph.png: no test drew it"},
      {"drawn twice", [this] { picture("build/b/main.png", 100, 50, 0); },
       "main.png: drawn in more than one place"},
      {"shown, not kept", [this] { fs::remove(root / "docs/pictures/main.png"); },
       "main.png: a document shows it, but docs/pictures has none"},
      {"kept, not shown", [this] { picture("docs/pictures/old.png", 10, 10, 0); },
       "old.png: in docs/pictures, but no document shows it"},
  };
  for (const Case& c : cases) {
    SetUp();
    c.make();
    const std::vector<std::string> faults = pictures::comparePictures(folders);
    ASSERT_EQ(faults.size(), 1u) << c.what;
    EXPECT_NE(faults[0].find(c.says), std::string::npos) << c.what << ": " << faults[0];
  }
}

TEST_F(PictureCheck, RefreshCopiesTheDrawingsAndRemovesWhatNoDocumentShows) {
  picture("build/a/main.png", 120, 50, 0);
  picture("build/b/graph.png", 80, 40, 3200);
  picture("docs/pictures/old.png", 10, 10, 0);
  std::vector<std::string> done;
  EXPECT_TRUE(pictures::refreshPictures(folders, done).empty());
  EXPECT_EQ(done.size(), 3u);
  EXPECT_FALSE(fs::exists(root / "docs/pictures/old.png"));
  EXPECT_TRUE(pictures::comparePictures(folders).empty());
  EXPECT_EQ(pictures::difference(root / "docs/pictures/graph.png", root / "build/b/graph.png").share, 0.0);

  // A picture no test draws is named, and the rest are still refreshed.
  fs::remove(root / "build/a/main.png");
  picture("build/b/graph.png", 80, 40, 0);
  done.clear();
  const std::vector<std::string> faults = pictures::refreshPictures(folders, done);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("main.png: no test drew it"), std::string::npos) << faults[0];
  EXPECT_EQ(done.size(), 1u);
}

// Before the tests draw, the drawings of the shown pictures go; the others
// in the folders stay.
TEST_F(PictureCheck, ClearRemovesTheDrawingsOfTheShownPictures) {
  picture("build/b/notes.png", 10, 10, 0);
  std::vector<std::string> done;
  EXPECT_TRUE(pictures::clearDrawings(folders, done).empty());
  EXPECT_EQ(done.size(), 2u);
  EXPECT_FALSE(fs::exists(root / "build/a/main.png"));
  EXPECT_FALSE(fs::exists(root / "build/b/graph.png"));
  EXPECT_TRUE(fs::exists(root / "build/b/notes.png"));
  EXPECT_TRUE(fs::exists(root / "docs/pictures/main.png"));
  const std::vector<std::string> faults = pictures::comparePictures(folders);
  ASSERT_EQ(faults.size(), 2u);
  for (const std::string& line : faults) EXPECT_NE(line.find(": no test drew it"), std::string::npos) << line;
}

// The main window drawn the same passes; with one control drawn as it was
// (the box of "ЦИКЛ.", a spin box then, a switch now) it fails, though far
// less than 0.5 % of its pixels changed; and the README's old picture of it
// fails, under 5 % of its pixels apart from today's.
TEST_F(PictureCheck, FailsTheMainWindowWithOneControlChangedAndItsOldPicture) {
  const fs::path today = fs::path(KIVO_PICTURES_DIR) / "main_window.png";
  const fs::path old = fs::path(KIVO_PICTURES_DIR) / "main_window_letter_boxes.png";
  const fs::path doc = root / "docs/pictures/main.png", drawing = root / "build/a/main.png";
  fs::copy_file(today, doc, fs::copy_options::overwrite_existing);
  fs::copy_file(today, drawing, fs::copy_options::overwrite_existing);
  EXPECT_TRUE(pictures::comparePictures(folders).empty());

  QImage changed(QString::fromStdString(today.string()));
  const QImage was(QString::fromStdString(old.string()));
  ASSERT_EQ(changed.size(), QSize(1280, 822));
  ASSERT_EQ(was.size(), changed.size());
  const QRect box(1165, 238, 42, 23);
  QPainter(&changed).drawImage(box, was, box);
  ASSERT_TRUE(changed.save(QString::fromStdString(drawing.string())));
  EXPECT_LT(pictures::difference(doc, drawing).share, 0.001);
  std::vector<std::string> faults = pictures::comparePictures(folders);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("main.png: 0.0"), std::string::npos) << faults[0];
  EXPECT_NE(faults[0].find("186 of the 256 in the 16x16 px at (1184, 240)"), std::string::npos) << faults[0];

  fs::copy_file(old, drawing, fs::copy_options::overwrite_existing);
  faults = pictures::comparePictures(folders);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("main.png: 4.52 % of its pixels differ, 237 of the 256"), std::string::npos) << faults[0];
}

}  // namespace
