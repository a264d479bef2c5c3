#include "util/leftovers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <string>
#include <system_error>

namespace util {

namespace {

bool allDigits(const std::string& s, std::size_t from, std::size_t to) {
  if (from >= to) return false;
  for (std::size_t i = from; i < to; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// The descriptor and the path name one file (the path was not removed or
// replaced since the file was opened).
bool sameFile(int fd, const std::filesystem::path& p) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::lstat(p.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens an existing regular file for its lock only; -1 when it is none.
int openForLock(const std::filesystem::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Takes the lock of the file at p when nobody holds it; the descriptor that
// holds it, or -1 (a live owner, or no such file).
int takeFreeLock(const std::filesystem::path& p) {
  const int fd = openForLock(p);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !sameFile(fd, p)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Removes the files and links of the folder (links are never followed), then
// its lock file and the folder itself when nothing else is left in it. The
// caller holds the folder's lock.
bool emptyAndRemoveFolder(const std::filesystem::path& dir) {
  std::error_code ec;
  bool othersLeft = false;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename() == kFolderLockName) continue;
    std::error_code st;
    const auto status = it->symlink_status(st);
    std::error_code rm;
    if (!st && (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status)) &&
        std::filesystem::remove(it->path(), rm))
      continue;
    othersLeft = true;
  }
  // A folder that keeps something keeps its lock file too, so that a later
  // start still knows it for a temporary folder.
  if (ec || othersLeft) return false;
  ::unlink((dir / kFolderLockName).c_str());
  return ::rmdir(dir.c_str()) == 0;
}

}  // namespace

int createLockedFile(const std::filesystem::path& p, mode_t mode) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
      if (errno != EEXIST) return -1;
      // A temporary file of this name whose lock is free was left by a
      // process that is gone, one whose pid this process has now: it goes,
      // and the name is made again.
      if (isTemporaryFileName(p.filename().string())) {
        if (const int left = takeFreeLock(p); left >= 0) {
          ::unlink(p.c_str());
          ::close(left);
          continue;
        }
      }
      // Only a file that a cleaner is removing right now is waited for.
      if (attempt > 0) {
        ::usleep(1000);
        continue;
      }
      errno = EEXIST;
      return -1;
    }
    // Between the open and the lock a cleaner may have found the new file
    // unlocked and removed it: then the name is made again.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, p)) return fd;
    ::close(fd);
    ::usleep(1000);
  }
  errno = EBUSY;
  return -1;
}

int lockFolder(const std::filesystem::path& dir) {
  const std::filesystem::path lock = dir / kFolderLockName;
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !sameFile(fd, lock)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool removeLockedFolder(const std::filesystem::path& dir) { return emptyAndRemoveFolder(dir); }

std::filesystem::path temporaryFileFor(const std::filesystem::path& p) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path tmp = p;
  tmp += kTemporaryMark + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
  return tmp;
}

bool isTemporaryFileName(const std::string& name) {
  const std::string mark = kTemporaryMark;
  const std::size_t at = name.rfind(mark);
  if (at == std::string::npos || at == 0) return false;
  const std::size_t from = at + mark.size();
  const std::size_t dot = name.find('.', from);
  if (dot == std::string::npos) return allDigits(name, from, name.size());
  return allDigits(name, from, dot) && allDigits(name, dot + 1, name.size());
}

bool isTemporaryFolderName(const std::string& name) {
  if (name.rfind("tmp", 0) != 0) return false;
  std::size_t end = name.size();
  if (const std::size_t u = name.find('_'); u != std::string::npos) {
    if (!allDigits(name, u + 1, name.size())) return false;
    end = u;
  }
  const std::size_t dot = name.find('.', 3);
  if (dot == std::string::npos || dot > end) return allDigits(name, 3, end);
  return allDigits(name, 3, dot) && allDigits(name, dot + 1, end);
}

int removeLeftovers(const std::filesystem::path& dir) {
  int removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code st;
    const auto status = it->symlink_status(st);
    if (st) continue;
    if (std::filesystem::is_regular_file(status) && isTemporaryFileName(name)) {
      const int fd = takeFreeLock(it->path());
      if (fd < 0) continue;
      if (::unlink(it->path().c_str()) == 0) ++removed;
      ::close(fd);
    } else if (std::filesystem::is_directory(status) && isTemporaryFolderName(name)) {
      // A folder without a lock file is not known for one of ours (or is
      // being made right now): it stays.
      const int fd = takeFreeLock(it->path() / kFolderLockName);
      if (fd < 0) continue;
      if (emptyAndRemoveFolder(it->path())) ++removed;
      ::close(fd);
    }
  }
  return removed;
}

}  // namespace util
