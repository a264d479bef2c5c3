#include "util/leftovers.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class Leftovers : public ::testing::Test {
 protected:
  Leftovers() {
    dir = fs::temp_directory_path() / ("kivo_leftovers_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Leftovers() override { fs::remove_all(dir); }

  std::set<std::string> names(const fs::path& in) const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(in)) out.insert(e.path().filename().string());
    return out;
  }
  void touch(const fs::path& p) { std::ofstream(p) << "x"; }

  fs::path dir;
};

TEST(LeftoverNames, TemporaryFilesAndFoldersByTheirNames) {
  const struct {
    const char* name;
    bool file, folder;
  } cases[] = {
      {"signal.wfm.kivo-tmp.4711", true, false},   {"vux.cfg.kivo-tmp.4711.0", true, false},
      {"a b.cfg.kivo-tmp.12.345", true, false},    {".kivo-tmp.4711", false, false},
      {"signal.wfm.kivo-tmp.", false, false},      {"signal.wfm.kivo-tmp.47x", false, false},
      {"signal.wfm.kivo-tmp.1.2.3", false, false}, {"notes.tmp", false, false},
      // Anyone else's temporaries: an operator's, another program's.
      {"results.tmp.1", false, false},             {"name.tmp.4711", false, false},
      {"vux.cfg.tmp.4711.0", false, false},        {"signal.wfm.kivo-tmp4711", false, false},
      {"tmp46012.345678", false, true},          {"tmp46012.345678_2", false, true},
      {"tmp46012", false, true},                 {"tmp", false, false},
      {"tmp_old", false, false},                 {"tmp46012.345678_", false, false},
      {"tmpfiles", false, false},                {"tmp46012.34.5", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(util::isTemporaryFileName(c.name), c.file);
    EXPECT_EQ(util::isTemporaryFolderName(c.name), c.folder);
  }
}

// What a killed process left goes; what a live owner holds, and everything
// that only looks alike, stays.
TEST_F(Leftovers, OnlyWhatAGoneOwnerLeftIsRemoved) {
  // The gone owner: a child that makes its files and folders and is killed.
  const pid_t child = ::fork();
  if (child == 0) {
    if (util::createLockedFile(dir / "gone.wfm.kivo-tmp.1", 0644) < 0) ::_exit(1);
    if (util::createLockedFile(dir / "vux.cfg.kivo-tmp.1.0", 0644) < 0) ::_exit(1);
    // Another program's temporary file, which that program locked, and its
    // folder with a lock file of that program's name.
    if (util::createLockedFile(dir / "data.tmp.1", 0644) < 0) ::_exit(1);
    fs::create_directory(dir / "tmp100.7");
    touch(dir / "tmp100.7" / ".lock");
    fs::create_directory(dir / "tmp100.5");
    if (util::lockFolder(dir / "tmp100.5") < 0) ::_exit(1);
    touch(dir / "tmp100.5" / "C1.dat");
    fs::create_directory(dir / "tmp100.6");
    if (util::lockFolder(dir / "tmp100.6") < 0) ::_exit(1);
    touch(dir / "tmp100.6" / "C1.dat");
    fs::create_directory(dir / "tmp100.6" / "inner");
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  // A live owner (this process) and look-alikes of no owner: an operator's
  // file, another program's live one (locked) and a left one (unlocked).
  const int liveFile = util::createLockedFile(dir / "live.wfm.kivo-tmp.2", 0644);
  ASSERT_GE(liveFile, 0);
  const int otherLive = util::createLockedFile(dir / ("name.tmp." + std::to_string(::getpid())), 0644);
  ASSERT_GE(otherLive, 0);
  touch(dir / "results.tmp.1");
  touch(dir / "name.tmp.99999");
  fs::create_directory(dir / "tmp200.5");
  const int liveFolder = util::lockFolder(dir / "tmp200.5");
  ASSERT_GE(liveFolder, 0);
  touch(dir / "tmp200.5" / "C1.dat");
  fs::create_directory(dir / "tmp300.5");  // no lock file: not known for one
  touch(dir / "tmp300.5" / "C1.dat");
  fs::create_directory(dir / "tmp_old");
  touch(dir / "tmp_old" / util::kFolderLockName);
  touch(dir / "notes.tmp");
  touch(dir / "signal.wfm");
  fs::create_directory(dir / "folder.wfm.kivo-tmp.3");
  fs::create_symlink(dir / "signal.wfm", dir / "link.wfm.kivo-tmp.4");
  const std::set<std::string> others = {"results.tmp.1", "name.tmp." + std::to_string(::getpid()), "name.tmp.99999",
                                        "data.tmp.1", "tmp100.7"};

  EXPECT_EQ(util::removeLeftovers(dir), 3);
  std::set<std::string> stay = {"live.wfm.kivo-tmp.2", "tmp200.5", "tmp300.5", "tmp_old", "notes.tmp", "signal.wfm",
                                "folder.wfm.kivo-tmp.3", "link.wfm.kivo-tmp.4", "tmp100.6"};
  stay.insert(others.begin(), others.end());
  EXPECT_EQ(names(dir), stay);
  EXPECT_EQ(names(dir / "tmp100.7"), std::set<std::string>{".lock"}) << "another program's folder is untouched";
  EXPECT_EQ(names(dir / "tmp200.5"), (std::set<std::string>{util::kFolderLockName, "C1.dat"}));
  // A folder that keeps a folder of its own keeps its lock file too, so it
  // is still known for a temporary folder.
  EXPECT_EQ(names(dir / "tmp100.6"), (std::set<std::string>{util::kFolderLockName, "inner"}));

  // Once their owner lets go, they go too.
  ::close(liveFile);
  ::close(liveFolder);
  ::close(otherLive);
  EXPECT_EQ(util::removeLeftovers(dir), 2);
  EXPECT_FALSE(fs::exists(dir / "live.wfm.kivo-tmp.2"));
  EXPECT_FALSE(fs::exists(dir / "tmp200.5"));
  for (const std::string& other : others) EXPECT_TRUE(fs::exists(dir / other)) << other;
}

TEST(LeftoverNames, ATemporaryFileIsNamedBesideItsFileAndKnownForOne) {
  const fs::path a = util::temporaryFileFor("/some/dir/vux.cfg"), b = util::temporaryFileFor("/some/dir/vux.cfg");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.parent_path(), fs::path("/some/dir"));
  EXPECT_EQ(a.filename().string().rfind("vux.cfg.kivo-tmp." + std::to_string(::getpid()) + ".", 0), 0u) << a;
  EXPECT_TRUE(util::isTemporaryFileName(a.filename().string()));
}

}  // namespace
