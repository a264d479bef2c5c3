// The check that holds the documents' pictures against the tests' drawings:
// a small source tree with documents, docs/pictures and two drawing folders.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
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
  // A grey picture whose first `changed` pixels, row by row, are red.
  void picture(const std::string& name, int w, int h, int changed) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 200, 200));
    for (int i = 0; i < changed; ++i) img.setPixel(i % w, i / w, qRgb(255, 0, 0));
    ASSERT_TRUE(img.save(QString::fromStdString((root / name).string())));
  }

  fs::path root;
  pictures::Folders folders;
};

TEST_F(PictureCheck, ShowsOnlyTheImagesOfTheTreesDocumentsThatLieInDocsPictures) {
  EXPECT_EQ(pictures::shownPictures(root), (std::vector<std::string>{"graph.png", "main.png"}));
}

TEST_F(PictureCheck, PassesTodaysDrawingsAndAFewPerCentOfChangedPixels) {
  EXPECT_TRUE(pictures::comparePictures(folders).empty());
  picture("build/a/main.png", 100, 50, 200);  // 4 %: a clock, a trace drawn a little later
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
       "main.png: 10.0 % of its pixels differ"},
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
  EXPECT_EQ(pictures::differingShare(root / "docs/pictures/graph.png", root / "build/b/graph.png"), 0.0);

  // A picture no test draws is named, and the rest are still refreshed.
  fs::remove(root / "build/a/main.png");
  picture("build/b/graph.png", 80, 40, 0);
  done.clear();
  const std::vector<std::string> faults = pictures::refreshPictures(folders, done);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("main.png: no test drew it"), std::string::npos) << faults[0];
  EXPECT_EQ(done.size(), 1u);
}

}  // namespace
