/*
 * Checks that programDir() gives the absolute directory of the running executable unless
 * setProgramDir() overrides it, and that currentDir() follows the process's working directory.
 */
#include "util/dirs.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

TEST(ProgramDir, IsTheExecutablesDirectoryUnlessOverridden) {
  const std::filesystem::path real = util::programDir();
  ASSERT_FALSE(real.empty());
  EXPECT_TRUE(real.is_absolute());
  // The test binary is named test_util, so it must be found in its own directory.
  EXPECT_TRUE(std::filesystem::exists(real / "test_util"));

  util::setProgramDir("/tmp/elsewhere");
  EXPECT_EQ(util::programDir(), std::filesystem::path("/tmp/elsewhere"));
  // An empty path clears the override, and the real directory comes back.
  util::setProgramDir({});
  EXPECT_EQ(util::programDir(), real);
}

TEST(CurrentDir, FollowsChdir) {
  const std::filesystem::path start = util::currentDir();
  // The canonical form is used so that a temporary directory reached through a symlink still
  // compares equal to what currentDir() reports.
  const std::filesystem::path tmp =
      std::filesystem::canonical(std::filesystem::temp_directory_path());
  std::filesystem::current_path(tmp);
  EXPECT_EQ(util::currentDir(), tmp);
  // The starting directory is put back so that later tests run where they began.
  std::filesystem::current_path(start);
  EXPECT_EQ(util::currentDir(), start);
}

}  // namespace
