#include "util/files.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "util/leftovers.h"

namespace fs = std::filesystem;

namespace {

// A fresh empty directory for each test, removed afterwards.
class FilesTest : public ::testing::Test {
 protected:
  FilesTest() {
    dir = fs::temp_directory_path() /
          ("kivo_files_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~FilesTest() override { fs::remove_all(dir); }

  std::size_t entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }

  fs::path dir;
};

TEST_F(FilesTest, WritesAndReadsBackBinaryContent) {
  const std::string bytes("a\0b\r\n\xFF\xC0 end", 11);
  const fs::path p = dir / "data.bin";
  std::string error;
  ASSERT_TRUE(util::writeFileAtomic(p, bytes, &error)) << error;
  EXPECT_EQ(util::readFile(p), bytes);
  EXPECT_EQ(entries(), 1u);  // no temporary file left

  ASSERT_TRUE(util::writeFileAtomic(p, "short"));
  EXPECT_EQ(util::readFile(p), "short");
  ASSERT_TRUE(util::writeFileAtomic(p, ""));
  EXPECT_EQ(util::readFile(p), "");  // empty, not missing
  EXPECT_EQ(entries(), 1u);
}

TEST_F(FilesTest, ReplacingKeepsThePermissionBits) {
  const fs::path p = dir / "private.ini";
  ASSERT_TRUE(util::writeFileAtomic(p, "old"));
  ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
  ASSERT_TRUE(util::writeFileAtomic(p, "new"));
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FilesTest, FailuresLeaveNoTraceAndSayWhy) {
  std::string error;
  EXPECT_FALSE(util::writeFileAtomic(dir / "no" / "such" / "f", "x", &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;

  fs::create_directory(dir / "sub");
  error.clear();
  EXPECT_FALSE(util::writeFileAtomic(dir / "sub", "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_directory(dir / "sub"));
  EXPECT_EQ(entries(), 1u);
}

// A write that fails half-way (here: the file size limit) must keep the old
// file whole and remove the partly written temporary file.
TEST_F(FilesTest, FailedWriteKeepsTheOldFile) {
  const fs::path p = dir / "vux.cfg";
  ASSERT_TRUE(util::writeFileAtomic(p, "old content"));

  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  const bool ok = util::writeFileAtomic(p, std::string(5000, 'n'), &error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(ok);
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_EQ(util::readFile(p), "old content");
  EXPECT_EQ(entries(), 1u);
}

// A process that had this pid before and was killed while it wrote left its
// temporary files, unlocked now, under the names this process takes next:
// the write goes through the first time, and takes the place of what they
// left. A file of another name, unlocked too, is not taken for one.
TEST_F(FilesTest, ATemporaryFileAGoneOwnerOfThisPidLeftNeverFailsAWrite) {
  const fs::path p = dir / "vux.cfg";
  // The name this process took last; the next ones count on from it.
  const std::string last = util::temporaryFileFor(p).filename().string();
  const std::string stem = last.substr(0, last.rfind('.') + 1);
  const unsigned next = std::stoul(last.substr(last.rfind('.') + 1)) + 1;
  for (unsigned n = next; n < next + 3; ++n) std::ofstream(dir / (stem + std::to_string(n))) << "half written";
  for (int write = 1; write <= 3; ++write) {
    std::string error;
    ASSERT_TRUE(util::writeFileAtomic(p, "content " + std::to_string(write), &error)) << "write " << write << ": "
                                                                                       << error;
    EXPECT_EQ(util::readFile(p), "content " + std::to_string(write));
  }
  EXPECT_EQ(entries(), 1u) << "what the gone owner left went";

  std::ofstream(dir / "data.tmp.1") << "someone's";
  errno = 0;
  EXPECT_LT(util::createLockedFile(dir / "data.tmp.1", 0644), 0);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(util::readFile(dir / "data.tmp.1"), "someone's");
}

TEST_F(FilesTest, ReadFileRefusesWhatIsNoReadableFile) {
  EXPECT_EQ(util::readFile(dir / "missing"), std::nullopt);
  EXPECT_EQ(util::readFile(dir), std::nullopt);
}

}  // namespace
